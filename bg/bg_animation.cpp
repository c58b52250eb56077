// Animation sets and setters, the torso choice of a movement step and the view-angle step.
#include "bg/bg_animation.h"
#include "bg/bg_local.h"
#include "game/g_cgame.h"
#include "script/q3_interface.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

animFileSet_t animFileSets[MAX_ANIM_FILES];
int numAnimFileSets;

const animName_t animTable[MAX_ANIMATIONS] = {
    {"BOTH_DEATH1", BOTH_DEATH1},
    {"BOTH_DEATH2", BOTH_DEATH2},
    {"BOTH_DEATH3", BOTH_DEATH3},
    {"BOTH_DEATH4", BOTH_DEATH4},
    {"BOTH_DEATH5", BOTH_DEATH5},
    {"BOTH_DEATH6", BOTH_DEATH6},
    {"BOTH_DEATH7", BOTH_DEATH7},
    {"BOTH_DEATHFORWARD1", BOTH_DEATHFORWARD1},
    {"BOTH_DEATHFORWARD2", BOTH_DEATHFORWARD2},
    {"BOTH_DEATHBACKWARD1", BOTH_DEATHBACKWARD1},
    {"BOTH_DEATHBACKWARD2", BOTH_DEATHBACKWARD2},
    {"BOTH_DEATH1IDLE", BOTH_DEATH1IDLE},
    {"BOTH_LYINGDEATH1", BOTH_LYINGDEATH1},
    {"BOTH_STUMBLEDEATH1", BOTH_STUMBLEDEATH1},
    {"BOTH_FALLDEATH1", BOTH_FALLDEATH1},
    {"BOTH_FALLDEATH1INAIR", BOTH_FALLDEATH1INAIR},
    {"BOTH_FALLDEATH1LAND", BOTH_FALLDEATH1LAND},
    {"BOTH_DEAD1", BOTH_DEAD1},
    {"BOTH_DEAD2", BOTH_DEAD2},
    {"BOTH_DEAD3", BOTH_DEAD3},
    {"BOTH_DEAD4", BOTH_DEAD4},
    {"BOTH_DEAD5", BOTH_DEAD5},
    {"BOTH_DEAD6", BOTH_DEAD6},
    {"BOTH_DEAD7", BOTH_DEAD7},
    {"BOTH_DEADFORWARD1", BOTH_DEADFORWARD1},
    {"BOTH_DEADFORWARD2", BOTH_DEADFORWARD2},
    {"BOTH_DEADBACKWARD1", BOTH_DEADBACKWARD1},
    {"BOTH_DEADBACKWARD2", BOTH_DEADBACKWARD2},
    {"BOTH_LYINGDEAD1", BOTH_LYINGDEAD1},
    {"BOTH_STUMBLEDEAD1", BOTH_STUMBLEDEAD1},
    {"BOTH_FALLDEAD1LAND", BOTH_FALLDEAD1LAND},
    {"BOTH_DEAD1_FLOP", BOTH_DEAD1_FLOP},
    {"BOTH_DEAD2_FLOP", BOTH_DEAD2_FLOP},
    {"BOTH_DEAD3_FLOP", BOTH_DEAD3_FLOP},
    {"BOTH_DEAD4_FLOP", BOTH_DEAD4_FLOP},
    {"BOTH_DEAD5_FLOP", BOTH_DEAD5_FLOP},
    {"BOTH_DEADFORWARD1_FLOP", BOTH_DEADFORWARD1_FLOP},
    {"BOTH_DEADFORWARD2_FLOP", BOTH_DEADFORWARD2_FLOP},
    {"BOTH_DEADBACKWARD1_FLOP", BOTH_DEADBACKWARD1_FLOP},
    {"BOTH_DEADBACKWARD2_FLOP", BOTH_DEADBACKWARD2_FLOP},
    {"BOTH_LYINGDEAD1_FLOP", BOTH_LYINGDEAD1_FLOP},
    {"BOTH_STUMBLEDEAD1_FLOP", BOTH_STUMBLEDEAD1_FLOP},
    {"BOTH_FALLDEAD1_FLOP", BOTH_FALLDEAD1_FLOP},
    {"BOTH_PAIN1", BOTH_PAIN1},
    {"BOTH_PAIN2", BOTH_PAIN2},
    {"BOTH_PAIN3", BOTH_PAIN3},
    {"BOTH_PAIN4", BOTH_PAIN4},
    {"BOTH_PAIN5", BOTH_PAIN5},
    {"BOTH_PAIN6", BOTH_PAIN6},
    {"BOTH_PAIN7", BOTH_PAIN7},
    {"BOTH_PAIN8", BOTH_PAIN8},
    {"BOTH_ATTACK1", BOTH_ATTACK1},
    {"BOTH_ATTACK2", BOTH_ATTACK2},
    {"BOTH_ATTACK3", BOTH_ATTACK3},
    {"BOTH_ATTACK4", BOTH_ATTACK4},
    {"BOTH_ATTACK5", BOTH_ATTACK5},
    {"BOTH_MELEE1", BOTH_MELEE1},
    {"BOTH_MELEE2", BOTH_MELEE2},
    {"BOTH_MELEE3", BOTH_MELEE3},
    {"BOTH_MELEE4", BOTH_MELEE4},
    {"BOTH_MELEE5", BOTH_MELEE5},
    {"BOTH_MELEE6", BOTH_MELEE6},
    {"BOTH_STAND1", BOTH_STAND1},
    {"BOTH_STAND1_RANDOM1", BOTH_STAND1_RANDOM1},
    {"BOTH_STAND1_RANDOM2", BOTH_STAND1_RANDOM2},
    {"BOTH_STAND1_RANDOM3", BOTH_STAND1_RANDOM3},
    {"BOTH_STAND1_RANDOM4", BOTH_STAND1_RANDOM4},
    {"BOTH_STAND1_RANDOM5", BOTH_STAND1_RANDOM5},
    {"BOTH_STAND1_RANDOM6", BOTH_STAND1_RANDOM6},
    {"BOTH_STAND1_RANDOM7", BOTH_STAND1_RANDOM7},
    {"BOTH_STAND1_RANDOM8", BOTH_STAND1_RANDOM8},
    {"BOTH_STAND1_RANDOM9", BOTH_STAND1_RANDOM9},
    {"BOTH_STAND1_RANDOM10", BOTH_STAND1_RANDOM10},
    {"BOTH_STAND1_RANDOM11", BOTH_STAND1_RANDOM11},
    {"BOTH_STAND1_RANDOM12", BOTH_STAND1_RANDOM12},
    {"BOTH_STAND1_RANDOM13", BOTH_STAND1_RANDOM13},
    {"BOTH_STAND1_RANDOM14", BOTH_STAND1_RANDOM14},
    {"BOTH_STAND2", BOTH_STAND2},
    {"BOTH_STAND2_RANDOM1", BOTH_STAND2_RANDOM1},
    {"BOTH_STAND2_RANDOM2", BOTH_STAND2_RANDOM2},
    {"BOTH_STAND2_RANDOM3", BOTH_STAND2_RANDOM3},
    {"BOTH_STAND2_RANDOM4", BOTH_STAND2_RANDOM4},
    {"BOTH_STAND3", BOTH_STAND3},
    {"BOTH_STAND4", BOTH_STAND4},
    {"BOTH_STAND5", BOTH_STAND5},
    {"BOTH_STAND6", BOTH_STAND6},
    {"BOTH_STAND7", BOTH_STAND7},
    {"BOTH_STAND8", BOTH_STAND8},
    {"BOTH_STAND9", BOTH_STAND9},
    {"BOTH_STAND1TO3", BOTH_STAND1TO3},
    {"BOTH_STAND3TO1", BOTH_STAND3TO1},
    {"BOTH_STAND2TO4", BOTH_STAND2TO4},
    {"BOTH_STAND4TO2", BOTH_STAND4TO2},
    {"BOTH_STANDTOWALK1", BOTH_STANDTOWALK1},
    {"BOTH_STANDTOCONSOLE1", BOTH_STANDTOCONSOLE1},
    {"BOTH_STANDUP1", BOTH_STANDUP1},
    {"BOTH_TALKGESTURE1", BOTH_TALKGESTURE1},
    {"BOTH_TALKGESTURE2", BOTH_TALKGESTURE2},
    {"BOTH_TALKGESTURE3", BOTH_TALKGESTURE3},
    {"BOTH_HELP1", BOTH_HELP1},
    {"BOTH_LEAN1", BOTH_LEAN1},
    {"BOTH_LEAN1TODROPHELM", BOTH_LEAN1TODROPHELM},
    {"BOTH_CONSOLE1", BOTH_CONSOLE1},
    {"BOTH_CONSOLE1IDLE", BOTH_CONSOLE1IDLE},
    {"BOTH_CONSOLE1RIGHT", BOTH_CONSOLE1RIGHT},
    {"BOTH_CONSOLE1LEFT", BOTH_CONSOLE1LEFT},
    {"BOTH_CONSOLE2", BOTH_CONSOLE2},
    {"BOTH_CONSOLE3", BOTH_CONSOLE3},
    {"BOTH_CONSOLE3IDLE", BOTH_CONSOLE3IDLE},
    {"BOTH_CONSOLE3RIGHT", BOTH_CONSOLE3RIGHT},
    {"BOTH_CONSOLE3LEFT", BOTH_CONSOLE3LEFT},
    {"BOTH_CONSOLETOSTAND1", BOTH_CONSOLETOSTAND1},
    {"BOTH_GUARD_LOOKAROUND1", BOTH_GUARD_LOOKAROUND1},
    {"BOTH_GUARD_IDLE1", BOTH_GUARD_IDLE1},
    {"BOTH_GUARD_LKRT1", BOTH_GUARD_LKRT1},
    {"BOTH_ALERT1", BOTH_ALERT1},
    {"BOTH_GESTURE1", BOTH_GESTURE1},
    {"BOTH_GESTURE2", BOTH_GESTURE2},
    {"BOTH_GESTURE3", BOTH_GESTURE3},
    {"BOTH_CROWDLOOK1", BOTH_CROWDLOOK1},
    {"BOTH_CROWDLOOK2", BOTH_CROWDLOOK2},
    {"BOTH_CROWDLOOK3", BOTH_CROWDLOOK3},
    {"BOTH_CROWDLOOK4", BOTH_CROWDLOOK4},
    {"BOTH_GRAB1", BOTH_GRAB1},
    {"BOTH_GRAB2", BOTH_GRAB2},
    {"BOTH_GRAB3", BOTH_GRAB3},
    {"BOTH_GRABBED1", BOTH_GRABBED1},
    {"BOTH_GRABBED2", BOTH_GRABBED2},
    {"BOTH_SURPRISED1", BOTH_SURPRISED1},
    {"BOTH_SURPRISED2", BOTH_SURPRISED2},
    {"BOTH_SURPRISED3", BOTH_SURPRISED3},
    {"BOTH_SURPRISED4", BOTH_SURPRISED4},
    {"BOTH_SURPRISED5", BOTH_SURPRISED5},
    {"BOTH_SCARED1", BOTH_SCARED1},
    {"BOTH_SCARED2", BOTH_SCARED2},
    {"BOTH_CATCH1", BOTH_CATCH1},
    {"BOTH_POSSESSED1", BOTH_POSSESSED1},
    {"BOTH_POSSESSED2", BOTH_POSSESSED2},
    {"BOTH_SNAPTO1", BOTH_SNAPTO1},
    {"BOTH_SNAPTO2", BOTH_SNAPTO2},
    {"BOTH_DROPANGERWEAP2", BOTH_DROPANGERWEAP2},
    {"BOTH_SHOCK1", BOTH_SHOCK1},
    {"BOTH_PSYCHICSHOCK1", BOTH_PSYCHICSHOCK1},
    {"BOTH_PSYCHICSHOCK2", BOTH_PSYCHICSHOCK2},
    {"BOTH_ASSIMILATED1", BOTH_ASSIMILATED1},
    {"BOTH_FALSEJUMP1", BOTH_FALSEJUMP1},
    {"BOTH_LAUGH1", BOTH_LAUGH1},
    {"BOTH_LAUGH2", BOTH_LAUGH2},
    {"BOTH_ACTIVATEBELT1", BOTH_ACTIVATEBELT1},
    {"BOTH_GROUNDSHAKE1", BOTH_GROUNDSHAKE1},
    {"BOTH_GROUNDSHAKE2", BOTH_GROUNDSHAKE2},
    {"BOTH_READYWEAPON1", BOTH_READYWEAPON1},
    {"BOTH_SPAWN1", BOTH_SPAWN1},
    {"BOTH_TALK1", BOTH_TALK1},
    {"BOTH_COVERUP1_LOOP", BOTH_COVERUP1_LOOP},
    {"BOTH_COVERUP1_START", BOTH_COVERUP1_START},
    {"BOTH_COVERUP1_END", BOTH_COVERUP1_END},
    {"BOTH_HEROSTANCE1", BOTH_HEROSTANCE1},
    {"BOTH_GUILT1", BOTH_GUILT1},
    {"BOTH_INJURED4", BOTH_INJURED4},
    {"BOTH_INJURED4TO5", BOTH_INJURED4TO5},
    {"BOTH_INJURED5", BOTH_INJURED5},
    {"BOTH_SIT1STAND", BOTH_SIT1STAND},
    {"BOTH_SIT1TO2", BOTH_SIT1TO2},
    {"BOTH_SIT1TO3", BOTH_SIT1TO3},
    {"BOTH_SIT2TO1", BOTH_SIT2TO1},
    {"BOTH_SIT2TO3", BOTH_SIT2TO3},
    {"BOTH_SIT3TO1", BOTH_SIT3TO1},
    {"BOTH_SIT3TO2", BOTH_SIT3TO2},
    {"BOTH_SIT4TO5", BOTH_SIT4TO5},
    {"BOTH_SIT4TO6", BOTH_SIT4TO6},
    {"BOTH_SIT5TO4", BOTH_SIT5TO4},
    {"BOTH_SIT5TO6", BOTH_SIT5TO6},
    {"BOTH_SIT6TO4", BOTH_SIT6TO4},
    {"BOTH_SIT6TO5", BOTH_SIT6TO5},
    {"BOTH_SIT7", BOTH_SIT7},
    {"BOTH_SIT7TOSTAND1", BOTH_SIT7TOSTAND1},
    {"BOTH_TABLE_EAT1", BOTH_TABLE_EAT1},
    {"BOTH_TABLE_CHEW1", BOTH_TABLE_CHEW1},
    {"BOTH_TABLE_WIPE1", BOTH_TABLE_WIPE1},
    {"BOTH_TABLE_DRINK1", BOTH_TABLE_DRINK1},
    {"BOTH_TABLE_GETUP1", BOTH_TABLE_GETUP1},
    {"BOTH_TABLE_DEATH1", BOTH_TABLE_DEATH1},
    {"BOTH_TABLE_IDLE1", BOTH_TABLE_IDLE1},
    {"BOTH_TABLE_TALKGESTURE1", BOTH_TABLE_TALKGESTURE1},
    {"BOTH_TABLE_GESTURE1", BOTH_TABLE_GESTURE1},
    {"BOTH_TABLE_GESTURE2", BOTH_TABLE_GESTURE2},
    {"BOTH_CROUCH1", BOTH_CROUCH1},
    {"BOTH_CROUCH1IDLE", BOTH_CROUCH1IDLE},
    {"BOTH_CROUCH1WALK", BOTH_CROUCH1WALK},
    {"BOTH_UNCROUCH1", BOTH_UNCROUCH1},
    {"BOTH_CROUCH2IDLE", BOTH_CROUCH2IDLE},
    {"BOTH_CROUCH2TOSTAND1", BOTH_CROUCH2TOSTAND1},
    {"BOTH_GET_UP1", BOTH_GET_UP1},
    {"BOTH_GET_UP2", BOTH_GET_UP2},
    {"BOTH_BENCHSIT1_IDLE", BOTH_BENCHSIT1_IDLE},
    {"BOTH_BENCHSIT1TO2", BOTH_BENCHSIT1TO2},
    {"BOTH_BENCHSIT2TO1", BOTH_BENCHSIT2TO1},
    {"BOTH_BENCHSIT2STAND", BOTH_BENCHSIT2STAND},
    {"BOTH_BENCHSIT2_IDLE", BOTH_BENCHSIT2_IDLE},
    {"BOTH_BENCHSIT1_2STAND", BOTH_BENCHSIT1_2STAND},
    {"BOTH_BENCHSIT1_FIXBOOT", BOTH_BENCHSIT1_FIXBOOT},
    {"BOTH_BENCHSTAND1TO2", BOTH_BENCHSTAND1TO2},
    {"BOTH_BENCHSTAND2", BOTH_BENCHSTAND2},
    {"BOTH_BENCHSTAND2TO1", BOTH_BENCHSTAND2TO1},
    {"BOTH_COUCHSIT1_IDLE", BOTH_COUCHSIT1_IDLE},
    {"BOTH_COUCHSIT1_TO2", BOTH_COUCHSIT1_TO2},
    {"BOTH_COUCHSIT1_2STAND1", BOTH_COUCHSIT1_2STAND1},
    {"BOTH_COUCHSIT1_TALKGESTURE", BOTH_COUCHSIT1_TALKGESTURE},
    {"BOTH_COUCHSIT1_GESTURELEFT", BOTH_COUCHSIT1_GESTURELEFT},
    {"BOTH_COUCHSIT1_GESTURERIGHT", BOTH_COUCHSIT1_GESTURERIGHT},
    {"BOTH_KNEELHAND1", BOTH_KNEELHAND1},
    {"BOTH_WALK1", BOTH_WALK1},
    {"BOTH_WALK2", BOTH_WALK2},
    {"BOTH_WALK3", BOTH_WALK3},
    {"BOTH_WALK4", BOTH_WALK4},
    {"BOTH_WALKTORUN1", BOTH_WALKTORUN1},
    {"BOTH_RUN1", BOTH_RUN1},
    {"BOTH_RUN1START", BOTH_RUN1START},
    {"BOTH_RUN1STOP", BOTH_RUN1STOP},
    {"BOTH_RUN2", BOTH_RUN2},
    {"BOTH_RUNINJURED1", BOTH_RUNINJURED1},
    {"BOTH_STRAFE_LEFT1", BOTH_STRAFE_LEFT1},
    {"BOTH_STRAFE_RIGHT1", BOTH_STRAFE_RIGHT1},
    {"BOTH_TURN_LEFT1", BOTH_TURN_LEFT1},
    {"BOTH_TURN_RIGHT1", BOTH_TURN_RIGHT1},
    {"BOTH_RUNAWAY1", BOTH_RUNAWAY1},
    {"BOTH_SWIM1", BOTH_SWIM1},
    {"BOTH_JUMP1", BOTH_JUMP1},
    {"BOTH_INAIR1", BOTH_INAIR1},
    {"BOTH_LAND1", BOTH_LAND1},
    {"BOTH_LAND2", BOTH_LAND2},
    {"BOTH_JUMPBACK1", BOTH_JUMPBACK1},
    {"BOTH_INAIRBACK1", BOTH_INAIRBACK1},
    {"BOTH_LANDBACK1", BOTH_LANDBACK1},
    {"BOTH_DIVE1", BOTH_DIVE1},
    {"BOTH_ROLL1_LEFT", BOTH_ROLL1_LEFT},
    {"BOTH_ROLL1_RIGHT", BOTH_ROLL1_RIGHT},
    {"BOTH_LADDER_UP1", BOTH_LADDER_UP1},
    {"BOTH_LADDER_DWN1", BOTH_LADDER_DWN1},
    {"BOTH_LADDER_IDLE", BOTH_LADDER_IDLE},
    {"BOTH_ONLADDER_BOT1", BOTH_ONLADDER_BOT1},
    {"BOTH_OFFLADDER_BOT1", BOTH_OFFLADDER_BOT1},
    {"BOTH_ONLADDER_TOP1", BOTH_ONLADDER_TOP1},
    {"BOTH_OFFLADDER_TOP1", BOTH_OFFLADDER_TOP1},
    {"BOTH_LIFT1", BOTH_LIFT1},
    {"BOTH_STEP1", BOTH_STEP1},
    {"BOTH_HITWALL1", BOTH_HITWALL1},
    {"BOTH_AMBUSHLAND1", BOTH_AMBUSHLAND1},
    {"BOTH_BIRTH1", BOTH_BIRTH1},
    {"BOTH_SHIELD1", BOTH_SHIELD1},
    {"BOTH_SHIELD2", BOTH_SHIELD2},
    {"BOTH_WALKPUSH1", BOTH_WALKPUSH1},
    {"BOTH_PUSHTOSTAND1", BOTH_PUSHTOSTAND1},
    {"BOTH_HALT1", BOTH_HALT1},
    {"BOTH_FLY_IDLE1", BOTH_FLY_IDLE1},
    {"BOTH_FLY_IDLE2", BOTH_FLY_IDLE2},
    {"BOTH_FLY_START1", BOTH_FLY_START1},
    {"BOTH_FLY_STOP1", BOTH_FLY_STOP1},
    {"BOTH_FLY_LOOP1", BOTH_FLY_LOOP1},
    {"BOTH_FLOAT1", BOTH_FLOAT1},
    {"BOTH_FLOAT2", BOTH_FLOAT2},
    {"BOTH_FLOATCONSOLE1", BOTH_FLOATCONSOLE1},
    {"BOTH_LIE_DOWN1", BOTH_LIE_DOWN1},
    {"BOTH_LIE_DOWN2", BOTH_LIE_DOWN2},
    {"BOTH_LIE_DOWN3", BOTH_LIE_DOWN3},
    {"BOTH_PAIN2WRITHE1", BOTH_PAIN2WRITHE1},
    {"BOTH_PRONE2RLEG", BOTH_PRONE2RLEG},
    {"BOTH_PRONE2LLEG", BOTH_PRONE2LLEG},
    {"BOTH_WRITHING1", BOTH_WRITHING1},
    {"BOTH_WRITHING1RLEG", BOTH_WRITHING1RLEG},
    {"BOTH_WRITHING1LLEG", BOTH_WRITHING1LLEG},
    {"BOTH_WRITHING2", BOTH_WRITHING2},
    {"BOTH_INJURED1", BOTH_INJURED1},
    {"BOTH_INJURED2", BOTH_INJURED2},
    {"BOTH_INJURED3", BOTH_INJURED3},
    {"BOTH_INJURED6", BOTH_INJURED6},
    {"BOTH_INJURED6ATTACKSTART", BOTH_INJURED6ATTACKSTART},
    {"BOTH_INJURED6ATTACKSTOP", BOTH_INJURED6ATTACKSTOP},
    {"BOTH_INJURED6VOXPIN", BOTH_INJURED6VOXPIN},
    {"BOTH_INJURED6POINT", BOTH_INJURED6POINT},
    {"BOTH_INJUREDTOSTAND1", BOTH_INJUREDTOSTAND1},
    {"BOTH_CRAWLBACK1", BOTH_CRAWLBACK1},
    {"BOTH_SITWALL1", BOTH_SITWALL1},
    {"BOTH_SLEEP1", BOTH_SLEEP1},
    {"BOTH_SLEEP2", BOTH_SLEEP2},
    {"BOTH_SLEEP3", BOTH_SLEEP3},
    {"BOTH_SLEEP4", BOTH_SLEEP4},
    {"BOTH_SLEEP5", BOTH_SLEEP5},
    {"BOTH_SLEEP1GETUP", BOTH_SLEEP1GETUP},
    {"BOTH_SLEEP1GETUP2", BOTH_SLEEP1GETUP2},
    {"BOTH_SLEEP2GETUP", BOTH_SLEEP2GETUP},
    {"BOTH_SLEEP3GETUP", BOTH_SLEEP3GETUP},
    {"BOTH_SLEEP3DEATH", BOTH_SLEEP3DEATH},
    {"BOTH_SLEEP3DEAD", BOTH_SLEEP3DEAD},
    {"BOTH_SLEEP_IDLE1", BOTH_SLEEP_IDLE1},
    {"BOTH_SLEEP_IDLE2", BOTH_SLEEP_IDLE2},
    {"BOTH_SLEEP_IDLE3", BOTH_SLEEP_IDLE3},
    {"BOTH_SLEEP_IDLE4", BOTH_SLEEP_IDLE4},
    {"BOTH_SLEEP1_NOSE", BOTH_SLEEP1_NOSE},
    {"BOTH_SLEEP2_SHIFT", BOTH_SLEEP2_SHIFT},
    {"BOTH_RESTRAINED1", BOTH_RESTRAINED1},
    {"BOTH_RESTRAINED1POINT", BOTH_RESTRAINED1POINT},
    {"BOTH_LIFTED1", BOTH_LIFTED1},
    {"BOTH_CARRIED1", BOTH_CARRIED1},
    {"BOTH_CARRIED2", BOTH_CARRIED2},
    {"BOTH_PLUGIN1", BOTH_PLUGIN1},
    {"BOTH_PLUGGEDIN1", BOTH_PLUGGEDIN1},
    {"BOTH_PLUGOUT1", BOTH_PLUGOUT1},
    {"BOTH_POWERUP1", BOTH_POWERUP1},
    {"TORSO_DROPWEAP1", TORSO_DROPWEAP1},
    {"TORSO_DROPWEAP2", TORSO_DROPWEAP2},
    {"TORSO_DROPWEAP3", TORSO_DROPWEAP3},
    {"TORSO_RAISEWEAP1", TORSO_RAISEWEAP1},
    {"TORSO_RAISEWEAP2", TORSO_RAISEWEAP2},
    {"TORSO_RAISEWEAP3", TORSO_RAISEWEAP3},
    {"TORSO_WEAPONREADY1", TORSO_WEAPONREADY1},
    {"TORSO_WEAPONREADY2", TORSO_WEAPONREADY2},
    {"TORSO_WEAPONREADY3", TORSO_WEAPONREADY3},
    {"TORSO_WEAPONIDLE1", TORSO_WEAPONIDLE1},
    {"TORSO_WEAPONIDLE2", TORSO_WEAPONIDLE2},
    {"TORSO_WEAPONIDLE3", TORSO_WEAPONIDLE3},
    {"TORSO_VIZULOR1", TORSO_VIZULOR1},
    {"TORSO_SALVIZOR1", TORSO_SALVIZOR1},
    {"TORSO_TAVL1", TORSO_TAVL1},
    {"TORSO_EQUIPMENT1", TORSO_EQUIPMENT1},
    {"TORSO_EQUIPMENT2", TORSO_EQUIPMENT2},
    {"TORSO_EQUIPMENT3", TORSO_EQUIPMENT3},
    {"TORSO_WRIST1", TORSO_WRIST1},
    {"TORSO_VOXPIN1", TORSO_VOXPIN1},
    {"TORSO_VOXPIN2", TORSO_VOXPIN2},
    {"TORSO_VOXPIN3", TORSO_VOXPIN3},
    {"TORSO_REDALERT1", TORSO_REDALERT1},
    {"TORSO_HANDGESTURE1", TORSO_HANDGESTURE1},
    {"TORSO_HANDGESTURE2", TORSO_HANDGESTURE2},
    {"TORSO_HANDGESTURE3", TORSO_HANDGESTURE3},
    {"TORSO_HANDGESTURE4", TORSO_HANDGESTURE4},
    {"TORSO_HANDGESTURE5", TORSO_HANDGESTURE5},
    {"TORSO_HANDGESTURE6", TORSO_HANDGESTURE6},
    {"TORSO_HANDGESTURE7", TORSO_HANDGESTURE7},
    {"TORSO_HANDGESTURE8", TORSO_HANDGESTURE8},
    {"TORSO_HANDGESTURE9", TORSO_HANDGESTURE9},
    {"TORSO_HANDGESTURE10", TORSO_HANDGESTURE10},
    {"TORSO_HANDGESTURE11", TORSO_HANDGESTURE11},
    {"TORSO_HANDGESTURE12", TORSO_HANDGESTURE12},
    {"TORSO_HANDGESTURE13", TORSO_HANDGESTURE13},
    {"TORSO_HEADNOD1", TORSO_HEADNOD1},
    {"TORSO_HEADSHAKE1", TORSO_HEADSHAKE1},
    {"TORSO_AERODOSE1", TORSO_AERODOSE1},
    {"TORSO_AERODOSE4", TORSO_AERODOSE4},
    {"TORSO_HANDEXTEND1", TORSO_HANDEXTEND1},
    {"TORSO_HANDRETRACT1", TORSO_HANDRETRACT1},
    {"TORSO_DROPHELMET1", TORSO_DROPHELMET1},
    {"TORSO_RAISEHELMET1", TORSO_RAISEHELMET1},
    {"TORSO_REACHHELMET1", TORSO_REACHHELMET1},
    {"TORSO_GRABLBACKL", TORSO_GRABLBACKL},
    {"TORSO_GRABUBACKL", TORSO_GRABUBACKL},
    {"TORSO_GRABLBACKR", TORSO_GRABLBACKR},
    {"TORSO_GRABUBACKR", TORSO_GRABUBACKR},
    {"TORSO_STAND2TOWEAPONREADY2", TORSO_STAND2TOWEAPONREADY2},
    {"TORSO_HAND1", TORSO_HAND1},
    {"TORSO_HAND2", TORSO_HAND2},
    {"TORSO_POKERIDLE1", TORSO_POKERIDLE1},
    {"TORSO_POKERIDLE2", TORSO_POKERIDLE2},
    {"TORSO_POKERIDLE3", TORSO_POKERIDLE3},
    {"TORSO_SPEECHLESS1", TORSO_SPEECHLESS1},
    {"TORSO_SPEECHLESS2", TORSO_SPEECHLESS2},
    {"TORSO_SHOUT1", TORSO_SHOUT1},
    {"TORSO_CARRY1", TORSO_CARRY1},
    {"LEGS_WALKBACK1", LEGS_WALKBACK1},
    {"LEGS_WALKBACK2", LEGS_WALKBACK2},
    {"LEGS_RUNBACK1", LEGS_RUNBACK1},
    {"LEGS_RUNBACK2", LEGS_RUNBACK2},
    {"LEGS_TURN1", LEGS_TURN1},
    {"LEGS_TURN2", LEGS_TURN2},
    {"LEGS_LEAN_LEFT1", LEGS_LEAN_LEFT1},
    {"LEGS_LEAN_RIGHT1", LEGS_LEAN_RIGHT1},
    {"LEGS_KNEELDOWN1", LEGS_KNEELDOWN1},
    {"LEGS_KNEELUP1", LEGS_KNEELUP1},
    {"LEGS_CRLEAN_LEFT1", LEGS_CRLEAN_LEFT1},
    {"LEGS_CRLEAN_RIGHT1", LEGS_CRLEAN_RIGHT1},
};

const char *BG_AnimName(int anim) {
    for (const animName_t &row : animTable)
        if (row.number == anim)
            return row.name;
    return "";
}

clientAnimFields_t &BG_ClientAnimFields(gameClient_t *client) {
    return *reinterpret_cast<clientAnimFields_t *>(client->npcMoveState);
}

int BG_AnimSetIndex(const gentity *ent) {
    if (!ent || !ent->client)
        return -1;
    int index = ent->client->clientInfo.animFileIndex;
    if (index < 0 || index >= MAX_ANIM_FILES) {
        G_PrintToConsole("^1Bad animFileIndex: %d\n", index);
        return -1;
    }
    return index;
}

namespace {

int Unflagged(int anim) { return anim & ~ANIM_TOGGLEBIT; }

const animDef_t *AnimOf(const gentity *ent, int anim) {
    if (anim < 0 || anim >= MAX_ANIMATIONS)
        return nullptr;
    int set = BG_AnimSetIndex(ent);
    return set < 0 ? nullptr : &animFileSets[set].animations[anim];
}

} // namespace

int BG_AnimForFrame(gentity *ent, int frame) {
    int set = BG_AnimSetIndex(ent);
    if (set < 0)
        return -1;
    for (int anim = 0; anim <= TORSO_CARRY1; anim++) {
        const animDef_t &a = animFileSets[set].animations[anim];
        if (frame >= a.firstFrame && frame <= a.firstFrame + a.numFrames)
            return anim;
    }
    return -1;
}

bool BG_AnimExists(const gentity *ent, int anim) {
    const animDef_t *a = AnimOf(ent, anim);
    return a && a->numFrames != 0;
}

int BG_PickExistingAnim(gentity *ent, int first, int last) {
    int anim = first;
    for (int draw = 0; draw < 1000; draw++) {
        anim = (((rand() & 0x7fff) * (last - first + 1)) >> 15) + first;
        if (BG_AnimExists(ent, anim))
            break;
    }
    return anim;
}

int BG_AnimDuration(int setIndex, int anim) {
    if (setIndex < 0 || setIndex >= MAX_ANIM_FILES || anim < 0 || anim >= MAX_ANIMATIONS)
        return 0;
    const animDef_t &a = animFileSets[setIndex].animations[anim];
    return a.numFrames * std::abs(a.frameLerp);
}

namespace {

// A hold time that runs out releases the script tasks waiting on that body part; a task for the
// whole body waits for both parts.
void SetHoldTime(gentity *ent, int *timer, int ms, int ownTask, int otherTask) {
    *timer = ms < -1 ? 0 : ms;
    if (!ent || *timer != 0 || !Q3_IsTaskPending(ent, ownTask))
        return;
    if (!Q3_IsTaskPending(ent, TASK_ANIM)) {
        Q3_FinishTask(ent, ownTask);
        return;
    }
    Q3_ResetTaskSlot(&ent->taskIDs[ownTask]);
    if (!Q3_IsTaskPending(ent, otherTask))
        Q3_FinishTask(ent, TASK_ANIM);
}

} // namespace

void BG_SetLegsHoldTime(gentity *ent, int *timer, int ms) { SetHoldTime(ent, timer, ms, TASK_LEGS_ANIM, TASK_TORSO_ANIM); }

void BG_SetTorsoHoldTime(gentity *ent, int *timer, int ms) { SetHoldTime(ent, timer, ms, TASK_TORSO_ANIM, TASK_LEGS_ANIM); }

namespace {

int HoldLength(const animDef_t &a) { return int(std::fabs(double(a.frameLerp)) * a.numFrames); }

void ReportMissing(const gentity *ent, int anim, bool torso) {
    if (!g_VESPIRDebug || g_VESPIRDebug->integer <= 2)
        return;
    const char *model = "unknown";
    if (ent && ent->client)
        model = torso ? BG_ClientAnimFields(ent->client).torsoModel : BG_ClientAnimFields(ent->client).legsModel;
    if (torso)
        G_PrintToConsole("^1SET_ANIM_UPPER ERROR: anim %s does not exist in this model (%s)!\n", BG_AnimName(anim), model);
    else
        G_PrintToConsole("^1SET_ANIM_LOWER ERROR: anim %s does not exist in this model (%s)!\n", BG_AnimName(anim), model);
}

// One body part; false when it was left alone because it already plays the animation.
bool ApplyToPart(int *part, int *timer, int anim, int flags, gentity *ent, bool torso) {
    if (!(flags & SETANIM_FLAG_RESTART) && Unflagged(*part) == anim)
        return false;
    if (!(flags & SETANIM_FLAG_OVERRIDE) && (*timer > 0 || *timer == -1))
        return true;
    const animDef_t *a = AnimOf(ent, anim);
    if (!a || a->numFrames == 0) {
        ReportMissing(ent, anim, torso);
        return true;
    }
    *part = ((*part & ANIM_TOGGLEBIT) ^ ANIM_TOGGLEBIT) | anim;
    if ((flags & SETANIM_FLAG_HOLD) && ent->client) {
        if (torso)
            BG_SetTorsoHoldTime(ent, timer, HoldLength(*a));
        else
            BG_SetLegsHoldTime(ent, timer, HoldLength(*a));
    }
    return true;
}

} // namespace

void BG_ApplyAnimation(int *torsoAnim, int *legsAnim, int parts, int anim, int flags, int *torsoTimer,
                       int *legsTimer, gentity *ent) {
    if (BG_AnimSetIndex(ent) < 0)
        return;
    if (parts & SETANIM_TORSO) {
        bool changed = ApplyToPart(torsoAnim, torsoTimer, anim, flags, ent, true);
        if (!changed && Unflagged(*legsAnim) == anim)
            return;
    }
    if (parts & SETANIM_LEGS)
        ApplyToPart(legsAnim, legsTimer, anim, flags, ent, false);
}

void PM_SetMoverAnim(pmove_t *pmove, int parts, int anim, int flags) {
    playerState *ps = pmove->ps;
    if (ps->pm_type > PM_SPECTATOR || !pmove->gent)
        return;
    if (flags & SETANIM_FLAG_OVERRIDE) {
        // Overriding releases what the scripts waited for on the part being replaced.
        bool restart = flags & SETANIM_FLAG_RESTART;
        if ((parts & SETANIM_TORSO) && (restart || Unflagged(ps->torsoAnim) != anim))
            BG_SetTorsoHoldTime(pmove->gent, &ps->torsoAnimTimer, 0);
        if ((parts & SETANIM_LEGS) && (restart || Unflagged(ps->legsAnim) != anim))
            BG_SetLegsHoldTime(pmove->gent, &ps->legsAnimTimer, 0);
    }
    BG_ApplyAnimation(&ps->torsoAnim, &ps->legsAnim, parts, anim, flags, &ps->torsoAnimTimer, &ps->legsAnimTimer,
                      pmove->gent);
}

namespace {

void SetTorso(int anim, int flags = 0) { PM_SetMoverAnim(pm, SETANIM_TORSO, anim, flags); }

bool LegsInGuardStance(int legs) {
    switch (legs) {
    case BOTH_GUARD_LOOKAROUND1: case BOTH_STAND2_RANDOM1: case BOTH_STAND2_RANDOM2: case BOTH_STAND2_RANDOM3:
    case BOTH_STAND2_RANDOM4: case BOTH_STAND4: case BOTH_STAND2TO4: case BOTH_STAND4TO2: case BOTH_GUARD_IDLE1:
        return true;
    default:
        return false;
    }
}

// The torso at rest, by weapon.
void ChooseIdleTorso(int weapon) {
    if (pm->gent && pm->gent->state.number == 0) {
        SetTorso(weapon == WP_VIZULOR ? TORSO_VIZULOR1 : BOTH_STAND1);
        return;
    }
    switch (weapon) {
    case 0: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 25:
        SetTorso(BOTH_STAND1);
        break;
    case 1:
        SetTorso(TORSO_WEAPONREADY1);
        break;
    case 2: case 4: case 20: case 30:
        SetTorso(TORSO_WEAPONREADY2);
        break;
    case 19:
        SetTorso(TORSO_WEAPONIDLE2, 7);
        break;
    case 22: case 23:
        SetTorso(BOTH_STAND2);
        break;
    case 26:
        PM_SetMoverAnim(pm, SETANIM_BOTH, BOTH_STAND1, 0);
        break;
    case 28: case 29:
        SetTorso(BOTH_STAND3);
        break;
    default:
        SetTorso(TORSO_WEAPONREADY3);
        break;
    }
}

// The torso once the weapon has settled after a shot or a raise.
void ChooseSettledTorso(int weapon, int legs) {
    if (pm->gent && pm->gent->client && pm->gent->client->race == RACE_OMBRIX) {
        PM_TorsoFollowLegs();
        return;
    }
    if (LegsInGuardStance(legs)) {
        SetTorso(legs);
        return;
    }
    switch (weapon) {
    case 1:
        SetTorso(legs == BOTH_RUN1 ? BOTH_RUN1 : TORSO_WEAPONIDLE1);
        break;
    case 2: case 4: case 20: case 30: case 31:
        SetTorso(TORSO_WEAPONIDLE2);
        break;
    case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 25:
        SetTorso(BOTH_STAND1);
        break;
    case 19:
        SetTorso(TORSO_WEAPONIDLE2, 7);
        break;
    case 26:
        PM_SetMoverAnim(pm, SETANIM_BOTH, BOTH_STAND1, 0);
        break;
    default:
        SetTorso(TORSO_WEAPONIDLE3);
        break;
    }
}

} // namespace

void PM_ChooseTorsoAnimation() {
    playerState *ps = pm->ps;
    int weapon = ps->weapon;
    int legs = Unflagged(ps->legsAnim);
    if (pm->gent && pm->gent->client)
        BG_ClientAnimFields(pm->gent->client).torsoAnimSpeed = 1;
    bool weaponDecides = !(weapon == WP_NONE || weapon == WP_VIZULOR || weapon == WP_BLUE_HYPO ||
                           weapon == WP_RED_HYPO || weapon == WP_TARKESH_BLADE || weapon == WP_IMPERIAL_BLADE);
    if (weaponDecides) {
        if (ps->weaponstate == WEAPON_IDLE) {
            ChooseSettledTorso(weapon, legs);
            return;
        }
        if (ps->weaponstate != WEAPON_READY && ps->weaponstate != 4)
            return;
    }
    if (legs == BOTH_RUN1 || legs == BOTH_RUN2 || legs == BOTH_WALK1 || legs == BOTH_WALK2 || legs == BOTH_JUMP1) {
        SetTorso(legs);
        return;
    }
    if (legs == BOTH_CROUCH1IDLE && pm->gent && ps->clientNum != 0 && weapon != 31)
        return;
    ChooseIdleTorso(weapon);
}

void PM_TorsoFollowLegs() {
    int legs = Unflagged(pm->ps->legsAnim);
    if (legs == BOTH_RUN1 || legs == BOTH_WALK1 || legs == BOTH_STAND1)
        SetTorso(legs);
}

int BG_LegsTurnAnimFor(gentity *ent, int anim) {
    if (!ent)
        return -1;
    struct range_t {
        int first, last, turn;
    };
    static const range_t ranges[] = {
        // standing, console, gesture and talk
        {62, 92, LEGS_TURN1}, {94, 98, LEGS_TURN1}, {102, 111, LEGS_TURN1}, {116, 132, LEGS_TURN1},
        {136, 139, LEGS_TURN1}, {147, 148, LEGS_TURN1}, {153, 153, LEGS_TURN1},
        // attacks, melees, guard, alert and the like
        {51, 61, LEGS_TURN2}, {99, 101, LEGS_TURN2}, {112, 115, LEGS_TURN2}, {133, 134, LEGS_TURN2},
        {140, 140, LEGS_TURN2}, {144, 144, LEGS_TURN2}, {154, 154, LEGS_TURN2}, {157, 157, LEGS_TURN2},
        {250, 251, LEGS_TURN2},
    };
    anim = Unflagged(anim);
    for (const range_t &r : ranges)
        if (anim >= r.first && anim <= r.last)
            return BG_AnimExists(ent, r.turn) ? r.turn : -1;
    return -1;
}

// ---- view angles and leaning

namespace {

int DegreesToShort(int degrees) { return int(degrees * 65536.0 / 360); }

void TraceLean(traceResult_t *tr, const vec3_t start, const vec3_t end, int passEntity) {
    static const vec3_t mins = {-8, -8, -4}, maxs = {8, 8, 4};
    // Inside a move the record's trace serves both halves; a call outside one is the server's.
    if (pm && pm->trace)
        pm->trace(tr, start, mins, maxs, end, passEntity, MASK_PLAYERSOLID);
    else
        gameImports.TraceMove(tr, start, mins, maxs, end, passEntity, MASK_PLAYERSOLID);
}

void ApplyLean(playerState *ps, usercmd *cmd, gentity *ent) {
    bool leaning = (cmd->buttons & BUTTON_USE) && cmd->rightmove && !cmd->forwardmove && cmd->upmove <= 0;
    int legs = Unflagged(ps->legsAnim);
    if (!leaning) {
        if ((cmd->forwardmove || cmd->upmove > 0) && (legs == LEGS_LEAN_LEFT1 || legs == LEGS_LEAN_RIGHT1))
            ps->legsAnimTimer = 0;
        if (ps->leanofs > 0)
            ps->leanofs = ps->leanofs > 4 ? ps->leanofs - 4 : 0;
        else if (ps->leanofs < 0)
            ps->leanofs = ps->leanofs < -4 ? ps->leanofs + 4 : 0;
        if (ps->leanStopCount) {
            ps->leanStopCount--;
            cmd->buttons &= ~BUTTON_USE;
            cmd->rightmove = 0;
        }
        return;
    }
    int target;
    int leanAnim = cmd->rightmove > 0 ? LEGS_LEAN_RIGHT1 : LEGS_LEAN_LEFT1;
    if (cmd->rightmove > 0)
        target = ps->leanofs > 28 ? 32 : ps->leanofs + 4;
    else
        target = ps->leanofs < -28 ? -32 : ps->leanofs - 4;
    if (legs != leanAnim)
        BG_ApplyAnimation(&ps->torsoAnim, &ps->legsAnim, SETANIM_LEGS, leanAnim,
                          SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD, &ps->torsoAnimTimer, &ps->legsAnimTimer, ent);
    ps->legsAnimTimer = 500;

    vec3_t forward, right, up, eye, end;
    AngleVectors(ps->viewangles, forward, right, up);
    VectorCopy(ps->origin, eye);
    eye[2] += ps->viewheight;
    VectorMA(eye, float(target), right, end);
    end[2] -= std::abs(target) / 4.0f;
    traceResult_t tr;
    TraceLean(&tr, eye, end, ent->state.number);
    ps->leanofs = (signed char)std::floor(target * tr.fraction);
    ps->leanStopCount = 19;
    cmd->buttons &= ~BUTTON_USE;
    cmd->rightmove = 0;
}

} // namespace

void BG_ApplyViewAngles(playerState *ps, usercmd *cmd, gentity *ent) {
    if (ps->pm_type == PM_HIDDEN || (ps->pm_type != PM_SPECTATOR && ps->stats[STAT_HEALTH] <= 0))
        return;
    int pitchMin = -13653, pitchMax = 13653;
    bool yawLocked = false;
    float yawLeft = 0, yawRight = 0, lockedYaw = 0;
    if (ent && (ps->eFlags & EF_VIEW_LOCKED) && ent->client) {
        const clientAnimFields_t &f = BG_ClientAnimFields(ent->client);
        yawLocked = ent->client->viewLockFlags & 0x1;
        if (yawLocked) {
            pitchMin = -DegreesToShort(f.headPitchRangeUp + f.torsoPitchRangeUp);
            pitchMax = DegreesToShort(f.headPitchRangeDown + f.torsoPitchRangeDown);
            yawLeft = float(-(f.headYawRangeLeft + f.torsoYawRangeLeft));
            yawRight = float(f.headYawRangeRight + f.torsoYawRangeRight);
            lockedYaw = ent->client->lockedYaw;
        } else {
            pitchMin = -DegreesToShort(f.headPitchRangeUp);
            pitchMax = DegreesToShort(f.headPitchRangeDown);
        }
    }
    for (int i = 0; i < 3; i++) {
        int a = short(cmd->angles[i] + ps->delta_angles[i]);
        if (i == 0) {
            // Clamping moves the delta too, so pushing on past the limit does not build up.
            if (a > pitchMax) {
                ps->delta_angles[0] = pitchMax - cmd->angles[0];
                a = pitchMax;
            } else if (a < pitchMin) {
                ps->delta_angles[0] = pitchMin - cmd->angles[0];
                a = pitchMin;
            }
        }
        ps->viewangles[i] = float(a * 360.0 / 65536);
    }
    if (yawLocked) {
        float d = AngleNormalize180(ps->viewangles[1] - lockedYaw);
        if (d > yawRight)
            ps->viewangles[1] = lockedYaw + yawRight;
        else if (d < yawLeft)
            ps->viewangles[1] = lockedYaw + yawLeft;
    }
    if (ent)
        ApplyLean(ps, cmd, ent);
}
