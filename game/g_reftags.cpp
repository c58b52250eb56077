// Reference tags. They live on the heap, not in the level pool, and are never saved: a loaded game
// spawns them again from the map, and ShutdownGame frees them all.
#include "game/g_reftags.h"
#include "game/g_callbacks.h"
#include "game/g_local.h"
#include "game/g_player.h"

#include <cctype>
#include <cstring>

namespace {

// Keeps a registry of named positions, grouped by owner and looked up without regard to case. Map
// entities enter through SP_ref_tag, which either registers at once or waits until its target can
// be found; registering copies the entity's data into a tag and releases the entity. Lookups try
// the given owner first and then the shared world group, and adding uses the same lookup to refuse
// duplicates. Pointers to tags stay good until RefTag_FreeAll empties the registry.
const char WORLD_OWNER[] = "__WORLD__";

std::map<std::string, refTagOwner_t *> owners;   // by exact owner name, byte-wise order

// Cuts the name to 31 characters, so a key and its terminator fit refTag_t::name. Two longer names
// that agree in their first 31 characters count as the same tag.
std::string TagKey(const char *name) {
    std::string key(name, strnlen(name, REFTAG_NAME_LENGTH - 1));
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
    // be.
    for (char &c : key)
        c = char(tolower(static_cast<unsigned char>(c)));
    return key;
}

const char *OwnerName(const char *owner) { return owner && owner[0] ? owner : WORLD_OWNER; }

refTag_t *FindIn(refTagOwner_t *owner, const std::string &key) {
    if (!owner)
        return nullptr;
    auto it = owner->byName.find(key);
    return it == owner->byName.end() ? nullptr : it->second;
}

} // namespace

// Matches the owner's exact case and does not turn null into the world group; callers that want
// that go through OwnerName first.
refTagOwner_t *RefTag_FindOwner(const char *owner) {
    auto it = owners.find(owner ? owner : "");
    return it == owners.end() ? nullptr : it->second;
}

refTag_t *RefTag_Find(const char *owner, const char *name) {
    if (!name)
        return nullptr;
    refTagOwner_t *world = RefTag_FindOwner(WORLD_OWNER);
    refTagOwner_t *record = RefTag_FindOwner(OwnerName(owner));
    // An owner without a group is treated as the world. With only "Lab" on record, a search under
    // "lab" looks in the world's tags alone.
    if (!record)
        record = world;
    if (!record)
        return nullptr;
    const std::string key = TagKey(name);
    if (refTag_t *tag = FindIn(record, key))
        return tag;
    return FindIn(world, key);
}

refTag_t *RefTag_Add(const char *name, const char *owner, const vec3_t origin, const vec3_t angles, int radius,
                     int flags) {
    if (!name || !name[0]) {
        G_PrintToConsole("^1ERROR: Nameless ref_tag found at (%i %i %i)\n", int(origin[0]), int(origin[1]),
                         int(origin[2]));
        return nullptr;
    }
    // Because the lookup falls back to the world, a name the world already holds is refused for
    // every owner. The reverse order passes: an owner's tag does not block a later world tag of
    // that name.
    if (RefTag_Find(owner, name)) {
        G_PrintToConsole("^1Duplicate tag name \"%s\"\n", name);
        return nullptr;
    }
    refTag_t *tag = new refTag_t{};
    VectorCopy(origin, tag->origin);
    VectorCopy(angles, tag->angles);
    tag->radius = radius;
    tag->flags = flags;
    const std::string key = TagKey(name);
    memcpy(tag->name, key.c_str(), key.size() + 1);

    // The reference points into the map, where a new owner starts as null, so assigning to it
    // stores the new group.
    refTagOwner_t *&record = owners[OwnerName(owner)];
    if (!record)
        record = new refTagOwner_t;
    record->tags.push_back(tag);
    record->byName[key] = tag;
    return tag;
}

// On failure it returns 0 and leaves out untouched.
int RefTag_GetOrigin(const char *owner, const char *name, vec3_t out) {
    const refTag_t *tag = RefTag_Find(owner, name);
    if (!tag)
        return 0;
    VectorCopy(tag->origin, out);
    return 1;
}

int RefTag_FindOrigin(const char *owner, const char *name, vec3_t out) { return RefTag_GetOrigin(owner, name, out); }

int RefTag_GetAngles(const char *owner, const char *name, vec3_t out) {
    const refTag_t *tag = RefTag_Find(owner, name);
    if (!tag)
        return 0;
    VectorCopy(tag->angles, out);
    return 1;
}

// A result of 0 means either no such tag or a tag whose radius is 0.
int RefTag_GetRadius(const char *owner, const char *name) {
    const refTag_t *tag = RefTag_Find(owner, name);
    return tag ? tag->radius : 0;
}

void RefTag_FreeAll() {
    for (auto &entry : owners) {
        for (refTag_t *tag : entry.second->tags)
            delete tag;
        entry.second->tags.clear();
        entry.second->byName.clear();
        delete entry.second;
    }
    owners.clear();
}

// think 30: a tag that aims at its target waits until every map entity has spawned.
void RefTag_Register(gentity *self) {
    // With an unknown target the tag is still added, keeping the entity's own angles.
    if (self->target) {
        gentity *target = G_FindByField(nullptr, &gentity::targetname, self->target);
        if (target) {
            vec3_t dir;
            VectorSubtract(target->state.origin, self->state.origin, dir);
            VectorNormalize(dir);
            VectorToAngles(dir, self->state.angles);
        } else {
            G_PrintToConsole("^1ERROR: ref_tag (%s) has invalid target (%s)", self->targetname ? self->targetname : "",
                             self->target);
        }
    }
    RefTag_Add(self->targetname, self->ownername, self->state.origin, self->state.angles, 16, 0);
    // Released even if the tag was refused; the tag holds copies of the name, owner and vectors.
    G_ReleaseEntity(self);
}

// Registers the waiting tags at once instead of leaving them to their think.
void RefTag_RegisterPending() {
    for (int i = 1; i < gameExports.num_entities; i++) {
        gentity *ent = &gameEntities[i];
        if (ent->isUsed && ent->thinkFunc == 30)
            RefTag_Register(ent);
    }
}

void SP_ref_tag(gentity *ent) {
    if (!ent->target) {
        RefTag_Register(ent);
        return;
    }
    ent->thinkFunc = 30;
    ent->thinkTime = level.time;
}

void RefTag_DrawVisible() {
    if (!gameEntities || !gameImports.InVisibleSet)
        return;
    const float *eye = gameEntities[0].currentOrigin;
    for (const auto &entry : owners)
        for (const refTag_t *tag : entry.second->tags)
            if ((tag->flags & REFTAG_FLAG_DRAWN) && gameImports.InVisibleSet(eye, tag->origin))
                CG_DebugNavPoint(tag->origin, 3);
}
