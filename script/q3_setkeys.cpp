// The SET dispatcher: a script's set( key, value ) reaches the game here. The key is looked up in
// one table of names; most rows act at once and complete the task, a few park it in one of the
// entity's task slots until the world reports back. A key no row holds sets a script variable.
#include "script/q3_local.h"
#include "script/script_variables.h"
#include "cgame/cg_game.h"
#include "game/g_cmds.h"
#include "game/g_data.h"
#include "game/g_reftags.h"
#include "npc/npc_services.h"
#include "shared/bg_weapondata.h"
#include "shared/q_string.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Carries out one script SET: the key is matched, ignoring case, to a numeric id, and the id picks
// a handler from an array built at compile time. The handler gets the value text, the id and the
// entity record, which may be null, and answers whether the task is finished. On true the
// dispatcher reports the task done; on false the handler has already parked the task id on the
// entity. A key without an id, or an id without a handler, goes to the script variables. Several
// handlers serve a run of ids and subtract the first, so the order of the SET_ ids matters.
vec4_t captionTextColour = { 1, 1, 1, 1 }, centerTextColour = { 1, 1, 1, 1 }, scrollTextColour = { 1, 1, 1, 1 };
// Game-wide rather than per entity, and outside the unnamed namespace, so other files can link to
// it. The "treasoned" row writes it after its own call into the game.
int treasonCount;

namespace {

// Maps one spelling of a key to its id. Names and handlers live in separate tables so that an id
// can have several spellings here and still be listed once with its handler. Names are compared
// without regard to case, so the capitals in a row are for the reader and have no effect.
struct setKeyRow_t {
    const char *name;
    // The end row holds SET_TABLE_END, which is also the size of the handler array. Every id with
    // a handler must therefore be smaller than it.
    int id;
};

// Every id has a short alias and its "SET_" name; the behaviour state has two aliases. The first
// row that matches wins; the empty row ends the table.
const setKeyRow_t setKeyTable[] = {
    { "parm1", SET_PARM1 },
    { "SET_PARM1", SET_PARM1 },
    { "parm2", SET_PARM2 },
    { "SET_PARM2", SET_PARM2 },
    { "parm3", SET_PARM3 },
    { "SET_PARM3", SET_PARM3 },
    { "parm4", SET_PARM4 },
    { "SET_PARM4", SET_PARM4 },
    { "parm5", SET_PARM5 },
    { "SET_PARM5", SET_PARM5 },
    { "parm6", SET_PARM6 },
    { "SET_PARM6", SET_PARM6 },
    { "parm7", SET_PARM7 },
    { "SET_PARM7", SET_PARM7 },
    { "parm8", SET_PARM8 },
    { "SET_PARM8", SET_PARM8 },
    { "parm9", SET_PARM9 },
    { "SET_PARM9", SET_PARM9 },
    { "parm10", SET_PARM10 },
    { "SET_PARM10", SET_PARM10 },
    { "parm11", SET_PARM11 },
    { "SET_PARM11", SET_PARM11 },
    { "parm12", SET_PARM12 },
    { "SET_PARM12", SET_PARM12 },
    { "parm13", SET_PARM13 },
    { "SET_PARM13", SET_PARM13 },
    { "parm14", SET_PARM14 },
    { "SET_PARM14", SET_PARM14 },
    { "parm15", SET_PARM15 },
    { "SET_PARM15", SET_PARM15 },
    { "parm16", SET_PARM16 },
    { "SET_PARM16", SET_PARM16 },
    { "spawnscript", SET_SPAWNSCRIPT },
    { "SET_SPAWNSCRIPT", SET_SPAWNSCRIPT },
    { "idlescript", SET_IDLESCRIPT },
    { "SET_IDLESCRIPT", SET_IDLESCRIPT },
    { "touchscript", SET_TOUCHSCRIPT },
    { "SET_TOUCHSCRIPT", SET_TOUCHSCRIPT },
    { "usescript", SET_USESCRIPT },
    { "SET_USESCRIPT", SET_USESCRIPT },
    { "awakescript", SET_AWAKESCRIPT },
    { "SET_AWAKESCRIPT", SET_AWAKESCRIPT },
    { "angerscript", SET_ANGERSCRIPT },
    { "SET_ANGERSCRIPT", SET_ANGERSCRIPT },
    { "attackscript", SET_ATTACKSCRIPT },
    { "SET_ATTACKSCRIPT", SET_ATTACKSCRIPT },
    { "victoryscript", SET_VICTORYSCRIPT },
    { "SET_VICTORYSCRIPT", SET_VICTORYSCRIPT },
    { "painscript", SET_PAINSCRIPT },
    { "SET_PAINSCRIPT", SET_PAINSCRIPT },
    { "fleescript", SET_FLEESCRIPT },
    { "SET_FLEESCRIPT", SET_FLEESCRIPT },
    { "deathscript", SET_DEATHSCRIPT },
    { "SET_DEATHSCRIPT", SET_DEATHSCRIPT },
    { "delayscript", SET_DELAYEDSCRIPT },
    { "SET_DELAYEDSCRIPT", SET_DELAYEDSCRIPT },
    { "blockedscript", SET_BLOCKEDSCRIPT },
    { "SET_BLOCKEDSCRIPT", SET_BLOCKEDSCRIPT },
    { "ffirescript", SET_FFIRESCRIPT },
    { "SET_FFIRESCRIPT", SET_FFIRESCRIPT },
    { "ffiredeath", SET_FFDEATHSCRIPT },
    { "SET_FFDEATHSCRIPT", SET_FFDEATHSCRIPT },
    { "precache", SET_PRECACHE },
    { "SET_PRECACHE", SET_PRECACHE },
    { "inGameCinematic", SET_VIDEO_PLAY },
    { "SET_VIDEO_PLAY", SET_VIDEO_PLAY },
    { "ENEMY", SET_ENEMY },
    { "SET_ENEMY", SET_ENEMY },
    { "leader", SET_LEADER },
    { "SET_LEADER", SET_LEADER },
    { "NAVGOAL", SET_NAVGOAL },
    { "SET_NAVGOAL", SET_NAVGOAL },
    { "captureGoal", SET_CAPTURE },
    { "SET_CAPTURE", SET_CAPTURE },
    { "hideGoal", SET_HIDING },
    { "SET_HIDING", SET_HIDING },
    { "viewtarget", SET_VIEWTARGET },
    { "SET_VIEWTARGET", SET_VIEWTARGET },
    { "squadname", SET_SQUADNAME },
    { "SET_SQUADNAME", SET_SQUADNAME },
    { "targetname", SET_TARGETNAME },
    { "SET_TARGETNAME", SET_TARGETNAME },
    { "paintarget", SET_PAINTARGET },
    { "SET_PAINTARGET", SET_PAINTARGET },
    { "cameraGroup", SET_CAMERA_GROUP },
    { "SET_CAMERA_GROUP", SET_CAMERA_GROUP },
    { "lookTarget", SET_LOOK_TARGET },
    { "SET_LOOK_TARGET", SET_LOOK_TARGET },
    { "captiontextcolor", SET_CAPTIONTEXTCOLOR },
    { "SET_CAPTIONTEXTCOLOR", SET_CAPTIONTEXTCOLOR },
    { "centertextcolor", SET_CENTERTEXTCOLOR },
    { "SET_CENTERTEXTCOLOR", SET_CENTERTEXTCOLOR },
    { "scrolltextcolor", SET_SCROLLTEXTCOLOR },
    { "SET_SCROLLTEXTCOLOR", SET_SCROLLTEXTCOLOR },
    { "copyorigin", SET_COPY_ORIGIN },
    { "SET_COPY_ORIGIN", SET_COPY_ORIGIN },
    { "defendTarget", SET_DEFEND_TARGET },
    { "SET_DEFEND_TARGET", SET_DEFEND_TARGET },
    { "target", SET_TARGET },
    { "SET_TARGET", SET_TARGET },
    { "target2", SET_TARGET2 },
    { "SET_TARGET2", SET_TARGET2 },
    { "location", SET_LOCATION },
    { "SET_LOCATION", SET_LOCATION },
    { "plugtarget", SET_PLUG_TARGET },
    { "SET_PLUG_TARGET", SET_PLUG_TARGET },
    { "removetarget", SET_REMOVE_TARGET },
    { "SET_REMOVE_TARGET", SET_REMOVE_TARGET },
    { "loadgame", SET_LOADGAME },
    { "SET_LOADGAME", SET_LOADGAME },
    { "concommand", SET_CON_COMMAND },
    { "SET_CON_COMMAND", SET_CON_COMMAND },
    { "lockAngle", SET_LOCKYAW },
    { "SET_LOCKYAW", SET_LOCKYAW },
    { "fullName", SET_FULLNAME },
    { "SET_FULLNAME", SET_FULLNAME },
    { "scrolltext", SET_SCROLLTEXT },
    { "SET_SCROLLTEXT", SET_SCROLLTEXT },
    { "meloxtext", SET_MELOXTEXT },
    { "SET_MELOXTEXT", SET_MELOXTEXT },
    { "ORIGIN", SET_ORIGIN },
    { "SET_ORIGIN", SET_ORIGIN },
    { "ANGLES", SET_ANGLES },
    { "SET_ANGLES", SET_ANGLES },
    { "VELOCITY", SET_VELOCITY },
    { "SET_VELOCITY", SET_VELOCITY },
    { "AVELOCITY", SET_AVELOCITY },
    { "SET_AVELOCITY", SET_AVELOCITY },
    { "teleportdest", SET_TELEPORT_DEST },
    { "SET_TELEPORT_DEST", SET_TELEPORT_DEST },
    { "XVELOCITY", SET_XVELOCITY },
    { "SET_XVELOCITY", SET_XVELOCITY },
    { "YVELOCITY", SET_YVELOCITY },
    { "SET_YVELOCITY", SET_YVELOCITY },
    { "ZVELOCITY", SET_ZVELOCITY },
    { "SET_ZVELOCITY", SET_ZVELOCITY },
    { "desiredPitch", SET_DPITCH },
    { "SET_DPITCH", SET_DPITCH },
    { "desiredYaw", SET_DYAW },
    { "SET_DYAW", SET_DYAW },
    { "timescale", SET_TIMESCALE },
    { "SET_TIMESCALE", SET_TIMESCALE },
    { "visrange", SET_VISRANGE },
    { "SET_VISRANGE", SET_VISRANGE },
    { "earshot", SET_EARSHOT },
    { "SET_EARSHOT", SET_EARSHOT },
    { "vigilance", SET_VIGILANCE },
    { "SET_VIGILANCE", SET_VIGILANCE },
    { "gravity", SET_GRAVITY },
    { "SET_GRAVITY", SET_GRAVITY },
    { "playerWidth", SET_PLAYER_WIDTH },
    { "SET_PLAYER_WIDTH", SET_PLAYER_WIDTH },
    { "faceaux", SET_FACEAUX },
    { "SET_FACEAUX", SET_FACEAUX },
    { "faceblink", SET_FACEBLINK },
    { "SET_FACEBLINK", SET_FACEBLINK },
    { "faceblinkfrown", SET_FACEBLINKFROWN },
    { "SET_FACEBLINKFROWN", SET_FACEBLINKFROWN },
    { "facefrown", SET_FACEFROWN },
    { "SET_FACEFROWN", SET_FACEFROWN },
    { "facenormal", SET_FACENORMAL },
    { "SET_FACENORMAL", SET_FACENORMAL },
    { "wait", SET_WAIT },
    { "SET_WAIT", SET_WAIT },
    { "followdist", SET_FOLLOWDIST },
    { "SET_FOLLOWDIST", SET_FOLLOWDIST },
    { "anim_holdtime_lower", SET_ANIM_HOLDTIME_LOWER },
    { "SET_ANIM_HOLDTIME_LOWER", SET_ANIM_HOLDTIME_LOWER },
    { "anim_holdtime_upper", SET_ANIM_HOLDTIME_UPPER },
    { "SET_ANIM_HOLDTIME_UPPER", SET_ANIM_HOLDTIME_UPPER },
    { "anim_holdtime_both", SET_ANIM_HOLDTIME_BOTH },
    { "SET_ANIM_HOLDTIME_BOTH", SET_ANIM_HOLDTIME_BOTH },
    { "health", SET_HEALTH },
    { "SET_HEALTH", SET_HEALTH },
    { "armor", SET_ARMOR },
    { "SET_ARMOR", SET_ARMOR },
    { "walkspeed", SET_WALKSPEED },
    { "SET_WALKSPEED", SET_WALKSPEED },
    { "runspeed", SET_RUNSPEED },
    { "SET_RUNSPEED", SET_RUNSPEED },
    { "YAWSPEED", SET_YAWSPEED },
    { "SET_YAWSPEED", SET_YAWSPEED },
    { "aggression", SET_AGGRESSION },
    { "SET_AGGRESSION", SET_AGGRESSION },
    { "aim", SET_AIM },
    { "SET_AIM", SET_AIM },
    { "friction", SET_FRICTION },
    { "SET_FRICTION", SET_FRICTION },
    { "shootdist", SET_SHOOTDIST },
    { "SET_SHOOTDIST", SET_SHOOTDIST },
    { "hfov", SET_HFOV },
    { "SET_HFOV", SET_HFOV },
    { "vfov", SET_VFOV },
    { "SET_VFOV", SET_VFOV },
    { "delayscripttime", SET_DELAYSCRIPTTIME },
    { "SET_DELAYSCRIPTTIME", SET_DELAYSCRIPTTIME },
    { "forwardmove", SET_FORWARDMOVE },
    { "SET_FORWARDMOVE", SET_FORWARDMOVE },
    { "rightmove", SET_RIGHTMOVE },
    { "SET_RIGHTMOVE", SET_RIGHTMOVE },
    { "startframe", SET_STARTFRAME },
    { "SET_STARTFRAME", SET_STARTFRAME },
    { "endframe", SET_ENDFRAME },
    { "SET_ENDFRAME", SET_ENDFRAME },
    { "width", SET_WIDTH },
    { "SET_WIDTH", SET_WIDTH },
    { "height", SET_HEIGHT },
    { "SET_HEIGHT", SET_HEIGHT },
    { "crouchheight", SET_CROUCHHEIGHT },
    { "SET_CROUCHHEIGHT", SET_CROUCHHEIGHT },
    { "count", SET_COUNT },
    { "SET_COUNT", SET_COUNT },
    { "shotspacing", SET_SHOT_SPACING },
    { "SET_SHOT_SPACING", SET_SHOT_SPACING },
    { "missionstatustime", SET_MISSIONSTATUSTIME },
    { "SET_MISSIONSTATUSTIME", SET_MISSIONSTATUSTIME },
    { "maxammo", SET_MAX_AMMO },
    { "SET_MAX_AMMO", SET_MAX_AMMO },
    { "ignorepain", SET_IGNOREPAIN },
    { "SET_IGNOREPAIN", SET_IGNOREPAIN },
    { "ignoreenemies", SET_IGNOREENEMIES },
    { "SET_IGNOREENEMIES", SET_IGNOREENEMIES },
    { "ignorealerts", SET_IGNOREALERTS },
    { "SET_IGNOREALERTS", SET_IGNOREALERTS },
    { "straighttogoal", SET_STRAIGHTTOGOAL },
    { "SET_STRAIGHTTOGOAL", SET_STRAIGHTTOGOAL },
    { "DONTSHOOT", SET_DONTSHOOT },
    { "SET_DONTSHOOT", SET_DONTSHOOT },
    { "NOTARGET", SET_NOTARGET },
    { "SET_NOTARGET", SET_NOTARGET },
    { "DONTFIRE", SET_DONTFIRE },
    { "SET_DONTFIRE", SET_DONTFIRE },
    { "NOSLOWDOWN", SET_NOSLOWDOWN },
    { "SET_NOSLOWDOWN", SET_NOSLOWDOWN },
    { "lockedEnemy", SET_LOCKED_ENEMY },
    { "SET_LOCKED_ENEMY", SET_LOCKED_ENEMY },
    { "crouched", SET_CROUCHED },
    { "SET_CROUCHED", SET_CROUCHED },
    { "walking", SET_WALKING },
    { "SET_WALKING", SET_WALKING },
    { "running", SET_RUNNING },
    { "SET_RUNNING", SET_RUNNING },
    { "careful", SET_CAREFUL },
    { "SET_CAREFUL", SET_CAREFUL },
    { "undying", SET_UNDYING },
    { "SET_UNDYING", SET_UNDYING },
    { "noavoid", SET_NOAVOID },
    { "SET_NOAVOID", SET_NOAVOID },
    { "flashlight", SET_BEAM },
    { "SET_BEAM", SET_BEAM },
    { "createformation", SET_CREATEFORMATION },
    { "SET_CREATEFORMATION", SET_CREATEFORMATION },
    { "solid", SET_SOLID },
    { "SET_SOLID", SET_SOLID },
    { "usable", SET_PLAYER_USABLE },
    { "SET_PLAYER_USABLE", SET_PLAYER_USABLE },
    { "loopAnim", SET_LOOP_ANIM },
    { "SET_LOOP_ANIM", SET_LOOP_ANIM },
    { "interface", SET_INTERFACE },
    { "SET_INTERFACE", SET_INTERFACE },
    { "shields", SET_SHIELDS },
    { "SET_SHIELDS", SET_SHIELDS },
    { "invisible", SET_INVISIBLE },
    { "SET_INVISIBLE", SET_INVISIBLE },
    { "greet", SET_GREET_ALLIES },
    { "SET_GREET_ALLIES", SET_GREET_ALLIES },
    { "cl_VidFadeUp", SET_VIDEO_FADE_IN },
    { "SET_VIDEO_FADE_IN", SET_VIDEO_FADE_IN },
    { "cl_VidFadeDown", SET_VIDEO_FADE_OUT },
    { "SET_VIDEO_FADE_OUT", SET_VIDEO_FADE_OUT },
    { "player_locked", SET_PLAYER_LOCKED },
    { "SET_PLAYER_LOCKED", SET_PLAYER_LOCKED },
    { "noKnockback", SET_NO_KNOCKBACK },
    { "SET_NO_KNOCKBACK", SET_NO_KNOCKBACK },
    { "altfire", SET_ALT_FIRE },
    { "SET_ALT_FIRE", SET_ALT_FIRE },
    { "noresponse", SET_NO_RESPONSE },
    { "SET_NO_RESPONSE", SET_NO_RESPONSE },
    { "invincible", SET_INVINCIBLE },
    { "SET_INVINCIBLE", SET_INVINCIBLE },
    { "nocombattalk", SET_NO_COMBAT_TALK },
    { "SET_NO_COMBAT_TALK", SET_NO_COMBAT_TALK },
    { "treasoned", SET_TREASONED },
    { "SET_TREASONED", SET_TREASONED },
    { "detpack", SET_DETPACK },
    { "SET_DETPACK", SET_DETPACK },
    { "+boltOn", SET_BOLTON_ON },
    { "SET_BOLTON_ON", SET_BOLTON_ON },
    { "-boltOn", SET_BOLTON_OFF },
    { "SET_BOLTON_OFF", SET_BOLTON_OFF },
    { "+beamBoltOn", SET_BEAMIN_BOLTON },
    { "SET_BEAMIN_BOLTON", SET_BEAMIN_BOLTON },
    { "-beamBoltOn", SET_BEAMOUT_BOLTON },
    { "SET_BEAMOUT_BOLTON", SET_BEAMOUT_BOLTON },
    { "!boltOn", SET_BOLTON_DROP },
    { "SET_BOLTON_DROP", SET_BOLTON_DROP },
    { "@boltOn", SET_BOLTON_ACTIVE },
    { "SET_BOLTON_ACTIVE", SET_BOLTON_ACTIVE },
    { "boltOnStartFrame", SET_BOLTON_STARTFRAME },
    { "SET_BOLTON_STARTFRAME", SET_BOLTON_STARTFRAME },
    { "boltOnEndFrame", SET_BOLTON_ENDFRAME },
    { "SET_BOLTON_ENDFRAME", SET_BOLTON_ENDFRAME },
    { "boltOnLoopAnim", SET_BOLTON_ANIMLOOP },
    { "SET_BOLTON_ANIMLOOP", SET_BOLTON_ANIMLOOP },
    { "skill", SET_SKILL },
    { "SET_SKILL", SET_SKILL },
    { "sex", SET_SEX },
    { "SET_SEX", SET_SEX },
    { "ANIM_UPPER", SET_ANIM_UPPER },
    { "SET_ANIM_UPPER", SET_ANIM_UPPER },
    { "ANIM_LOWER", SET_ANIM_LOWER },
    { "SET_ANIM_LOWER", SET_ANIM_LOWER },
    { "ANIM_BOTH", SET_ANIM_BOTH },
    { "SET_ANIM_BOTH", SET_ANIM_BOTH },
    { "playerTeam", SET_PLAYER_TEAM },
    { "SET_PLAYER_TEAM", SET_PLAYER_TEAM },
    { "enemyTeam", SET_ENEMY_TEAM },
    { "SET_ENEMY_TEAM", SET_ENEMY_TEAM },
    { "behaviorState", SET_BEHAVIOR_STATE },
    { "SET_BEHAVIOR_STATE", SET_BEHAVIOR_STATE },
    { "bState", SET_BEHAVIOR_STATE },
    { "SET_BEHAVIOR_STATE", SET_BEHAVIOR_STATE },
    { "defaultBState", SET_DEFAULT_BSTATE },
    { "SET_DEFAULT_BSTATE", SET_DEFAULT_BSTATE },
    { "tempBehavior", SET_TEMP_BSTATE },
    { "SET_TEMP_BSTATE", SET_TEMP_BSTATE },
    { "event", SET_EVENT },
    { "SET_EVENT", SET_EVENT },
    { "weapon", SET_WEAPON },
    { "SET_WEAPON", SET_WEAPON },
    { "objectiveshow", SET_OBJECTIVE_SHOW },
    { "SET_OBJECTIVE_SHOW", SET_OBJECTIVE_SHOW },
    { "objectivehide", SET_OBJECTIVE_HIDE },
    { "SET_OBJECTIVE_HIDE", SET_OBJECTIVE_HIDE },
    { "objectivesucceed", SET_OBJECTIVE_SUCCEEDED },
    { "SET_OBJECTIVE_SUCCEEDED", SET_OBJECTIVE_SUCCEEDED },
    { "objectivefailed", SET_OBJECTIVE_FAILED },
    { "SET_OBJECTIVE_FAILED", SET_OBJECTIVE_FAILED },
    { "tacticalshow", SET_TACTICAL_SHOW },
    { "SET_TACTICAL_SHOW", SET_TACTICAL_SHOW },
    { "tacticalhide", SET_TACTICAL_HIDE },
    { "SET_TACTICAL_HIDE", SET_TACTICAL_HIDE },
    { "objectiveclear", SET_OBJECTIVE_CLEARALL },
    { "SET_OBJECTIVE_CLEARALL", SET_OBJECTIVE_CLEARALL },
    { "objectiveharlund", SET_OBJECTIVEHARLUND },
    { "SET_OBJECTIVEHARLUND", SET_OBJECTIVEHARLUND },
    { "objectivegristow", SET_OBJECTIVEGRISTOW },
    { "SET_OBJECTIVEGRISTOW", SET_OBJECTIVEGRISTOW },
    { "objectiveferrault", SET_OBJECTIVEFERRAULT },
    { "SET_OBJECTIVEFERRAULT", SET_OBJECTIVEFERRAULT },
    { "objectivevoskite1", SET_OBJECTIVEVOSKITE1 },
    { "SET_OBJECTIVEVOSKITE1", SET_OBJECTIVEVOSKITE1 },
    { "objectivevoskite2", SET_OBJECTIVEVOSKITE2 },
    { "SET_OBJECTIVEVOSKITE2", SET_OBJECTIVEVOSKITE2 },
    { "objectivevoskite3", SET_OBJECTIVEVOSKITE3 },
    { "SET_OBJECTIVEVOSKITE3", SET_OBJECTIVEVOSKITE3 },
    { "objectivevoskiteall", SET_OBJECTIVEVOSKITEALL },
    { "SET_OBJECTIVEVOSKITEALL", SET_OBJECTIVEVOSKITEALL },
    { "objectivesecuritycode", SET_OBJECTIVESECURITYCODE },
    { "SET_OBJECTIVESECURITYCODE", SET_OBJECTIVESECURITYCODE },
    { "objectivecollectedactionfigures", SET_OBJECTIVE_COLLECTEDACTIONFIGURES },
    { "SET_OBJECTIVE_COLLECTEDACTIONFIGURES", SET_OBJECTIVE_COLLECTEDACTIONFIGURES },
    { "objectiveharvesterleg", SET_OBJECTIVE_HARVESTER_LEG },
    { "SET_OBJECTIVE_HARVESTER_LEG", SET_OBJECTIVE_HARVESTER_LEG },
    { "objectivekvposter", SET_OBJECTIVE_KV_POSTER },
    { "SET_OBJECTIVE_KV_POSTER", SET_OBJECTIVE_KV_POSTER },
    { "objectiveulvanaplate", SET_OBJECTIVE_ULVANA_PLATE },
    { "SET_OBJECTIVE_ULVANA_PLATE", SET_OBJECTIVE_ULVANA_PLATE },
    { "objectivefireflies", SET_OBJECTIVE_FIREFLIES },
    { "SET_OBJECTIVE_FIREFLIES", SET_OBJECTIVE_FIREFLIES },
    { "objectivearcwelder", SET_OBJECTIVE_ARC_WELDER },
    { "SET_OBJECTIVE_ARC_WELDER", SET_OBJECTIVE_ARC_WELDER },
    { "objectivegrenadelauncher", SET_OBJECTIVE_GRENADE_LAUNCHER },
    { "SET_OBJECTIVE_GRENADE_LAUNCHER", SET_OBJECTIVE_GRENADE_LAUNCHER },
    { "objectivedunstrelmorgue", SET_OBJECTIVE_DUNSTREL_MORGUE },
    { "SET_OBJECTIVE_DUNSTREL_MORGUE", SET_OBJECTIVE_DUNSTREL_MORGUE },
    { "objectiveombrixslayer", SET_OBJECTIVE_OMBRIX_SLAYER },
    { "SET_OBJECTIVE_OMBRIX_SLAYER", SET_OBJECTIVE_OMBRIX_SLAYER },
    { "objectiveostrelplaque", SET_OBJECTIVE_OSTREL_PLAQUE },
    { "SET_OBJECTIVE_OSTREL_PLAQUE", SET_OBJECTIVE_OSTREL_PLAQUE },
    { "objectivetirnochiibox", SET_OBJECTIVE_SKELVAR_II_BOX },
    { "SET_OBJECTIVE_SKELVAR_II_BOX", SET_OBJECTIVE_SKELVAR_II_BOX },
    { "objectivetvmbox", SET_OBJECTIVE_TVM_BOX },
    { "SET_OBJECTIVE_TVM_BOX", SET_OBJECTIVE_TVM_BOX },
    { "objectivedollvessik", SET_OBJECTIVE_DOLL_VESSIK },
    { "SET_OBJECTIVE_DOLL_VESSIK", SET_OBJECTIVE_DOLL_VESSIK },
    { "objectivedollharlund", SET_OBJECTIVE_DOLL_HARLUND },
    { "SET_OBJECTIVE_DOLL_HARLUND", SET_OBJECTIVE_DOLL_HARLUND },
    { "objectivedollquenna", SET_OBJECTIVE_DOLL_QUENNA },
    { "SET_OBJECTIVE_DOLL_QUENNA", SET_OBJECTIVE_DOLL_QUENNA },
    { "objectivedollteovanna", SET_OBJECTIVE_DOLL_TEOVANNA },
    { "SET_OBJECTIVE_DOLL_TEOVANNA", SET_OBJECTIVE_DOLL_TEOVANNA },
    { "objectivedolldunstrel", SET_OBJECTIVE_DOLL_DUNSTREL },
    { "SET_OBJECTIVE_DOLL_DUNSTREL", SET_OBJECTIVE_DOLL_DUNSTREL },
    { "objectivedollquibb", SET_OBJECTIVE_DOLL_QUIBB },
    { "SET_OBJECTIVE_DOLL_QUIBB", SET_OBJECTIVE_DOLL_QUIBB },
    { "objectivedolltsorin", SET_OBJECTIVE_DOLL_TSORIN },
    { "SET_OBJECTIVE_DOLL_TSORIN", SET_OBJECTIVE_DOLL_TSORIN },
    { "objectivedollkassor", SET_OBJECTIVE_DOLL_KASSOR },
    { "SET_OBJECTIVE_DOLL_KASSOR", SET_OBJECTIVE_DOLL_KASSOR },
    { "objectivedollombrixharlund", SET_OBJECTIVE_DOLL_OMBRIX_HARLUND },
    { "SET_OBJECTIVE_DOLL_OMBRIX_HARLUND", SET_OBJECTIVE_DOLL_OMBRIX_HARLUND },
    { "objectivephotonburst", SET_OBJECTIVE_PHOTONBURST },
    { "SET_OBJECTIVE_PHOTONBURST", SET_OBJECTIVE_PHOTONBURST },
    { "objectivequaxyldisruptor", SET_OBJECTIVE_QUAXYLDISRUPTOR },
    { "SET_OBJECTIVE_QUAXYLDISRUPTOR", SET_OBJECTIVE_QUAXYLDISRUPTOR },
    { "objectivetoursuccessful", SET_OBJECTIVE_TOURSUCCESSFUL },
    { "SET_OBJECTIVE_TOURSUCCESSFUL", SET_OBJECTIVE_TOURSUCCESSFUL },
    { "missionstatustext", SET_MISSIONSTATUSTEXT },
    { "SET_MISSIONSTATUSTEXT", SET_MISSIONSTATUSTEXT },
    { "menuscreen", SET_MENU_SCREEN },
    { "SET_MENU_SCREEN", SET_MENU_SCREEN },
    { "clearombrixadapthits", SET_CLEAR_OMBRIX_ADAPT },
    { "SET_CLEAR_OMBRIX_ADAPT", SET_CLEAR_OMBRIX_ADAPT },
    { "closingcredits", SET_CLOSINGCREDITS },
    { "SET_CLOSINGCREDITS", SET_CLOSINGCREDITS },
    { "lean", SET_LEAN },
    { "SET_LEAN", SET_LEAN },

    { "", SET_TABLE_END },
};
// Catches a row lost or added by accident, so the number has to change with the table. The end row
// is counted too: a new id with its usual two names raises 419 to 421.
static_assert(sizeof setKeyTable / sizeof setKeyTable[0] == 419, "418 key rows and the end row");

// Entity, server and effect flag bits the rows set.
enum {
    // Goes into an eFlags word, not into ent->flags like the FL_ bits below. The same number means
    // something else in another word, so keep each bit with its own field.
    EF_BEAM = 0x8,
    // Separate from FL_CANT_DIE, so "invincible" and "undying" can be switched independently.
    // Clearing one leaves the other as it was.
    FL_NO_DAMAGE = 0x10,
    FL_NO_TARGET = 0x20,
    FL_NO_KNOCKBACK = 0x800,
    FL_DONT_SHOOT = 0x2000,
    FL_CANT_DIE = 0x4000,
    CONTENTS_BODY = 0x2000000,
    // Belongs to the client's viewLockFlags. KeyLockyaw sets or clears this bit alone and leaves
    // the rest of that word untouched.
    VIEWLOCK_YAW = 0x1,
};

// The in-game text each mission-failure key selects.
struct missionFailRow_t {
    // Pairs a value a script may give with the number stored in missionFailReason. The script
    // passes the name, so the numbers can change without touching a script.
    const char *name;
    int text;
};
// A name that is not listed here matches nothing and leaves missionFailReason as it was, with no
// message. A new failure reason therefore needs a row before a script can use it.
const missionFailRow_t missionFailStats[] = {
    { "STAT_INSUBORDINATION", 31 },
    { "STAT_YOUCAUSEDDEATHOFTEAMMATE", 32 },
    { "STAT_WATCHYOURSTEP", 45 },
    { "STAT_JUDGEMENTMUCHDESIRED", 46 },
};

// The fourth component is fixed at 1, so whatever colour a script picks comes out fully opaque.
void SetColour(vec4_t out, float r, float g, float b) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = 1;
}

// Reads decimal digits up to the first character that does not fit: "12.7" gives 12 and "010"
// gives 10, not an octal 8. Empty text or text without a number gives 0, so a row where 0 is
// harmful or meaningless has to test for it itself, as the speed and aggression rows do.
int Integer(const char *value) { return int(strtol(value, nullptr, 10)); }
// Keeps the fraction that Integer drops: "12.7" stays 12.7. Text without a number gives 0 here as
// well, with no message.
float Number(const char *value) { return float(strtod(value, nullptr)); }
// The word a script writes for a null pointer, in any mix of capitals. The empty text is not the
// same thing: it counts as an ordinary value.
bool IsNull(const char *value) { return Q_stricmp(value, "NULL") == 0; }

// A copy that lives as long as the level; never the caller's own text, which the interpreter
// frees with its block.
char *PooledCopy(const char *value) { return value[0] ? G_PoolString(value) : const_cast<char *>(""); }

// The text field's new value: null for "NULL", else a pooled copy.
void SetPooledField(char *&field, const char *value, bool nullClears = true) {
    // There are three outcomes: "NULL" gives a null pointer, "" gives the shared empty literal,
    // and other text gives a pooled copy. With nullClears false the word NULL is stored like any
    // other text. The old pointer is overwritten and not freed, as pooled text belongs to the
    // level. The empty literal must not be written through, so treat these fields as read-only
    // text.
    field = nullClears && IsNull(value) ? nullptr : PooledCopy(value);
}

// Changes the bits of the mask and keeps the rest of the word. The last argument is a bool, so a
// result of TrueFalse must be tested for -1 first: -1 would turn into true and set the bit.
void SetBit(int &word, int bit, bool on) {
    if (on)
        word |= bit;
    else
        word &= ~bit;
}

// A "true"/"false" value of the rows that ignore anything else; -1 for anything else.
int TrueFalse(const char *value) {
    // Case does not matter, so "TRUE" and "True" also give 1. A number such as "1" is not accepted
    // and falls through to -1.
    if (Q_stricmp(value, "true") == 0)
        return 1;
    if (Q_stricmp(value, "false") == 0)
        return 0;
    // Keeps an unreadable value apart from a plain false. The callers act only on 0 and up, so a
    // misspelt value leaves the flag as it was instead of clearing it.
    return -1;
}

// The command word (with its blank) and the value as one console line.
void QueueCommand(const char *command, const char *value) {
    // The longest command word used here, "inGameCinematic " with its blank, takes 16 characters,
    // and the newline and closing zero take 2 more. That leaves room for a value of
    // MAX_SCRIPT_NAME + 14 characters. A longer command word has to be paid for out of the 32.
    char text[MAX_SCRIPT_NAME + 32];
    Com_sprintf(text, sizeof text, "%s%s\n", command, value);
    // The newline added above ends the command, so text queued after this one starts a command of
    // its own.
    gameImports.QueueCommandText(text);
}

// Tests the first five characters of the map name, so "_holo1" and "_holodeck" both count. The
// capitals matter for one caller and not for the other: "_Holo1" passes in SetHealth but not in
// KeyLoadgame.
bool HoloMap(bool anyCase) {
    return anyCase ? Q_stricmpn(level.mapName, "_holo", 5) == 0 : strncmp(level.mapName, "_holo", 5) == 0;
}

// Entity 0 is the player here and is held to the client's maximum: with a maximum of 100, a value
// of 150 becomes 100. Other entities take the number as given, so an NPC can be set to 150. There
// is no lower limit, and a negative value is stored as it is.
void SetHealth(gentity *ent, int health) {
    gameClient_t *client = ent->client;
    if (ent->state.number == 0 && client) {
        const int maxHealth = client->ps.stats[STAT_MAX_HEALTH];
        if (health > maxHealth)
            health = maxHealth;
    }
    // A client has its health in two places, the entity and the player state. Both are written
    // with the same clamped number so that code reading either one agrees.
    ent->health = health;
    if (client)
        client->ps.stats[STAT_HEALTH] = health;
    // Writing 0 into the health fields does not start a death by itself, so for the player the
    // follow-up is done by hand here. An NPC or a mover set to 0 gets the number and nothing more
    // from this function.
    if (ent->state.number == 0 && client && health <= 0) {
        client->ps.pm_type = 3;
        // An absolute time on the level clock: with level.time at 30000 it becomes 32000.
        client->respawnTime = level.time + 2000;
        // On a "_holo" map the scripts keep running after the player's death; on other maps they
        // stop here. The name is compared without regard to case.
        if (!HoloMap(true))
            scriptsHalted = 1;
        G_WoundPlayerSquad();
    }
}

// Turns an entity towards another by setting its desired yaw and pitch; it does not write the view
// angles directly. The caller must have made sure that ent->client exists, since the view height
// is read from it without a test. An unknown target name is logged and leaves the desired angles
// alone.
void SetViewTarget(gentity *ent, const char *value) {
    gentity *target = Q3_FindByTargetName(value);
    if (!target) {
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_SetViewTarget: can't find ViewTarget: '%s'\n", value);
        return;
    }
    // The cvar pointer is tested before its value, so a cvar not yet registered counts as not
    // skipping.
    const bool skipping = g_skippingCinematic && g_skippingCinematic->integer;
    vec3_t from, to, dir, angles;
    VectorCopy(ent->currentOrigin, from);
    // The sight line has to start at the eye, not at the origin. Without the view height the pitch
    // would be worked out from too low a point.
    from[2] += ent->client->ps.viewheight;
    if (target->client && !skipping)
        VectorCopy(target->client->eyePoint, to);
    else
        VectorCopy(target->currentOrigin, to);
    // The order is target minus viewer, which points from the viewer to the target; the other way
    // round it would face away. A target 100 units off along both x and y gives a yaw of 45
    // degrees.
    VectorSubtract(to, from, dir);
    VectorToAngles(dir, angles);
    Q3_SetDYaw(ent->state.number, angles[YAW]);
    // While a cinematic is skipped the aim point is the target's origin even if it has an eye
    // point, and just the yaw is applied. The desired pitch keeps its earlier value.
    if (!skipping)
        Q3_SetDPitch(ent->state.number, angles[PITCH]);
}

// The rows that need a client, with their refusal; true when the entity has one.
bool NeedClient(gentity *ent, const char *fmt) {
    if (ent->client)
        return true;
    Q3_LogRefusal(Q3_LOG_ERROR, fmt, ent);
    return false;
}
// Guards the rows that follow ent->NPC. This is not the same as having a client: a player passes
// NeedClient and fails here. Choose the guard by the pointer the row is about to use. A refusal is
// logged, and the rows still finish the task.
bool NeedNPC(gentity *ent, const char *fmt) {
    if (ent->NPC)
        return true;
    Q3_LogRefusal(Q3_LOG_ERROR, fmt, ent);
    return false;
}

// The entity itself must already be known to exist, because NeedNPC reads ent->NPC at once; the
// rows call MissingEntity first. The value is a double so that whole numbers and fractions go
// through one path. For an entity that is no NPC the refusal text is logged and nothing is stored.
void SetNPCField(gentity *ent, npcScriptField_t field, double value, const char *refusal) {
    if (NeedNPC(ent, refusal))
        NPC_SetScriptField(ent, field, value);
}

// Looks for the name among the reference tags first and among the entities second, so a tag hides
// an entity of the same name. A tag gives a bare point with its own radius; an entity becomes the
// goal itself, with a radius worked out from the two boxes. An unknown name or an entity that is
// not an NPC is logged, and the old goal stays.
void SetNavGoal(gentity *ent, const char *value) {
    vec3_t point;
    if (RefTag_FindOrigin(nullptr, value, point)) {
        if (!ent->NPC) {
            Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetNavGoal: tried to set a navgoal (\"%s\") on a non-NPC: \"%s\"\n", value,
                          ent->script_targetname ? ent->script_targetname : "");
            return;
        }
        // The goal is a point in space here, so the radius comes from the tag and not from a box
        // as in the entity case below.
        NPC_SetGoalPoint(ent, point, RefTag_GetRadius(nullptr, value), 1);
        // -1 is no valid node number, so the goal no longer carries a node that belonged to an
        // earlier position. The pointer is tested because setting a goal point need not leave a
        // goal entity behind.
        if (ent->NPC->goalEntity)
            ent->NPC->goalEntity->navNode = -1;
        // Both ways of setting a goal clear this same bit. A change here has to be repeated at the
        // end of the function.
        ent->NPC->aiFlags &= ~0x8;
        return;
    }
    gentity *goal = Q3_FindByTargetName(value);
    if (!goal) {
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetNavGoal: can't find NAVGOAL \"%s\"\n", value);
        return;
    }
    // Tested after the lookup, so a name that exists nowhere is reported as such, even if the
    // entity is not an NPC either.
    if (!ent->NPC) {
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetNavGoal: tried to set a navgoal (\"%s\") on a non-NPC: \"%s\"\n", value,
                      ent->script_targetname ? ent->script_targetname : "");
        return;
    }
    ent->NPC->goalEntity = goal;
    // A box with a negative half-width (a broken map) counts as none rather than a NaN radius.
    auto reach = [](const gentity *e) { return sqrtf(2 * (e->maxs[0] > 0 ? e->maxs[0] : 0)); };
    // Traced with numbers: an entity with maxs[0] of 18 gives the root of 36, which is 6, and a
    // goal with 8 gives the root of 16, which is 4, so the radius is 10. The fraction of the sum
    // is cut off: 15 and 15 give about 10.95, stored as 10. A goal without a box adds 0.
    NPC_SetScriptField(ent, NPCF_GOAL_RADIUS, int(reach(ent) + reach(goal)));
    ent->NPC->aiFlags &= ~0x8;
}

// The objective a name addresses: mission objectives first, then the special ones.
void SetObjectiveDisplay(const char *name, int display, bool announce) {
    // A name that belongs to no objective ends the call without a message and without touching any
    // flag.
    objectiveSlot_t *slot = Q3_ObjectiveByName(name, nullptr, nullptr);
    if (!slot)
        return;
    slot->display = display;
    // Showing an objective also raises the change flag and puts its state to 2. Hiding passes
    // false and changes the display value alone, so the state an objective has reached survives
    // being hidden.
    if (announce) {
        objectivesChangedFlag = 1;
        Q3_SetObjectiveState(name, 2);
    }
}

// The index comes from a name lookup and is checked at both ends before it is used on
// tacticalFlags, so an unknown name changes nothing.
void SetTactical(const char *name, int shown) {
    const int index = G_TacticalByName(name);
    if (index < 0 || index >= NUM_TACTICAL_TEXTS)
        return;
    tacticalFlags[index] = shown;
    // The change flag is raised for showing alone, and just while the cvar is on. The pointer is
    // tested first because the cvar may not exist yet.
    if (shown && cg_virtualhalvern && cg_virtualhalvern->integer)
        objectivesChangedFlag = 1;
}

// The event carries a number and not a path, so the sound is turned into its config index first.
// Both beam rows share this, which keeps them on the same sound.
void BoltOnSound(gentity *ent) { G_AddEvent(ent, EV_GENERAL_SOUND, G_SoundConfigIndex("sound/weapons/change.wav")); }

// Despite its name, boltOnCount holds the index of the slot that later rows work on, not a number
// of bolt-ons. The attach rows store their result in it unchecked, so the range is tested here,
// and a null result means there is no active slot. An entity without a client has a single slot,
// yet its index must pass the same test.
boltOnSlot_t *ActiveBoltOn(gentity *ent) {
    if (ent->boltOnCount < 0 || ent->boltOnCount >= MAX_BOLTON_SLOTS)
        return nullptr;
    return ent->client ? &ent->client->boltOnSlots[ent->boltOnCount] : &ent->boltOn;
}

// An animation SET: the task waits in the part's slot when the animation starts.
bool SetAnim(gentity *ent, int taskId, const char *value, bool lower) {
    // When the animation does not start, nothing is parked and the slots stay as they were. The
    // caller then decides whether to log it and finishes the task if no other part started.
    if (!(lower ? Q3_SetAnimLower(ent->state.number, value) : Q3_SetAnimUpper(ent->state.number, value)))
        return false;
    // The entity is about to play a single part, so a wait for a whole-body animation from before
    // no longer fits. Because each call empties this slot, KeyAnimBoth may fill it only after its
    // last call to this function.
    Q3_ResetTaskSlot(&ent->taskIDs[TASK_SLOT_ANIM_BOTH]);
    Q3_TaskWait(ent, lower ? TASK_SLOT_ANIM_LOWER : TASK_SLOT_ANIM_UPPER, taskId);
    return true;
}

} // namespace

// Returns the id of a key, or -1 for a null name or one that no row holds. The names are compared
// one after another, ignoring case, so "Health" and "health" find the same row. Where two rows
// share a name, the earlier one decides.
int Q3_SetIdForName(const char *name) {
    if (!name)
        return -1;
    // The loop runs over the end row as well. Its name is empty, and without the test for a first
    // character an empty key would match it and come back as SET_TABLE_END.
    for (const setKeyRow_t &row : setKeyTable)
        if (row.name[0] && Q_stricmp(row.name, name) == 0)
            return row.id;
    return -1;
}

// Writes white for a name it does not know, so a misspelt colour stays readable. "BLACK" is not in
// this table and would come out white; KeyTextColour deals with it before calling.
void Q3_ColorFromName(vec4_t out, const char *name) {
    static const struct {
        const char *name;
        vec4_t colour;
    } colours[] = {
        { "RED", { 1, 0, 0, 1 } },  { "GREEN", { 0, 1, 0, 1 } },   { "YELLOW", { 1, 1, 0, 1 } },
        { "BLUE", { 0, 0, 1, 1 } }, { "CYAN", { 0, 1, 1, 1 } },    { "MAGENTA", { 1, 0, 1, 1 } },
    };
    // White goes in first and a match overwrites it. That way the output is complete even when no
    // row matches.
    SetColour(out, 1, 1, 1);
    for (const auto &c : colours)
        if (Q_stricmp(c.name, name) == 0)
            SetColour(out, c.colour[0], c.colour[1], c.colour[2]);
}

// Sets a script variable by its declared type, which decides how the value text is read. It does
// not finish the task; Q3_SetKey does that after the call, also when the key was not declared and
// an error was logged.
void Q3_SetVariableOrField(int taskId, int entity, const char *key, const char *value) {
    // Repeats the guard of Q3_SetKey because other files can call this function directly, and the
    // text is parsed below without a test.
    if (!value)
        value = "";
    switch (Q3_VariableDeclared(key)) {
    case SCRIPT_VARIABLE_FLOAT: {
        const float relative = Q3_ParseRelative(value);
        // Starts at 0 so that the sum below has a defined operand even if the read should store
        // nothing.
        float current = 0;
        Q3_GetFloatVariable(key, &current);
        // A nonzero relative amount is added to the present value, otherwise the text is read as a
        // plain number. With the variable at 5 and a relative amount of 3, 8 is stored; with a
        // plain "3", 3 is stored.
        Q3_SetFloatVariable(key, relative != 0.0f ? current + relative : Number(value));
        return;
    }
    case SCRIPT_VARIABLE_STRING:
        Q3_SetStringVariable(key, value);
        return;
    case SCRIPT_VARIABLE_VECTOR:
        Q3_SetVectorVariable(key, value);
        return;
    default:
        Q3_LogMessage(Q3_LOG_ERROR, "%s variable or field not found!\n", key ? key : "");
        return;
    }
}

namespace {

// One SET row's work: true when the task is done at once, false when the row parks it in one of
// the entity's task slots until the world reports back.
using SetKeyHandler = bool (*)(int taskId, int entity, const char *key, const char *value, int id, gentity *ent);

// The rows that work on the record itself refuse a number that holds none.
bool MissingEntity(const gentity *ent, int entity, const char *who) {
    // True means stop: the rows return at once and, by returning true themselves, count the task
    // as done. A script that names an entity which no longer exists therefore logs a warning and
    // goes on instead of waiting for something that cannot happen.
    if (ent)
        return false;
    Q3_LogMessage(Q3_LOG_WARNING, "%s: invalid entID %d\n", who, entity);
    return true;
}

// One handler serves sixteen ids. The distance from SET_PARM1 is the parm index, so "parm1" is
// index 0 and "parm16" is index 15. That holds as long as the sixteen ids are consecutive and in
// order.
bool KeyParm(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetParm(entity, id - SET_PARM1, value);
    return true;
}

// Stores the name of a script for a later occasion; it does not run it. "NULL" takes the script
// away again.
bool KeyBehaviorScript(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetBehaviorSet"))
        return true;
    // The slots come in two runs. SET_SPAWNSCRIPT is slot 0 and the ids up to SET_BLOCKEDSCRIPT
    // follow it; SET_FFIRESCRIPT starts again at 16, with SET_FFDEATHSCRIPT behind it. Both
    // friendly-fire ids must be larger than SET_BLOCKEDSCRIPT, or they would be counted in the
    // first run. Moving an id in the enum moves its slot.
    const int slot = id <= SET_BLOCKEDSCRIPT ? id - SET_SPAWNSCRIPT : 16 + (id - SET_FFIRESCRIPT);
    SetPooledField(ent->behaviorSet[slot], value);
    return true;
}

// The key keeps its row so that an old script gets this message. Without a handler it would go to
// the script variables and be reported as not found.
bool KeyPrecache(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_LogMessage(Q3_LOG_ERROR, "Precache cmd is OBSOLETE! Remove this now!\n");
    return true;
}

// The task is done as soon as the command is queued. A script that has to wait for the end of the
// video cannot rely on this row for that.
bool KeyVideoPlay(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    QueueCommand("inGameCinematic ", value);
    return true;
}

bool KeyEnemy(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetEnemy"))
        return true;
    // Two words clear the enemy. An NPC goes through NPC_DropEnemy, while an entity without an NPC
    // record simply has its pointer set to null.
    if (Q_stricmp(value, "NONE") == 0 || IsNull(value)) {
        if (ent->NPC)
            NPC_DropEnemy(ent);
        else
            ent->enemy = nullptr;
    } else if (gentity *enemy = Q3_FindByTargetName(value)) {
        NPC_AssignEnemy(ent, enemy);
        // NPC_AssignEnemy is called for other entities too, but the enemy check field exists just
        // for an NPC, hence the test.
        if (ent->NPC)
            NPC_SetScriptField(ent, NPCF_ENEMY_CHECK, 0);
    } else {
        // The present enemy stays when the name is unknown; to get rid of it a script must say
        // "NONE" or "NULL".
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetEnemy: no such enemy: '%s'\n", value);
    }
    return true;
}

// A leader has to be found and have health above 0. If the name is unknown or the one it names is
// dead, the old leader stays and nothing is logged. "NONE" and "NULL" clear it.
bool KeyLeader(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetLeader"))
        return true;
    if (!ent->client) {
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetLeader: ent %d is NOT a player or NPC!\n", entity);
    } else if (Q_stricmp(value, "NONE") == 0 || IsNull(value)) {
        ent->client->leader = nullptr;
    } else if (gentity *leader = Q3_FindByTargetName(value); leader && leader->health > 0) {
        ent->client->leader = leader;
    }
    return true;
}

bool KeyNavgoal(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (ent) {
        SetNavGoal(ent, value);
        // The walk takes time, so the task waits in the move slot and the false below keeps
        // Q3_SetKey from finishing it now. Plug targets and blocked teleports use the same slot,
        // so this is the one place for tasks that end with a move.
        Q3_TaskWait(ent, TASK_SLOT_MOVE, taskId);
        return false;
    }
    Q3_LogMessage(Q3_LOG_WARNING, "Q3_SetNavGoal: invalid entID %d\n", entity);
    return true;
}

// Makes the target both the capture goal and the current goal, so the NPC changes course at once.
// An unknown name is logged and leaves both goals as they were.
bool KeyCapture(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetCaptureGoal"))
        return true;
    if (!NeedNPC(ent, "Q3_SetCaptureGoal: '%s' is not an NPC!\n"))
        return true;
    if (gentity *goal = Q3_FindByTargetName(value)) {
        ent->NPC->captureGoal = goal;
        ent->NPC->goalEntity = goal;
        // An absolute time: with level.time at 5000 the field becomes 105000.
        NPC_SetScriptField(ent, NPCF_CAPTURE_TIME, level.time + 100000);
    } else {
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetCaptureGoal: can't find CaptureGoal target: '%s'\n", value);
    }
    return true;
}

// Stores the hiding spot and nothing else. Unlike the capture row it does not touch goalEntity, so
// the current movement goal stays in force.
bool KeyHiding(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetHidingGoal"))
        return true;
    if (!NeedNPC(ent, "Q3_SetHidingGoal: '%s' is not an NPC!\n"))
        return true;
    if (gentity *goal = Q3_FindByTargetName(value))
        ent->NPC->hidingGoal = goal;
    else   // a map whose script names a missing hiding spot cannot go on
        G_RaiseError(ERR_DROP, "Q3_SetHidingGoal: can't find HidingGoal target: '%s'\n", value);
    return true;
}

// The client test is needed and not a courtesy: SetViewTarget reads the client's view height
// without looking. The task is done once the desired angles are set, before the turn has been
// made.
bool KeyViewtarget(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetViewTarget"))
        return true;
    if (NeedClient(ent, "Q3_SetViewTarget: '%s' is not a player/NPC!\n"))
        SetViewTarget(ent, value);
    return true;
}

bool KeySquadname(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetSquadName"))
        return true;
    // The squad name lives in the client record, unlike the target names, which are on the entity
    // itself. That is why this row needs a client and theirs do not.
    if (NeedClient(ent, "Q3_SetSquadName: '%s' is not an NPC/player!\n"))
        SetPooledField(ent->client->squadname, value);
    return true;
}

bool KeyTargetname(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetTargetName"))
        return true;
    SetPooledField(ent->targetname, value);
    return true;
}

bool KeyPaintarget(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetPainTarget"))
        return true;
    SetPooledField(ent->paintarget, value);
    return true;
}

bool KeyCameraGroup(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetCameraGroup"))
        return true;
    // The false switches off the special meaning of "NULL": here it would be stored as a group of
    // that name. An empty value is the way to blank this field.
    SetPooledField(ent->cameraGroup, value, false);
    return true;
}

// The target is handed on by entity number rather than by pointer. "none" and "NULL" clear it; an
// unknown name is logged and the present look target stays.
bool KeyLookTarget(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_LookTarget"))
        return true;
    if (!NeedClient(ent, "Q3_LookTarget: '%s' is not an NPC/player!\n"))
        return true;
    if (Q_stricmp(value, "none") == 0 || IsNull(value))
        NPC_ClearLookTarget(ent);
    else if (gentity *target = Q3_FindByTargetName(value))
        NPC_SetLookTarget(ent, target->state.number, 0);
    else
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_LookTarget: Can't find ent %s\n", value);
    return true;
}

// Picks the colour by id, and any id other than the first two falls to the scroll text. A third
// kind of text therefore needs its own test here as well as its row below.
bool KeyTextColour(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    float *colour = id == SET_CAPTIONTEXTCOLOR  ? captionTextColour
                    : id == SET_CENTERTEXTCOLOR ? centerTextColour
                                                : scrollTextColour;
    // Black is caught before the lookup, since Q3_ColorFromName does not know it and would answer
    // with white.
    if (Q_stricmp(value, "BLACK") == 0)
        SetColour(colour, 0, 0, 0);
    else
        Q3_ColorFromName(colour, value);
    return true;
}

bool KeyCopyOrigin(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetCopyOrigin(entity, value);
    return true;
}

bool KeyDefendTarget(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_LogMessage(Q3_LOG_WARNING, "Q3_SetDefendTarget unimplemented\n");
    return true;
}

bool KeyTarget(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetTarget"))
        return true;
    SetPooledField(ent->target, value);
    return true;
}

bool KeyTarget2(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetTarget2"))
        return true;
    SetPooledField(ent->target2, value);
    return true;
}

// Finishes at once if the entity is already in the named place; otherwise it notes the name and
// waits. Case is ignored, so "bridge" and "Bridge" are the same place. An entity with no known
// location, null or empty, is taken as not there yet, whatever the value says.
bool KeyLocation(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetLocation"))
        return true;
    const char *here = G_LocationOf(ent);
    if (!here || !here[0] || Q_stricmp(here, value) != 0) {
        // The wanted place is left in the message field for the time of the wait. It goes through
        // PooledCopy directly, so "NULL" is an ordinary name here, and the text outlives the
        // script block that supplied it.
        ent->message = PooledCopy(value);
        Q3_TaskWait(ent, TASK_SLOT_LOCATION, taskId);
        return false;
    }
    return true;
}

bool KeyPlugTarget(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (!ent) {
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_SetPlugTarget: invalid entID %d\n", entity);
        return true;
    }
    if (gentity *target = Q3_FindByTargetName(value)) {
        // Shares the target's own name pointer instead of making a copy. If that entity is renamed
        // later, its field gets a new pointer and this one keeps the old text.
        ent->target = target->targetname;
    } else {
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_SetPlugTarget: cannot find target %s\n", value);
        // Overwrites the previous target with a marker name, so the entity does not go on with a
        // target from an earlier command.
        ent->target = G_PoolString("!INVALID!");
    }
    Q3_TaskWait(ent, TASK_SLOT_MOVE, taskId);
    return false;
}

// Asks for an NPC although the name is kept in target3 on the entity. For anything else the
// refusal is logged and target3 stays untouched.
bool KeyRemoveTarget(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetRemoveTarget"))
        return true;
    if (NeedNPC(ent, "Q3_SetRemoveTarget: '%s' is not an NPC!\n"))
        SetPooledField(ent->target3, value);
    return true;
}

bool KeyLoadgame(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // The cvar must be on and the map name must begin with "_holo" in exactly these lower-case
    // letters. In that case no saved game is loaded: two values open a menu, and any other is
    // dropped without a message.
    if (cg_virtualhalvern && cg_virtualhalvern->integer && HoloMap(false)) {
        if (Q_stricmp(value, "exitlumidrome") == 0 || Q_stricmp(value, "virtual") == 0)
            gameImports.QueueCommandText("genericmenu lumidrome\n");
    } else {
        QueueCommand("load ", value);
    }
    return true;
}

bool KeyConCommand(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // The command word is empty, so the value is the whole console line and can carry its own
    // arguments.
    QueueCommand("", value);
    return true;
}

// "off" releases the yaw and leaves the stored angle behind. "auto" locks the yaw the client has
// at this moment, and other text is read as degrees: "90" locks at 90, and a word without a number
// locks at 0.
bool KeyLockyaw(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetLockAngle"))
        return true;
    if (!NeedClient(ent, "Q3_SetLockAngle: '%s' is not an NPC/player!\n"))
        return true;
    if (Q_stricmp(value, "off") == 0) {
        ent->client->viewLockFlags &= ~VIEWLOCK_YAW;
    } else {
        ent->client->viewLockFlags |= VIEWLOCK_YAW;
        ent->client->lockedYaw = Q_stricmp(value, "auto") == 0 ? ent->client->ps.viewangles[YAW] : Number(value);
    }
    return true;
}

bool KeyFullname(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetFullName"))
        return true;
    SetPooledField(ent->fullName, value);
    return true;
}

bool KeyScrolltext(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // Goes to client 0. The quotes keep a text with blanks together as one argument. The row below
    // differs just in the command word.
    gameImports.QueueServerCommand(0, "st \"%s\"", value);
    return true;
}

bool KeyMeloxtext(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    gameImports.QueueServerCommand(0, "lt \"%s\"", value);
    return true;
}

// Places the entity without looking whether the spot is free; the teleport row is the one that
// checks and waits.
bool KeyOrigin(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetOrigin"))
        return true;
    // The zeros matter when the text holds fewer than three numbers: "10 20" gives 10, 20 and 0,
    // and an empty text gives the world origin.
    vec3_t origin = { 0, 0, 0 };
    sscanf(value, "%f %f %f", &origin[0], &origin[1], &origin[2]);
    G_PlaceAt(ent, origin);
    // Entities whose class name starts with "NPC_", in these capitals, also get the point as the
    // origin in their state. The class name may be null, so it is tested first.
    if (ent->classname && strncmp(ent->classname, "NPC_", 4) == 0)
        VectorCopy(origin, ent->state.origin);
    return true;
}

bool KeyAngles(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (!ent) {
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_SetAngles: bad ent %d\n", entity);
        return true;
    }
    vec3_t angles = { 0, 0, 0 };
    sscanf(value, "%f %f %f", &angles[0], &angles[1], &angles[2]);
    // A client's view has to be turned through G_SetViewAngles, while other entities take the
    // angles straight into their state.
    if (ent->client) {
        G_SetViewAngles(ent, angles);
        // An NPC also steers towards a desired yaw of its own. Left at the old value, it would
        // pull the NPC away from the heading just set.
        if (ent->NPC)
            Q3_SetDYaw(entity, angles[YAW]);
    } else {
        VectorCopy(angles, ent->state.angles);
    }
    // Linking comes last so that the world picks up the entity with its new angles.
    gameImports.LinkIntoWorld(ent);
    return true;
}

bool KeyAvelocity(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    return true;
}

// Moves the entity at once if its box fits at the point, and otherwise leaves it where it is and
// waits for the spot. Missing numbers count as 0, as in the origin row.
bool KeyTeleportDest(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetTeleportDest"))
        return true;
    vec3_t point = { 0, 0, 0 };
    sscanf(value, "%f %f %f", &point[0], &point[1], &point[2]);
    if (!G_BoxOccupiedAt(ent, point)) {
        // The nodes remembered for an NPC belong to the place it is leaving, so both are reset to
        // -1 before the move.
        if (ent->NPC)
            ent->navNode = ent->lastNavNode = -1;
        G_PlaceAt(ent, point);
        return true;
    }
    // The point is taken, so a placeholder is spawned for the entity and the task waits in the
    // move slot. The script continues when that slot is completed, not when this row returns.
    Q3_SpawnPlaceholder(ent, point, 100);
    Q3_TaskWait(ent, TASK_SLOT_MOVE, taskId);
    return false;
}

// The distance from SET_XVELOCITY is the axis: 0 for x, 1 for y and 2 for z. The three ids must
// stay together in this order.
bool KeyVelocityAxis(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetVelocity(entity, id - SET_XVELOCITY, Number(value));
    return true;
}

bool KeyDpitch(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetDPitch(entity, Number(value));
    return true;
}

bool KeyDyaw(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetDYaw(entity, Number(value));
    return true;
}

bool KeyTimescale(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // The text is passed on unparsed and sets a cvar, so this changes the whole game and not just
    // the entity that runs the script.
    gameImports.AssignCvar("timescale", value);
    return true;
}

// The pattern for the rows that store one number for an NPC: first the entity, then the NPC
// record, then the field. A failed test is logged, and the task is finished in each case, because
// a script has nothing to wait for here.
bool KeyVisrange(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetVisrange"))
        return true;
    SetNPCField(ent, NPCF_VISRANGE, Number(value), "Q3_SetVisrange: '%s' is not an NPC\n");
    return true;
}

bool KeyEarshot(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetEarshot"))
        return true;
    SetNPCField(ent, NPCF_EARSHOT, Number(value), "Q3_SetEarshot: '%s' is not an NPC\n");
    return true;
}

bool KeyVigilance(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetVigilance"))
        return true;
    SetNPCField(ent, NPCF_VIGILANCE, Number(value), "Q3_SetVigilance: '%s' is not an NPC\n");
    return true;
}

bool KeyGravity(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetGravity"))
        return true;
    if (NeedClient(ent, "Q3_SetGravity: '%s' is not an NPC/player!\n")) {
        // The flag marks this entity as having its own gravity and is set together with the value.
        // No row clears it, so setting an ordinary number later changes the gravity but leaves the
        // mark.
        ent->svFlags |= SVF_OWN_GRAVITY;
        // The fraction is cut off: "799.9" is stored as 799.
        ent->client->ps.gravity = int(Number(value));
    }
    return true;
}

// Serves both the width and the player width key. When Q3_SetWidth reports that the change was not
// made, the task waits in the resize slot, which the height and solid rows share. Without an
// entity there is no slot to wait in, so the task is finished instead.
bool KeyWidth(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (!Q3_SetWidth(entity, Integer(value)) && ent) {
        Q3_TaskWait(ent, TASK_SLOT_RESIZE, taskId);
        return false;
    }
    return true;
}

bool KeyHeight(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (!Q3_SetHeight(entity, Integer(value)) && ent) {
        Q3_TaskWait(ent, TASK_SLOT_RESIZE, taskId);
        return false;
    }
    return true;
}

bool KeyFace(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // The id goes along with the value because five keys end here and Q3_Face has to tell them
    // apart.
    Q3_Face(entity, id, Number(value));
    return true;
}

bool KeyWait(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetWait"))
        return true;
    ent->wait = Number(value);
    return true;
}

bool KeyFollowdist(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetFollowDist"))
        return true;
    SetNPCField(ent, NPCF_FOLLOW_DIST, Number(value), "Q3_SetFollowDist: '%s' is not an NPC!\n");
    return true;
}

// Sets the hold time for one body part and waits in that part's slot. The slot for both parts is
// emptied first, for the same reason as in SetAnim. The lower id has its own test and any other id
// is treated as upper, so route no third id here.
bool KeyAnimHoldTime(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetAnimHoldTime"))
        return true;
    const bool lower = id == SET_ANIM_HOLDTIME_LOWER;
    Q3_SetAnimHoldTime(entity, Integer(value), lower);
    Q3_ResetTaskSlot(&ent->taskIDs[TASK_SLOT_ANIM_BOTH]);
    Q3_TaskWait(ent, lower ? TASK_SLOT_ANIM_LOWER : TASK_SLOT_ANIM_UPPER, taskId);
    return false;
}

bool KeyAnimHoldtimeBoth(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetAnimHoldTime"))
        return true;
    Q3_SetAnimHoldTime(entity, Integer(value), false);
    Q3_SetAnimHoldTime(entity, Integer(value), true);
    // The same task id goes into all three slots, as the hold time covers the whole body. No slot
    // is emptied beforehand, since the slot for both is one of those being filled.
    Q3_TaskWait(ent, TASK_SLOT_ANIM_BOTH, taskId);
    Q3_TaskWait(ent, TASK_SLOT_ANIM_UPPER, taskId);
    Q3_TaskWait(ent, TASK_SLOT_ANIM_LOWER, taskId);
    return false;
}

bool KeyHealth(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetHealth"))
        return true;
    SetHealth(ent, Integer(value));
    return true;
}

// Entity 0 is held to its maximum health; there is no separate maximum for armor here. With a
// maximum of 100, "150" gives the player 100 but an NPC 150.
bool KeyArmor(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetArmor"))
        return true;
    if (NeedClient(ent, "Q3_SetArmor: '%s' is not a player/NPC!\n")) {
        int armor = Integer(value);
        if (entity == 0 && armor > ent->client->ps.stats[STAT_MAX_HEALTH])
            armor = ent->client->ps.stats[STAT_MAX_HEALTH];
        ent->client->ps.stats[STAT_ARMOR] = armor;
    }
    return true;
}

// One handler for both gaits; the id chooses the field and the wording of the messages.
bool KeyMoveSpeed(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    const bool walk = id == SET_WALKSPEED;
    if (!ent) {
        Q3_LogMessage(Q3_LOG_WARNING, walk ? "Q3_SetWalkSpeed: invalid entID %d\n" : "Q3_SetRunSpeed: invalid entID %d\n",
                      entity);
        return true;
    }
    if (!NeedNPC(ent, walk ? "Q3_SetWalkSpeed: '%s' is not an NPC!\n" : "Q3_SetRunSpeed: '%s' is not an NPC!\n"))
        return true;
    // Text without a number also reads as 0 and so ends up as 1. Negative numbers are not caught.
    int speed = Integer(value);
    if (speed == 0)
        speed = 1;   // a speed of 0 would leave the NPC unable to move at all
    // The current speed is changed along with the stored one, whichever gait is set, so the new
    // number counts at once and not just at the next change of gait.
    if (ent->client)
        ent->client->ps.speed = speed;
    (walk ? ent->NPC->walkSpeed : ent->NPC->runSpeed) = speed;
    return true;
}

bool KeyYawspeed(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetYawSpeed"))
        return true;
    SetNPCField(ent, NPCF_YAW_SPEED, Number(value), "Q3_SetYawSpeed: '%s' is not an NPC!\n");
    return true;
}

bool KeyAggression(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetAggression"))
        return true;
    const int n = Integer(value);
    // NeedNPC comes first so that a wrong entity is reported whatever the number is. Numbers
    // outside 1 to 5 are dropped without a message: "7" leaves the old value, and so does a word,
    // which reads as 0.
    if (NeedNPC(ent, "Q3_SetAggression: '%s' is not an NPC!\n") && n >= 1 && n <= 5)
        NPC_SetScriptField(ent, NPCF_AGGRESSION, n);
    return true;
}

bool KeyAim(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetAim"))
        return true;
    const int n = Integer(value);
    // The same range as aggression, but aim is a plain member of the NPC record and is written
    // directly.
    if (NeedNPC(ent, "Q3_SetAim: '%s' is not an NPC!\n") && n >= 1 && n <= 5)
        ent->NPC->aim = n;
    return true;
}

bool KeyFriction(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetFriction"))
        return true;
    if (NeedClient(ent, "Q3_SetFriction: '%s' is not an NPC/player!\n"))
        ent->client->ps.friction = short(Integer(value));
    return true;
}

bool KeyShootdist(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetShootDist"))
        return true;
    SetNPCField(ent, NPCF_SHOOT_DIST, Number(value), "Q3_SetShootDist: '%s' is not an NPC\n");
    return true;
}

bool KeyHfov(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetHFOV"))
        return true;
    // Read as a whole number, unlike the ranges above: "45.9" becomes 45.
    SetNPCField(ent, NPCF_HFOV, Integer(value), "Q3_SetHFOV: '%s' is not an NPC\n");
    return true;
}

bool KeyVfov(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetVFOV"))
        return true;
    SetNPCField(ent, NPCF_VFOV, Integer(value), "Q3_SetVFOV: '%s' is not an NPC\n");
    return true;
}

bool KeyDelayscripttime(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetDelayScriptTime"))
        return true;
    // The script gives a delay and the field holds a time on the level clock. At 12000 a value of
    // "3000" stores 15000, so the delay counts from the moment this row runs.
    ent->delayscripttime = level.time + Integer(value);
    return true;
}

// The forced move is a signed char, which holds -128 to 127. Larger numbers wrap and change
// direction: 200 becomes 200 - 256 = -56. The sideways row narrows in the same way.
bool KeyForwardmove(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetForwardMove"))
        return true;
    if (NeedClient(ent, "Q3_SetForwardMove: '%s' is not an NPC/player!\n"))
        ent->client->forcedForwardMove = static_cast<signed char>(Integer(value));
    return true;
}

bool KeyRightmove(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetRightMove"))
        return true;
    if (NeedClient(ent, "Q3_SetRightMove: '%s' is not an NPC/player!\n"))
        ent->client->forcedRightMove = static_cast<signed char>(Integer(value));
    return true;
}

// Frames are for entities without a client; a player or NPC is refused with a warning. A negative
// frame is dropped without a message and the old one stays.
bool KeyStartframe(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetStartFrame"))
        return true;
    const int frame = Integer(value);
    if (ent->client)
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_SetStartFrame: command not valid on players/NPCs!\n");
    else if (frame >= 0)
        ent->startFrame = frame;
    return true;
}

bool KeyEndframe(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetEndFrame"))
        return true;
    const int frame = Integer(value);
    if (ent->client)
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetEndFrame: command not valid on players/NPCs!\n");
    else if (frame >= 0)
        ent->endFrame = frame;
    // The start frame row finishes at once, while this one waits in the slot for the whole-body
    // animation. A script should therefore set the start frame first and wait on the end frame.
    Q3_TaskWait(ent, TASK_SLOT_ANIM_BOTH, taskId);
    return false;
}

bool KeyCrouchheight(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetCrouchHeight"))
        return true;
    const int height = Integer(value);
    // The script gives a height from the feet, the field holds the top of the box measured from
    // the origin. With mins[2] at -24, a height of 40 is stored as 16. A negative height is
    // ignored.
    if (NeedClient(ent, "Q3_SetCrouchHeight: '%s' is not an NPC/player!\n") && height >= 0)
        ent->client->crouchHeight = height + int(ent->mins[2]);
    return true;
}

bool KeyCount(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetCount"))
        return true;
    // Works like the float variables: a nonzero relative amount is added, and other text replaces
    // the count. The amount is cut to a whole number first, so 2.5 added to 4 gives 6.
    const float relative = Q3_ParseRelative(value);
    if (relative != 0.0f)
        ent->count += int(relative);
    else
        ent->count = Integer(value);
    return true;
}

bool KeyShotSpacing(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetShotSpacing"))
        return true;
    if (NeedNPC(ent, "Q3_SetShotSpacing: '%s' is not an NPC!\n")) {
        ent->NPC->aiFlags &= ~0x2;
        NPC_SetScriptField(ent, NPCF_SHOT_SPACING, Integer(value));
    }
    return true;
}

bool KeyMissionstatustime(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    cgOverlayTime = level.time + Integer(value);   // the one end time the death and the analysis screen share
    return true;
}

bool KeyMaxAmmo(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // Writes the shared ammo table, so the new maximum holds for everybody and not for one entity.
    // Both kinds get the same number, without a range check.
    ammoData[AMMO_HELMORAN].ammomax = ammoData[AMMO_ALIEN].ammomax = Integer(value);
    return true;
}

bool KeyIgnoreFlag(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // The order of the functions must follow the order of the ids from SET_IGNOREPAIN on:
    // "ignorealerts" is two ids further and takes entry 2. A new id in this group needs its entry
    // in the same place.
    static void (*const setters[])(int, int) = { Q3_SetIgnorePain, Q3_SetIgnoreEnemies, Q3_SetIgnoreAlerts,
                                                 Q3_SetStraightToGoal };
    // Text other than "true" or "false" gives -1, and then no setter is called, so the old setting
    // stays.
    const int on = TrueFalse(value);
    if (on >= 0)
        setters[id - SET_IGNOREPAIN](entity, on);
    return true;
}

// Both keys change a bit in the entity's flags; the id chooses which one and the wording of the
// warning. The value is tested for -1 before SetBit, because as a bool -1 would switch the bit on.
bool KeyShotFlag(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    const bool dontShoot = id == SET_DONTSHOOT;
    if (!ent) {
        Q3_LogMessage(Q3_LOG_WARNING, dontShoot ? "Q3_SetDontShoot: invalid entID %d\n" : "Q3_SetNoTarget: invalid entID %d\n",
                      entity);
        return true;
    }
    const int on = TrueFalse(value);
    if (on >= 0)
        SetBit(ent->flags, dontShoot ? FL_DONT_SHOOT : FL_NO_TARGET, on);
    return true;
}

bool KeyFireFlag(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // Indexed by the distance from SET_DONTFIRE, so the three functions must stay in the order of
    // their ids.
    static void (*const setters[])(int, int) = { Q3_SetDontFire, Q3_SetNoSlowDown, Q3_SetLockedEnemy };
    const int on = TrueFalse(value);
    if (on >= 0)
        setters[id - SET_DONTFIRE](entity, on);
    return true;
}

bool KeyGait(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // Again in the order of the ids, starting at SET_CROUCHED. Unlike the two groups before, no
    // value is ignored: whatever Q3_IsTrue does not accept switches the gait off.
    static void (*const setters[])(int, int) = { Q3_SetCrouched, Q3_SetWalking, Q3_SetRunning, Q3_SetCareful };
    setters[id - SET_CROUCHED](entity, Q3_IsTrue(value));
    return true;
}

bool KeyUndying(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetUndying"))
        return true;
    SetBit(ent->flags, FL_CANT_DIE, Q3_IsTrue(value));
    return true;
}

bool KeyNoavoid(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetNoAvoid(entity, Q3_IsTrue(value));
    return true;
}

bool KeyBeam(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetFlashlight"))
        return true;
    // A client's effect bits are kept in its player state, those of other entities in the entity
    // state. The choice is made here so that the bit lands in the word that applies.
    SetBit(ent->client ? ent->client->ps.eFlags : ent->state.eFlags, EF_BEAM, Q3_IsTrue(value));
    return true;
}

// Forms up around entity 0, the player, whichever entity runs the script. A value that is not true
// does nothing; it does not dissolve a formation.
bool KeyCreateformation(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (Q3_IsTrue(value))
        NPC_CreateFormation(&gameEntities[0]);
    return true;
}

// Turning solid can fail, and then the task waits in the resize slot. Turning it off is finished
// at once and its result is not used.
bool KeySolid(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (Q3_IsTrue(value)) {
        // Tested in this branch alone, because it is the one that may have to park the task on the
        // entity.
        if (MissingEntity(ent, entity, "Q3_SetSolid"))
            return true;
        if (!Q3_SetSolid(entity, true)) {
            Q3_TaskWait(ent, TASK_SLOT_RESIZE, taskId);
            return false;
        }
    } else {
        Q3_SetSolid(entity, false);
    }
    return true;
}

bool KeyPlayerUsable(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetPlayerUsable"))
        return true;
    SetBit(ent->svFlags, SVF_PLAYER_USABLE, Q3_IsTrue(value));
    return true;
}

bool KeyLoopAnim(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetLoopAnim"))
        return true;
    if (ent->client)
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetLoopAnim: command not valid on players/NPCs!\n");
    else
        ent->loopAnim = Q3_IsTrue(value);
    return true;
}

bool KeyInterface(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // The cvar gets a clean "1" or "0" instead of the script's own text, as the two video fade
    // rows also do.
    gameImports.AssignCvar("cg_drawStatus", Q3_IsTrue(value) ? "1" : "0");
    return true;
}

bool KeyShields(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetShields(entity, Q3_IsTrue(value));
    return true;
}

bool KeyInvisible(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetInvisible(entity, Q3_IsTrue(value));
    return true;
}

bool KeyGreetAllies(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetGreetAllies(entity, Q3_IsTrue(value));
    return true;
}

bool KeyVideoFadeIn(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    gameImports.AssignCvar("cl_VidFadeUp", Q3_IsTrue(value) ? "1" : "0");
    return true;
}

bool KeyVideoFadeOut(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    gameImports.AssignCvar("cl_VidFadeDown", Q3_IsTrue(value) ? "1" : "0");
    return true;
}

// Locks or releases the player as a whole, whichever entity runs the script.
bool KeyPlayerLocked(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    playerLocked = Q3_IsTrue(value);
    // The velocity is cleared on locking and on releasing. Without it a player locked while
    // running would keep the speed he had. It clears all three axes, so a fall or jump is stopped
    // as well.
    if (gameEntities[0].client)
        VectorClear(gameEntities[0].client->ps.velocity);
    return true;
}

bool KeyNoKnockback(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetNoKnockback"))
        return true;
    SetBit(ent->flags, FL_NO_KNOCKBACK, Q3_IsTrue(value));
    return true;
}

bool KeyAltFire(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetAltFire(entity, Q3_IsTrue(value));
    return true;
}

bool KeyNoResponse(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetNoResponse(entity, Q3_IsTrue(value));
    return true;
}

bool KeyInvincible(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetInvincible"))
        return true;
    SetBit(ent->flags, FL_NO_DAMAGE, Q3_IsTrue(value));
    return true;
}

bool KeyNoCombatTalk(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetCombatTalk(entity, Q3_IsTrue(value));
    return true;
}

// The value does not matter: using the key is enough, even with "false". It acts on entity 0 and
// not on the script's own entity.
bool KeyTreasoned(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    G_PlayerTreasoned(nullptr, &gameEntities[0], 0);
    // Written after the call so that 10 stands, whatever the call may have left in the counter.
    treasonCount = 10;
    return true;
}

bool KeyDetpack(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    G_UseDetpack(entity, 0);
    return true;
}

bool KeyBoltonOn(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetBoltOn"))
        return true;
    // Makes the new bolt-on the active one for the loop row. The result is stored unchecked, so a
    // failed attach leaves an index that ActiveBoltOn has to turn away.
    ent->boltOnCount = G_AttachBoltOn(ent, value);
    return true;
}

bool KeyBoltonOff(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetBoltOff"))
        return true;
    G_DetachBoltOn(ent, value);
    return true;
}

bool KeyBeaminBolton(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetBeamInBoltOn"))
        return true;
    const int slot = G_AttachBoltOn(ent, value);
    ent->boltOnCount = slot;
    // The beam fields exist in a client's slots alone, and the attach may have returned an index
    // outside them. Both are tested before the slot is written.
    if (ent->client && slot >= 0 && slot < MAX_BOLTON_SLOTS) {
        ent->client->boltOnSlots[slot].beamFlags = 1;
        ent->client->boltOnSlots[slot].beamTime = level.time;
    }
    BoltOnSound(ent);
    return true;
}

// The bolt-on is taken off at once with the beam sound; no beam fields are set as they are on the
// way in.
bool KeyBeamoutBolton(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetBeamOutBoltOn"))
        return true;
    G_DetachBoltOn(ent, value);
    BoltOnSound(ent);
    return true;
}

bool KeyBoltonDrop(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetBoltOnDrop"))
        return true;
    G_ReleaseBoltOnAsEntity(ent, value);
    return true;
}

bool KeyBoltonActive(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetBoltOnActive"))
        return true;
    const int slot = G_FindBoltOnSlot(ent, value);
    // A name that is not attached leaves the active slot as it was. The attach rows, by contrast,
    // overwrite it with whatever they get.
    if (slot >= 0 && slot < MAX_BOLTON_SLOTS)
        ent->boltOnCount = slot;
    return true;
}

bool KeyBoltonStartframe(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetBoltOnStartFrame(entity, Integer(value));
    return true;
}

bool KeyBoltonEndframe(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetBoltOnEndFrame(entity, Integer(value));
    return true;
}

bool KeyBoltonAnimloop(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetBoltOnAnimLoop"))
        return true;
    // Works on the active slot, so a script attaches or activates a bolt-on first. Without a valid
    // slot the value is dropped and the task is done.
    if (boltOnSlot_t *slot = ActiveBoltOn(ent))
        slot->loopAnim = Q3_IsTrue(value);
    return true;
}

// Rows a script may set that change nothing here: the task completes at once.
bool KeyIgnored(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // Having a handler is what matters: without one these keys would be taken for script variables
    // and logged as not found.
    return true;
}

bool KeyAnim(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, id == SET_ANIM_UPPER ? "Q3_SetAnimUpper" : "Q3_SetAnimLower"))
        return true;
    // SetAnim has parked the task when it returns true, hence the reversed answer. If the
    // animation did not start, the task is done at once, as nothing would ever complete it.
    if (SetAnim(ent, taskId, value, id == SET_ANIM_LOWER))
        return false;
    return true;
}

// Starts the two parts one after the other and waits for whichever started. If the upper part
// starts and the lower one is missing, the miss is logged and the task waits in the upper slot
// alone. If neither starts, the task is done so that the script is not left hanging.
bool KeyAnimBoth(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetAnimBoth"))
        return true;
    const bool upper = SetAnim(ent, taskId, value, false);
    if (!upper)
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetAnimUpper: %s does not have anim %s!\n", Q3_TargetName(ent), value);
    const bool lower = SetAnim(ent, taskId, value, true);
    if (!lower)
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetAnimLower: %s does not have anim %s!\n", Q3_TargetName(ent), value);
    // This has to come after both calls to SetAnim, because each of them empties the slot for both
    // parts.
    if (upper && lower)
        Q3_TaskWait(ent, TASK_SLOT_ANIM_BOTH, taskId);
    if (upper || lower)
        return false;
    return true;
}

bool KeyPlayerTeam(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetPlayerTeam(entity, value);
    return true;
}

bool KeyEnemyTeam(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetEnemyTeam"))
        return true;
    if (!ent->client)
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetEnemyTeam: ent %d is NOT a player or NPC!\n", entity);
    else
        ent->client->enemyTeam = Q3_TeamForName(value);
    return true;
}

bool KeyBehaviorState(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // A false answer means the state is one to wait for, so the task goes into the behaviour slot.
    // The entity is tested too, since without one there is no slot and the task must be finished
    // here.
    if (!Q3_SetBState(entity, value) && ent) {
        Q3_TaskWait(ent, TASK_SLOT_BSTATE, taskId);
        return false;
    }
    return true;
}

bool KeyDefaultBstate(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetDefaultBState"))
        return true;
    if (!NeedNPC(ent, "Q3_SetDefaultBState: '%s' is not an NPC\n"))
        return true;
    // A negative number means the name is not a known state; the default then stays as it was,
    // with no message.
    const int state = NPC_BStateForName(value);
    if (state >= 0)
        NPC_SetScriptField(ent, NPCF_DEFAULT_BSTATE, state);
    return true;
}

// Most states are set and forgotten, but three are tasks with an end of their own and make the
// script wait. An unknown state name changes nothing and finishes the task.
bool KeyTempBstate(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    if (MissingEntity(ent, entity, "Q3_SetTempBState"))
        return true;
    if (!NeedNPC(ent, "Q3_SetTempBState: '%s' is not an NPC\n"))
        return true;
    const int state = NPC_BStateForName(value);
    if (state < 0)
        return true;
    NPC_SetScriptField(ent, NPCF_TEMP_BSTATE, state);
    if (Q_stricmp(value, "BS_FACE") == 0 || Q_stricmp(value, "BS_POINT_AND_SHOOT") == 0 ||
        Q_stricmp(value, "BS_FACE_ENEMY") == 0) {
        // The end time is set before the wait, 5000 past the present level time: at 20000 it
        // becomes 25000.
        NPC_SetScriptField(ent, NPCF_TEMP_BSTATE_END, level.time + 5000);
        Q3_TaskWait(ent, TASK_SLOT_BSTATE, taskId);
        return false;
    }
    // Both start times are set to now, so shooting is timed from this command and not from an
    // earlier one. The script does not wait for it.
    if (Q_stricmp(value, "BS_SHOOT") == 0) {
        NPC_SetScriptField(ent, NPCF_ENTITY_SHOOT_START, level.time);
        NPC_SetScriptField(ent, NPCF_SHOOT_START, level.time);
    }
    return true;
}

bool KeyEvent(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetEvent(entity, value);
    return true;
}

bool KeyWeapon(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetWeapon(entity, value);
    return true;
}

bool KeyObjectiveShow(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    SetObjectiveDisplay(value, 1, true);
    return true;
}

bool KeyObjectiveHide(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    SetObjectiveDisplay(value, 0, false);
    return true;
}

bool KeyObjectiveSucceeded(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // The state is written before the collection check, so the objective just completed is counted
    // in it. The failed row has no such check.
    Q3_SetObjectiveState(value, 3);
    Q3_CheckTourCollection();
    return true;
}

bool KeyObjectiveFailed(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    Q3_SetObjectiveState(value, 4);
    return true;
}

bool KeyTacticalShow(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    SetTactical(value, 1);
    return true;
}

bool KeyTacticalHide(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    SetTactical(value, 0);
    return true;
}

bool KeyObjectiveClearall(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // Clears the first client's two lists, if there are clients at all. The sizes are taken from
    // the arrays themselves; if either became a pointer, sizeof would give the pointer's size and
    // most of the list would survive.
    if (level.clients) {
        memset(level.clients[0].objectives, 0, sizeof level.clients[0].objectives);
        memset(level.clients[0].extraObjectives, 0, sizeof level.clients[0].extraObjectives);
    }
    return true;
}

// Translates the name into a number in missionFailReason. It does not end the mission by itself.
bool KeyMissionstatustext(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    for (const missionFailRow_t &row : missionFailStats)
        if (Q_stricmp(row.name, value) == 0)
            missionFailReason = row.text;
    return true;
}

bool KeyClearOmbrixAdapt(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // Clears the player's counters, whichever entity runs the script. The size comes from the
    // array, so it follows a change of its length.
    if (gameEntities[0].client)
        memset(gameEntities[0].client->ps.adaptHits, 0, sizeof gameEntities[0].client->ps.adaptHits);
    return true;
}

bool KeyClosingcredits(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    gameImports.QueueCommandText("ui_closingcredits 1\n");
    return true;
}

bool KeyLean(int taskId, int entity, const char *key, const char *value, int id, gentity *ent) {
    // "right" gives 1 and "left" gives 2, in any capitals. Anything else gives 0, so a misspelt
    // side ends a lean instead of keeping it.
    Q3_SetLean(entity, Q_stricmp(value, "right") == 0 ? 1 : Q_stricmp(value, "left") == 0 ? 2 : 0);
    return true;
}

// Ties an id to its handler. Unlike the name rows, an id may be listed once only, though many ids
// may share a handler. The order of the rows is free, as they are sorted into an array by id.
struct setKeyHandlerRow_t {
    int id;
    SetKeyHandler handler;
};

// Every SET id with an effect of its own and its handler; the objective collectibles, "VELOCITY"
// and every key no row holds set a script variable or an entity field instead.
constexpr setKeyHandlerRow_t setKeyHandlerRows[] = {
    { SET_PARM1, KeyParm },
    { SET_PARM2, KeyParm },
    { SET_PARM3, KeyParm },
    { SET_PARM4, KeyParm },
    { SET_PARM5, KeyParm },
    { SET_PARM6, KeyParm },
    { SET_PARM7, KeyParm },
    { SET_PARM8, KeyParm },
    { SET_PARM9, KeyParm },
    { SET_PARM10, KeyParm },
    { SET_PARM11, KeyParm },
    { SET_PARM12, KeyParm },
    { SET_PARM13, KeyParm },
    { SET_PARM14, KeyParm },
    { SET_PARM15, KeyParm },
    { SET_PARM16, KeyParm },
    { SET_SPAWNSCRIPT, KeyBehaviorScript },
    { SET_IDLESCRIPT, KeyBehaviorScript },
    { SET_TOUCHSCRIPT, KeyBehaviorScript },
    { SET_USESCRIPT, KeyBehaviorScript },
    { SET_AWAKESCRIPT, KeyBehaviorScript },
    { SET_ANGERSCRIPT, KeyBehaviorScript },
    { SET_ATTACKSCRIPT, KeyBehaviorScript },
    { SET_VICTORYSCRIPT, KeyBehaviorScript },
    { SET_PAINSCRIPT, KeyBehaviorScript },
    { SET_FLEESCRIPT, KeyBehaviorScript },
    { SET_DEATHSCRIPT, KeyBehaviorScript },
    { SET_DELAYEDSCRIPT, KeyBehaviorScript },
    { SET_BLOCKEDSCRIPT, KeyBehaviorScript },
    { SET_FFIRESCRIPT, KeyBehaviorScript },
    { SET_FFDEATHSCRIPT, KeyBehaviorScript },
    { SET_PRECACHE, KeyPrecache },
    { SET_VIDEO_PLAY, KeyVideoPlay },
    { SET_ENEMY, KeyEnemy },
    { SET_LEADER, KeyLeader },
    { SET_NAVGOAL, KeyNavgoal },
    { SET_CAPTURE, KeyCapture },
    { SET_HIDING, KeyHiding },
    { SET_VIEWTARGET, KeyViewtarget },
    { SET_SQUADNAME, KeySquadname },
    { SET_TARGETNAME, KeyTargetname },
    { SET_PAINTARGET, KeyPaintarget },
    { SET_CAMERA_GROUP, KeyCameraGroup },
    { SET_LOOK_TARGET, KeyLookTarget },
    { SET_CAPTIONTEXTCOLOR, KeyTextColour },
    { SET_CENTERTEXTCOLOR, KeyTextColour },
    { SET_SCROLLTEXTCOLOR, KeyTextColour },
    { SET_COPY_ORIGIN, KeyCopyOrigin },
    { SET_DEFEND_TARGET, KeyDefendTarget },
    { SET_TARGET, KeyTarget },
    { SET_TARGET2, KeyTarget2 },
    { SET_LOCATION, KeyLocation },
    { SET_PLUG_TARGET, KeyPlugTarget },
    { SET_REMOVE_TARGET, KeyRemoveTarget },
    { SET_LOADGAME, KeyLoadgame },
    { SET_CON_COMMAND, KeyConCommand },
    { SET_LOCKYAW, KeyLockyaw },
    { SET_FULLNAME, KeyFullname },
    { SET_SCROLLTEXT, KeyScrolltext },
    { SET_MELOXTEXT, KeyMeloxtext },
    { SET_ORIGIN, KeyOrigin },
    { SET_ANGLES, KeyAngles },
    { SET_AVELOCITY, KeyAvelocity },
    { SET_TELEPORT_DEST, KeyTeleportDest },
    { SET_XVELOCITY, KeyVelocityAxis },
    { SET_YVELOCITY, KeyVelocityAxis },
    { SET_ZVELOCITY, KeyVelocityAxis },
    { SET_DPITCH, KeyDpitch },
    { SET_DYAW, KeyDyaw },
    { SET_TIMESCALE, KeyTimescale },
    { SET_VISRANGE, KeyVisrange },
    { SET_EARSHOT, KeyEarshot },
    { SET_VIGILANCE, KeyVigilance },
    { SET_GRAVITY, KeyGravity },
    { SET_PLAYER_WIDTH, KeyWidth },
    { SET_WIDTH, KeyWidth },
    { SET_HEIGHT, KeyHeight },
    { SET_FACEAUX, KeyFace },
    { SET_FACEBLINK, KeyFace },
    { SET_FACEBLINKFROWN, KeyFace },
    { SET_FACEFROWN, KeyFace },
    { SET_FACENORMAL, KeyFace },
    { SET_WAIT, KeyWait },
    { SET_FOLLOWDIST, KeyFollowdist },
    { SET_ANIM_HOLDTIME_LOWER, KeyAnimHoldTime },
    { SET_ANIM_HOLDTIME_UPPER, KeyAnimHoldTime },
    { SET_ANIM_HOLDTIME_BOTH, KeyAnimHoldtimeBoth },
    { SET_HEALTH, KeyHealth },
    { SET_ARMOR, KeyArmor },
    { SET_WALKSPEED, KeyMoveSpeed },
    { SET_RUNSPEED, KeyMoveSpeed },
    { SET_YAWSPEED, KeyYawspeed },
    { SET_AGGRESSION, KeyAggression },
    { SET_AIM, KeyAim },
    { SET_FRICTION, KeyFriction },
    { SET_SHOOTDIST, KeyShootdist },
    { SET_HFOV, KeyHfov },
    { SET_VFOV, KeyVfov },
    { SET_DELAYSCRIPTTIME, KeyDelayscripttime },
    { SET_FORWARDMOVE, KeyForwardmove },
    { SET_RIGHTMOVE, KeyRightmove },
    { SET_STARTFRAME, KeyStartframe },
    { SET_ENDFRAME, KeyEndframe },
    { SET_CROUCHHEIGHT, KeyCrouchheight },
    { SET_COUNT, KeyCount },
    { SET_SHOT_SPACING, KeyShotSpacing },
    { SET_MISSIONSTATUSTIME, KeyMissionstatustime },
    { SET_MAX_AMMO, KeyMaxAmmo },
    { SET_IGNOREPAIN, KeyIgnoreFlag },
    { SET_IGNOREENEMIES, KeyIgnoreFlag },
    { SET_IGNOREALERTS, KeyIgnoreFlag },
    { SET_STRAIGHTTOGOAL, KeyIgnoreFlag },
    { SET_DONTSHOOT, KeyShotFlag },
    { SET_NOTARGET, KeyShotFlag },
    { SET_DONTFIRE, KeyFireFlag },
    { SET_NOSLOWDOWN, KeyFireFlag },
    { SET_LOCKED_ENEMY, KeyFireFlag },
    { SET_CROUCHED, KeyGait },
    { SET_WALKING, KeyGait },
    { SET_RUNNING, KeyGait },
    { SET_CAREFUL, KeyGait },
    { SET_UNDYING, KeyUndying },
    { SET_NOAVOID, KeyNoavoid },
    { SET_BEAM, KeyBeam },
    { SET_CREATEFORMATION, KeyCreateformation },
    { SET_SOLID, KeySolid },
    { SET_PLAYER_USABLE, KeyPlayerUsable },
    { SET_LOOP_ANIM, KeyLoopAnim },
    { SET_INTERFACE, KeyInterface },
    { SET_SHIELDS, KeyShields },
    { SET_INVISIBLE, KeyInvisible },
    { SET_GREET_ALLIES, KeyGreetAllies },
    { SET_VIDEO_FADE_IN, KeyVideoFadeIn },
    { SET_VIDEO_FADE_OUT, KeyVideoFadeOut },
    { SET_PLAYER_LOCKED, KeyPlayerLocked },
    { SET_NO_KNOCKBACK, KeyNoKnockback },
    { SET_ALT_FIRE, KeyAltFire },
    { SET_NO_RESPONSE, KeyNoResponse },
    { SET_INVINCIBLE, KeyInvincible },
    { SET_NO_COMBAT_TALK, KeyNoCombatTalk },
    { SET_TREASONED, KeyTreasoned },
    { SET_DETPACK, KeyDetpack },
    { SET_BOLTON_ON, KeyBoltonOn },
    { SET_BOLTON_OFF, KeyBoltonOff },
    { SET_BEAMIN_BOLTON, KeyBeaminBolton },
    { SET_BEAMOUT_BOLTON, KeyBeamoutBolton },
    { SET_BOLTON_DROP, KeyBoltonDrop },
    { SET_BOLTON_ACTIVE, KeyBoltonActive },
    { SET_BOLTON_STARTFRAME, KeyBoltonStartframe },
    { SET_BOLTON_ENDFRAME, KeyBoltonEndframe },
    { SET_BOLTON_ANIMLOOP, KeyBoltonAnimloop },
    { SET_SKILL, KeyIgnored },
    { SET_SEX, KeyIgnored },
    { SET_MENU_SCREEN, KeyIgnored },
    { SET_ANIM_UPPER, KeyAnim },
    { SET_ANIM_LOWER, KeyAnim },
    { SET_ANIM_BOTH, KeyAnimBoth },
    { SET_PLAYER_TEAM, KeyPlayerTeam },
    { SET_ENEMY_TEAM, KeyEnemyTeam },
    { SET_BEHAVIOR_STATE, KeyBehaviorState },
    { SET_DEFAULT_BSTATE, KeyDefaultBstate },
    { SET_TEMP_BSTATE, KeyTempBstate },
    { SET_EVENT, KeyEvent },
    { SET_WEAPON, KeyWeapon },
    { SET_OBJECTIVE_SHOW, KeyObjectiveShow },
    { SET_OBJECTIVE_HIDE, KeyObjectiveHide },
    { SET_OBJECTIVE_SUCCEEDED, KeyObjectiveSucceeded },
    { SET_OBJECTIVE_FAILED, KeyObjectiveFailed },
    { SET_TACTICAL_SHOW, KeyTacticalShow },
    { SET_TACTICAL_HIDE, KeyTacticalHide },
    { SET_OBJECTIVE_CLEARALL, KeyObjectiveClearall },
    { SET_MISSIONSTATUSTEXT, KeyMissionstatustext },
    { SET_CLEAR_OMBRIX_ADAPT, KeyClearOmbrixAdapt },
    { SET_CLOSINGCREDITS, KeyClosingcredits },
    { SET_LEAN, KeyLean },
};

// The rows by id. An id listed twice stops the build here, as a repeated case would.
constexpr auto setKeyHandlers = [] {
    // The braces set all entries to null, and an id without a row keeps that null. Q3_SetKey reads
    // it as the sign to treat the key as a script variable.
    std::array<SetKeyHandler, SET_TABLE_END> byId{};
    for (const setKeyHandlerRow_t &row : setKeyHandlerRows) {
        // The range is tested before the array is read. The result is a constexpr variable, so
        // this runs in the compiler, where reaching a throw is an error; a bad row therefore fails
        // the build and not the running game.
        if (row.id < 0 || row.id >= SET_TABLE_END || byId[row.id])
            throw "a SET id out of range or listed twice";
        byId[row.id] = row.handler;
    }
    return byId;
}();

} // namespace

// Runs one SET from start to finish. The task id must end up in one of two places: reported done
// here or parked by the handler. A new handler that returns false without parking it would leave
// the script waiting, and one that parks it and returns true would have it reported done too
// early.
void Q3_SetKey(int taskId, int entity, const char *key, const char *value) {
    // The handlers compare and parse the text without a null test, so the replacement has to
    // happen before any of them runs.
    if (!value)
        value = "";
    const int id = Q3_SetIdForName(key);
    // An unknown key has the id -1, so the range is tested before the array is indexed.
    const SetKeyHandler handler = id >= 0 && id < SET_TABLE_END ? setKeyHandlers[id] : nullptr;
    // Without a handler the key is tried as a script variable and the task is finished either way.
    // With one, the entity is looked up here once and handed over, null if the number holds none,
    // and each handler that uses the record must deal with that.
    if (!handler)
        Q3_SetVariableOrField(taskId, entity, key, value);
    else if (!handler(taskId, entity, key, value, id, Q3_Entity(entity)))
        return;
    // Reached by all but the parked tasks, and so also by keys that were refused or not found. An
    // error in a script line is logged but does not stop the script.
    Q3_TaskDoneNow(entity, taskId);
}
