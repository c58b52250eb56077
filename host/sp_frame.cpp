// The host's part of the client frame.
#include "host/sp_frame.h"

int sp_voiceLevels[1024];

int SP_LatestCommandNumber() { return 0; }
int SP_CopyUserCommand(int number, usercmd *out) { return 1; }
void SP_SetUserCommandValues(int weapon, float sensitivityScale) {}
