// The host's part of the client frame.
#include "host/sp_frame.h"

int sp_voiceLevels[1024];
