// The SET keys: every row of the key table reaches its id, and a table of cases drives the rows
// with an entity of each kind, checking what each row changes and whether its task completes at
// once or waits in a slot. NPC rows go through the recording NPC services.
#include "cgame/cg_game.h"
#include "tests/script/glue/script_fixture.h"
#include "game/g_data.h"
#include "game/g_reftags.h"
#include "script/q3_interface.h"
#include "script/script_variables.h"
#include "shared/bg_weapondata.h"

#include <cstring>
#include <functional>

namespace {

// The key table as scripts know it: 418 names and the id each reaches.
const struct {
    // The names come in pairs, a short form and a SET_ form that share one id, such as parm1 and
    // SET_PARM1 for id 0. Id 161 has four rows, because bState is a second short name beside
    // behaviorState and SET_BEHAVIOR_STATE is listed again with it.
    const char *name;
    // The ids run from 0 to 209 without 24 and 141, which makes 208 ids. Two names each give 416
    // rows, and the extra pair for 161 brings the list to 418. A new key must be added here as a
    // pair and counted in the size check below.
    int id;
} keyRows[] = {
    { "parm1", 0 }, { "SET_PARM1", 0 }, { "parm2", 1 }, { "SET_PARM2", 1 }, { "parm3", 2 }, { "SET_PARM3", 2 },
    { "parm4", 3 }, { "SET_PARM4", 3 }, { "parm5", 4 }, { "SET_PARM5", 4 }, { "parm6", 5 }, { "SET_PARM6", 5 },
    { "parm7", 6 }, { "SET_PARM7", 6 }, { "parm8", 7 }, { "SET_PARM8", 7 }, { "parm9", 8 }, { "SET_PARM9", 8 },
    { "parm10", 9 }, { "SET_PARM10", 9 }, { "parm11", 10 }, { "SET_PARM11", 10 }, { "parm12", 11 },
    { "SET_PARM12", 11 }, { "parm13", 12 }, { "SET_PARM13", 12 }, { "parm14", 13 }, { "SET_PARM14", 13 },
    { "parm15", 14 }, { "SET_PARM15", 14 }, { "parm16", 15 }, { "SET_PARM16", 15 }, { "spawnscript", 16 },
    { "SET_SPAWNSCRIPT", 16 }, { "idlescript", 17 }, { "SET_IDLESCRIPT", 17 }, { "touchscript", 18 },
    { "SET_TOUCHSCRIPT", 18 }, { "usescript", 19 }, { "SET_USESCRIPT", 19 }, { "awakescript", 20 },
    { "SET_AWAKESCRIPT", 20 }, { "angerscript", 21 }, { "SET_ANGERSCRIPT", 21 }, { "attackscript", 22 },
    { "SET_ATTACKSCRIPT", 22 }, { "victoryscript", 23 }, { "SET_VICTORYSCRIPT", 23 }, { "painscript", 25 },
    { "SET_PAINSCRIPT", 25 }, { "fleescript", 26 }, { "SET_FLEESCRIPT", 26 }, { "deathscript", 27 },
    { "SET_DEATHSCRIPT", 27 }, { "delayscript", 28 }, { "SET_DELAYEDSCRIPT", 28 }, { "blockedscript", 29 },
    { "SET_BLOCKEDSCRIPT", 29 }, { "ffirescript", 30 }, { "SET_FFIRESCRIPT", 30 }, { "ffiredeath", 31 },
    { "SET_FFDEATHSCRIPT", 31 }, { "precache", 32 }, { "SET_PRECACHE", 32 }, { "inGameCinematic", 33 },
    { "SET_VIDEO_PLAY", 33 }, { "ENEMY", 34 }, { "SET_ENEMY", 34 }, { "leader", 35 }, { "SET_LEADER", 35 },
    { "NAVGOAL", 36 }, { "SET_NAVGOAL", 36 }, { "captureGoal", 37 }, { "SET_CAPTURE", 37 }, { "hideGoal", 38 },
    { "SET_HIDING", 38 }, { "viewtarget", 39 }, { "SET_VIEWTARGET", 39 }, { "squadname", 40 },
    { "SET_SQUADNAME", 40 }, { "targetname", 41 }, { "SET_TARGETNAME", 41 }, { "paintarget", 42 },
    { "SET_PAINTARGET", 42 }, { "cameraGroup", 43 }, { "SET_CAMERA_GROUP", 43 }, { "lookTarget", 44 },
    { "SET_LOOK_TARGET", 44 }, { "captiontextcolor", 45 }, { "SET_CAPTIONTEXTCOLOR", 45 },
    { "centertextcolor", 46 }, { "SET_CENTERTEXTCOLOR", 46 }, { "scrolltextcolor", 47 },
    { "SET_SCROLLTEXTCOLOR", 47 }, { "copyorigin", 48 }, { "SET_COPY_ORIGIN", 48 }, { "defendTarget", 49 },
    { "SET_DEFEND_TARGET", 49 }, { "target", 50 }, { "SET_TARGET", 50 }, { "target2", 51 }, { "SET_TARGET2", 51 },
    { "location", 52 }, { "SET_LOCATION", 52 }, { "plugtarget", 53 }, { "SET_PLUG_TARGET", 53 },
    { "removetarget", 54 }, { "SET_REMOVE_TARGET", 54 }, { "loadgame", 55 }, { "SET_LOADGAME", 55 },
    { "concommand", 56 }, { "SET_CON_COMMAND", 56 }, { "lockAngle", 57 }, { "SET_LOCKYAW", 57 }, { "fullName", 58 },
    { "SET_FULLNAME", 58 }, { "scrolltext", 59 }, { "SET_SCROLLTEXT", 59 }, { "meloxtext", 60 },
    { "SET_MELOXTEXT", 60 }, { "ORIGIN", 61 }, { "SET_ORIGIN", 61 }, { "ANGLES", 62 }, { "SET_ANGLES", 62 },
    { "VELOCITY", 63 }, { "SET_VELOCITY", 63 }, { "AVELOCITY", 64 }, { "SET_AVELOCITY", 64 },
    { "teleportdest", 65 }, { "SET_TELEPORT_DEST", 65 }, { "XVELOCITY", 66 }, { "SET_XVELOCITY", 66 },
    { "YVELOCITY", 67 }, { "SET_YVELOCITY", 67 }, { "ZVELOCITY", 68 }, { "SET_ZVELOCITY", 68 },
    { "desiredPitch", 69 }, { "SET_DPITCH", 69 }, { "desiredYaw", 70 }, { "SET_DYAW", 70 }, { "timescale", 71 },
    { "SET_TIMESCALE", 71 }, { "visrange", 72 }, { "SET_VISRANGE", 72 }, { "earshot", 73 }, { "SET_EARSHOT", 73 },
    { "vigilance", 74 }, { "SET_VIGILANCE", 74 }, { "gravity", 75 }, { "SET_GRAVITY", 75 }, { "playerWidth", 76 },
    { "SET_PLAYER_WIDTH", 76 }, { "faceaux", 77 }, { "SET_FACEAUX", 77 }, { "faceblink", 78 },
    { "SET_FACEBLINK", 78 }, { "faceblinkfrown", 79 }, { "SET_FACEBLINKFROWN", 79 }, { "facefrown", 80 },
    { "SET_FACEFROWN", 80 }, { "facenormal", 81 }, { "SET_FACENORMAL", 81 }, { "wait", 82 }, { "SET_WAIT", 82 },
    { "followdist", 83 }, { "SET_FOLLOWDIST", 83 }, { "anim_holdtime_lower", 84 },
    { "SET_ANIM_HOLDTIME_LOWER", 84 }, { "anim_holdtime_upper", 85 }, { "SET_ANIM_HOLDTIME_UPPER", 85 },
    { "anim_holdtime_both", 86 }, { "SET_ANIM_HOLDTIME_BOTH", 86 }, { "health", 87 }, { "SET_HEALTH", 87 },
    { "armor", 88 }, { "SET_ARMOR", 88 }, { "walkspeed", 89 }, { "SET_WALKSPEED", 89 }, { "runspeed", 90 },
    { "SET_RUNSPEED", 90 }, { "YAWSPEED", 91 }, { "SET_YAWSPEED", 91 }, { "aggression", 92 },
    { "SET_AGGRESSION", 92 }, { "aim", 93 }, { "SET_AIM", 93 }, { "friction", 94 }, { "SET_FRICTION", 94 },
    { "shootdist", 95 }, { "SET_SHOOTDIST", 95 }, { "hfov", 96 }, { "SET_HFOV", 96 }, { "vfov", 97 },
    { "SET_VFOV", 97 }, { "delayscripttime", 98 }, { "SET_DELAYSCRIPTTIME", 98 }, { "forwardmove", 99 },
    { "SET_FORWARDMOVE", 99 }, { "rightmove", 100 }, { "SET_RIGHTMOVE", 100 }, { "startframe", 101 },
    { "SET_STARTFRAME", 101 }, { "endframe", 102 }, { "SET_ENDFRAME", 102 }, { "width", 103 }, { "SET_WIDTH", 103 },
    { "height", 104 }, { "SET_HEIGHT", 104 }, { "crouchheight", 105 }, { "SET_CROUCHHEIGHT", 105 },
    { "count", 106 }, { "SET_COUNT", 106 }, { "shotspacing", 107 }, { "SET_SHOT_SPACING", 107 },
    { "missionstatustime", 108 }, { "SET_MISSIONSTATUSTIME", 108 }, { "maxammo", 109 }, { "SET_MAX_AMMO", 109 },
    { "ignorepain", 110 }, { "SET_IGNOREPAIN", 110 }, { "ignoreenemies", 111 }, { "SET_IGNOREENEMIES", 111 },
    { "ignorealerts", 112 }, { "SET_IGNOREALERTS", 112 }, { "straighttogoal", 113 }, { "SET_STRAIGHTTOGOAL", 113 },
    { "DONTSHOOT", 114 }, { "SET_DONTSHOOT", 114 }, { "NOTARGET", 115 }, { "SET_NOTARGET", 115 },
    { "DONTFIRE", 116 }, { "SET_DONTFIRE", 116 }, { "NOSLOWDOWN", 117 }, { "SET_NOSLOWDOWN", 117 },
    { "lockedEnemy", 118 }, { "SET_LOCKED_ENEMY", 118 }, { "crouched", 119 }, { "SET_CROUCHED", 119 },
    { "walking", 120 }, { "SET_WALKING", 120 }, { "running", 121 }, { "SET_RUNNING", 121 }, { "careful", 122 },
    { "SET_CAREFUL", 122 }, { "undying", 123 }, { "SET_UNDYING", 123 }, { "noavoid", 124 }, { "SET_NOAVOID", 124 },
    { "flashlight", 125 }, { "SET_BEAM", 125 }, { "createformation", 126 }, { "SET_CREATEFORMATION", 126 },
    { "solid", 127 }, { "SET_SOLID", 127 }, { "usable", 128 }, { "SET_PLAYER_USABLE", 128 }, { "loopAnim", 129 },
    { "SET_LOOP_ANIM", 129 }, { "interface", 130 }, { "SET_INTERFACE", 130 }, { "shields", 131 },
    { "SET_SHIELDS", 131 }, { "invisible", 132 }, { "SET_INVISIBLE", 132 }, { "greet", 133 },
    { "SET_GREET_ALLIES", 133 }, { "cl_VidFadeUp", 134 }, { "SET_VIDEO_FADE_IN", 134 }, { "cl_VidFadeDown", 135 },
    { "SET_VIDEO_FADE_OUT", 135 }, { "player_locked", 136 }, { "SET_PLAYER_LOCKED", 136 }, { "noKnockback", 137 },
    { "SET_NO_KNOCKBACK", 137 }, { "altfire", 138 }, { "SET_ALT_FIRE", 138 }, { "noresponse", 139 },
    { "SET_NO_RESPONSE", 139 }, { "invincible", 140 }, { "SET_INVINCIBLE", 140 }, { "nocombattalk", 142 },
    { "SET_NO_COMBAT_TALK", 142 }, { "treasoned", 143 }, { "SET_TREASONED", 143 }, { "detpack", 144 },
    { "SET_DETPACK", 144 }, { "+boltOn", 145 }, { "SET_BOLTON_ON", 145 }, { "-boltOn", 146 },
    { "SET_BOLTON_OFF", 146 }, { "+beamBoltOn", 147 }, { "SET_BEAMIN_BOLTON", 147 }, { "-beamBoltOn", 148 },
    { "SET_BEAMOUT_BOLTON", 148 }, { "!boltOn", 149 }, { "SET_BOLTON_DROP", 149 }, { "@boltOn", 150 },
    { "SET_BOLTON_ACTIVE", 150 }, { "boltOnStartFrame", 151 }, { "SET_BOLTON_STARTFRAME", 151 },
    { "boltOnEndFrame", 152 }, { "SET_BOLTON_ENDFRAME", 152 }, { "boltOnLoopAnim", 153 },
    { "SET_BOLTON_ANIMLOOP", 153 }, { "skill", 154 }, { "SET_SKILL", 154 }, { "sex", 155 }, { "SET_SEX", 155 },
    { "ANIM_UPPER", 156 }, { "SET_ANIM_UPPER", 156 }, { "ANIM_LOWER", 157 }, { "SET_ANIM_LOWER", 157 },
    { "ANIM_BOTH", 158 }, { "SET_ANIM_BOTH", 158 }, { "playerTeam", 159 }, { "SET_PLAYER_TEAM", 159 },
    { "enemyTeam", 160 }, { "SET_ENEMY_TEAM", 160 }, { "behaviorState", 161 }, { "SET_BEHAVIOR_STATE", 161 },
    { "bState", 161 }, { "SET_BEHAVIOR_STATE", 161 }, { "defaultBState", 162 }, { "SET_DEFAULT_BSTATE", 162 },
    { "tempBehavior", 163 }, { "SET_TEMP_BSTATE", 163 }, { "event", 164 }, { "SET_EVENT", 164 }, { "weapon", 165 },
    { "SET_WEAPON", 165 }, { "objectiveshow", 166 }, { "SET_OBJECTIVE_SHOW", 166 }, { "objectivehide", 167 },
    { "SET_OBJECTIVE_HIDE", 167 }, { "objectivesucceed", 168 }, { "SET_OBJECTIVE_SUCCEEDED", 168 },
    { "objectivefailed", 169 }, { "SET_OBJECTIVE_FAILED", 169 }, { "tacticalshow", 170 },
    { "SET_TACTICAL_SHOW", 170 }, { "tacticalhide", 171 }, { "SET_TACTICAL_HIDE", 171 }, { "objectiveclear", 172 },
    { "SET_OBJECTIVE_CLEARALL", 172 }, { "objectiveharlund", 173 }, { "SET_OBJECTIVEHARLUND", 173 },
    { "objectivegristow", 174 }, { "SET_OBJECTIVEGRISTOW", 174 }, { "objectiveferrault", 175 },
    { "SET_OBJECTIVEFERRAULT", 175 }, { "objectivevoskite1", 176 }, { "SET_OBJECTIVEVOSKITE1", 176 },
    { "objectivevoskite2", 177 }, { "SET_OBJECTIVEVOSKITE2", 177 }, { "objectivevoskite3", 178 },
    { "SET_OBJECTIVEVOSKITE3", 178 }, { "objectivevoskiteall", 179 }, { "SET_OBJECTIVEVOSKITEALL", 179 },
    { "objectivesecuritycode", 180 }, { "SET_OBJECTIVESECURITYCODE", 180 },
    { "objectivecollectedactionfigures", 181 }, { "SET_OBJECTIVE_COLLECTEDACTIONFIGURES", 181 },
    { "objectiveharvesterleg", 182 }, { "SET_OBJECTIVE_HARVESTER_LEG", 182 }, { "objectivekvposter", 183 },
    { "SET_OBJECTIVE_KV_POSTER", 183 }, { "objectiveulvanaplate", 184 }, { "SET_OBJECTIVE_ULVANA_PLATE", 184 },
    { "objectivefireflies", 185 }, { "SET_OBJECTIVE_FIREFLIES", 185 }, { "objectivearcwelder", 186 },
    { "SET_OBJECTIVE_ARC_WELDER", 186 }, { "objectivegrenadelauncher", 187 },
    { "SET_OBJECTIVE_GRENADE_LAUNCHER", 187 }, { "objectivedunstrelmorgue", 188 },
    { "SET_OBJECTIVE_DUNSTREL_MORGUE", 188 }, { "objectiveombrixslayer", 189 },
    { "SET_OBJECTIVE_OMBRIX_SLAYER", 189 }, { "objectiveostrelplaque", 190 },
    { "SET_OBJECTIVE_OSTREL_PLAQUE", 190 }, { "objectivetirnochiibox", 191 },
    { "SET_OBJECTIVE_SKELVAR_II_BOX", 191 }, { "objectivetvmbox", 192 }, { "SET_OBJECTIVE_TVM_BOX", 192 },
    { "objectivedollvessik", 193 }, { "SET_OBJECTIVE_DOLL_VESSIK", 193 }, { "objectivedollharlund", 194 },
    { "SET_OBJECTIVE_DOLL_HARLUND", 194 }, { "objectivedollquenna", 195 }, { "SET_OBJECTIVE_DOLL_QUENNA", 195 },
    { "objectivedollteovanna", 196 }, { "SET_OBJECTIVE_DOLL_TEOVANNA", 196 }, { "objectivedolldunstrel", 197 },
    { "SET_OBJECTIVE_DOLL_DUNSTREL", 197 }, { "objectivedollquibb", 198 }, { "SET_OBJECTIVE_DOLL_QUIBB", 198 },
    { "objectivedolltsorin", 199 }, { "SET_OBJECTIVE_DOLL_TSORIN", 199 }, { "objectivedollkassor", 200 },
    { "SET_OBJECTIVE_DOLL_KASSOR", 200 }, { "objectivedollombrixharlund", 201 },
    { "SET_OBJECTIVE_DOLL_OMBRIX_HARLUND", 201 }, { "objectivephotonburst", 202 },
    { "SET_OBJECTIVE_PHOTONBURST", 202 }, { "objectivequaxyldisruptor", 203 },
    { "SET_OBJECTIVE_QUAXYLDISRUPTOR", 203 }, { "objectivetoursuccessful", 204 },
    { "SET_OBJECTIVE_TOURSUCCESSFUL", 204 }, { "missionstatustext", 205 }, { "SET_MISSIONSTATUSTEXT", 205 },
    { "menuscreen", 206 }, { "SET_MENU_SCREEN", 206 }, { "clearombrixadapthits", 207 },
    { "SET_CLEAR_OMBRIX_ADAPT", 207 }, { "closingcredits", 208 }, { "SET_CLOSINGCREDITS", 208 }, { "lean", 209 },
    { "SET_LEAN", 209 },
};

// Looks each listed name up three times, as written, in lower case and in upper case, and wants
// the same id each time. Two keys with different ids may therefore not differ only in case,
// because the lookup could not tell them apart.
TEST(SetKeyTable, EveryRowReachesItsIdInAnyCase) {
    // The row count comes from the array size divided by the size of one row. ASSERT stops the
    // test here on a mismatch, so a row dropped from the list is noticed even though the loop
    // below would pass without it.
    ASSERT_EQ(sizeof keyRows / sizeof keyRows[0], 418u);
    for (const auto &row : keyRows) {
        EXPECT_EQ(Q3_SetIdForName(row.name), row.id) << row.name;
        // Both copies start from the original spelling, so neither depends on the other. For
        // example inGameCinematic is also tried as ingamecinematic and INGAMECINEMATIC, and all
        // three must give 33. Signs such as the + in +boltOn stay as they are in both copies.
        std::string lower = row.name, upper = row.name;
        for (char &c : lower)
            c = char(tolower(c));
        for (char &c : upper)
            c = char(toupper(c));
        EXPECT_EQ(Q3_SetIdForName(lower.c_str()), row.id) << lower;
        EXPECT_EQ(Q3_SetIdForName(upper.c_str()), row.id) << upper;
    }
}

// Covers the two unused ids and the inputs that must find nothing. The lookup answers -1 for no
// match, which cannot be mistaken for a key because the ids start at 0.
TEST(SetKeyTable, GapsAndStrangersHaveNoRow) {
    for (const auto &row : keyRows) {
        // This loop reads the list above and does not call the lookup. Together with the test
        // before it, which ties each listed name to its id, it shows that no listed name leads to
        // 24 or 141.
        EXPECT_NE(row.id, 24) << row.name;
        EXPECT_NE(row.id, 141) << row.name;
    }
    EXPECT_EQ(Q3_SetIdForName("nosuchkey"), -1);
    EXPECT_EQ(Q3_SetIdForName(""), -1) << "the empty end row is no key";
    // A null name has to come back as -1 like an unknown one, so the lookup must test the pointer
    // before it compares any text.
    EXPECT_EQ(Q3_SetIdForName(nullptr), -1);
    EXPECT_EQ(Q3_SetIdForName("bState"), Q3_SetIdForName("behaviorState"));
    // The names count from 1 and the ids from 0, so PARM3 is id 2. The same shift shows up in the
    // rows below, where parm3 is stored 2 * 64 characters into the parms block and SET_PARM16 at
    // 15 * 64.
    EXPECT_EQ(Q3_SetIdForName("PARM3"), 2);
}

// Says which of the three shared test entities a row acts on. The same key may be listed for more
// than one kind, because the result can depend on it: visrange sets a stat on an NPC but only
// prints a refusal on a plain entity.
enum who_t { PLAYER, NPC, THING };

// One scripted SET call with the result expected from it. The rows below are filled by position,
// so a member that is added or moved here changes the meaning of every row.
struct setCase_t {
    // Both are handed to Q3_SetKey as text, numbers and vectors included, such as "10 20 30" for
    // ORIGIN. Neither may be null, since the test joins them into a std::string for its failure
    // label; a row that needs no value passes an empty string.
    const char *key, *value;
    who_t who;
    // Any other value is an index into the entity's taskIDs, where the id of the waiting task must
    // be found after the call. A refused call can still wait: NAVGOAL on a plain entity prints an
    // error and yet fills the move slot.
    int waitSlot;   // -1: the task completes at once
    // Runs after the task checks, with the entity the row acted on and the fake host that
    // collected prints and commands. It captures nothing, so whatever else it reads, such as
    // level.time or tacticalFlags, is a global at its value after the call.
    std::function<void(gentity *e, FakeGameHost &host)> check;
    const char *why;
};

// Compares the whole text, so an expected console command must carry its line end, as in "load
// save1\n". A command that merely contains the wanted words does not count.
bool HasCommand(FakeGameHost &h, const std::string &text) {
    for (const std::string &c : h.commands)
        if (c == text)
            return true;
    return false;
}
// Also a whole-text match, but the expected server commands are written without a line end and
// with their inner quotes, as in st "@SCROLL".
bool HasServerCommand(FakeGameHost &h, const std::string &text) {
    for (const std::string &c : h.serverCommands)
        if (c == text)
            return true;
    return false;
}
// Looks for the text anywhere inside a print, unlike the two helpers above. A row can thus name
// just the telling part of a message, such as "is NOT a player or NPC", and leave out the entity
// name around it.
bool HasPrint(FakeGameHost &h, const std::string &text) {
    for (const std::string &p : h.prints)
        if (p.find(text) != std::string::npos)
            return true;
    return false;
}
// Searches the calls that the recording NPC services wrote down, as whole strings. The arguments
// are part of the text, so "formation 0" matches only a call made with 0.
bool NpcCalled(const std::string &text) {
    for (const std::string &c : scriptrec::npcCalls)
        if (c == text)
            return true;
    return false;
}
// Reads a script field of an NPC through one getter that returns a double whatever the field
// holds. Flags and whole numbers are therefore compared as 1.0 or 32.0. The goal radius of the
// NAVGOAL row shows the effect: sqrt(32) is about 5.66, it is cut to 5, and it is read back as
// 5.0.
double Field(gentity *e, npcScriptField_t f) { return NPC_GetScriptField(e, f); }
// Searches from the start of the entity list on each call, so it holds no pointer between rows.
// The lookTarget row uses the result without a null test, so the level must contain an entity with
// this targetname before the rows run.
gentity *Spot() { return G_FindByField(nullptr, &gentity::targetname, "spot"); }
// Makes C strings comparable by content, since EXPECT_EQ on two char pointers would compare
// addresses. Null becomes the text "(null)", because building a std::string from a null pointer is
// undefined, and an unset field then fails with a readable message.
std::string Str(const char *s) { return s ? s : "(null)"; }

// Wraps a row's statements in a lambda whose parameters are named e and h, the names the rows use.
// Commas are fine inside parentheses, but one outside them, as in a declaration of two variables,
// would split the macro argument. CHECK() gives an empty body, for rows where only the completion
// of the task is tested.
#define CHECK(body) [](gentity *e, FakeGameHost &h) { body; }

// The rows run from top to bottom on shared entities, and some depend on those before them. ENEMY
// "spot" gives the NPC an enemy, and that is why desiredYaw 90 is refused later; ENEMY "NULL" then
// removes it, and desiredYaw 270 is accepted. Moving or deleting one of these rows changes what
// the others see, so treat them as a sequence.
const setCase_t setCases[] = {
    { "parm3", "hello", THING, -1, CHECK(EXPECT_STREQ(e->parms + 2 * 64, "hello")), "parm n lands in slot n-1" },
    { "SET_PARM16", "x y", THING, -1, CHECK(EXPECT_STREQ(e->parms + 15 * 64, "x y")), "the last parm" },
    { "spawnscript", "intro/spawn", THING, -1, CHECK(EXPECT_EQ(Str(e->behaviorSet[0]), "intro/spawn")), "slot 0" },
    { "blockedscript", "b", THING, -1, CHECK(EXPECT_EQ(Str(e->behaviorSet[13]), "b")), "ids 25..29 skip slot 8" },
    { "ffirescript", "ff", THING, -1, CHECK(EXPECT_EQ(Str(e->behaviorSet[16]), "ff")), "friendly fire slot" },
    { "ffiredeath", "fd", THING, -1, CHECK(EXPECT_EQ(Str(e->behaviorSet[17]), "fd")), "friendly-fire death slot" },
    { "deathscript", "null", THING, -1, CHECK(EXPECT_EQ(e->behaviorSet[11], nullptr)), "NULL in any case empties" },
    { "precache", "x", THING, -1, CHECK(EXPECT_TRUE(HasPrint(h, "Precache cmd is OBSOLETE!"))), "obsolete" },
    { "inGameCinematic", "intro", THING, -1, CHECK(EXPECT_TRUE(HasCommand(h, "inGameCinematic intro\n"))), "video" },
    { "ENEMY", "spot", NPC, -1, CHECK(EXPECT_EQ(e->enemy, Spot()); EXPECT_EQ(Field(e, NPCF_ENEMY_CHECK), 0.0)),
      "an NPC's enemy by targetname" },
    { "ENEMY", "nobody", NPC, -1, CHECK(EXPECT_TRUE(HasPrint(h, "Q3_SetEnemy: no such enemy: 'nobody'"))),
      "a missing enemy is an error" },
    { "ENEMY", "none", THING, -1, CHECK(EXPECT_EQ(e->enemy, nullptr)), "a plain entity drops its enemy" },
    { "leader", "spot", NPC, -1, CHECK(EXPECT_EQ(e->client->leader, nullptr)), "a dead one is not taken" },
    { "leader", "npc", NPC, -1, CHECK(EXPECT_EQ(e->client->leader, e)), "a living leader" },
    { "leader", "none", NPC, -1, CHECK(EXPECT_EQ(e->client->leader, nullptr)), "NONE clears" },
    { "leader", "spot", THING, -1, CHECK(EXPECT_TRUE(HasPrint(h, "is NOT a player or NPC"))), "clients only" },
    { "NAVGOAL", "spot", NPC, TASK_SLOT_MOVE,
      CHECK(EXPECT_EQ(e->NPC->goalEntity, Spot()); EXPECT_EQ(Field(e, NPCF_GOAL_RADIUS), 5.0)),
      "waits for the goal; the radius is the integer part of sqrt(2 x 16) + sqrt(0)" },
    { "NAVGOAL", "nowhere", NPC, TASK_SLOT_MOVE,
      CHECK(EXPECT_TRUE(HasPrint(h, "Q3_SetNavGoal: can't find NAVGOAL \"nowhere\""))), "waits even after an error" },
    { "NAVGOAL", "spot", THING, TASK_SLOT_MOVE, CHECK(EXPECT_TRUE(HasPrint(h, "on a non-NPC"))), "and on a non-NPC" },
    { "captureGoal", "spot", NPC, -1,
      CHECK(EXPECT_EQ(e->NPC->captureGoal, Spot()); EXPECT_EQ(e->NPC->goalEntity, Spot());
            EXPECT_EQ(Field(e, NPCF_CAPTURE_TIME), level.time + 100000.0)), "capture goal and time" },
    { "hideGoal", "spot", NPC, -1, CHECK(EXPECT_EQ(e->NPC->hidingGoal, Spot())), "hiding goal" },
    { "squadname", "red", NPC, -1, CHECK(EXPECT_EQ(Str(e->client->squadname), "red")), "squad" },
    { "targetname", "NULL", THING, -1, CHECK(EXPECT_EQ(e->targetname, nullptr)), "NULL clears" },
    { "targetname", "thing", THING, -1, CHECK(EXPECT_EQ(Str(e->targetname), "thing")), "and a name comes back" },
    { "paintarget", "ouch", THING, -1, CHECK(EXPECT_EQ(Str(e->paintarget), "ouch")), "pain target" },
    { "cameraGroup", "NULL", THING, -1, CHECK(EXPECT_EQ(Str(e->cameraGroup), "NULL")), "no NULL rule here" },
    { "lookTarget", "spot", NPC, -1,
      CHECK(EXPECT_EQ(e->client->lookTarget, Spot()->state.number); EXPECT_EQ(e->client->lookTargetTime, 0)),
      "no end time" },
    { "lookTarget", "none", NPC, -1, CHECK(EXPECT_EQ(e->client->lookTarget, ENTITYNUM_WORLD)), "clears" },
    { "captiontextcolor", "black", THING, -1,
      CHECK(EXPECT_EQ(captionTextColour[0] + captionTextColour[1] + captionTextColour[2], 0.0f)), "black" },
    { "centertextcolor", "red", THING, -1,
      CHECK(EXPECT_EQ(centerTextColour[0], 1.0f); EXPECT_EQ(centerTextColour[1], 0.0f)), "a named colour" },
    { "scrolltextcolor", "purple", THING, -1,
      CHECK(EXPECT_EQ(scrollTextColour[1], 1.0f); EXPECT_EQ(scrollTextColour[2], 1.0f)), "unknown names are white" },
    { "defendTarget", "x", THING, -1, CHECK(EXPECT_TRUE(HasPrint(h, "Q3_SetDefendTarget unimplemented"))), "warns" },
    { "target2", "NULL", THING, -1, CHECK(EXPECT_EQ(e->target2, nullptr)), "clears" },
    { "target", "door", THING, -1, CHECK(EXPECT_EQ(Str(e->target), "door")), "pooled copy" },
    { "location", "bridge", THING, TASK_SLOT_LOCATION, CHECK(EXPECT_EQ(Str(e->message), "bridge")),
      "not there yet: waits with the wanted location" },
    { "plugtarget", "missing", THING, TASK_SLOT_MOVE, CHECK(EXPECT_EQ(Str(e->target), "!INVALID!")),
      "a missing plug target still waits" },
    { "removetarget", "gone", NPC, -1, CHECK(EXPECT_EQ(Str(e->target3), "gone")), "NPCs only" },
    { "loadgame", "save1", THING, -1, CHECK(EXPECT_TRUE(HasCommand(h, "load save1\n"))), "queues a load" },
    { "concommand", "echo hi", THING, -1, CHECK(EXPECT_TRUE(HasCommand(h, "echo hi\n"))), "console command" },
    { "lockAngle", "90", PLAYER, -1,
      CHECK(EXPECT_EQ(e->client->viewLockFlags & 1, 1); EXPECT_EQ(e->client->lockedYaw, 90.0f)), "locks the yaw" },
    { "lockAngle", "OFF", PLAYER, -1, CHECK(EXPECT_EQ(e->client->viewLockFlags & 1, 0)), "off in any case" },
    { "fullName", "Ensign", THING, -1, CHECK(EXPECT_EQ(Str(e->fullName), "Ensign")), "full name" },
    { "scrolltext", "@SCROLL", THING, -1, CHECK(EXPECT_TRUE(HasServerCommand(h, "st \"@SCROLL\""))), "scroll" },
    { "meloxtext", "@PANEL", THING, -1, CHECK(EXPECT_TRUE(HasServerCommand(h, "lt \"@PANEL\""))), "panel" },
    { "ORIGIN", "10 20 30", THING, -1, CHECK(EXPECT_EQ(e->currentOrigin[1], 20.0f)), "placed" },
    { "ANGLES", "0 45 0", THING, -1, CHECK(EXPECT_EQ(e->state.angles[1], 45.0f)), "plain entity angles" },
    { "AVELOCITY", "1 2 3", THING, -1, CHECK(), "nothing" },
    { "teleportdest", "150 150 24", THING, -1, CHECK(EXPECT_EQ(e->currentOrigin[0], 150.0f)), "free spot: at once" },
    { "XVELOCITY", "100", PLAYER, -1,
      CHECK(EXPECT_EQ(e->client->ps.velocity[0], 100.0f); EXPECT_EQ(e->client->ps.pm_time, 500)), "adds" },
    { "desiredYaw", "90", NPC, -1, CHECK(EXPECT_TRUE(HasPrint(h, "Could not set DYAW: 'npc' has an enemy (spot)"))),
      "an NPC with an enemy keeps its yaw" },
    { "ENEMY", "NULL", NPC, -1, CHECK(EXPECT_EQ(e->enemy, nullptr)), "an NPC drops its enemy" },
    { "desiredYaw", "270", NPC, -1, CHECK(EXPECT_EQ(e->NPC->desiredYaw, 270.0f)), "an NPC without enemy turns" },
    { "timescale", "0.5", THING, -1, CHECK(EXPECT_EQ(h.FindCvar("timescale")->value, 0.5f)), "sets the cvar" },
    { "visrange", "1024", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_VISRANGE), 1024.0)), "a stat" },
    { "visrange", "1024", THING, -1, CHECK(EXPECT_TRUE(HasPrint(h, "Q3_SetVisrange: 'thing' is not an NPC"))),
      "NPCs only" },
    { "earshot", "512.5", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_EARSHOT), 512.5)), "float stat" },
    { "vigilance", "0.25", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_VIGILANCE), 0.25)), "float stat" },
    { "gravity", "400.7", PLAYER, -1,
      CHECK(EXPECT_TRUE(e->svFlags & SVF_OWN_GRAVITY); EXPECT_EQ(e->client->ps.gravity, 400)), "truncated" },
    { "faceblink", "2", NPC, -1, CHECK(EXPECT_EQ(scriptrec::npcCalls.size(), 1u)), "one set of face timers" },
    { "wait", "2.5", THING, -1, CHECK(EXPECT_EQ(e->wait, 2.5f)), "float" },
    { "followdist", "96", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_FOLLOW_DIST), 96.0)), "follow distance" },
    { "anim_holdtime_both", "500", NPC, TASK_SLOT_ANIM_BOTH,
      CHECK(EXPECT_EQ(e->taskIDs[1], 77); EXPECT_EQ(e->taskIDs[2], 77); EXPECT_EQ(e->taskIDs[3], 77)),
      "one id in three slots" },
    { "anim_holdtime_lower", "500", NPC, TASK_SLOT_ANIM_LOWER, CHECK(EXPECT_EQ(e->taskIDs[3], -1)), "lower only" },
    { "health", "50", NPC, -1, CHECK(EXPECT_EQ(e->health, 50); EXPECT_EQ(e->client->ps.stats[STAT_HEALTH], 50)),
      "both places" },
    { "health", "250", PLAYER, -1, CHECK(EXPECT_EQ(e->health, 100)), "the player is capped at its maximum" },
    { "armor", "250", PLAYER, -1, CHECK(EXPECT_EQ(e->client->ps.stats[STAT_ARMOR], 100)), "capped too" },
    { "walkspeed", "0", NPC, -1, CHECK(EXPECT_EQ(e->NPC->walkSpeed, 1); EXPECT_EQ(e->client->ps.speed, 1)),
      "0 is stored as 1" },
    { "runspeed", "300", NPC, -1, CHECK(EXPECT_EQ(e->NPC->runSpeed, 300)), "run speed" },
    { "YAWSPEED", "45", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_YAW_SPEED), 45.0)), "yaw speed" },
    { "aggression", "7", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_AGGRESSION), 0.0)), "outside 1..5 unchanged" },
    { "aim", "4", NPC, -1, CHECK(EXPECT_EQ(e->NPC->aim, 4)), "inside 1..5" },
    { "friction", "3", PLAYER, -1, CHECK(EXPECT_EQ(e->client->ps.friction, 3)), "friction" },
    { "shootdist", "800", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_SHOOT_DIST), 800.0)), "shoot distance" },
    { "hfov", "90", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_HFOV), 90.0)), "hfov" },
    { "vfov", "60", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_VFOV), 60.0)), "vfov" },
    { "delayscripttime", "500", THING, -1, CHECK(EXPECT_EQ(e->delayscripttime, level.time + 500)), "from now" },
    { "forwardmove", "-20", NPC, -1, CHECK(EXPECT_EQ(e->client->forcedForwardMove, -20)), "signed" },
    { "rightmove", "127", NPC, -1, CHECK(EXPECT_EQ(e->client->forcedRightMove, 127)), "signed" },
    { "startframe", "4", THING, -1, CHECK(EXPECT_EQ(e->startFrame, 4)), "own animation" },
    { "endframe", "9", THING, TASK_SLOT_ANIM_BOTH, CHECK(EXPECT_EQ(e->endFrame, 9)), "waits for the end frame" },
    { "endframe", "9", NPC, TASK_SLOT_ANIM_BOTH, CHECK(EXPECT_TRUE(HasPrint(h, "not valid on players/NPCs"))),
      "refused but still waits" },
    { "crouchheight", "20", NPC, -1, CHECK(EXPECT_EQ(e->client->crouchHeight, -4)), "above the box bottom" },
    { "count", "+3", THING, -1, CHECK(EXPECT_EQ(e->count, 8)), "relative up" },
    { "count", "-2", THING, -1, CHECK(EXPECT_EQ(e->count, 6)), "relative down" },
    { "count", "+0", THING, -1, CHECK(EXPECT_EQ(e->count, 0)), "+0 is a plain number" },
    { "count", "7", THING, -1, CHECK(EXPECT_EQ(e->count, 7)), "absolute" },
    { "shotspacing", "300", NPC, -1,
      CHECK(EXPECT_EQ(e->NPC->aiFlags & 2, 0); EXPECT_EQ(Field(e, NPCF_SHOT_SPACING), 300.0)), "burst off" },
    { "missionstatustime", "3000", THING, -1, CHECK(EXPECT_EQ(cgOverlayTime, level.time + 3000)), "from now" },
    { "maxammo", "123", THING, -1,
      CHECK(EXPECT_EQ(ammoData[1].ammomax, 123); EXPECT_EQ(ammoData[2].ammomax, 123)), "types 1 and 2" },
    { "ignoreenemies", "TRUE", NPC, -1, CHECK(EXPECT_TRUE(e->svFlags & 0x80000)), "true in any case" },
    { "ignoreenemies", "maybe", NPC, -1, CHECK(EXPECT_TRUE(e->svFlags & 0x80000)), "others change nothing" },
    { "ignorealerts", "true", NPC, -1, CHECK(EXPECT_TRUE(e->NPC->aiFlags & 0x80000)), "ai flag" },
    { "ignorepain", "true", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_IGNORE_PAIN), 1.0)), "the word itself" },
    { "straighttogoal", "true", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_STRAIGHT_TO_GOAL), 1.0)), "the word" },
    { "DONTSHOOT", "true", THING, -1, CHECK(EXPECT_TRUE(e->flags & 0x2000)), "entity flag" },
    { "NOTARGET", "true", THING, -1, CHECK(EXPECT_TRUE(e->flags & 0x20)), "entity flag" },
    { "DONTFIRE", "true", NPC, -1, CHECK(EXPECT_TRUE(e->NPC->aiFlags & 0x800)), "ai flag" },
    { "NOSLOWDOWN", "true", NPC, -1, CHECK(EXPECT_TRUE(e->NPC->aiFlags & 0x1000)), "ai flag" },
    { "lockedEnemy", "true", NPC, -1, CHECK(EXPECT_TRUE(e->svFlags & 0x40000)), "server flag" },
    { "crouched", "true", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_SCRIPT_FLAGS), 1.0)), "script flag 0x1" },
    { "walking", "true", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_SCRIPT_FLAGS), 2.0)), "0x2" },
    { "running", "true", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_SCRIPT_FLAGS), 32.0)), "0x20" },
    { "careful", "true", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_SCRIPT_FLAGS), 4.0)), "0x4" },
    { "undying", "true", THING, -1, CHECK(EXPECT_TRUE(e->flags & 0x4000)), "cannot die" },
    { "noavoid", "TRUE", NPC, -1, CHECK(EXPECT_TRUE(e->NPC->aiFlags & 0x20)), "no avoid" },
    { "flashlight", "true", PLAYER, -1, CHECK(EXPECT_TRUE(e->client->ps.eFlags & 8)), "a client's beam bit" },
    { "flashlight", "true", THING, -1, CHECK(EXPECT_TRUE(e->state.eFlags & 8)), "or the entity's" },
    { "createformation", "true", NPC, -1, CHECK(EXPECT_TRUE(NpcCalled("formation 0"))), "on the player" },
    { "solid", "true", THING, -1, CHECK(EXPECT_EQ(e->contents, 0x2000000); EXPECT_TRUE(e->clipmask & 0x2000000)),
      "room to be solid: at once" },
    { "solid", "false", THING, -1, CHECK(EXPECT_EQ(e->contents, 0x4000000)), "a corpse's contents" },
    { "usable", "true", THING, -1, CHECK(EXPECT_TRUE(e->svFlags & 0x10)), "player may use it" },
    { "loopAnim", "true", THING, -1, CHECK(EXPECT_EQ(e->loopAnim, 1)), "own animation loops" },
    { "interface", "false", THING, -1, CHECK(EXPECT_STREQ(h.FindCvar("cg_drawStatus")->string, "0")), "HUD off" },
    { "shields", "true", NPC, -1, CHECK(EXPECT_TRUE(e->NPC->aiFlags & 0x4000)), "shields" },
    { "invisible", "true", THING, -1, CHECK(EXPECT_TRUE(e->state.eFlags & 0x80); EXPECT_EQ(e->contents, 0)),
      "not drawn, not solid" },
    { "greet", "true", NPC, -1, CHECK(EXPECT_TRUE(e->NPC->aiFlags & 0x8000)), "greets allies" },
    { "cl_VidFadeUp", "TRUE", THING, -1, CHECK(EXPECT_STREQ(h.FindCvar("cl_VidFadeUp")->string, "1")), "cvar" },
    { "cl_VidFadeDown", "yes", THING, -1, CHECK(EXPECT_STREQ(h.FindCvar("cl_VidFadeDown")->string, "0")), "cvar" },
    { "player_locked", "true", THING, -1, CHECK(EXPECT_EQ(playerLocked, 1)), "locks the player" },
    { "noKnockback", "true", THING, -1, CHECK(EXPECT_TRUE(e->flags & 0x800)), "no knockback" },
    { "altfire", "true", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_SCRIPT_FLAGS), 64.0)), "0x40" },
    { "noresponse", "true", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_SCRIPT_FLAGS), 128.0)), "0x80" },
    { "invincible", "true", THING, -1, CHECK(EXPECT_TRUE(e->flags & 0x10)), "no damage" },
    { "nocombattalk", "true", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_SCRIPT_FLAGS), 512.0)), "0x200" },
    { "+boltOn", "helmet", THING, -1, CHECK(EXPECT_EQ(e->boltOnCount, 0); EXPECT_EQ(e->boltOn.index, 0)),
      "attached to the single slot of an entity without a client" },
    { "skill", "3", THING, -1, CHECK(), "nothing" },
    { "menuscreen", "x", THING, -1, CHECK(), "nothing" },
    { "ANIM_UPPER", "NOT_AN_ANIM", NPC, -1,
      CHECK(EXPECT_TRUE(HasPrint(h, "Q3_SetAnimUpper: unknown animation sequence 'NOT_AN_ANIM'"))),
      "an unknown animation completes" },
    { "enemyTeam", "TEAM_OMBRIX", NPC, -1, CHECK(EXPECT_EQ(e->client->enemyTeam, 2)), "team number" },
    { "enemyTeam", "friends", NPC, -1, CHECK(EXPECT_EQ(e->client->enemyTeam, -1)), "not a team: -1" },
    { "playerTeam", "TEAM_DISGUISE", NPC, -1, CHECK(EXPECT_EQ(e->client->playerTeam, 13); EXPECT_TRUE(h.commands.empty())),
      "an NPC only changes its number" },
    { "behaviorState", "BS_SNIPER", NPC, TASK_SLOT_BSTATE, CHECK(EXPECT_EQ(e->NPC->behaviorState, 25)),
      "waits for the state" },
    { "bState", "BS_SHOOT", NPC, -1,
      CHECK(EXPECT_EQ(e->NPC->behaviorState, 24); EXPECT_EQ(Field(e, NPCF_SHOOT_START), double(level.time))),
      "shooting starts now" },
    { "bState", "BS_NOCLIP", NPC, -1, CHECK(EXPECT_EQ(e->client->noclip, 1)), "no-clip" },
    { "bState", "BS_SEARCH", NPC, -1, CHECK(EXPECT_TRUE(NpcCalled(va("search %d from 7", e->state.number)))),
      "search from the nearest node" },
    { "defaultBState", "BS_PATROL", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_DEFAULT_BSTATE), 7.0)), "default" },
    { "tempBehavior", "BS_FACE", NPC, TASK_SLOT_BSTATE,
      CHECK(EXPECT_EQ(Field(e, NPCF_TEMP_BSTATE_END), level.time + 5000.0)), "face for five seconds" },
    { "event", "beamup", THING, -1,
      CHECK(int n = 0; for (int i = 1; i < gameExports.num_entities; i++) n += gameEntities[i].isUsed &&
                                                                             gameEntities[i].state.eType == ET_EVENTS + 24 && gameEntities[i].owner == e;
            EXPECT_EQ(n, 1)), "a teleport-in event" },
    { "event", "velquorbeamin", THING, -1, CHECK(EXPECT_TRUE(HasPrint(h, "is not an NPC/player"))), "clients only" },
    { "weapon", "drop", PLAYER, -1, CHECK(EXPECT_EQ(e->client->ps.weapon, 0)), "unarmed" },
    { "tacticalshow", "t4", THING, -1, CHECK(EXPECT_EQ(tacticalFlags[4], 1)), "a tactical note" },
    { "tacticalhide", "t4", THING, -1, CHECK(EXPECT_EQ(tacticalFlags[4], 0)), "hidden again" },
    { "missionstatustext", "STAT_WATCHYOURSTEP", THING, -1, CHECK(EXPECT_EQ(missionFailReason, 45)), "text 45" },
    { "missionstatustext", "STAT_NOSUCH", THING, -1, CHECK(EXPECT_EQ(missionFailReason, 45)), "unknown: unchanged" },
    { "closingcredits", "1", THING, -1, CHECK(EXPECT_TRUE(HasCommand(h, "ui_closingcredits 1\n"))), "credits" },
    { "lean", "RIGHT", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_SCRIPT_FLAGS), 8.0)), "right in any case" },
    { "lean", "Left", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_SCRIPT_FLAGS), 16.0)), "left" },
    { "lean", "up", NPC, -1, CHECK(EXPECT_EQ(Field(e, NPCF_SCRIPT_FLAGS), 0.0)), "anything else: none" },
    { "clearombrixadapthits", "", THING, -1,
      CHECK(for (int hits : gameEntities[0].client->ps.adaptHits) EXPECT_EQ(hits, 0)),
      "the player's adaptation counters, set before the rows, all go back to 0" },
    { "treasoned", "true", THING, -1, CHECK(EXPECT_EQ(treasonCount, 10)), "the treason counter" },
    { "nosuchfield", "1", THING, -1, CHECK(EXPECT_TRUE(HasPrint(h, "nosuchfield variable or field not found!"))),
      "no row and no variable" },
};

// Adds to the script fixture the one data file that a row of the table needs. The tests below that
// start a level build on it; the key table tests above need no fixture, as they only call the name
// lookup.
class SetKeyTest : public ScriptTest {
protected:
    void SetUp() override {
        // The override replaces the base version, so this call has to be explicit; without it the
        // set-up of ScriptTest would not run at all.
        ScriptTest::SetUp();
        // Defines a single bolt-on called helmet. The row "+boltOn" "helmet" looks for that name
        // and expects index 0, so another entry placed before it could change the result. The file
        // is there before a test body starts its level.
        host.files["ext_data/boltOns.cfg"] = "helmet\n{\n\tmodelName models/boltOns/helmet.md3\n}\n";
    }
};

// Drives the whole case table through one level: it clears the traces of the previous row, makes
// the call, tests whether the task completed or waits, and then runs the row's own check. Apart
// from what the loop resets, the entities keep their state from row to row.
TEST_F(SetKeyTest, EachRowDoesItsWorkAndCompletesOrWaits) {
    // The enemy, leader, goal and look target rows find this entity by its name. It must exist
    // before the hideGoal row in particular: a hiding goal that cannot be found raises a game
    // error, and as nothing here catches it, the remaining rows would be skipped.
    StartScripted("{ \"classname\" \"info_notnull\" \"targetname\" \"spot\" \"origin\" \"-100 -100 24\" }\n");
    // The name matters to the rows: leader "npc" makes this NPC its own leader, which is the
    // living leader the check wants, and the refused desiredYaw row expects 'npc' in its message.
    gentity *npc = ScriptedNpc("npc", 0, 0);
    // One row clears this name and the next gives it back. The second must stay, because the later
    // visrange row expects a refusal that calls the entity 'thing'.
    gentity *thing = ScriptedThing("thing");
    Scripted(player, "player");
    // Start value for the count rows, which build on one another: 5 with "+3" gives 8, then "-2"
    // gives 6, then "+0" is taken as a plain number and gives 0, and "7" replaces it with 7.
    thing->count = 5;
    // Fills the counters with 1 to 32, so none of them is zero beforehand. A clear that missed
    // even one slot would leave a non-zero value for the clearombrixadapthits row to find.
    for (int i = 0; i < 32; i++)
        player->client->ps.adaptHits[i] = i + 1;
    // More rows come in such sequences: lockAngle "OFF" undoes the lock of the row before it,
    // ignoreenemies "maybe" must leave the flag that "TRUE" set, and the unknown STAT_ name must
    // leave the 45 stored just before.
    for (const setCase_t &c : setCases) {
        // Puts the key, the value and the reason in front of any failure inside this pass. Without
        // it a failed task check below would not say which row it belongs to, since the rows all
        // share the same code.
        SCOPED_TRACE(std::string(c.key) + " \"" + c.value + "\": " + c.why);
        gentity *e = c.who == PLAYER ? player : c.who == NPC ? npc : thing;
        // Empties the slots, with -1 meaning free. The rows all use task id 77, so an id left by
        // one waiting row would be released by the next row that waits in the same slot. The two
        // NAVGOAL rows on the NPC show it: the second would count one completion where it expects
        // none.
        for (int &id : e->taskIDs)
            id = -1;
        // Drops the NPC calls recorded so far. The faceblink row expects the list to hold exactly
        // one call, and NpcCalled could otherwise find a call made by an earlier row.
        scriptrec::Clear();
        // HasPrint searches the whole list, so an old message could satisfy a later row with the
        // same wording. Once the list is emptied, a match can only come from the call below.
        host.prints.clear();
        // The playerTeam row on the NPC requires this list to be empty after its call, so commands
        // queued by earlier rows, such as the load of the loadgame row, must be gone by then.
        host.commands.clear();
        host.serverCommands.clear();
        npc->NPC->scriptFlags = 0;   // each flag row reads its own bit alone
        // The id 77 is looked for in both branches below and is also written into the
        // anim_holdtime_both row, which expects it in slots 1, 2 and 3. A different id here has to
        // be changed there too.
        Q3_SetKey(77, e->state.number, c.key, c.value);
        if (c.waitSlot < 0) {
            // The count must be exactly 1, so a setter that reports the same task twice fails just
            // like one that does not report it.
            EXPECT_EQ(DoneCount(e, 77), 1) << "the task completes at once";
            // A task that has completed must not be stored as well, or a later release of that
            // slot would report it a second time. Hence every slot is checked, not only the one
            // the key might use.
            for (int slot = 0; slot < NUM_TASK_IDS; slot++)
                EXPECT_EQ(e->taskIDs[slot], -1) << "slot " << slot;
        } else {
            EXPECT_EQ(DoneCount(e, 77), 0) << "the task waits";
            // Tests only the slot named in the row. Rows that care about the others look for
            // themselves, as anim_holdtime_lower does when it wants slot 3 still free.
            EXPECT_EQ(e->taskIDs[c.waitSlot], 77) << "in slot " << c.waitSlot;
        }
        // Comes before the slots are reset for the next row, so a check may still read taskIDs.
        // The table's checks use EXPECT, which records a failure and goes on, so one bad row does
        // not hide the rows after it.
        c.check(e, host);
    }
}

// Calls setters with the number 900, which belongs to no entity in this small level, and looks for
// the warning that names the setter and the number.
TEST_F(SetKeyTest, RowsOnAMissingEntityWarnAndComplete) {
    StartScripted();
    // A bystander with a known name. The call below tries to set a targetname on the missing
    // entity, and this name must come through unchanged.
    gentity *thing = ScriptedThing("thing");
    Q3_SetKey(5, 900, "targetname", "x");
    EXPECT_TRUE(Printed("Q3_SetTargetName: invalid entID 900"));
    EXPECT_EQ(Str(thing->targetname), "thing");
    // Rows whose refusal names one of two setters name the right one in a whole message.
    const struct {
        // The message is given in full with its line end. Upper and lower animation refusals
        // differ in one word, and a shorter piece such as "invalid entID 900" would accept either
        // setter.
        const char *key, *message;
    } refusals[] = {
        { "SET_ANIM_UPPER", "Q3_SetAnimUpper: invalid entID 900\n" },
        { "SET_ANIM_LOWER", "Q3_SetAnimLower: invalid entID 900\n" },
        { "enemy", "Q3_SetEnemy: invalid entID 900\n" },
        { "dontshoot", "Q3_SetDontShoot: invalid entID 900\n" },
    };
    for (const auto &r : refusals) {
        // One value serves the four keys although it only suits the animation ones, because the
        // refusal expected here comes from the entity number and not from the value.
        Q3_SetKey(6, 900, r.key, "BOTH_STAND1");
        // The prints are not cleared between passes. That does no harm, as each message carries
        // the name of its own setter and so cannot be matched by the output of an earlier pass.
        EXPECT_TRUE(Printed(r.message)) << r.key;
    }
}

// A slot holds a single id. When a second task wants the same slot, the first must be reported
// done before it is overwritten, or its id would be lost without a completion.
TEST_F(SetKeyTest, AWaitingRowReleasesTheTaskBeforeIt) {
    StartScripted("{ \"classname\" \"info_notnull\" \"targetname\" \"spot\" \"origin\" \"-100 -100 24\" }\n");
    gentity *npc = ScriptedNpc("npc");
    Q3_SetKey(10, npc->state.number, "NAVGOAL", "spot");
    EXPECT_EQ(DoneCount(npc, 10), 0);
    // The same key and goal again, only with a new id, so the two tasks meet in the move slot: 10
    // is released and 11 takes its place. The different ids make it possible to tell which one was
    // completed.
    Q3_SetKey(11, npc->state.number, "NAVGOAL", "spot");
    EXPECT_EQ(DoneCount(npc, 10), 1) << "the earlier move task is done";
    EXPECT_EQ(npc->taskIDs[TASK_SLOT_MOVE], 11);
}

// Unlike NAVGOAL, which prints an error for an unknown name and still waits, hideGoal treats it as
// a game error. The fake host turns that error into an exception, which the test can catch.
TEST_F(SetKeyTest, AHidingGoalThatIsNotThereEndsTheLevel) {
    StartScripted();
    gentity *npc = ScriptedNpc("npc");
    int errorLevel = 0;
    try {
        Q3_SetKey(1, npc->state.number, "hideGoal", "nowhere");
        // Reached only if the call returns normally. Without this line a setter that quietly
        // ignored the missing goal would not be reported for what it did.
        ADD_FAILURE() << "no error";
    } catch (const fakeGameError &e) {
        // Copied out because the exception object is gone once the handler ends, while the level
        // is compared after it.
        errorLevel = e.level;
        EXPECT_STREQ(e.what(), "Q3_SetHidingGoal: can't find HidingGoal target: 'nowhere'\n");
    }
    EXPECT_EQ(errorLevel, ERR_DROP);
}

// Sets the player's health to 0 by script on two maps. The death itself is the same on both; only
// the halting of the scripts depends on the map name.
TEST_F(SetKeyTest, ThePlayerAtNoHealthDiesAndFailsTheMission) {
    struct Case {
        const char *map;
        int halted;
        const char *why;
    } cases[] = {
        { "testmap", 1, "an ordinary map fails the mission" },
        { "_HOLOroom", 0, "a holo map, any case, does not" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Starts a fresh level for each case. Otherwise the second case would begin with a player
        // who already died in the first, and its checks could pass on old values.
        StartScripted();
        // Overwrites the map name after the level has started and before the health call, which is
        // where it has its effect. The size argument keeps the copy inside the field and ends it
        // with a zero.
        Q_strncpyz(level.mapName, c.map, sizeof level.mapName);
        // This is a global that the first case leaves at 1. Without the reset the holo case, which
        // expects 0, would read the result of the case before it.
        scriptsHalted = 0;
        Q3_SetKey(1, 0, "health", "0");
        EXPECT_EQ(player->client->ps.pm_type, 3);
        // Respawn is set two seconds ahead in milliseconds: with level.time at 1000 it would be
        // 3000.
        EXPECT_EQ(player->client->respawnTime, level.time + 2000);
        EXPECT_EQ(scriptsHalted, c.halted);
    }
}

// For the player a team change also queues a console command with new models, whereas the
// playerTeam row for an NPC above changes the number and leaves the command list empty.
TEST_F(SetKeyTest, ADisguiseChangesThePlayersModels) {
    StartScripted();
    // Starts from a team other than 13, so the value read after the call must have been written by
    // it.
    player->client->playerTeam = 1;
    // Set before the calls because the expected commands name the female models, impfem and
    // dravexfemale.
    host.SetCvar("sex", "female");
    Q3_SetKey(1, 0, "playerTeam", "TEAM_DISGUISE");
    EXPECT_EQ(player->client->playerTeam, 13);
    // ASSERT and not EXPECT, since the next line reads the first element, and doing that on an
    // empty list is undefined.
    ASSERT_FALSE(host.commands.empty());
    // The three model settings are expected as one command string, parted by semicolons and closed
    // by a single line end. Three separate commands would not match.
    EXPECT_EQ(host.commands[0], "headModel teovakral/default; torsoModel impfem/default; legsModel impfem/default\n");
    // Makes index 0 below refer to the second team change and not to the disguise command again.
    host.commands.clear();
    Q3_SetKey(2, 0, "playerTeam", "TEAM_HELMORAN");
    ASSERT_FALSE(host.commands.empty());
    EXPECT_EQ(host.commands[0], "headModel teova/default; torsoModel dravexfemale/default; legsModel dravexfemale/default\n");
}

// Covers names that end up as script variables. Two of them, VELOCITY and objectivegristow, do
// have ids in the key list, 63 and 174, but setting them still writes a declared variable of that
// name.
TEST_F(SetKeyTest, KeysWithoutARowSetDeclaredVariables) {
    StartScripted();
    gentity *thing = ScriptedThing("thing");
    // Declaring comes first, because a name with neither a row nor a variable only prints
    // "variable or field not found!", as the nosuchfield row above shows.
    Q3_DeclareScriptVariable(SB_FLOAT, "counter");
    Q3_DeclareScriptVariable(SB_VECTOR, "VELOCITY");
    Q3_DeclareScriptVariable(SB_FLOAT, "objectivegristow");
    struct Case {
        const char *key, *value;
        float expect;
        const char *why;
    } cases[] = {
        { "counter", "4", 4, "a plain number replaces" },
        { "counter", "+3", 7, "a relative value adds" },
        { "counter", "-10", -3, "or subtracts" },
        { "counter", "+0", 0, "+0 is a plain zero" },
        { "objectivegristow", "1", 1, "the collectible keys only reach a variable" },
    };
    // The counter cases share one variable and must keep their order: 4 replaces the value, "+3"
    // gives 7, "-10" gives -3, and "+0" sets 0 where adding nothing would have left -3.
    for (const Case &c : cases) {
        Q3_SetKey(1, thing->state.number, c.key, c.value);
        // No case expects -99, so a getter that returned true without writing the value would
        // still fail the comparison.
        float value = -99;
        EXPECT_TRUE(Q3_GetFloatVariable(c.key, &value));
        EXPECT_EQ(value, c.expect) << c.why;
    }
    Q3_SetKey(1, thing->state.number, "VELOCITY", "1 2 3");
    vec3_t v = { 0, 0, 0 };
    EXPECT_TRUE(Q3_GetVectorVariable("VELOCITY", v));
    EXPECT_EQ(v[2], 3.0f) << "VELOCITY is a variable, not the entity's velocity";
    // The other half of the VELOCITY case: the vector went into the variable, and the entity's own
    // movement must still be zero on the axis that was given 3.
    EXPECT_EQ(thing->state.pos.trDelta[2], 0.0f);
    // The three names declared at the top are released again, so none of them stays behind for a
    // later test. The checks before this are EXPECTs, so a failed one does not skip the release.
    Q3_FreeScriptVariable("counter");
    Q3_FreeScriptVariable("VELOCITY");
    Q3_FreeScriptVariable("objectivegristow");
}

// Here the goal name belongs to a reference tag and no entity of that name is created. The NPC is
// then sent to a point, and the task waits in the move slot just as it does for an entity goal.
TEST_F(SetKeyTest, ANavGoalNamingAReferenceTagIsAPointGoal) {
    StartScripted();
    gentity *npc = ScriptedNpc("npc");
    // Sets the bit beforehand so that its removal can be seen. With the flags at 0 the check below
    // would pass even if the setter left them alone.
    npc->NPC->aiFlags = 0x8;
    const vec3_t origin = { 10, 20, 30 }, angles = { 0, 0, 0 };
    // The tag's origin and its fifth argument, 16, reappear in the recorded call as "10 20 30
    // r16", so the test shows that position and radius both come from the tag.
    RefTag_Add("post", nullptr, origin, angles, 16, 0);
    Q3_SetKey(3, npc->state.number, "NAVGOAL", "post");
    EXPECT_TRUE(NpcCalled(va("goalpoint %d 10 20 30 r16", npc->state.number)));
    EXPECT_EQ(npc->NPC->aiFlags & 0x8, 0) << "the goal is not touched yet";
    EXPECT_EQ(npc->taskIDs[TASK_SLOT_MOVE], 3);
}

} // namespace
