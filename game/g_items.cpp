// The entry points of item entities that entity callback numbers and spawn-table rows name.
// Their behaviour comes with the module itself; until then each leaves its entity as it is.
#include "game/g_local.h"
#include "game/g_callbacks.h"

void G_ItemIdleThink(gentity *self) {}
void FinishSpawningItem(gentity *self) {}
void Touch_Item(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_ItemUse(gentity *self, gentity *other, gentity *activator) {}

itemEntry_t itemList[MAX_ITEM_ROWS];

void G_ResetItemRegistration() {}
void G_PublishRegisteredItems() {}
void G_SetupItemEntity(gentity *ent, itemEntry_t *item) { ent->item = item; }
void G_RunItem(gentity *ent) { G_RunEntityThink(ent); }
