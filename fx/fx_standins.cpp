// What the effects module does not have yet: the event effects and the missile render functions.
// Each does nothing and creates nothing, so the client game's thinks, events and beams run; the
// effects' own definitions replace the weak ones at link time.
// Tests that want to see the requests link a recording definition of their own
// (tests/support/fx_recorder.cpp), which takes the place of these.
#include "fx/fx_public.h"
#include "cgame/cg_local.h"

#define KV_FX_STANDIN __attribute__((weak))

// ---- missile render functions, bound by name from the weapon data file
KV_FX_STANDIN void ombrixfunc(centity_t *cent) {}
KV_FX_STANDIN void kralvanfunc(centity_t *cent) {}
KV_FX_STANDIN void altkralvanfunc(centity_t *cent) {}
KV_FX_STANDIN void quaxilfunc(centity_t *cent) {}
KV_FX_STANDIN void dreadnoughtfunc(centity_t *cent) {}
KV_FX_STANDIN void quantumfunc(centity_t *cent) {}
KV_FX_STANDIN void quantumaltfunc(centity_t *cent) {}
KV_FX_STANDIN void botrocketfunc(centity_t *cent) {}
KV_FX_STANDIN void forgeprojfunc(centity_t *cent) {}
KV_FX_STANDIN void forgepsychfunc(centity_t *cent) {}
KV_FX_STANDIN void parasiteacidfunc(centity_t *cent) {}
KV_FX_STANDIN void dnturretfunc(centity_t *cent) {}
KV_FX_STANDIN void paladinfunc(centity_t *cent) {}
KV_FX_STANDIN void botprojfunc(centity_t *cent) {}

KV_FX_STANDIN void CG_OrbitingGlowThink(centity_t *) {}

// The event effects, by the shape of their arguments.
#define FX_AT(name) KV_FX_STANDIN void name(const vec3_t) {}
#define FX_AT2(name) KV_FX_STANDIN void name(const vec3_t, const vec3_t) {}
#define FX_AT3(name) KV_FX_STANDIN void name(const vec3_t, const vec3_t, const vec3_t) {}
#define FX_OF(name) KV_FX_STANDIN void name(centity_t *) {}
#define FX_OF_AT(name) KV_FX_STANDIN void name(centity_t *, const vec3_t) {}

FX_OF_AT(FX_PlayerBeamIn)
FX_OF_AT(FX_PlayerBeamOut)
FX_AT(FX_Team2Teleport)
FX_AT(FX_Team2Recycle)
FX_AT(FX_Team9TeleportIn)
FX_AT(FX_Team9TeleportOut)
KV_FX_STANDIN void FX_Team10Teleport(const vec3_t a, int kind) {}
FX_AT(FX_Team12FadeSparks)
FX_AT(FX_Team12FadeRing)
FX_OF_AT(FX_ItemMaterialize)

FX_AT3(FX_Weapon3Shot)
FX_AT3(FX_Weapon3AltShot)
FX_AT2(FX_Weapon3Impact)
FX_AT2(FX_Weapon3AltImpact)
FX_AT3(FX_Weapon7Shot)
FX_AT2(FX_FlareImpact)
FX_AT2(FX_Weapon9Miss)
FX_AT2(FX_Weapon10Shot)
FX_AT2(FX_Weapon10AltShot)
FX_AT(FX_Weapon10Hit)
FX_AT2(FX_Weapon10Miss)
FX_AT2(FX_Weapon10AltMiss)
FX_AT2(FX_Weapon16Zap)
FX_AT2(FX_Weapon16ZapAlt)
FX_AT2(FX_Weapon21Explode)
FX_AT2(FX_Weapon30Shot)
FX_AT(FX_Weapon30Hit)
FX_AT2(FX_Weapon30Miss)
FX_OF(FX_RobotDeathDebris)
KV_FX_STANDIN void FX_InjectorPuff(const vec3_t a, const vec3_t dir, int kind) {}

FX_AT(FX_Team9MineExplode)

KV_FX_STANDIN void FX_DeathSparkColumn(const vec3_t a, int duration) {}
KV_FX_STANDIN void FX_SparkSpurt(const vec3_t origin, const vec3_t velocity) {}
KV_FX_STANDIN void FX_DroneLaserBeam(const vec3_t start, const vec3_t end, const vec3_t normal) {}
KV_FX_STANDIN void FX_DroneThrusterFlame(const vec3_t origin, const vec3_t axis[3], int thrusting) {}
FX_AT(FX_DeathBlastRing)

// The per-weapon ends of a missile, until each weapon's effects arrive.
#include "fx/fx_effects.h"
KV_FX_STANDIN void FX_Weapon4Miss(const vec3_t, const vec3_t, int, int) {}
KV_FX_STANDIN void FX_Weapon4Hit(const vec3_t, const vec3_t, int, int) {}
FX_AT2(FX_Weapon4AltExplode)
FX_AT2(FX_Weapon7MissileMiss)
FX_AT2(FX_Weapon7BounceFlash)
FX_AT2(FX_Weapon8Explode)
FX_AT2(FX_Weapon8AltExplode)
KV_FX_STANDIN void FX_Weapon9Impact(const vec3_t, const vec3_t, int) {}
FX_AT2(FX_Weapon9Hit)
FX_AT2(FX_Weapon15Miss)
FX_AT2(FX_Weapon15Hit)
FX_AT2(FX_Weapon22Miss)
FX_AT2(FX_Weapon22Hit)
FX_AT2(FX_Weapon23Miss)
FX_AT2(FX_Weapon23Hit)
FX_AT2(FX_Weapon24Miss)
FX_AT2(FX_Weapon24Hit)
FX_AT2(FX_Weapon27Impact)
FX_AT2(FX_Weapon31Miss)
FX_AT2(FX_Weapon31Hit)
