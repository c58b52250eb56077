// What an effect left behind, read from the effect table, the local-entity pool, the camera and
// the fake host's calls: the primitives by class and shader, the explosions, pieces and lights,
// the sounds started, the prints and the camera shake.
#pragma once
#include "cgame/cg_camera.h"
#include "tests/fx/fx_fixture.h"

#include <map>
#include <set>

struct effectScene_t {
    std::map<std::string, int> primitives;   // class name -> count
    std::set<int> shaders;                   // of every primitive that draws
    int models = 0, sprites = 0, pieces = 0, lights = 0;   // local entities by type
    std::vector<intptr_t> sounds;            // the sound handles started, in order
    std::vector<std::string> prints;
    float shake = 0;
};

inline const char *ClassOf(FXPrimitive *p) {
    if (dynamic_cast<FXTrail *>(p))
        return "trail";
    if (dynamic_cast<FXSprite *>(p))
        return "sprite";
    if (dynamic_cast<FXElectricity *>(p))
        return "bolt";
    if (dynamic_cast<FXBezier *>(p))
        return "curve";
    if (dynamic_cast<FXLine *>(p))
        return "line";
    if (dynamic_cast<FXTri *>(p))
        return "tri";
    if (dynamic_cast<FXQuad *>(p))
        return "quad";
    if (dynamic_cast<FXSpawner *>(p))
        return "spawner";
    if (dynamic_cast<FXCylinder *>(p))
        return "cylinder";
    if (dynamic_cast<FXParticle *>(p))
        return "particle";
    return "other";
}

inline effectScene_t ReadScene(const FakeCgameHost &host) {
    effectScene_t scene;
    for (const fxSlot_t &slot : fxEffects)
        if (slot.primitive) {
            const char *kind = ClassOf(slot.primitive);
            scene.primitives[kind]++;
            if (std::string(kind) != "spawner")   // a spawner draws nothing of its own
                scene.shaders.insert(slot.primitive->shader);
        }
    localEntity *head = CG_ActiveLocalEntities();
    for (localEntity *le = head->next; le != head; le = le->next) {
        scene.models += le->leType == LE_ANIM_MODEL;
        scene.sprites += le->leType == LE_GROW_SPRITE;
        scene.pieces += le->leType == LE_PIECE;
        scene.lights += le->leType == LE_TEMP_LIGHT;
    }
    for (const fakeCgameCall &c : host.calls)
        if (c.call == CG_S_PLAY_SOUND)
            scene.sounds.push_back(c.words[3]);
    scene.prints = host.Texts(CG_PRINT_TEXT);
    scene.shake = camera.shakeIntensity;
    return scene;
}

// A fresh pool and camera before an effect is read.
inline void ClearScene(FakeCgameHost &host) {
    FX_ResetEffects();
    CG_InitLocalEntities();
    CG_InitMarkPolys();
    camera.shakeIntensity = 0;
    host.Forget();
}
