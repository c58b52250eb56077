// What an effect left behind, read from the effect table, the local-entity pool, the camera and
// the fake host's calls: the primitives by class and shader, the explosions, pieces and lights,
// the sounds started, the prints and the camera shake.
#pragma once
#include "cgame/cg_camera.h"
#include "tests/fx/fx_fixture.h"

#include <algorithm>
#include <functional>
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

// One row of an effect family's table: the effect with its arguments, the random mode of the
// first draw, the frame time, and what it must leave behind.
struct EffectRow {
    const char *what;
    std::function<void()> effect;
    randomMode_t mode;
    int frameTime;
    std::map<std::string, std::pair<int, int>> primitives;   // class -> least and most
    std::vector<const char *> shaders;                       // of the drawing primitives; none: not checked
    int models, pieces;                                      // model explosions, thrown pieces
    std::vector<const char *> sounds;
    bool shakes;
    const char *print;   // a print that must appear, or null
};

inline void CheckRow(FakeCgameHost &host, const EffectRow &row, void (*seedFor)(randomMode_t)) {
    SCOPED_TRACE(row.what);
    ClearScene(host);
    cg.frametime = row.frameTime;
    seedFor(row.mode);
    row.effect();
    const effectScene_t scene = ReadScene(host);
    for (const auto &[name, count] : scene.primitives) {
        const auto wanted = row.primitives.find(name);
        ASSERT_NE(wanted, row.primitives.end()) << "an unexpected " << name;
        EXPECT_GE(count, wanted->second.first) << name;
        EXPECT_LE(count, wanted->second.second) << name;
    }
    for (const auto &[name, range] : row.primitives)
        EXPECT_TRUE(scene.primitives.count(name) || range.first == 0) << "no " << name;
    std::set<int> shaders;
    for (const char *name : row.shaders)
        shaders.insert(host.HandleOf(name));
    if (!row.shaders.empty()) {   // none named: a later random draw picks them
        EXPECT_EQ(scene.shaders, shaders);
    }
    EXPECT_EQ(scene.models, row.models);
    EXPECT_EQ(scene.pieces, row.pieces);
    std::vector<intptr_t> sounds;
    for (const char *name : row.sounds)
        sounds.push_back(host.HandleOf(name));
    EXPECT_EQ(scene.sounds, sounds);
    EXPECT_EQ(scene.shake > 0, row.shakes);
    if (row.print) {
        EXPECT_NE(std::find(scene.prints.begin(), scene.prints.end(), row.print), scene.prints.end());
    }
}
