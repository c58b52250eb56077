// cgame/cg_local.h — the client game's two state records, its entities, its cvars and the
// services its files offer each other.
#pragma once
#include "cgame/cg_game.h"
#include "cgame/cg_syscalls.h"
#include "bg/bg_animation.h"
#include "bg/bg_pmove.h"
#include "shared/snapshot.h"

// entityState.solid of an entity that collides as its inline (brush) model.

enum { MAX_CG_SOLIDS = MAX_GENTITIES, CG_MAX_INLINE_MODELS = 256, CG_MAX_MEDIA = 512 };
enum { CMD_BACKUP_WINDOW = 63 };   // unacknowledged commands prediction will replay at most

// The animation place of one body part: the frames it blends between and how far, the animation
// it plays, and the angles the body turning keeps between frames.
struct lerpFrame_t {
    int animationNumber;   // with the restart bit ANIM_TOGGLEBIT
    int oldFrame, frame;
    int oldFrameTime, frameTime;
    float backlerp;
    float yawAngle;
    int yawing;
    float pitchAngle;
    int pitching;
    const animDef_t *animation;   // null until the first animation is set
    int animationTime;            // when the animation's first frame is due
};

// One client entity per entity number.
struct centity_t {
    entityState currentState;
    entityState nextState;
    int interpolate;
    int currentValid;
    int previousEvent;
    int snapShotTime;
    vec3_t lerpOrigin, lerpAngles;
    vec3_t rawOrigin, rawAngles;
    int pickupTime;        // cg.time of the predicted pickup of this item
    int trailTime;         // -99999 after a player reset
    int footstepCounter;   // 0 after a player reset
    lerpFrame_t legs, torso;
    gentity *gent;         // the server entity of the same number
    int nextSoundTime;     // when a speaker plays its sound again
    int nextAmbientTime;   // when the entity's ambient sound set plays again
    vec3_t headPoint;      // a character's head in the world, written by its drawing; the client
                           // record keeps no room for it
    int painTime;          // cg.time of the last pain sound
    int painSide;          // toggled 0/1 at each pain sound; the body drawing leans by it

    // What the character drawing keeps of a body between frames; the client record has no room.
    float faceBlinkTime, faceFrownTime, faceAuxTime;   // next start, or minus the end while shown
    vec3_t headBob, headBobTarget;
    vec3_t lastHeadAngles;
    int lookingDebounceTime;
    int lastVoiceLevel;
    vec3_t headAngles, torsoPoint, torsoAngles, eyeAngles;   // written by the drawing
    int legsFrame;

    // The weapon the character holds.
    int muzzleFlashTime;   // cg.time of its last shot
    int wasFiring;         // its firing loop sound ran last frame
    float barrelAngle;     // the spinning barrels of the first-person disruptor, in degrees
    int barrelTime;
    int barrelSpinning;
    int beamSparkTime;     // a continuous beam throws its next sparks after this; the entity
                           // record keeps no room for it
};

// The client record of one item, filled at its first registration in a level.
struct itemInfo_t {
    int registered;
    int worldModel;
    int icon;   // without mip maps
};

// The client record of one weapon, filled at its first registration in a level.
struct weaponInfo_t {
    int registered;
    itemEntry_t *item;   // its pick-up item
    int handModel;
    int weaponModel;
    int worldModel;
    int barrelModels[4];
    int flashModel, flash2Model;
    int altFlashModel, altFlash2Model;
    int weaponIcon;
    int ammoModel;
    int missileModel;
    int missileSound;   // looped while the missile flies
    missileRenderFunc_t missileRender;
    int altMissileModel;
    int altMissileSound;
    missileRenderFunc_t altMissileRender;
    int flashSound, altFlashSound;
    int firingSound, altFiringSound;
    int stopSound;
    int missileHitSound, altMissileHitSound;
};

// The frame state.
struct cg_t {
    int time;
    int oldTime;
    int frametime;
    int frameCount;

    // loading
    char loadingText[MAX_STRING_CHARS];
    int loadingStep;
    int loadingAnimCounter;
    int levelMediaRegistered;

    // snapshots
    int levelShot;
    int latestSnapshotNum;
    int latestSnapshotTime;
    int processedSnapshotNum;
    snapshot *snap;
    snapshot *nextSnap;
    snapshot activeSnapshots[2];
    int thisFrameTeleport;
    int nextFrameTeleport;

    // prediction
    playerState predictedPlayerState;
    int validPPS;
    int hyperspace;
    vec3_t predictedError;
    int predictedErrorTime;

    // view
    sceneView_t refdef;
    vec3_t refdefViewAngles;
    int renderingThirdPerson;
    int bobcycle;
    float bobfracsin;
    float xyspeed;
    int zoomed, zoomLocked, zoomTime;
    int showInfo;
    refEntity testModelEntity;
    int testGun;
    char testModelName[MAX_QPATH];
    float landChange;
    int landTime;
    float stepChange;
    int stepTime;
    float duckChange;
    int duckTime;

    // damage kick
    float v_dmg_time, v_dmg_pitch, v_dmg_roll;
    float damageX, damageY, damageValue, damageTime;
    int lowAmmoWarning;

    // weapons and the crosshair
    int weaponSelect;
    int weaponSelectTime;
    int pickupItem;        // the item the player picked up last, for the HUD
    int pickupTime;
    int pickupPulseTime;   // the crosshair swells from here
    int crosshairClientNum;
    int crosshairClientTime;

    // entity placement of this frame
    float frameFraction;   // between the current and the next snapshot, not clamped
    vec3_t spinAxis[3];    // a turn about the vertical every 2048 ms
    vec3_t fastSpinAxis[3];   // every 1024 ms
};

// The media the core itself draws or plays with; every other registration lands in the pool.
struct cgMedia_t {
    int whiteShader;
    int ombrixEyeFlareShader;
    int zoomStartSound, zoomLoopSound, zoomEndSound;
    int noAmmoSound;
    int communicatorSound;
    int pool[CG_MAX_MEDIA];
    int poolCount;
};

// The level state.
struct cgLevel_t {
    ::gameState gameStateCopy;
    glConfig glconfig;
    float screenXScale, screenYScale;
    int serverCommandSequence;
    int dmflags, teamflags, timelimit;
    int serverInfoPresent;
    char mapname[MAX_QPATH];   // "maps/<name>.bsp"
    int numInlineModels;
    int inlineDrawModel[CG_MAX_INLINE_MODELS];
    vec3_t inlineModelMidpoints[CG_MAX_INLINE_MODELS];
    int modelDraw[MAX_MODELS];
    int soundPrecache[MAX_SOUNDS];
    cgMedia_t media;
    clientInfo_t playerClientInfoWords;   // the player's client info as the renderer of bodies sees it
};

extern cg_t cg;
extern cgLevel_t cgLevel;
extern centity_t cg_entities[MAX_GENTITIES];
extern itemInfo_t cgItems[ITM_NUM_ITEMS];
extern weaponInfo_t cgWeapons[WP_NUM_WEAPONS];
extern int cgStartCount;   // client-game starts since dllEntry or the last shutdown

// The 64 cvars. Three keep a suffix: the server game owns the plain names in this library.
extern cvarShadow_t cg_forceAspect, cg_autoswitch, cg_drawGun, cg_fov, cg_viewsize, cg_stereoSeparation,
    cg_shadows, cg_draw2D, cg_drawStatus, cg_drawTimer, cg_drawFPS, cg_drawSnapshot, cg_drawAmmoWarning,
    cg_drawCrosshair, cg_drawCrosshairNames, cg_crosshairSize, cg_crosshairHealth, cg_crosshairX,
    cg_crosshairY, cg_simpleItems, cg_marks, gun_frame, cg_gunX, cg_gunY, cg_gunZ, cg_centertime,
    cg_runpitch, cg_runroll, cg_bobup, cg_bobpitch, cg_bobroll, cg_swingSpeed, cg_animspeed, cg_debuganim,
    cg_debugposition, cg_debugevents, cg_errordecay, cg_noplayeranims, cg_footsteps, cg_thirdPersonRange,
    cg_thirdPersonAngle, cg_thirdPerson, pano, panoNumShots, fx_freeze, fx_debug, fx_memoryInfo, cl_paused,
    developer, timescale, skippingCinematic, g_languageShadow, cg_virtualhalvernShadow,
    cg_missionInfoFlashTime, cg_highlightDeathScripts, cg_drawOverbounceInfoShadow, cg_drawStrafeHelper,
    cg_strafeHelperCenter, cg_strafeHelperCenterMarker, cg_strafeHelperHeight, cg_strafeHelperScale,
    cg_strafeHelperSpeedScale, cg_strafeHelperSpeedY, cg_strafeHelperY;

// ---- entry (cg_main.cpp)
void CG_RegisterCvars();
void CG_RefreshCvars();
int CG_CrosshairEntity();
int CG_CameraOrigin(vec3_t out);
void CG_PrintMessage(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Reads a whole text file of at most maxLength bytes into buffer (maxLength + 1 bytes, so the text
// always ends in a NUL); a missing or larger file is said under the caller's and the file's
// names and gives false.
bool CG_ReadTextFile(const char *path, char *buffer, int maxLength, const char *caller, const char *shownName);
[[noreturn]] void CG_ErrorMessage(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
const char *CG_CommandArgument(int n);
void CG_TargetCommand_f();

// ---- start (cg_start.cpp)
int CG_InitModule(int serverCommandSequence);
int CG_ShutdownModule();
void CG_StartLevel();
const char *CG_ConfigString(int index);
void CG_SetLoadingStep(const char *text);
// After the start's last step: the host draws it now if it passed it over, so the screen left up
// until the level shows is the finished one.
void CG_FinishLoadingSteps();
void CG_ParseServerInfo();
void CG_StartMusic();
void PrecacheItem(int itemNum);
void CG_LinkServerEntities();
void CG_RegisterEntityClient(int entityNum);
bool CG_RegisterClientModels(clientInfo_t *ci, const char *headModel, const char *torsoModel,
                             const char *legsModel);
void CG_RegisterHeadSkin(const char *model, const char *skin, int *handle, int *negativeFlag);

// ---- snapshots and server commands (cg_snapshot.cpp)
void CG_ProcessSnapshots();
void CG_RunServerCommands(int latestSequence);
void CG_RestartFromSnapshot();
void CG_ResetClientEntity(centity_t *cent);
void CG_AnalysisDown_f();
void CG_AnalysisUp_f();

// ---- prediction (cg_predict.cpp)
void CG_PredictLocalPlayer();
void CG_CollectSolidEntities();
void CG_TraceMove(traceResult_t *result, const vec3_t start, const vec3_t mins, const vec3_t maxs,
                  const vec3_t end, int skipNumber, int mask);
int CG_ContentsAtPoint(const vec3_t point, int skipNumber);
void CG_PlayerStateTransition(playerState *ps, playerState *ops);
void CG_OnRespawn();
void ResetPlayerEntity(centity_t *cent);

// ---- frame and view (cg_view.cpp)
void CG_RenderFrame(int serverTime, int stereoView);
// The frame's clock and its effects: moved by the time since the last frame, once per frame;
// the second eye of a stereo frame (stereoView 2) only draws them.
void CG_RunFrameEffects(int stereoView);
void CG_ComputeViewRect();
int CG_ComputeFov();
void CG_SetFovFromHorizontal(float fovX);
float CG_ZoomFov();   // the zoomed field of view the zoom overlay shows
void CG_ZoomDown_f();
void CG_ZoomUp_f();
void CG_TestModel_f();
void CG_TestGun_f();
void CG_WriteCamera_f();

// ---- console commands (cg_consolecmds.cpp)
int CG_RunConsoleCommand();
void CG_RegisterConsoleCommands();

// ---- packet entities (cg_ents.cpp)
void CG_AddCEntity(centity_t *cent);
void CG_AddEntityWithBeam(centity_t *cent, refEntity *ref, int withBoltOn);
void CG_PositionEntityOnTag(refEntity *entity, const refEntity *parent, int parentModel, const char *tagName);
void CG_PositionRotatedEntityOnTag(refEntity *entity, const refEntity *parent, int parentModel, const char *tagName,
                                   float tag[12]);
int CG_MoverSetSound(const char *setName, int stage);
void CG_AddTubeBeam(const vec3_t start, const vec3_t end, const vec3_t direction, float width);
void CG_OmbrixEyeLaser(centity_t *cent, const refEntity *parent, const char *tag);   // from the parent's tag
void CG_MineBurst(const vec3_t point);

// ---- item and weapon registration, the first-person weapon and the beams (cg_weapons.cpp)
void CG_ClearItemAndWeaponRegistration();
void CG_RegisterItemVisuals(int itemNum);   // 1 .. 38
void CG_RegisterWeapon(int weapon);         // 1 .. 31; 0 does nothing
void CG_CalculateWeaponPosition(vec3_t origin, vec3_t angles);
int CG_MapTorsoToWeaponFrame(const clientInfo_t *ci, int frame, int animation, int weapon, int firing);
void CG_DrawFirstPersonWeapon(const playerState *ps);
void CG_AddWeaponBeam(centity_t *cent, const vec3_t muzzle);   // while a beam weapon fires

// ---- weapon selection and firing (cg_weaponselect.cpp)
enum { WEAPON_SELECT_SHOW_MSEC = 1400, NO_AMMO_SWITCH_MSEC = 200 };
void CG_DrawWeaponSelect();
int CG_WeaponSelectable(int weapon);   // 1 when the snapshot's player may select it
void CG_NextWeapon_f();
void CG_PrevWeapon_f();
void CG_Weapon_f();   // also "messagemode2"
void CG_NoAmmoWeaponChange();
void CG_FireWeapon(centity_t *cent, int alt);

// ---- entity events (cg_event.cpp)
void CG_CheckEvents(centity_t *cent);                         // for each entity a new snapshot brings
void CG_EntityEvent(centity_t *cent, const vec3_t position);  // the entity's current event at its draw position
void CG_ItemPickup(int itemNum);                              // the player's pickup: HUD times and auto-switch

// ---- local entities and impact marks (cg_localents.cpp, cg_localents_draw.cpp, cg_marks.cpp)
enum { MAX_LOCAL_ENTITIES = 512, MAX_IMPACT_MARKS = 256, MAX_MARK_VERTS = 10 };
enum { MARK_LIFE_MSEC = 10000, MARK_FADE_MSEC = 1000 };

enum localEntityType_t {
    LE_IDLE = 0,
    LE_ANIM_MODEL = 1,       // animated model, optional colour fade and light
    LE_GROW_SPRITE = 2,      // growing sprite, optional light
    LE_PIECE = 3,            // moving, bouncing, tumbling piece
    LE_MOVE_GROW_FADE = 4,   // sprite on its trajectory, growing and fading
    LE_DROP_GROW_FADE = 5,   // sprite sinking by its velocity's z, growing and fading
    LE_COLOUR_FADE = 6,      // scene entity whose colour fades out
    LE_GROW_FADE = 7,        // sprite in place, growing and fading
    LE_TEMP_LIGHT = 8,       // dynamic light only
};

enum {
    LEF_KEEP_RADIUS = 0x1,   // LE_MOVE_GROW_FADE keeps the sprite radius its creator gave
    LEF_TUMBLE = 0x2,        // LE_PIECE turns by its angle trajectory
    LEF_FADE_COLOUR = 0x4,   // LE_ANIM_MODEL fades its colour to black
};

struct localEntity {
    localEntity *prev, *next;   // active list (circular through a sentinel); free list through next
    int leType;                 // localEntityType_t
    int leFlags;
    int startTime, endTime;     // cg.time; freed on the first frame with cg.time >= endTime
    float lifeRate;             // LE_ANIM_MODEL: frames per ms; the fading kinds: 1 / (end - start)
    trajectory pos;
    trajectory angles;          // tumbling of LE_PIECE
    float bounceFactor;         // velocity kept at a bounce
    float color[4];
    float radius;
    float light;                // 0: no light
    vec3_t lightColor;
    refEntity ref;              // what is drawn; its origin is the current position
    int traceSkip;              // entity the piece's traces ignore; -1 none
};

struct impactMark {
    impactMark *prev, *next;
    int time;                   // cg.time of the impact; every fragment of one impact shares it
    int shader;
    int alphaFade;              // fade the alpha byte, else the colour bytes
    float color[4];
    int vertexCount;            // 1 .. MAX_MARK_VERTS
    polyVert verts[MAX_MARK_VERTS];
};

void CG_LocalEntityPoolInit();
localEntity *CG_NewLocalEntity();   // zeroed and the newest; the oldest is recycled when none is free
void CG_FreeLocalEntity(localEntity *le);
void CG_AddTransientEntities();
void CG_AddPiece(localEntity *le);
void CG_ReflectVelocity(localEntity *le, const traceResult_t *trace);
localEntity *CG_OldestLocalEntity();   // null when none is active
localEntity *CG_ActiveLocalEntities();  // the active list's sentinel: next is the oldest, prev the newest
int CG_ActiveLocalEntityCount();

void CG_MarkPoolInit();
void CG_ImpactMark(int shader, const vec3_t origin, const vec3_t dir, float orientation, float r, float g, float b,
                   float a, int alphaFade, float radius, int temporary);
impactMark *CG_NewMark();
void CG_FreeMark(impactMark *mark);
void CG_AddImpactMarks();
impactMark *CG_OldestMark();   // null when none is active
int CG_ActiveMarkCount();

// The names the resets and the frame call.
void CG_InitLocalEntities();
void CG_InitMarkPolys();
void CG_AddMarks();
void CG_AddLocalEntities();

// ---- characters: client info and voices (cg_clientinfo.cpp), animation frames and their sounds
// (cg_playeranim.cpp), body and head turning (cg_playerangles.cpp), the drawing (cg_players.cpp)
enum { CUSTOM_SOUNDS_BASIC = 0, CUSTOM_SOUNDS_COMBAT, CUSTOM_SOUNDS_EXTRA, CUSTOM_SOUNDS_KRAL, CUSTOM_SOUNDS_ALL };
enum { ANIM_SOUNDS_PER_TABLE = 64, ANIM_SOUND_VARIANTS = 8 };

// One sound of an animation: which model frame starts it, its variants and how often it plays.
struct animSound_t {
    int keyFrame;
    int soundIndex[ANIM_SOUND_VARIANTS];   // -1 none
    int numRandom;                         // the last usable variant; -1 when the range was empty
    int probability;                       // percent; 0 always
};

// The sounds of one animation set, by its index in animFileSets.
struct animSetSounds_t {
    animSound_t upper[ANIM_SOUNDS_PER_TABLE];   // torso
    animSound_t lower[ANIM_SOUNDS_PER_TABLE];   // legs
    int loaded;
};
extern animSetSounds_t animSetSounds[MAX_ANIM_FILES];

void CG_ParsePlayerInfo(int clientNum);
void CG_LoadVoiceSounds(clientInfo_t *ci);
void CG_RegisterTeamMedia(int team);
int CG_CheckAnimSetIndex(int index);   // 1 when it names an animation set
void CG_LoadAnimSounds(const char *modelFolder, int setIndex);
void CG_ResetAnimSounds();
void CG_SetLerpFrameAnimation(const clientInfo_t *ci, lerpFrame_t *lf, int animation);
int CG_RunLerpFrame(const clientInfo_t *ci, lerpFrame_t *lf, int animation, int entityNum, float speed);
void CG_ClearLerpFrame(const clientInfo_t *ci, lerpFrame_t *lf, int animation);
void CG_PlayerAnimation(centity_t *cent, int *legsOld, int *legs, float *legsBackLerp, int *torsoOld, int *torso,
                        float *torsoBackLerp);
void CG_PlayAnimSound(const animSound_t *table, int frame, int entityNum);
void CG_ResetPlayerAnimation(centity_t *cent, const clientInfo_t *ci);
float Angle_Wrap360(float angle);
float Angle_Difference(float a, float b);   // a - b within -180..180
void CG_SwingAngle(float *angle, int mode, int *swinging, float destination, float swingMin, float swingMax,
                   float clampMin, float clampMax, float speed);
void CG_MoveHeadAngle(float *angle, float destination, float min, float max, float speed, float base);
void CG_PlayerAngles(centity_t *cent, vec3_t legs[3], vec3_t torso[3], vec3_t head[3]);
enum { NUM_EYE_OFFSET_RACES = 19 };
const float *CG_RaceEyeOffset(int race);   // {forward, up} of the eyes from the head's origin
void CG_DrawCharacter(centity_t *cent);   // players and NPCs
void CG_AddRefEntityWithPowerups(refEntity *ref, int powerups, gentity *owner);   // the shells of its powerups
void CG_GetTagWorld(const refEntity *ref, const char *tagName, vec3_t origin, vec3_t axis[3]);   // axis may be null
int CG_ChooseHeadSkinOffset(centity_t *cent);

// ---- what the client game's text, font and NPC modules provide
void CG_LoadIngameText();
void CG_LoadFonts();
void CG_PrecacheNPCType(gentity *spawner);
void CG_RegisterInterfaceArt();
void CG_RegisterSpeakerHeads();
void CG_ResetHudTimers(int time);
void CG_ResetOverlaySequence(int which);
void FX_ResetEffects();
void FX_KillAllEffects();
void FX_RunEffects(int frameTime);
void CG_StopOverbouncePrediction();
void CG_CenterPrint(const char *text, int y, int charWidth);
void CG_ScrollText(const char *text, int charWidth);
void CG_CaptionText(const char *key, int sound, int y, int charWidth);
void CG_StopCaption();
void CG_GameText(int charWidth);
void CG_MELOXText(const char *key);
void CG_AdjustForMover(const vec3_t in, int moverNum, int fromTime, int toTime, vec3_t out);
int CG_PlaceBoltOn(refEntity *out, int boltOnDef, boltOnSlot_t *slot, const vec3_t lightingOrigin,
                   const refEntity *parent);   // 1 when placed
void CG_DrawLoadingScreen();
void CG_AddPacketEntities();
void CG_DrawActive(int stereoView);
void CG_DrawScreenPic(float x, float y, float w, float h, int shader);   // virtual 640 x 480 units
void CG_DrawFontText(int x, int y, const char *text, int style, const float *colour);
bool CG_CameraBarsAnimating();
void CG_UpdateCamera();
void CG_UpdateCameraBars();
void CG_UpdateFade();
void CG_CameraShake(vec3_t origin, vec3_t angles);
void CG_CameraDisable_f();
void CG_CameraEnable_f();
void CG_RangeDown_f();
void CG_RangeUp_f();
bool Q3_AdaptVoicePath(char *path, int size, int rewrite);
int G_ParseAnimFileSet(const char *modelPath, int *animFileIndex, int withSounds);   // 1 found or loaded
int CG_FrameTimeRunning();

// ---- small vector helpers of the client game
void CG_AnglesToAxis(const vec3_t angles, vec3_t axis[3]);

// Where the client game keeps a body's models and skins in clientInfo_t.media.
enum {
    CI_LEGS_MODEL = 0, CI_LEGS_SKIN, CI_TORSO_MODEL, CI_TORSO_SKIN, CI_HEAD_MODEL, CI_HEAD_SKIN,
    CI_HEAD_SKIN_VARIANTS, CI_INFO_VALID,
    CI_CUSTOM_SOUNDS = 8,   // 60 voice handles: basic 0..9, combat 10..21, extra 22..45, kral 46..59
    CI_TEAM = CI_CUSTOM_SOUNDS + 60, CI_HANDICAP,
};
static_assert(CI_HANDICAP < int(sizeof(clientInfo_t::media) / sizeof(int)), "client media slots");
static_assert(sizeof(clientInfo_t) == 48 * sizeof(void *), "the player's client info is copied as 48 words");
