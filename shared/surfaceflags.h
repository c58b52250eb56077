// shared/surfaceflags.h — the content bits of brushes and bodies, the surface bits of brush sides
// and the trace masks made of them, as the game data, the collision model and the game library
// use them. One definition; code names the bit, never its number.
#pragma once

enum contentsFlag_t {
    CONTENTS_SOLID = 0x1,
    CONTENTS_LAVA = 0x8,
    CONTENTS_SLIME = 0x10,
    CONTENTS_WATER = 0x20,
    CONTENTS_LADDER = 0x80,          // climbed, and counts as liquid for the water level
    CONTENTS_AREAPORTAL = 0x8000,    // splits two areas; never solid
    CONTENTS_PLAYERCLIP = 0x10000,
    CONTENTS_MONSTERCLIP = 0x20000,
    CONTENTS_SHOTCLIP = 0x40000,
    CONTENTS_ITEM = 0x80000,
    CONTENTS_BODY = 0x2000000,
    CONTENTS_CORPSE = 0x4000000,
    CONTENTS_TRIGGER = 0x40000000,
};

enum surfaceFlag_t {
    SURF_NODAMAGE = 0x1,        // no falling damage
    SURF_SLICK = 0x2,           // slippery
    SURF_NOIMPACT = 0x10,       // the sky: shots and missiles vanish
    SURF_METALSTEPS = 0x1000,
    SURF_NOSTEPS = 0x2000,
};

// The masks traces use.
enum {
    MASK_LIQUID = CONTENTS_LAVA | CONTENTS_SLIME | CONTENTS_WATER | CONTENTS_LADDER,
    MASK_PLAYERSOLID = CONTENTS_SOLID | CONTENTS_PLAYERCLIP | CONTENTS_BODY,
    MASK_NPCSOLID = CONTENTS_SOLID | CONTENTS_MONSTERCLIP | CONTENTS_BODY,
    MASK_SHOT = CONTENTS_SOLID | CONTENTS_SHOTCLIP | CONTENTS_BODY | CONTENTS_CORPSE,
};
static_assert(MASK_LIQUID == 0xb8 && MASK_PLAYERSOLID == 0x2010001 && MASK_SHOT == 0x6040001,
              "masks as the game data and saved entities hold them");
