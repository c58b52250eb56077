// The NPC classes of the spawn table, each a thin set-up of type, name, health and precaches in
// front of the common spawner set-up; and the "npc" console command.
#include "npc/npc_local.h"
#include "shared/q_string.h"

#include <cstdlib>
#include <cstring>

// Flipped between 0 and 1 by "npc showbounds"; it starts at 0.
int npcShowBounds;
// Filled by "npc squadpath". A name longer than 63 characters is cut to fit with its terminator,
// and an empty string means no name has been given.
char npcSquadPathName[64];

namespace {

// useFunc and thinkFunc hold these numbers instead of function pointers, so a handler is chosen by
// storing its number in the entity.
enum { USE_SPAWNER = 35, THINK_FREE = 20 };

// Display names by kind, English and German.
enum displayKind_t { NAME_HUMANOID, NAME_ALIEN, NAME_MACHINE, NAME_7394 };
// DisplayName indexes this table directly with the kind, so the rows must stay in the order of
// displayKind_t, with English in column 0 and German in column 1.
const char *const displayNames[][2] = {
    { "Humanoid Lifeform", "Humanoide Lebensform" },
    { "Alien Lifeform", "Fremdartige Lebensform" },
    { "Mechanized Object", "Mechanisches Objekt" },
    { "Nethral Space Lifeform", "Nethralraum-Lebensform" },
};

// A missing language cvar, or any value but "DEUTSCH" in whatever case, gives English. The result
// points at a string literal, cast only because fullName is not const, so it must never be written
// to or freed.
char *DisplayName(displayKind_t kind) {
    const bool german = g_language && g_language->string && Q_stricmp(g_language->string, "DEUTSCH") == 0;
    return const_cast<char *>(displayNames[kind][german ? 1 : 0]);
}

// Replaces whatever type the entity came with. The stored pointer is the caller's own text, so it
// must outlive the entity; the callers here pass literals.
void SetType(gentity *ent, const char *type) { ent->NPC_type = const_cast<char *>(type); }
// Keeps a type the entity already has. Null and "" both count as having none.
void DefaultType(gentity *ent, const char *type) {
    if (!ent->NPC_type || !ent->NPC_type[0])
        SetType(ent, type);
}

// Scales a 15-bit random number to 0..n-1 without a division: for n = 9 the largest draw gives
// 32767 * 9 = 294903, and >> 15 makes that 8. The mask keeps the product small where rand()
// returns more than 15 bits.
int Pick(int n) { return int(((rand() & 32767) * n) >> 15); }

void RegisterWeaponItem(int weapon) { RegisterItem(BG_ItemForWeapon(weapon)); }
void RegisterSound(const char *name) { G_SoundConfigIndex(name); }

// Overwrites the classname the map used, so all crew spawners look alike afterwards.
// NPC_KillCommand relies on this: "npc kill team nonhelmoran" spares waiting spawners whose
// classname is NPC_helmoran.
void Crew(gentity *ent) {
    ent->classname = const_cast<char *>("NPC_helmoran");
    NPC_spawner(ent);
}

// The sound keys of a placed spawner: only a map's entity has spawn keys to read.
void ReadSoundKeys(gentity *ent) {
    if (!spawning)
        return;
    // Pairs a spawn key with the svFlags bit it turns on; another sound switch needs just another
    // row here.
    static const struct {
        const char *key;
        unsigned bit;
    } keys[] = { { "noBasicSounds", SVF_NO_BASIC_SOUNDS },
                 { "noCombatSounds", SVF_NO_COMBAT_SOUNDS },
                 { "noExtraSounds", SVF_NO_EXTRA_SOUNDS },
                 { "noKralSounds", SVF_NO_KRAL_SOUNDS } };
    // Bits are added but never cleared: a key that is absent or 0 leaves a bit that was already
    // set as it is.
    for (const auto &k : keys) {
        int value = 0;
        G_SpawnKeyInt(k.key, "0", &value);
        if (value)
            ent->svFlags = int(unsigned(ent->svFlags) | k.bit);
    }
}

} // namespace

// The common last step of the spawn functions. It fills in defaults, scales the times, and then
// either leaves the entity waiting for a use or spawns from it at once. Type, health and weapon
// flags should therefore be set before the call. It must run once per entity, because wait and
// delay are multiplied in place and a second run would scale them again.
void NPC_spawner(gentity *ent) {
    if (!ent->fullName || !ent->fullName[0])
        ent->fullName = DisplayName(NAME_HUMANOID);
    // An unset count means one NPC; a count given by the map stays.
    if (ent->count == 0)
        ent->count = 1;
    ReadSoundKeys(ent);
    // The map gives seconds and the game counts in milliseconds: 2 becomes 2000. An unset wait
    // becomes 500 directly, which is half a second.
    ent->wait = ent->wait == 0 ? 500 : ent->wait * 1000;
    ent->delay *= 1000;
    // A delayed spawner brings its NPC in later, so it is flagged for precaching now. A named one
    // gets the same flag below.
    if (ent->delay > 0)
        ent->svFlags = int(unsigned(ent->svFlags) | SVF_PRECACHE_NPC);
    // Needs NPC_type, which is why the spawn functions choose the type before they come here.
    NPC_PrecacheAnimationSet(ent->NPC_type);
    // A spawner with a targetname makes nothing yet: it stores the number of its use handler and
    // waits for something to trigger it.
    if (ent->targetname && ent->targetname[0]) {
        ent->svFlags = int(unsigned(ent->svFlags) | SVF_PRECACHE_NPC);
        ent->useFunc = USE_SPAWNER;
        return;
    }
    // Nobody triggers an unnamed spawner, so it uses itself, standing in for all three entities of
    // the call.
    NPC_SpawnerUse(ent, ent, ent);
}

void SP_NPC_spawner(gentity *ent) { NPC_spawner(ent); }

// Without a type from the map this spawns a "Security" crew member.
void SP_NPC_helmoran(gentity *ent) {
    DefaultType(ent, "Security");
    Crew(ent);
}

// Here the map's NPC_type is a group word, not a type: "female", "male", "gold" or "red", with
// anything else taken as blue. The word is replaced by one concrete type from that group before
// Crew runs.
void SP_NPC_helmoran_random(gentity *ent) {
    // 0x4000 is the top bit of a 15-bit random number, so without a group word male and female are
    // equally likely.
    const char *given = ent->NPC_type && ent->NPC_type[0] ? ent->NPC_type : ((rand() & 0x4000) ? "female" : "male");
    static const char *const female[] = { "GoldF1", "GoldF2", "GoldF3", "redF1", "redF2", "redF3", "blueF1", "blueF2", "blueF3" };
    static const char *const male[] = { "goldm1", "goldm2", "goldm3", "goldm4", "goldm5", "goldm6", "goldm7", "goldm8",
                                        "bluem1", "bluem2", "bluem3", "bluem4", "bluem5", "bluem6", "bluem7", "bluem8",
                                        "redm1",  "redm2",  "redm3",  "redm4",  "redm5",  "redm6",  "redm7",  "redm8" };
    static const char *const gold[] = { "GoldF1", "GoldF2", "GoldF3", "GoldM1", "GoldM2", "GoldM3", "GoldM4", "GoldM5", "GoldM6", "GoldM7", "GoldM8" };
    static const char *const red[] = { "redF1", "redF2", "redF3", "redM1", "redM2", "redM3", "redM4", "redM5", "redM6", "redM7", "redM8" };
    static const char *const blue[] = { "blueF1", "blueF2", "blueF3", "blueM1", "blueM2", "blueM3", "blueM4", "blueM5", "blueM6", "blueM7", "blueM8" };
    // The Pick arguments must equal the array lengths, 9 and 11. The male line is the same formula
    // for 24 entries, shortened because * 24 >> 15 equals * 3 >> 12: the largest draw gives 98301
    // >> 12 = 23, the last index.
    if (!Q_stricmp(given, "female"))
        SetType(ent, female[Pick(9)]);
    else if (!Q_stricmp(given, "male"))
        SetType(ent, male[((rand() & 32767) * 3) >> 12]);
    else if (!Q_stricmp(given, "gold"))
        SetType(ent, gold[Pick(11)]);
    else if (!Q_stricmp(given, "red"))
        SetType(ent, red[Pick(11)]);
    else
        SetType(ent, blue[Pick(11)]);
    Crew(ent);
}

// The comma operator guarantees the type is in place before Crew reads it. DefaultType lets a map
// ask for another variant, as it does for Ulvana below.
void SP_NPC_Pellum(gentity *ent) { DefaultType(ent, "Pellum"), Crew(ent); }
// SetType makes this a fixed character: a type given by the map is discarded. The same holds for
// the one-line crew functions below, except Ulvana.
void SP_NPC_Bex(gentity *ent) { SetType(ent, "Bex"), Crew(ent); }
void SP_NPC_Doctor(gentity *ent) { SetType(ent, "Doctor"), Crew(ent); }
void SP_NPC_Dallow(gentity *ent) { SetType(ent, "Dallow"), Crew(ent); }
void SP_NPC_Quindra(gentity *ent) { SetType(ent, "Quindra"), Crew(ent); }
void SP_NPC_Ventrel(gentity *ent) { SetType(ent, "Ventrel"), Crew(ent); }
void SP_NPC_Ulvana(gentity *ent) { DefaultType(ent, "Ulvana"), Crew(ent); }
void SP_NPC_Oskaru(gentity *ent) { SetType(ent, "Oskaru"), Crew(ent); }
void SP_NPC_Gorrum(gentity *ent) { SetType(ent, "Gorrum"), Crew(ent); }
void SP_NPC_Tellun(gentity *ent) { SetType(ent, "Tellun"), Crew(ent); }
void SP_NPC_Harlund(gentity *ent) { SetType(ent, "Harlund"), Crew(ent); }
void SP_NPC_Quenna(gentity *ent) { SetType(ent, "Quenna"), Crew(ent); }
void SP_NPC_Dunstrel(gentity *ent) { SetType(ent, "Dunstrel"), Crew(ent); }
void SP_NPC_Tsorin(gentity *ent) { SetType(ent, "Tsorin"), Crew(ent); }
void SP_NPC_Quibb(gentity *ent) { SetType(ent, "Quibb"), Crew(ent); }
void SP_NPC_Kassor(gentity *ent) { SetType(ent, "Kassor"), Crew(ent); }

// The type follows the first letter of g_sex, f or F for the female one; a missing cvar gives
// "vessik". It is read once, here, so changing g_sex later does not alter an entity already set
// up.
void SP_NPC_Vessik(gentity *ent) {
    const bool female = g_sex && g_sex->string && (g_sex->string[0] == 'f' || g_sex->string[0] == 'F');
    SetType(ent, female ? "teovanna" : "vessik");
    Crew(ent);
}

// Chooses by the same g_sex test as SP_NPC_Vessik, so both forms of the character agree as long as
// the cvar does not change between the two spawns.
void SP_NPC_VessikKral(gentity *ent) {
    const bool female = g_sex && g_sex->string && (g_sex->string[0] == 'f' || g_sex->string[0] == 'F');
    SetType(ent, female ? "teovakral" : "vessikkral");
    Crew(ent);
}

void SP_NPC_Parasite(gentity *ent) {
    DefaultType(ent, "Parasite");
    // Spawn keys can be read only while a map is being spawned. Then health becomes the key's
    // value, or 25 without one; at other times the entity keeps the health it has.
    if (spawning)
        G_SpawnKeyInt("health", "25", &ent->health);
    RegisterWeaponItem(WP_PARASITE);
    // Gives about half of them spawnflag 4. A map that sets the flag itself is certain to get it,
    // since the bit is never cleared.
    if (rand() & 0x4000)
        ent->spawnflags |= 4;
    NPC_spawner(ent);
}

void SP_NPC_ombrix(gentity *ent) {
    // Four thin and four big types. The top three bits of a 15-bit draw select one: 20000 >> 12 =
    // 4 gives "ombrixbig", and the largest draw, 32767 >> 12 = 7, gives the last.
    static const char *const types[] = { "ombrixthin", "ombrixthin2", "ombrixthin3", "ombrixthin4",
                                         "ombrixbig",  "ombrixbig2",  "ombrixbig3",  "ombrixbig4" };
    if (!ent->NPC_type || !ent->NPC_type[0])
        SetType(ent, types[(rand() & 32767) >> 12]);
    // With several weapon flags set the first test wins: spawnflags 0x18 holds both 8 and 0x10 and
    // gives the taser. With none set it is the assimilator.
    const int weapon = (ent->spawnflags & 4)      ? WP_OMBRIX_WEAPON
                       : (ent->spawnflags & 8)    ? WP_OMBRIX_TASER
                       : (ent->spawnflags & 0x10) ? WP_OMBRIX_DRILL
                                                  : WP_OMBRIX_ASSIMILATOR;
    RegisterWeaponItem(weapon);
    RegisterSound("sound/enemies/ombrix/ombrixshield.wav");
    // Without health from the map each gets 30 to 45, cut to a whole number: a draw of 16384 gives
    // 30 + 7.5, so 37. Only the largest draw reaches 45. It must be set before NPC_spawner, which
    // may spawn right away.
    if (ent->health == 0)
        ent->health = int(30 + float(rand() & 32767) / 32767.0f * 15);
    NPC_spawner(ent);
}

void SP_NPC_Velquor(gentity *ent) {
    // Spawnflag 2 makes the shooter, whose health is always 60 whatever the map says. The plain
    // one takes 40 only when the map gave none.
    if (ent->spawnflags & 2) {
        DefaultType(ent, "VelquorShooter");
        ent->health = 60;
    } else {
        DefaultType(ent, "Velquor");
        if (ent->health == 0)
            ent->health = 40;
    }
    // Overwrites a name from the map, and keeps NPC_spawner from filling in the humanoid default.
    ent->fullName = DisplayName(NAME_ALIEN);
    RegisterSound("sound/movers/velquortransporter.wav");
    RegisterSound("sound/ambience/velquor/intovelquor.wav");
    RegisterWeaponItem(WP_VELQUOR_ATTACK);
    NPC_spawner(ent);
}

void SP_NPC_tarkesh(gentity *ent) {
    // An entity without a type gets one of two at even odds. "TarkeshFem" is treated as a request
    // for some female variant, and any other type is kept as given.
    if (!ent->NPC_type || !ent->NPC_type[0])
        SetType(ent, (rand() & 0x4000) ? "Tarkesh" : "Tarkesh2");
    else if (!Q_stricmp(ent->NPC_type, "TarkeshFem")) {
        // 32767 / 10923 is 2, so the quotient is 0, 1 or 2 and is non-zero two times in three.
        // That gives TarkeshFem2 about 2/3 of the time, TarkeshFem3 about 1/6, and leaves
        // TarkeshFem for the last 1/6.
        if ((rand() & 32767) / 10923)
            SetType(ent, "TarkeshFem2");
        else if (rand() & 0x4000)
            SetType(ent, "TarkeshFem3");
    }
    // The blade is registered just for those flagged to carry it.
    if (ent->spawnflags & 1)
        RegisterWeaponItem(WP_TARKESH_BLADE);
    NPC_spawner(ent);
}

// No full name is set here, so NPC_spawner calls it a humanoid unless the map named it. The same
// goes for Ghedrin.
void SP_NPC_Brinor(gentity *ent) { DefaultType(ent, "Brinor"), NPC_spawner(ent); }
void SP_NPC_Ghedrin(gentity *ent) { DefaultType(ent, "Ghedrin"), NPC_spawner(ent); }

void SP_NPC_Ghedrin_Alpha(gentity *ent) {
    DefaultType(ent, "GhedrinAlpha");
    // Unconditional: health from the map is ignored.
    ent->health = 8;
    NPC_spawner(ent);
    // Runs even when the spawner has a targetname and is still waiting, so these assets do not
    // depend on when it is triggered.
    NPC_GhedrinAlphaPrecache();
}

// One function serves several classnames and derives the type from the one the map used. It skips
// Crew, so that classname survives. An unknown or missing classname gives "Imperial", and a type
// set by the map beats all of them.
void SP_NPC_Imperial(gentity *ent) {
    const char *cls = ent->classname ? ent->classname : "";
    DefaultType(ent, !Q_stricmp(cls, "NPC_Imperial_Blue")     ? "ImperialBlue"
                     : !Q_stricmp(cls, "NPC_Imperial_Gold")   ? "ImperialGold"
                     : !Q_stricmp(cls, "NPC_Imperial_Raider") ? "ImperialRaider"
                                                              : "Imperial");
    NPC_spawner(ent);
}

// The machine name is set before NPC_spawner, which would otherwise put the humanoid default into
// an empty fullName. A health of 0 means the map gave none.
void SP_NPC_Headbot(gentity *ent) {
    DefaultType(ent, "Headbot");
    ent->fullName = DisplayName(NAME_MACHINE);
    if (ent->health == 0)
        ent->health = 25;
    NPC_spawner(ent);
}

void SP_NPC_scoutbot(gentity *ent) {
    DefaultType(ent, "scoutbot");
    ent->fullName = DisplayName(NAME_MACHINE);
    if (ent->health == 0)
        ent->health = 100;
    NPC_spawner(ent);
}

// Sets no health of its own, so whatever the entity carries is passed on unchanged.
void SP_NPC_HunterSeeker(gentity *ent) {
    ent->fullName = DisplayName(NAME_ALIEN);
    DefaultType(ent, "hunterseeker");
    RegisterWeaponItem(WP_BOT_ROCKET);
    NPC_spawner(ent);
}

void SP_NPC_HKbot(gentity *ent) {
    DefaultType(ent, "HKbot");
    ent->fullName = DisplayName(NAME_MACHINE);
    NPC_spawner(ent);
}

// Spawnflag 1 selects the boss. The flag, not the type, decides the health default, so a map that
// names its own type and sets the flag still gets 1500 instead of 300.
void SP_NPC_warriorbot(gentity *ent) {
    const bool boss = ent->spawnflags & 1;
    DefaultType(ent, boss ? "warriorbot_boss" : "warriorbot");
    if (ent->health == 0)
        ent->health = boss ? 1500 : 300;
    ent->fullName = DisplayName(NAME_MACHINE);
    NPC_spawner(ent);
    RegisterSound("sound/enemies/warbot/stabhit.wav");
}

void SP_NPC_Harvester(gentity *ent) {
    DefaultType(ent, "Harvester");
    ent->fullName = DisplayName(NAME_ALIEN);
    // Works as for the parasite, with 60 as the default.
    if (spawning)
        G_SpawnKeyInt("health", "60", &ent->health);
    RegisterWeaponItem(WP_MELEE);
    NPC_spawner(ent);
    RegisterSound("sound/enemies/harvester/stab3.wav");
}

// Also the way out of a broken container: NPC_SpawnContainerCreature calls this with an entity
// that is already prepared, so the enemy and behaviour on it must be left alone here.
void SP_NPC_Reaver(gentity *ent) { DefaultType(ent, "reaver"), ent->fullName = DisplayName(NAME_ALIEN), NPC_spawner(ent); }
void SP_NPC_ReaverGuard(gentity *ent) {
    DefaultType(ent, "reaverGuard"), ent->fullName = DisplayName(NAME_ALIEN), NPC_spawner(ent);
}
void SP_NPC_Avatar(gentity *ent) { DefaultType(ent, "avatar"), ent->fullName = DisplayName(NAME_ALIEN), NPC_spawner(ent); }

void SP_NPC_Species7394(gentity *ent) {
    DefaultType(ent, "Species7394");
    ent->fullName = DisplayName(NAME_7394);
    RegisterWeaponItem(WP_MELEE);
    NPC_spawner(ent);
    RegisterSound("sound/enemies/species7394/hit5.wav");
    if (ent->health == 0)
        ent->health = 50;
}

void SP_NPC_Gulvarin(gentity *ent) {
    DefaultType(ent, "gulvarin");
    ent->fullName = DisplayName(NAME_ALIEN);
    // Fixed, whatever the map asks for.
    ent->health = 10000;
    NPC_spawner(ent);
    RegisterWeaponItem(WP_FORGE_PROJ);
    RegisterWeaponItem(WP_BOT_ROCKET);
    // Registers explode1.wav to explode4.wav; the upper bound must follow the number of files.
    for (int i = 1; i <= 4; i++) {
        char name[MAX_QPATH];
        snprintf(name, sizeof name, "sound/weapons/explosions/explode%d.wav", i);
        RegisterSound(name);
    }
    RegisterSound("sound/weapons/explosions/fireball.wav");
    RegisterSound("sound/weapons/hunter_seeker/fire.wav");
    RegisterSound("sound/enemies/gulravin/beamhit.wav");
    RegisterSound("sound/enemies/gulravin/beamfire.wav");
}

void SP_NPC_Desperado(gentity *ent) { DefaultType(ent, "desperado"), NPC_spawner(ent); }
void SP_NPC_Paladin(gentity *ent) { DefaultType(ent, "paladin"), NPC_spawner(ent); }
void SP_NPC_BioHulk(gentity *ent) { SetType(ent, "biohulk"), NPC_spawner(ent); }
void SP_NPC_SkulvaneGuard(gentity *ent) {
    SetType(ent, "skulvaneguard");
    // Tests for less than 1 instead of exactly 0, so a negative health from the map is replaced
    // too. SP_NPC_VorblaxsRobot does the same with 250.
    if (ent->health < 1)
        ent->health = 40;
    NPC_spawner(ent);
}
void SP_NPC_Skulvane(gentity *ent) { SetType(ent, "skulvane"), NPC_spawner(ent); }
void SP_NPC_VorblaxsRobot(gentity *ent) {
    SetType(ent, "vorblax");
    if (ent->health < 1)
        ent->health = 250;
    NPC_spawner(ent);
}
void SP_NPC_CaptainArdano(gentity *ent) { SetType(ent, "ardano"), NPC_spawner(ent); }
void SP_NPC_Kelvish(gentity *ent) { SetType(ent, "kelvish"), NPC_spawner(ent); }
void SP_NPC_Sabrette(gentity *ent) { SetType(ent, "sabrette"), NPC_spawner(ent); }

// ---- the "npc" command

namespace {

// Argument 0 is the command itself, 1 the subcommand, and its operands start at 2. A missing
// argument comes back as "" and never as null, so callers can test the first character directly.
// The text lives in the command's argument buffer; pool or copy it to keep it.
const char *Arg(int n) {
    const char *value = gameImports.ArgCount() > n ? gameImports.ArgValue(n) : "";
    return value ? value : "";
}

// Whether the text holds the word anywhere, case ignored.
bool ContainsNoCase(const char *text, const char *word) {
    const size_t n = strlen(word);
    // An empty word would match at every position, so it is refused.
    if (!n)
        return false;
    // Tries the word at each position, so a part of a longer word counts: "bob" is found in
    // "Bobby,all".
    for (const char *p = text; *p; p++)
        if (Q_stricmpn(p, word, int(n)) == 0)
            return true;
    return false;
}

// Starts at 1 because 0 is the number G_TeamNumberByName gives for an unknown word. "nonhelmoran"
// is handled by the kill command itself and is not in the table, so it is printed separately.
void PrintTeamWords() {
    G_PrintToConsole("^1Valid team names are:\n");
    for (int team = 1; team < NUM_TEAM_WORDS; team++)
        G_PrintToConsole("^1%s\n", teamNameTable[team]);
    G_PrintToConsole("^1nonhelmoran - kills all but your teammates\n");
}

// Health is zeroed before the die function runs, with the NPC passed as the cause of its own
// death. byName also clears the health in the player state, which the team kills leave alone.
void KillNPC(gentity *npc, int damage, bool byName) {
    G_PrintToConsole("^2Killing NPC %s named %s\n", npc->NPC_type ? npc->NPC_type : "",
                     npc->targetname ? npc->targetname : "");
    npc->health = 0;
    if (byName && npc->client)
        npc->client->ps.stats[STAT_HEALTH] = 0;
    GEntity_DieFunc(npc, npc, npc, damage, 0);
}

// Builds a temporary spawner in front of the player, uses it once and schedules its end. Usage is
// "npc spawn type targetname", where the targetname may be left out.
void SpawnCommand() {
    // Entity 0 is the player. This is checked before G_Spawn, so an early return leaves no unused
    // entity behind.
    gentity *player = gameEntities && gameEntities[0].isUsed ? &gameEntities[0] : nullptr;
    if (!player || !player->client)
        return;
    gentity *spawner = G_Spawn();
    vec3_t forward, end, down;
    AngleVectors(player->client->ps.viewangles, forward, nullptr, nullptr);
    // Aims 64 units along the view. The box of the trace has no size, so it is a plain line, and
    // endpos stops at a wall if one is nearer.
    VectorMA(player->currentOrigin, 64, forward, end);
    traceResult_t tr;
    const vec3_t zero = { 0, 0, 0 };
    gameImports.TraceMove(&tr, player->currentOrigin, zero, zero, end, 0, CONTENTS_SOLID);
    VectorCopy(tr.endpos, end);
    VectorCopy(end, down);
    // Looks up to 24 units down for a floor and then goes 24 up from there. With the floor at 0
    // and the aimed point at 10 the spawner lands at 24; with no floor in reach the point stays
    // where it was.
    down[2] -= 24;
    gameImports.TraceMove(&tr, end, zero, zero, down, 0, CONTENTS_SOLID);
    vec3_t at;
    VectorCopy(tr.endpos, at);
    at[2] += 24;
    G_PlaceAt(spawner, at);
    VectorCopy(at, spawner->state.origin);
    gameImports.LinkIntoWorld(spawner);
    // An empty argument stays no name: a pooled copy of "" would be the argument buffer itself,
    // which the next command overwrites.
    spawner->NPC_type = Arg(2)[0] ? G_PoolString(Arg(2)) : nullptr;
    spawner->NPC_targetname = Arg(3)[0] ? G_PoolString(Arg(3)) : nullptr;
    // The NPC starts with this guard script, as no map has given it a behaviour.
    spawner->behaviorSet[BSET_SPAWN] = const_cast<char *>("common/guard");
    spawner->count = 1;
    spawner->delay = 0;
    spawner->classname = const_cast<char *>("NPC_spawner");
    // Called directly, past NPC_spawner, so that function's defaults are not applied; this is why
    // count and delay are filled in by hand above.
    NPC_SpawnerUse(spawner, spawner, spawner);
    spawner->thinkFunc = THINK_FREE;
    // The spawner outlives this command by 100 milliseconds of level time before its think is due.
    spawner->thinkTime = level.time + 100;
}

} // namespace

// An entity without a client is listed with 0, and one without a targetname with an empty name.
void NPC_PrintScore(gentity *ent) {
    G_PrintToConsole("%s: %d\n", ent->targetname ? ent->targetname : "", ent->client ? ent->client->ps.persistant[0] : 0);
}

// First works out which of three modes is meant, by team, everyone outside one team, or by name,
// and then makes one pass over the entities. Errors return before the pass, so a mistyped command
// kills nothing.
void NPC_KillCommand() {
    const char *name = Arg(2);
    if (!name[0]) {
        G_PrintToConsole("^1NPC_Kill Error: Expected:\n");
        G_PrintToConsole("^1NPC kill '[NPC targetname]' or 'all' - kills NPCs with certain targetname\n");
        G_PrintToConsole("^1or\n");
        G_PrintToConsole("^1NPC kill 'all' - kills all NPCs\n");
        G_PrintToConsole("^1or\n");
        G_PrintToConsole("^1NPC team '[teamname]' - kills all NPCs of a certain team\n");
        return;
    }
    int team = -1;   // -1 by name, 0 every team but the player's, else that team
    // This flag alone selects the mode for all the other teams; team stays -1 then, which is why
    // the loop tests the flag first.
    bool nonHelmoran = false;
    if (!Q_stricmp(name, "team")) {
        const char *word = Arg(3);
        if (!word[0]) {
            G_PrintToConsole("^1NPC_Kill Error: 'npc kill team' requires a team name!\n");
            PrintTeamWords();
            return;
        }
        // Must come before the lookup, since it is not a team name and would be rejected there.
        if (!Q_stricmp(word, "nonhelmoran")) {
            nonHelmoran = true;
        } else {
            team = G_TeamNumberByName(word);
            // 0 means the word is unknown, so the loop below sees either a real team above 0 or
            // -1.
            if (!team) {
                G_PrintToConsole("^1NPC_Kill Error: team '%s' not recognized\n", word);
                PrintTeamWords();
                return;
            }
        }
    }
    // Starts at 1 to spare the player in slot 0, even for "all".
    for (int i = 1; i < ENTITYNUM_MAX_NORMAL && i < gameExports.num_entities; i++) {
        gentity *e = &gameEntities[i];
        if (!e->isUsed)
            continue;
        // This mode also clears spawners that have not fired yet: entities with an NPC_type but no
        // client. A waiting Tarkesh spawner is released, while a crew spawner stays because Crew
        // gave it the classname NPC_helmoran. Without that, new enemies could still appear after
        // the kill.
        if (nonHelmoran) {
            if (e->client) {
                if (e->client->playerTeam != TEAM_HELMORAN)
                    KillNPC(e, e->max_health, false);
            } else if (e->NPC_type && (!e->classname || Q_stricmp(e->classname, "NPC_helmoran") != 0)) {
                G_PrintToConsole("^2Removing NPC spawner %s with NPC named %s\n", e->NPC_type,
                                 e->NPC_targetname ? e->NPC_targetname : "");
                G_ReleaseEntity(e);
            }
        } else if (team > 0) {
            // Only living-side entities with both NPC and client data qualify, so spawners of that
            // team stay and can still fire.
            if (e->NPC && e->client && e->client->playerTeam == team)
                KillNPC(e, e->max_health, false);
        } else if (e->NPC && e->client &&
                   (!Q_stricmp(name, "all") || (e->targetname && Q_stricmp(e->targetname, name) == 0))) {
            // Reached for "all" or a matching targetname. Several NPCs may share a name, and all
            // of them die.
            KillNPC(e, 100, true);
        }
    }
}

// Dispatches on the first argument, ignoring case. Without one it prints the help; an unknown word
// does nothing and prints nothing.
void NPC_Command() {
    const char *command = Arg(1);
    if (!command[0]) {
        G_PrintToConsole("Valid NPC commands are:\n");
        G_PrintToConsole(" spawn [NPC type (from NCPCs.cfg)]\n");
        G_PrintToConsole(" kill [NPC targetname] or [all(kills all NPCs)] or 'team [teamname]'\n");
        G_PrintToConsole(" showbounds (draws exact bounding boxes of NPCs)\n");
        G_PrintToConsole(" squadpath [NPC targetname] (squadpoint and path of NPCs)\n");
        G_PrintToConsole(" score [NPC targetname] (prints number of kills per NPC)\n");
    } else if (!Q_stricmp(command, "spawn")) {
        SpawnCommand();
    } else if (!Q_stricmp(command, "kill")) {
        NPC_KillCommand();
    } else if (!Q_stricmp(command, "showbounds")) {
        npcShowBounds = !npcShowBounds;
    } else if (!Q_stricmp(command, "squadpath")) {
        const char *name = Arg(2);
        // "ALL" or "All" is stored as lower-case "all", so there is one spelling to compare with
        // later. Leaving the name out stores an empty string, which clears the previous choice.
        Q_strncpyz(npcSquadPathName, Q_stricmp(name, "all") == 0 ? "all" : name, sizeof npcSquadPathName);
    } else if (!Q_stricmp(command, "score")) {
        const char *name = Arg(2);
        if (name[0]) {
            // Finds the first entity with that targetname. Should it have no client, such as a
            // spawner, the command reports no such NPC.
            gentity *e = G_FindByField(nullptr, &gentity::targetname, name);
            if (e && e->client)
                NPC_PrintScore(e);
            else
                G_PrintToConsole("ERROR: NPC score - no such NPC %s\n", name);
        } else {
            G_PrintToConsole("SCORE LIST:\n");
            // Starts at 0, unlike the kill loop, so the player is in the list as well.
            for (int i = 0; i < ENTITYNUM_MAX_NORMAL && i < gameExports.num_entities; i++)
                if (gameEntities[i].client)
                    NPC_PrintScore(&gameEntities[i]);
        }
    }
}

// Matches the g_showPaths text against this entity: "all" alone, or a text holding its team name
// or its targetname anywhere. With "kralvans bob" in it, an entity named "bob" is shown whatever
// its team.
int NPC_ShowPathFor(gentity *ent) {
    if (!ent || !CG_FrameTimeRunning() || !g_showPaths || !g_showPaths->string)
        return 0;
    const char *paths = g_showPaths->string;
    if (!Q_stricmp(paths, "all"))
        return 1;
    // The range test guards the table index and also leaves out team 0.
    if (ent->client && ent->client->playerTeam > 0 && ent->client->playerTeam < NUM_TEAM_WORDS &&
        ContainsNoCase(paths, teamNameTable[ent->client->playerTeam]))
        return 1;
    // An entity without a name can be chosen by team or by "all" only.
    return ent->targetname && ent->targetname[0] && ContainsNoCase(paths, ent->targetname) ? 1 : 0;
}

// The creature a broken reaver container lets out: a reaver, spawned from the entity the
// container made at its place, which already names its enemy and its first behaviour.
void NPC_SpawnContainerCreature(gentity *spawner) { SP_NPC_Reaver(spawner); }
