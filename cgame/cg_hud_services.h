// cgame/cg_hud_services.h — what the screens beside the HUD (objectives, loading, scanner,
// analysis, speed-run read-outs) call of it: the 2-D primitives and palette, the fonts, the texts
// by number and key, and the objectives notice.
#pragma once
#include "cgame/cg_draw.h"
#include "cgame/cg_font.h"
#include "cgame/cg_text.h"

void CG_ClearObjectivesNotice();   // its flag and its flash timer
