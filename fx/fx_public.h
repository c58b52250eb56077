// fx/fx_public.h — what the client game asks of the effects: the missile render functions the
// weapon data file binds by name, the primitive creators and the swarm's orbiting glow.
#pragma once
#include "shared/bg_weapons.h"

void ombrixfunc(centity_t *cent);
void kralvanfunc(centity_t *cent);
void altkralvanfunc(centity_t *cent);
void velquorfunc(centity_t *cent);
void grenadefunc(centity_t *cent);
void altgrenadefunc(centity_t *cent);
void quaxilfunc(centity_t *cent);
void dreadnoughtfunc(centity_t *cent);
void quantumfunc(centity_t *cent);
void quantumaltfunc(centity_t *cent);
void botrocketfunc(centity_t *cent);
void forgeprojfunc(centity_t *cent);
void forgepsychfunc(centity_t *cent);
void parasiteacidfunc(centity_t *cent);
void velquorattackfunc(centity_t *cent);
void dnturretfunc(centity_t *cent);
void paladinfunc(centity_t *cent);
void botprojfunc(centity_t *cent);

// The primitives. Each creator schedules one and hands it back (null while the frame time is 0);
// vectors marked "or null" may be left out. Lives are milliseconds, rates are per second.
class FXSprite;
class FXLine;
class FXQuad;
class FXBezier;
class FXElectricity;

FXSprite *FX_CreateSprite(const vec3_t origin, const vec3_t velocity, const vec3_t acceleration, int shader,
                          int flags, float scale, float scaleRate, float startAlpha, float endAlpha, float rollRate,
                          float elasticity, float life);   // velocity and acceleration or null
FXLine *FX_CreateLineEx(const vec3_t start, const vec3_t end, const vec3_t startColour, const vec3_t endColour,
                        int shader, int flags, float textureLength, float width, float widthRate, float startAlpha,
                        float endAlpha, float life);
FXQuad *FX_CreateQuad(const vec3_t origin, const vec3_t normal, const vec3_t velocity, const vec3_t acceleration,
                      float scale, float scaleRate, float startAlpha, float endAlpha, float roll, float rollRate,
                      float elasticity, float life, int shader);   // velocity and acceleration or null
FXBezier *FX_CreateBezier(const vec3_t start, const vec3_t end, const vec3_t control1, const vec3_t control2,
                          const vec3_t controlVelocity1, const vec3_t controlVelocity2, float width, float widthRate,
                          float startAlpha, float endAlpha, float life, const vec3_t controlAcceleration1,
                          const vec3_t controlAcceleration2, int shader, int flags);   // the motions or null
FXElectricity *FX_CreateElectricity(const vec3_t start, const vec3_t end, int shader, int flags,
                                    float textureLength, float width, float widthRate, float startAlpha,
                                    float endAlpha, float life);

void CG_OrbitingGlowThink(centity_t *cent);   // a swarm's glows circling its entity
