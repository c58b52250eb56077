// ui/ui_video.h — the video section's three pages: video settings (written by the apply button),
// display (written at once) and driver information.
#pragma once
#include "ui/ui_menu.h"

// The video page's choices in adding order: preset, aspect, full screen, colour depth, geometry,
// texture detail, texture depth, texture filter, low-end mode, texture compression.
struct videoChoices_t { int values[10]; };

void VideoMenu_AddTabs(menu_t *menu, int current);   // current: 110, 111 or 112
void VideoMenu_TabAction(menuItem_t *item);
void VideoMenu_Apply();
const videoChoices_t VideoMenu_Choices();
bool VideoMenu_ApplyBlinks();
void DisplayMenu_Open();
void DriverInfo_Open();
int DriverInfo_ScrollPosition();
const char *DriverInfo_Line(int line);   // the extension shown on list line 0..23, null when empty
bool DriverInfo_MoreAbove();
bool DriverInfo_MoreBelow();
