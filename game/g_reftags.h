// game/g_reftags.h — reference tags: named positions with angles and a radius, grouped by owner,
// that maps place and scripts look up by name.
#pragma once
#include "shared/g_records.h"

#include <map>
#include <string>
#include <vector>

enum { REFTAG_NAME_LENGTH = 32, REFTAG_FLAG_DRAWN = 0x1 };

struct refTag_t {
    char name[REFTAG_NAME_LENGTH];   // lowercased
    vec3_t origin;
    vec3_t angles;
    int flags;
    int radius;
};

struct refTagOwner_t {
    std::vector<refTag_t *> tags;              // in the order they were added
    std::map<std::string, refTag_t *> byName;  // by lowercased name
};

refTag_t *RefTag_Add(const char *name, const char *owner, const vec3_t origin, const vec3_t angles, int radius,
                     int flags);
refTag_t *RefTag_Find(const char *owner, const char *name);
refTagOwner_t *RefTag_FindOwner(const char *owner);
int RefTag_GetOrigin(const char *owner, const char *name, vec3_t out);
int RefTag_FindOrigin(const char *owner, const char *name, vec3_t out);
int RefTag_GetAngles(const char *owner, const char *name, vec3_t out);
int RefTag_GetRadius(const char *owner, const char *name);
void RefTag_RegisterPending();
void RefTag_FreeAll();
void RefTag_DrawVisible();   // debug-draws the flagged tags in the player's visible set
