// host/sp_frame.h — the host's part of the client frame: fixed game ticks and the voice levels.
#pragma once

extern int sp_voiceLevels[1024];   // each entity's mouth level, read by the client game
