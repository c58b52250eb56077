// Spawn-string parsing: brace blocks of key/value pairs become entities through the key table
// and the spawn table.
#include "game/g_local.h"
#include "cgame/cg_game.h"
#include "game/g_callbacks.h"
#include "npc/npc_services.h"
#include "script/q3_interface.h"
#include "shared/q_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

// Turns a level's entity text into live entities. SpawnEntities reads it block by block:
// G_ParseSpawnVars puts the pairs of one block into spawnVars, the first block goes to
// SP_worldspawn and each later one to G_SpawnFromVars, which fills a new entity through
// G_ParseField and hands it to G_CallSpawn. Spawn functions can read further keys of the current
// block with the G_SpawnKey readers. All of this shares one set of pairs and one text buffer,
// which the next block overwrites, so those readers work only while their block is current.
bool spawning;
int numSpawnVars;
// Key and value of each pair, pointing into spawnVarChars. Only the first numSpawnVars rows belong
// to the current block; later rows may still hold pointers from an earlier one.
char *spawnVars[MAX_SPAWN_VARS][2];
// The distinct sound set names of the level's entities, gathered once all of them have spawned.
char levelSoundSets[MAX_SOUND_SETS][MAX_QPATH];
int numLevelSoundSets;

namespace {

// Text of the current block's tokens, each with its terminator, packed one after the other.
// Setting numSpawnVarChars back to 0 frees the whole buffer at once.
char spawnVarChars[MAX_SPAWN_VARS_CHARS];
int numSpawnVarChars;

// Tells G_ParseField how to read the value text and what to store. The parm types must stay
// consecutive, because the parameter index is the type minus F_PARM1: parm16 has type 25 and gives
// index 15.
enum fieldType_t {
    F_INT = 0,
    F_FLOAT = 1,
    F_STRING = 2,
    F_VECTOR = 4,
    F_VECTOR4 = 5,
    F_ANGLEHACK = 6,
    F_PARM1 = 10,   // .. F_PARM16 = 25
    F_FLAG = 26,
    F_IGNORE = 27,
};

// One key of the map text and the gentity field it fills. Several keys may share a field, as wait
// and finaltime do, and then the one that comes later in the block wins. The offset counts only
// for types that store into the entity; parm, flag and ignored rows leave it at 0.
struct spawnField_t {
    const char *key;
    size_t offset;
    int type;
};

#define FOFS(f) offsetof(gentity, f)
// Offset of slot n of the behaviorSet pointer array, so each script key can be stored like any
// other string field.
#define BSET(n) (offsetof(gentity, behaviorSet) + (n) * sizeof(char *))

// The key table; keys match ignoring case and the first matching row wins.
const spawnField_t spawnFields[] = {
    { "classname", FOFS(classname), F_STRING },
    { "origin", FOFS(state.origin), F_VECTOR },
    { "mins", FOFS(mins), F_VECTOR },
    { "maxs", FOFS(maxs), F_VECTOR },
    { "model", FOFS(model), F_STRING },
    { "model2", FOFS(model2), F_STRING },
    { "model3", FOFS(target), F_STRING },
    { "model4", FOFS(target2), F_STRING },
    { "model5", FOFS(target3), F_STRING },
    { "model6", FOFS(target4), F_STRING },
    { "spawnflags", FOFS(spawnflags), F_INT },
    { "speed", FOFS(speed), F_FLOAT },
    { "duration", FOFS(speed), F_FLOAT },
    { "interest", FOFS(health), F_INT },
    { "target", FOFS(target), F_STRING },
    { "target2", FOFS(target2), F_STRING },
    { "target3", FOFS(target3), F_STRING },
    { "target4", FOFS(target4), F_STRING },
    { "NPC_target2", FOFS(target2), F_STRING },
    { "targetname", FOFS(targetname), F_STRING },
    { "material", FOFS(material), F_INT },
    { "message", FOFS(message), F_STRING },
    { "infoString", FOFS(infoString), F_STRING },
    { "team", FOFS(team), F_STRING },
    { "mapname", FOFS(message), F_STRING },
    { "wait", FOFS(wait), F_FLOAT },
    { "finaltime", FOFS(wait), F_FLOAT },
    { "random", FOFS(random), F_FLOAT },
    { "FOV", FOFS(random), F_FLOAT },
    { "count", FOFS(count), F_INT },
    { "type", FOFS(count), F_FLOAT },
    { "health", FOFS(health), F_INT },
    { "friction", FOFS(health), F_INT },
    { "light", 0, F_IGNORE },
    { "dmg", FOFS(dmg), F_INT },
    { "angles", FOFS(state.angles), F_VECTOR },
    { "angle", FOFS(state.angles), F_ANGLEHACK },
    { "cameraGroup", FOFS(cameraGroup), F_STRING },
    { "radius", FOFS(radius), F_FLOAT },
    { "hiderange", FOFS(radius), F_FLOAT },
    { "starttime", FOFS(radius), F_FLOAT },
    { "fullName", FOFS(fullName), F_STRING },
    { "closetarget", FOFS(closetarget), F_STRING },
    { "opentarget", FOFS(opentarget), F_STRING },
    { "paintarget", FOFS(paintarget), F_STRING },
    { "soundGroup", FOFS(paintarget), F_STRING },
    { "backwardstarget", FOFS(paintarget), F_STRING },
    { "squadtarget", FOFS(paintarget), F_STRING },
    { "gravity", FOFS(speed), F_FLOAT },
    { "leadDist", FOFS(speed), F_FLOAT },
    { "startRGBA", FOFS(startRGBA), F_VECTOR4 },
    { "finalRGBA", FOFS(finalRGBA), F_VECTOR4 },
    { "spawnscript", BSET(0), F_STRING },
    { "idlescript", BSET(1), F_STRING },
    { "touchscript", BSET(2), F_STRING },
    { "usescript", BSET(3), F_STRING },
    { "awakescript", BSET(4), F_STRING },
    { "angerscript", BSET(5), F_STRING },
    { "attackscript", BSET(6), F_STRING },
    { "victoryscript", BSET(7), F_STRING },
    { "lostenemyscript", BSET(8), F_STRING },
    { "painscript", BSET(9), F_STRING },
    { "fleescript", BSET(10), F_STRING },
    { "deathscript", BSET(11), F_STRING },
    { "delayscript", BSET(12), F_STRING },
    { "blockedscript", BSET(13), F_STRING },
    { "ffirescript", BSET(16), F_STRING },
    { "ffdeathscript", BSET(17), F_STRING },
    { "delayscripttime", FOFS(delayscripttime), F_INT },
    { "script_targetname", FOFS(script_targetname), F_STRING },
    { "NPC_targetname", FOFS(NPC_targetname), F_STRING },
    { "NPC_target", FOFS(NPC_target), F_STRING },
    { "NPC_type", FOFS(NPC_type), F_STRING },
    { "ownername", FOFS(ownername), F_STRING },
    { "soundSet", FOFS(soundSet), F_STRING },
    { "sounds", FOFS(sounds), F_INT },
    { "splashDamage", FOFS(splashDamage), F_INT },
    { "splashRadius", FOFS(splashRadius), F_INT },
    { "delay", FOFS(delay), F_INT },
    { "parm1", 0, F_PARM1 + 0 },
    { "parm2", 0, F_PARM1 + 1 },
    { "parm3", 0, F_PARM1 + 2 },
    { "parm4", 0, F_PARM1 + 3 },
    { "parm5", 0, F_PARM1 + 4 },
    { "parm6", 0, F_PARM1 + 5 },
    { "parm7", 0, F_PARM1 + 6 },
    { "parm8", 0, F_PARM1 + 7 },
    { "parm9", 0, F_PARM1 + 8 },
    { "parm10", 0, F_PARM1 + 9 },
    { "parm11", 0, F_PARM1 + 10 },
    { "parm12", 0, F_PARM1 + 11 },
    { "parm13", 0, F_PARM1 + 12 },
    { "parm14", 0, F_PARM1 + 13 },
    { "parm15", 0, F_PARM1 + 14 },
    { "parm16", 0, F_PARM1 + 15 },
    { "noTED", 0, F_FLAG },
    { "autobound", 0, F_IGNORE },
    { "groupname", 0, F_IGNORE },
    { "noBasicSounds", 0, F_IGNORE },
    { "noCombatSounds", 0, F_IGNORE },
    { "noExtraSounds", 0, F_IGNORE },
};
// Adding or removing a key means changing this number too, which keeps a row from getting lost
// unnoticed.
static_assert(std::size(spawnFields) == 101, "the key table's rows");

#undef FOFS
#undef BSET

// Pairs an F_FLAG key with the bit it controls in the entity's eFlags.
struct spawnFlagRow_t {
    const char *key;
    int bit;
};
// A key of type F_FLAG needs a row here as well as in spawnFields; without it G_ParseField prints
// a warning and sets nothing.
const spawnFlagRow_t spawnFlagTable[] = {
    { "noTED", ES_SCANNER_INFO },
};

// The comparison is case-sensitive and the first pair wins, while G_ParseField ignores case and
// lets a later pair overwrite an earlier one. With health given as 5 and then 9, the entity field
// ends up 9 but this lookup returns 5.
const char *SpawnVarValue(const char *key) {
    for (int i = 0; i < numSpawnVars; i++)
        if (strcmp(spawnVars[i][0], key) == 0)
            return spawnVars[i][1];
    return nullptr;
}

// Keeps the list free of duplicates, so many entities with the same set use one slot.
void AddLevelSoundSet(const char *name) {
    for (int i = 0; i < numLevelSoundSets; i++)
        if (strcmp(levelSoundSets[i], name) == 0)
            return;
    // Once MAX_SOUND_SETS names are stored, further ones are dropped without a message.
    if (numLevelSoundSets < MAX_SOUND_SETS)
        Q_strncpyz(levelSoundSets[numLevelSoundSets++], name, MAX_QPATH);
}

} // namespace

// Searched from the top with a case-sensitive comparison until the row with the null name, which
// must stay last. Names can share a function, as the four NPC_Imperial classes do. An item with
// the same class name takes precedence, because G_CallSpawn looks through itemList first.
const spawnRow_t spawnTable[] = {
    { "info_player_start", SP_info_player_start },
    { "info_player_deathmatch", SP_info_player_deathmatch },
    { "func_plat", SP_func_plat },
    { "func_button", SP_func_button },
    { "func_door", SP_func_door },
    { "func_static", SP_func_static },
    { "func_rotating", SP_func_rotating },
    { "func_bobbing", SP_func_bobbing },
    { "func_pendulum", SP_func_pendulum },
    { "func_train", SP_func_train },
    { "func_wall", SP_func_wall },
    { "func_velquor_door", SP_func_velquor_door },
    { "path_corner", SP_path_corner },
    { "func_breakable", SP_func_breakable },
    { "misc_model_breakable", SP_misc_model_breakable },
    { "misc_camera_focus", SP_misc_camera_focus },
    { "misc_camera_track", SP_misc_camera_track },
    { "func_timer", SP_func_timer },
    { "trigger_always", SP_trigger_always },
    { "trigger_multiple", SP_trigger_multiple },
    { "trigger_once", SP_trigger_once },
    { "trigger_push", SP_trigger_push },
    { "trigger_teleport", SP_trigger_teleport },
    { "trigger_hurt", SP_trigger_hurt },
    { "trigger_formation", SP_trigger_formation },
    { "trigger_bidirectional", SP_trigger_bidirectional },
    { "trigger_entdist", SP_trigger_entdist },
    { "trigger_location", SP_trigger_location },
    { "trigger_visible", SP_trigger_visible },
    { "target_push", SP_target_push },
    { "func_usable", SP_func_usable },
    { "misc_laser_arm", SP_misc_laser_arm },
    { "misc_velquor_shooter", SP_misc_velquor_shooter },
    { "target_give", SP_target_give },
    { "target_delay", SP_target_delay },
    { "target_speaker", SP_target_speaker },
    { "target_print", SP_target_print },
    { "target_laser", SP_target_laser },
    { "target_score", SP_target_score },
    { "target_teleporter", SP_target_teleporter },
    { "target_relay", SP_target_relay },
    { "target_kill", SP_target_kill },
    { "target_position", SP_target_position },
    { "target_location", SP_target_location },
    { "target_random", SP_target_random },
    { "target_counter", SP_target_counter },
    { "target_scriptrunner", SP_target_scriptrunner },
    { "target_gravity_change", SP_target_gravity_change },
    { "target_friction_change", SP_target_friction_change },
    { "target_level_change", SP_target_level_change },
    { "target_change_parm", SP_target_change_parm },
    { "target_play_music", SP_target_play_music },
    { "target_autosave", SP_target_autosave },
    { "target_interface", SP_target_interface },
    { "target_create_formation", SP_target_create_formation },
    { "target_interest", SP_target_interest },
    { "NPC_spawner", SP_NPC_spawner },
    { "NPC_helmoran", SP_NPC_helmoran },
    { "NPC_helmoran_random", SP_NPC_helmoran_random },
    { "NPC_Pellum", SP_NPC_Pellum },
    { "NPC_Bex", SP_NPC_Bex },
    { "NPC_Doctor", SP_NPC_Doctor },
    { "NPC_Dallow", SP_NPC_Dallow },
    { "NPC_Quindra", SP_NPC_Quindra },
    { "NPC_Ventrel", SP_NPC_Ventrel },
    { "NPC_Ulvana", SP_NPC_Ulvana },
    { "NPC_Oskaru", SP_NPC_Oskaru },
    { "NPC_Gorrum", SP_NPC_Gorrum },
    { "NPC_Tellun", SP_NPC_Tellun },
    { "NPC_Harlund", SP_NPC_Harlund },
    { "NPC_Vessik", SP_NPC_Vessik },
    { "NPC_VessikKral", SP_NPC_VessikKral },
    { "NPC_Quenna", SP_NPC_Quenna },
    { "NPC_Dunstrel", SP_NPC_Dunstrel },
    { "NPC_Tsorin", SP_NPC_Tsorin },
    { "NPC_Quibb", SP_NPC_Quibb },
    { "NPC_Kassor", SP_NPC_Kassor },
    { "NPC_Parasite", SP_NPC_Parasite },
    { "NPC_ombrix", SP_NPC_ombrix },
    { "NPC_Velquor", SP_NPC_Velquor },
    { "NPC_tarkesh", SP_NPC_tarkesh },
    { "NPC_Brinor", SP_NPC_Brinor },
    { "NPC_Ghedrin", SP_NPC_Ghedrin },
    { "NPC_Ghedrin_Alpha", SP_NPC_Ghedrin_Alpha },
    { "NPC_Imperial", SP_NPC_Imperial },
    { "NPC_Imperial_Blue", SP_NPC_Imperial },
    { "NPC_Imperial_Gold", SP_NPC_Imperial },
    { "NPC_Imperial_Raider", SP_NPC_Imperial },
    { "NPC_Headbot", SP_NPC_Headbot },
    { "NPC_scoutbot", SP_NPC_scoutbot },
    { "NPC_HKbot", SP_NPC_HKbot },
    { "NPC_HunterSeeker", SP_NPC_HunterSeeker },
    { "NPC_warriorbot", SP_NPC_warriorbot },
    { "NPC_Harvester", SP_NPC_Harvester },
    { "NPC_Reaver", SP_NPC_Reaver },
    { "NPC_ReaverGuard", SP_NPC_ReaverGuard },
    { "NPC_Avatar", SP_NPC_Avatar },
    { "NPC_Species7394", SP_NPC_Species7394 },
    { "NPC_Gulvarin", SP_NPC_Gulvarin },
    { "NPC_Desperado", SP_NPC_Desperado },
    { "NPC_Paladin", SP_NPC_Paladin },
    { "NPC_BioHulk", SP_NPC_BioHulk },
    { "NPC_SkulvaneGuard", SP_NPC_SkulvaneGuard },
    { "NPC_Skulvane", SP_NPC_Skulvane },
    { "NPC_VorblaxsRobot", SP_NPC_VorblaxsRobot },
    { "NPC_CaptainArdano", SP_NPC_CaptainArdano },
    { "NPC_Kelvish", SP_NPC_Kelvish },
    { "NPC_Brisko", SP_NPC_Kelvish },   // the name some maps give the same character
    { "NPC_Sabrette", SP_NPC_Sabrette },
    { "waypoint", SP_waypoint },
    { "waypoint_small", SP_waypoint_small },
    { "waypoint_squadpath", SP_waypoint_squadpath },
    { "waypoint_navgoal", SP_waypoint_navgoal },
    { "waypoint_navgoal_8", SP_waypoint_navgoal_8 },
    { "waypoint_navgoal_4", SP_waypoint_navgoal_4 },
    { "waypoint_navgoal_2", SP_waypoint_navgoal_2 },
    { "waypoint_navgoal_1", SP_waypoint_navgoal_1 },
    { "point_combat", SP_point_combat },
    { "target_activate", target_activate },
    { "target_deactivate", target_deactivate },
    { "light", SP_light },
    { "info_null", SP_info_null },
    { "func_group", SP_info_null },
    { "info_notnull", SP_info_notnull },
    { "misc_teleporter", SP_misc_teleporter },
    { "misc_teleporter_dest", SP_misc_teleporter_dest },
    { "misc_model", SP_misc_model },
    { "misc_portal_surface", SP_misc_portal_surface },
    { "misc_portal_camera", SP_misc_portal_camera },
    { "misc_dlight", SP_misc_dlight },
    { "shooter_rocket", SP_shooter_rocket },
    { "shooter_grenade", SP_shooter_grenade },
    { "shooter_plasma", SP_shooter_plasma },
    { "object_cargo_barrel1", SP_object_cargo_barrel1 },
    { "misc_turret", SP_misc_turret },
    { "misc_model_ombrix_ammo", SP_misc_model_ombrix_ammo },
    { "misc_model_ombrix_health", SP_misc_model_ombrix_health },
    { "misc_model_ombrix_disnode", SP_misc_model_ombrix_disnode },
    { "misc_model_velquor_ammo", SP_misc_model_velquor_ammo },
    { "misc_model_velquor_health", SP_misc_model_velquor_health },
    { "misc_model_velquor_ammo_floor", SP_misc_model_velquor_ammo_floor },
    { "misc_model_velquor_health_floor", SP_misc_model_velquor_health_floor },
    { "misc_model_forge_ammo", SP_misc_model_forge_ammo },
    { "misc_model_forge_health", SP_misc_model_forge_health },
    { "misc_model_forge_panel", SP_misc_model_forge_panel },
    { "misc_model_forge_defence_grid", SP_misc_model_forge_defence_grid },
    { "misc_model_forge_reaver_container", SP_misc_model_forge_reaver_container },
    { "misc_model_forge_mega_ammo", SP_misc_model_forge_mega_ammo },
    { "misc_model_dreadnought_ammo", SP_misc_model_dreadnought_ammo },
    { "misc_model_dreadnought_health", SP_misc_model_dreadnought_health },
    { "misc_model_ardano_ammo", SP_misc_model_ardano_ammo },
    { "misc_model_ardano_health", SP_misc_model_ardano_health },
    { "misc_model_velquor_control_switch", SP_misc_model_velquor_control_switch },
    { "misc_model_plasma_filter", SP_misc_model_plasma_filter },
    { "misc_model_velquor_crystal_station", SP_misc_model_velquor_crystal_station },
    { "misc_model_ombrix_crystal_station", SP_misc_model_ombrix_crystal_station },
    { "misc_model_dn_crystal_station", SP_misc_model_dn_crystal_station },
    { "misc_model_kral_crystal_station", SP_misc_model_kral_crystal_station },
    { "misc_model_kralvan_ammo", SP_misc_model_kralvan_ammo },
    { "misc_model_kralvan_health", SP_misc_model_kralvan_health },
    { "misc_replicator_item", SP_misc_replicator_item },
    { "ref_tag", SP_ref_tag },
    { "ambient_quelian_mine", SP_ambient_quelian_mine },
    { "ambient_quelian_fixits", SP_ambient_quelian_fixits },
    { "ambient_quelian_fliers", SP_ambient_quelian_fliers },
    { "fx_spark", SP_fx_spark },
    { "fx_steam", SP_fx_steam },
    { "fx_bolt", SP_fx_bolt },
    { "fx_drip", SP_fx_drip },
    { "fx_plasma", SP_fx_plasma },
    { "fx_elecfire", SP_fx_elecfire },
    { "fx_surface_explosion", SP_fx_surface_explosion },
    { "fx_electrical_explosion", SP_fx_electrical_explosion },
    { "fx_smoke", SP_fx_smoke },
    { "fx_velquor_teleporter", SP_fx_velquor_teleporter },
    { "fx_energy_stream", SP_fx_energy_stream },
    { "fx_psycho_jism", SP_fx_psycho_jism },
    { "fx_cooking_steam", SP_fx_cooking_steam },
    { "fx_laser", SP_fx_laser },
    { "fx_transporter_stream", SP_fx_transporter_stream },
    { "fx_explosion_trail", SP_fx_explosion_trail },
    { "fx_blow_chunks", SP_fx_blow_chunks },
    { "fx_ombrix_energy_beam", SP_fx_ombrix_energy_beam },
    { "fx_shimmery_thing", SP_fx_shimmery_thing },
    { "fx_ombrix_bolt", SP_fx_ombrix_bolt },
    { "fx_crew_beam_in", SP_fx_crew_beam_in },
    { "fx_forge_bolt", SP_fx_forge_bolt },
    { "fx_teleporter", SP_fx_teleporter },
    { "fx_velquor_mushrooms", SP_fx_velquor_mushrooms },
    { "fx_dn_beam_glow", SP_fx_dn_beam_glow },
    { "fx_garden_fountain", SP_fx_garden_fountain },
    { nullptr, nullptr },
};

// Copies text into memory from G_Alloc and resolves backslash escapes on the way. Key values need
// this because spawnVarChars is reused by the next block.
char *G_PoolString(const char *text) {
    if (!text || !text[0])
        return const_cast<char *>(text);
    // Room for the unchanged text and its terminator is enough, as an escape turns two characters
    // into one and the result can only get shorter.
    const size_t length = strlen(text) + 1;
    char *copy = static_cast<char *>(G_Alloc(unsigned(length)));
    char *out = copy;
    for (size_t i = 0; i < length - 1; i++) {
        // A backslash as the last character has nothing to combine with, so it is copied as it
        // stands. Without the second test the loop would step onto the terminator.
        if (text[i] == '\\' && i < length - 2) {
            // A backslash followed by n becomes a line break. Before any other character it yields
            // one backslash and that character is dropped, so a doubled backslash gives a single
            // one.
            i++;
            *out++ = text[i] == 'n' ? '\n' : '\\';
        } else {
            *out++ = text[i];
        }
    }
    *out = 0;
    return copy;
}

// Hands out a pointer without copying: either into the current block's text or the caller's own
// default. Text that must outlive the block has to be copied by the caller. The return value tells
// a key that is present from one that fell back to the default.
bool G_SpawnKeyText(const char *key, const char *defaultText, const char **out) {
    const char *value = SpawnVarValue(key);
    *out = value ? value : defaultText;
    return value != nullptr;
}

// The default is given as text and parsed like a map value, so it must not be null. Text that is
// not a number gives 0, not the default.
bool G_SpawnKeyFloat(const char *key, const char *defaultText, float *out) {
    const char *text;
    const bool present = G_SpawnKeyText(key, defaultText, &text);
    *out = float(atof(text));
    return present;
}

// Works like G_SpawnKeyFloat but through atoi, which stops at the first character that is no
// digit: 2.7 reads as 2.
bool G_SpawnKeyInt(const char *key, const char *defaultText, int *out) {
    const char *text;
    const bool present = G_SpawnKeyText(key, defaultText, &text);
    *out = atoi(text);
    return present;
}

bool G_SpawnKeyVector(const char *key, const char *defaultText, float *out) {
    const char *text;
    const bool present = G_SpawnKeyText(key, defaultText, &text);
    // sscanf leaves alone what it can't read, so clearing first makes missing components 0. A
    // value of "1 2" gives 1, 2, 0, and the default does not fill the gap.
    out[0] = out[1] = out[2] = 0;
    sscanf(text, "%f %f %f", &out[0], &out[1], &out[2]);
    return present;
}

bool G_SpawnVector4(const char *key, const char *defaultText, float *out) {
    const char *text;
    const bool present = G_SpawnKeyText(key, defaultText, &text);
    // Cleared for the same reason as in G_SpawnKeyVector; with three numbers in the text, the
    // fourth component is 0.
    out[0] = out[1] = out[2] = out[3] = 0;
    sscanf(text, "%f %f %f %f", &out[0], &out[1], &out[2], &out[3]);
    return present;
}

// A key that is absent leaves the flags untouched and returns false. A present key decides the bit
// both ways: a non-zero number sets it and 0 clears it, even if it was set before.
bool G_SpawnFlag(const char *key, int bit, int *flags) {
    const char *text;
    if (!G_SpawnKeyText(key, "0", &text))
        return false;
    if (atoi(text))
        *flags |= bit;
    else
        *flags &= ~bit;
    return true;
}

// Stores one key/value pair in the entity. The row found in spawnFields gives the type, which
// picks the conversion, and the offset, which says where in the entity the result goes.
void G_ParseField(const char *key, const char *value, gentity *ent) {
    const spawnField_t *row = nullptr;
    for (const spawnField_t &f : spawnFields) {
        if (Q_stricmp(f.key, key) == 0) {
            row = &f;
            break;
        }
    }
    // An unknown key is passed over silently, since it can still be read from the block by name.
    // notsingle and music are such keys: neither is in the table, and both are fetched through the
    // G_SpawnKey readers.
    if (!row)
        return;
    // Offsets are in bytes, so the entity is addressed as bytes and each case casts back to the
    // type it stores.
    byte *base = reinterpret_cast<byte *>(ent);
    switch (row->type) {
    case F_INT:
        *reinterpret_cast<int *>(base + row->offset) = atoi(value);
        return;
    case F_FLOAT:
        *reinterpret_cast<float *>(base + row->offset) = float(atof(value));
        return;
    case F_STRING:
        *reinterpret_cast<char **>(base + row->offset) = G_PoolString(value);
        return;
    case F_VECTOR: {
        vec3_t v = { 0, 0, 0 };
        // A short value only causes a warning; the numbers that were read are still stored and the
        // rest stay 0. Writing angles with the value 90 where angle was meant gives 90, 0, 0,
        // which is the mix-up the message hints at.
        if (sscanf(value, "%f %f %f", &v[0], &v[1], &v[2]) != 3)
            G_PrintToConsole("^3G_ParseField: VEC3 sscanf() failed to read 3 floats ('angle' key bug?)\n");
        VectorCopy(v, reinterpret_cast<float *>(base + row->offset));
        return;
    }
    case F_VECTOR4: {
        vec4_t v = { 0, 0, 0, 0 };
        if (sscanf(value, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]) != 4)
            G_PrintToConsole("^3G_ParseField: VEC4 sscanf() failed to read 4 floats\n");
        memcpy(base + row->offset, v, sizeof v);
        return;
    }
    // A single number sets the yaw and clears pitch and roll, so angle 90 gives 0, 90, 0. It
    // writes the same field as angles, and whichever key comes later in the block wins.
    case F_ANGLEHACK: {
        float *angles = reinterpret_cast<float *>(base + row->offset);
        angles[0] = 0;
        angles[1] = float(atof(value));
        angles[2] = 0;
        return;
    }
    case F_FLAG:
        for (const spawnFlagRow_t &flag : spawnFlagTable) {
            if (Q_stricmp(flag.key, key) == 0) {
                // G_SpawnFlag gets the key, not the value, and looks it up again in spawnVars.
                // This branch therefore works only for a key of the current block, in the spelling
                // the map used.
                G_SpawnFlag(key, flag.bit, &ent->state.eFlags);
                return;
            }
        }
        G_PrintToConsole("^3WARNING: G_ParseField: can't find flag for key %s\n", key);
        return;
    case F_IGNORE:
        return;
    default:
        // Parameters are not kept in a field of the entity here but handed to the script side
        // under the entity's number, which must be set by then.
        if (row->type >= F_PARM1 && row->type < F_PARM1 + 16)
            Q3_AssignParm(ent->state.number, row->type - F_PARM1, value);
        return;
    }
}

// Appends a token to the current block's text and returns where it now lives. The pointer stays
// good until G_ParseSpawnVars or SpawnEntities resets the buffer.
char *G_AddSpawnVarToken(const char *token) {
    const int length = int(strlen(token));
    // The extra 1 is for the terminator. The copy below has no check of its own and relies on
    // G_DropError not returning.
    if (numSpawnVarChars + length + 1 >= MAX_SPAWN_VARS_CHARS)
        G_DropError("G_AddSpawnVarToken: MAX_SPAWN_VARS");
    char *dest = spawnVarChars + numSpawnVarChars;
    memcpy(dest, token, size_t(length) + 1);
    numSpawnVarChars += length + 1;
    return dest;
}

// Reads one brace block and moves the caller's text pointer past it. Returns false only at the end
// of the text; malformed input ends in G_DropError.
bool G_ParseSpawnVars(const char **text) {
    // From here on the previous block is gone, including any text pointers the G_SpawnKey readers
    // gave out for it.
    numSpawnVars = 0;
    numSpawnVarChars = 0;
    const char *token = Com_ReadToken(text, qtrue);
    // The end shows as a null text pointer together with an empty token. An empty token with text
    // still left is not the end and fails the brace test below.
    if (!*text && !token[0])
        return false;
    if (strcmp(token, "{") != 0)
        G_DropError("G_ParseSpawnVars: found %s when expecting {", token);
    for (;;) {
        char key[MAX_TOKEN_CHARS];
        // The key is copied before the value is read, so it does not depend on the storage
        // Com_ReadToken returned for it.
        Q_strncpyz(key, Com_ReadToken(text, qtrue), sizeof key);
        if (key[0] == '}')
            return true;
        const char *value = Com_ReadToken(text, qtrue);
        // A closing brace in the value's place means the last key has no value, and taking it as a
        // value would swallow the end of the block.
        if (value[0] == '}')
            G_DropError("G_ParseSpawnVars: closing brace without data");
        // Tested before the pair is stored, so numSpawnVars can reach the limit but is never used
        // as an index at that value.
        if (numSpawnVars == MAX_SPAWN_VARS)
            G_DropError("G_ParseSpawnVars: MAX_SPAWN_VARS");
        // A block that never closes runs into the pair limit; the text buffer is checked per token.
        char *storedKey = G_AddSpawnVarToken(key);
        spawnVars[numSpawnVars][0] = storedKey;
        spawnVars[numSpawnVars][1] = G_AddSpawnVarToken(value);
        numSpawnVars++;
    }
}

// Finds the function for the entity's class name: first the items, then the spawn table. True says
// that a row matched and its function was called; false leaves the entity to the caller, and
// G_SpawnFromVars then releases it.
bool G_CallSpawn(gentity *ent) {
    if (!ent->classname) {
        G_PrintToConsole("^1G_CallSpawn: NULL classname\n");
        return false;
    }
    // Row 0 of itemList is never matched. The search ends at the first row without a class name or
    // at MAX_ITEM_ROWS, whichever comes first.
    for (int i = 1; i < MAX_ITEM_ROWS && itemList[i].classname; i++) {
        if (strcmp(itemList[i].classname, ent->classname) == 0) {
            G_SetupItemEntity(ent, &itemList[i]);
            return true;
        }
    }
    for (const spawnRow_t *row = spawnTable; row->name; row++) {
        if (strcmp(row->name, ent->classname) == 0) {
            row->spawn(ent);
            return true;
        }
    }
    return false;
}

// Builds one entity from the current block. The order matters: fields are filled first because the
// filters and the spawn function read them, and scripts are attached last because the spawn
// function may still change the entity.
void G_SpawnFromVars() {
    gentity *ent = G_Spawn();
    for (int i = 0; i < numSpawnVars; i++)
        G_ParseField(spawnVars[i][0], spawnVars[i][1], ent);

    int notSingle;
    // Not a field of the entity, so it is asked for by name. Any non-zero value drops the entity
    // before its spawn function has run.
    G_SpawnKeyInt("notsingle", "0", &notSingle);
    if (notSingle) {
        G_ReleaseEntity(ent);
        return;
    }
    // With com_buildscript on, the skill filter is skipped and entities of all skill levels are
    // spawned. A missing cvar counts as off.
    if (!com_buildscript || !com_buildscript->integer) {
        // Each skill has its own exclusion bit in spawnflags: 256 for skill 0, 512 for skill 1 and
        // 1024 for skill 2. An entity with spawnflags 512 is thus left out on skill 1 alone. A
        // missing cvar counts as skill 0.
        const int skill = g_spskill ? g_spskill->integer : 0;
        // Skill levels outside 0..2 test no bit rather than shifting out of range.
        if (skill >= 0 && skill <= 2 && (ent->spawnflags & (1 << (8 + skill)))) {
            G_ReleaseEntity(ent);
            return;
        }
    }
    // The map gives only state.origin; the movement base and the current position are set from it
    // before the spawn function runs, so that it finds all three in agreement.
    VectorCopy(ent->state.origin, ent->state.pos.trBase);
    VectorCopy(ent->state.origin, ent->currentOrigin);

    if (ent->infoString && ent->infoString[0]) {
        // The map holds a name, not the text to show. An index above 0 means the name is known,
        // and the field is then switched to the table's text.
        const int index = G_InfoStringIndex(ent->infoString);
        if (index > 0) {
            ent->infoString = const_cast<char *>(G_InfoStringText(index));
            const float *colour = G_InfoStringColour(index);
            // Copies three components, replacing the red, green and blue of a startRGBA key and
            // leaving its fourth value as it was.
            VectorCopy(colour, ent->startRGBA);
        } else {
            // An unknown name is cleared, so that the raw key is never taken for text to show.
            ent->infoString = nullptr;
        }
    }
    // A spawn function may rename its entity (the crew classes become NPC_helmoran), so the map's
    // own class name is kept for the developer's report of what the level spawned.
    const char *mapClass = ent->classname ? ent->classname : "";
    const bool developer = g_developer && g_developer->integer;
    if (!G_CallSpawn(ent)) {
        if (developer)
            G_PrintToConsole("^3G_SpawnFromVars: no spawn function for %s\n", mapClass);
        G_ReleaseEntity(ent);
        return;
    }
    if (developer)
        G_PrintToConsole("G_SpawnFromVars: spawned %s\n", mapClass);
    // Done after the spawn function, so scripts see the entity in its final form, including a
    // changed class name.
    if (Q3_IsScriptableEntity(ent)) {
        Q3_AttachEntityScripts(ent);
        // The spawn script is run here at once, except for classes beginning with NPC_. The test
        // uses the class name as it is now, so an entity that its spawn function renamed to an
        // NPC_ class is left out too.
        if (strncmp(ent->classname, "NPC_", 4) != 0 && ent->behaviorSet[BSET_SPAWN] && ent->behaviorSet[BSET_SPAWN][0])
            G_RunBehaviorSetScript(ent, BSET_SPAWN);
    }
    G_EmptyBoltOnSlots(ent);
}

// Applies the first block to the level itself. It uses the fixed world entity instead of a new one
// and sends most keys to config strings or cvars rather than to entity fields.
void SP_worldspawn() {
    gentity *world = &gameEntities[ENTITYNUM_WORLD];
    // Of all the world's keys only spawnscript is stored in the entity; SpawnEntities picks it up
    // from there once the other entities exist.
    for (int i = 0; i < numSpawnVars; i++)
        if (Q_stricmp(spawnVars[i][0], "spawnscript") == 0)
            G_ParseField(spawnVars[i][0], spawnVars[i][1], world);

    const char *text;
    // Other blocks would be misread as level settings, so a text whose first block has a different
    // class stops the load.
    G_SpawnKeyText("classname", "", &text);
    if (Q_stricmp(text, "worldspawn") != 0)
        G_DropError("SP_worldspawn: The first entity isn't 'worldspawn'");

    G_SpawnKeyText("music", "", &text);
    // Stored even when empty, so a level without music does not keep the string of the level
    // before.
    gameImports.StoreConfigString(CS_MUSIC, text);

    G_SpawnKeyText("infostring", "", &text);
    if (text[0]) {
        const int index = G_InfoStringIndex(text);
        if (index > 0) {
            char number[16];
            // A known infostring is sent as its number in text form, such as "12" for index 12,
            // while message is sent as plain text. Readers of CS_MESSAGE have to handle both
            // forms. With an unknown infostring the config string is not written at all.
            Com_sprintf(number, sizeof number, "%i", index);
            gameImports.StoreConfigString(CS_MESSAGE, number);
        }
    } else {
        G_SpawnKeyText("message", "", &text);
        gameImports.StoreConfigString(CS_MESSAGE, text);
    }

    G_SpawnKeyText("gravity", "800", &text);
    // When a full saved game is being loaded, g_gravity keeps the value it already has instead of
    // going back to the map's.
    if (savedGameKind != eFULL)
        gameImports.AssignCvar("g_gravity", text);

    G_SpawnKeyText("soundSet", "default", &text);
    gameImports.StoreConfigString(CS_AMBIENT_SET, text);

    world->state.number = ENTITYNUM_WORLD;
    world->classname = const_cast<char *>("worldspawn");
}

// Runs the whole load of the entity text. spawning is true from the start until the squad paths
// have been loaded, so other code can tell that the level is still being built.
void SpawnEntities(const char *entityString) {
    spawning = true;
    // These counters may still hold values from the previous level and must be reset before the
    // first block is read.
    levelGraphicsLoaded = 0;
    numSpawnVars = 0;
    numSpawnVarChars = 0;
    numLevelSoundSets = 0;

    COM_BeginParseSession("entity string");
    const char *text = entityString;
    // The first block is read outside the loop because it has to describe the world and takes its
    // own path; a text without blocks is an error.
    if (!G_ParseSpawnVars(&text))
        G_DropError("SpawnEntities: no entities");
    SP_worldspawn();
    while (G_ParseSpawnVars(&text))
        G_SpawnFromVars();

    // Runs after the last block, when the soundSet fields are filled. The world's own soundSet key
    // is not stored in its entity and goes to CS_AMBIENT_SET instead.
    for (int i = 0; i < gameExports.num_entities; i++)
        if (gameEntities[i].soundSet && gameEntities[i].soundSet[0])
            AddLevelSoundSet(gameEntities[i].soundSet);

    const gentity *world = &gameEntities[ENTITYNUM_WORLD];
    if (world->behaviorSet[BSET_SPAWN] && world->behaviorSet[BSET_SPAWN][0]) {
        // The world's spawn script is not run directly. A helper entity takes it over as its use
        // script and is set to think at level.time + 500, by which time the entities of the level
        // are in place.
        gentity *runner = G_Spawn();
        runner->count = 1;
        runner->thinkFunc = 35;
        // Both entities now share the same string; it is not copied.
        runner->behaviorSet[BSET_USE] = world->behaviorSet[BSET_SPAWN];
        runner->thinkTime = level.time + 500;
        if (Q3_IsScriptableEntity(runner))
            Q3_AttachEntityScripts(runner);
    }
    // Called after all blocks have been spawned, so the entities the map defines already exist at
    // this point.
    NAV_LoadSquadPaths(level.mapName, mapChecksum);
    spawning = false;
}
