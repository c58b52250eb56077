// The item list shared by both halves of the game library; the items data file fills it.
#include "bg/bg_trajectory.h"

// Row 0 unused, rows 1..38 the items, row 39 always empty so every search by class name ends.
itemEntry_t itemList[MAX_ITEM_ROWS];
