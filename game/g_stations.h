// game/g_stations.h — supply stations and the food replicator: the set-up the station classes
// share, their count defaults and used-up looks, and the replicator's dish lookups.
#pragma once
#include "game/g_local.h"

using infoItemId_t = int;   // a row of the info-string table

void G_StationSetup(gentity *ent, int useFunc, const char *materialDefault, int contents, int eFlags, int takedamage,
                    bool damageVariants);
void G_SetStationModel(const char *model, gentity *ent, bool damageVariants);
void G_HealthStationCount(gentity *ent);
void G_AmmoStationCount(gentity *ent);
void G_CrystalStationCount(gentity *ent);
void G_HealthStationEmpty(gentity *station);
void G_AmmoStationEmpty(gentity *station);

infoItemId_t G_TourFoodKind(const char *model);   // II_NONE (0) for a model not on the menu
const char *G_TourFoodVoice(infoItemId_t kind);   // null for a kind without a voice line
void G_RegisterTourFoodVoices(const char *model);
void G_ReplicatorAnnounce(gentity *replicator, gentity *activator, const char *model);
