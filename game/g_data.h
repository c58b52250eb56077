// game/g_data.h — the tables read from the item, info-string, objective and tactical data files
// at every level start; the client game reads the same tables.
#pragma once
#include "shared/g_records.h"

enum { NUM_INFO_STRINGS = 219, NUM_OBJECTIVE_TEXTS = 72, NUM_EXTRA_OBJECTIVE_TEXTS = 40, NUM_TACTICAL_TEXTS = 512 };

struct infoStringEntry_t {
    char *text;        // pooled, null until a file sets it
    vec3_t colour;     // RGB 0..1
};

extern infoStringEntry_t infoStrings[NUM_INFO_STRINGS];
extern const char *objectiveTexts[NUM_OBJECTIVE_TEXTS];
extern const char *extraObjectiveTexts[NUM_EXTRA_OBJECTIVE_TEXTS];   // the first 39 are shown
extern const char *tacticalTexts[NUM_TACTICAL_TEXTS];
extern int tacticalFlags[NUM_TACTICAL_TEXTS];

// The readers, in the order Init calls them. A file that cannot be read leaves the item and
// info-string rows as they were and the objective and tactical texts "?".
void G_ReadItemsFile();
void G_ReadInfoStringsFile();
void G_ReadObjectivesFile();
void G_ReadTacticalFile();
