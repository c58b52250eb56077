// Characters: their client info and voices, how their bodies and heads turn, and how a player or
// NPC entity goes into the scene.
#include "ents_fixture.h"
#include "fx/fx_local.h"

#include <cmath>
#include <cstring>

namespace {

// ---- client info and custom sounds

class ClientInfoTest : public EntsTest {
protected:
    gameClient_t clients[2]{};
    void SetUp() override {
        EntsTest::SetUp();
        memset(clients, 0, sizeof clients);
        entities[0].client = &clients[0];
        entities[3].client = &clients[1];
    }
    // The cvar hook sits in a global import table, so one test's answer would otherwise reach the
    // next. It comes off before the base class takes its own part down.
    void TearDown() override {
        gameImports.GetCvar = nullptr;
        EntsTest::TearDown();
    }
    // Two steps are needed: the text goes into the host's config strings, and the copy then
    // refreshes the client game's own game state from the host. Setting the string alone would
    // leave the old text in that copy.
    void SetPlayerInfo(const char *text) {
        host.configStrings[CS_PLAYERS] = text;
        cgi_CopyGameState(&cgLevel.gameStateCopy);
    }
    int Slot(int n, int slot) { return gameEntities[n].client->clientInfo.media[CI_CUSTOM_SOUNDS + slot]; }
};

TEST_F(ClientInfoTest, ThePlayersInfoNamesItsPartsAndItsBasicVoice) {
    SetPlayerInfo("n\\Vessik\\t\\1\\headModel\\vessik/default\\torsoModel\\dravex/blue"
                  "\\legsModel\\dravex/default\\sex\\m\\hc\\150");
    clients[0].clientInfo.media[CI_INFO_VALID] = 1;
    CG_ParsePlayerInfo(0);
    const clientAnimFields_t &parts = BG_ClientAnimFields(&clients[0]);
    EXPECT_STREQ(parts.headModel, "vessik/default");
    EXPECT_STREQ(parts.torsoModel, "dravex/blue");
    EXPECT_STREQ(parts.legsModel, "dravex/default");
    EXPECT_EQ(clients[0].clientInfo.media[CI_TEAM], 1);
    EXPECT_EQ(clients[0].clientInfo.media[CI_HANDICAP], 150);
    EXPECT_EQ(clients[0].clientInfo.media[CI_INFO_VALID], 0) << "valid again once its models are registered";
    EXPECT_EQ(Slot(0, 0), host.HandleOf("sound/voice/vessik/misc/death1.wav"));
    EXPECT_EQ(Slot(0, 9), host.HandleOf("sound/voice/vessik/misc/fall1.wav"));
    // HandleOf gives 0 for a name that was not registered, so the equality above would also hold
    // between two zeros; this rules that out.
    EXPECT_NE(Slot(0, 9), 0);
}

TEST_F(ClientInfoTest, AFemalePlayerSpeaksWithTheOtherVoice) {
    // The lambda captures nothing, so the cvar it returns and that cvar's string are static. It
    // gives this same cvar whatever name is asked for.
    static char female[] = "Female";
    static cvar_t sex{};
    sex.string = female;
    gameImports.GetCvar = [](const char *, const char *, int) { return &sex; };
    SetPlayerInfo("n\\Teova\\legsModel\\dravex/default");
    CG_ParsePlayerInfo(0);
    EXPECT_NE(Slot(0, 4), 0);
    EXPECT_EQ(Slot(0, 4), host.HandleOf("sound/voice/teova/misc/pain25.wav"));
}

TEST_F(ClientInfoTest, VoiceSetsRegisterFromTheirFoldersAndPlayByName) {
    clientInfo_t &ci = clients[1].clientInfo;
    // The client info points to these two local arrays, which is enough for one test, as SetUp
    // clears the clients for the next. No combat folder is given: the *anger1.wav case further
    // down needs a name that is listed but has an empty slot.
    char basic[] = "kral", extra[] = "crew";
    ci.customBasicSoundDir = basic;
    ci.customExtraSoundDir = extra;
    CG_LoadVoiceSounds(&ci);
    EXPECT_EQ(Slot(3, 5), host.HandleOf("sound/voice/kral/misc/pain50.wav"));
    EXPECT_EQ(Slot(3, 22), host.HandleOf("sound/voice/crew/misc/greeting1.wav"));
    EXPECT_EQ(Slot(3, 45), host.HandleOf("sound/voice/crew/misc/ff_3c.wav"));
    EXPECT_EQ(Slot(3, 10), 0) << "no combat folder: its slots stay empty";

    struct Case { const char *name; int kind; int slot; const char *why; } cases[] = {
        { "*pain50.wav", CUSTOM_SOUNDS_BASIC, 5, "a basic sound in the basic set" },
        { "*PAIN50.WAV", CUSTOM_SOUNDS_BASIC, 5, "case is ignored" },
        { "*greeting1.wav", CUSTOM_SOUNDS_ALL, 22, "any other kind looks through all four sets" },
        { "*ff_3c.wav", CUSTOM_SOUNDS_EXTRA, 45, "the last extra sound" },
    };
    for (const Case &c : cases) {
        host.Forget();
        CG_StartSoundByName(nullptr, 3, 2, c.name, c.kind);
        ASSERT_EQ(host.Count(CG_S_PLAY_SOUND), 1) << c.why;
        // In a play-sound call words[1] is the entity, words[2] the channel and words[3] the sound
        // handle. The log may hold other calls, so the one that plays is searched for.
        for (const fakeCgameCall &call : host.calls)
            if (call.call == CG_S_PLAY_SOUND) {
                EXPECT_EQ(call.words[1], 3) << c.why;
                EXPECT_EQ(call.words[2], 2) << c.why;
                EXPECT_EQ(call.words[3], Slot(3, c.slot)) << c.why;
            }
    }
    // A listed name with no handle is silent, and so is an empty name; a name that no searched set
    // lists is fatal, as the next test shows. A name without the leading asterisk goes round the
    // sets and is registered on the spot.
    host.Forget();
    CG_StartSoundByName(nullptr, 3, 0, "*anger1.wav", CUSTOM_SOUNDS_COMBAT);
    EXPECT_EQ(host.Count(CG_S_PLAY_SOUND), 0) << "an empty slot plays nothing";
    CG_StartSoundByName(nullptr, 3, 0, "", CUSTOM_SOUNDS_ALL);
    EXPECT_EQ(host.Count(CG_S_PLAY_SOUND), 0);
    CG_StartSoundByName(nullptr, 3, 0, "sound/world/hum.wav", CUSTOM_SOUNDS_ALL);
    EXPECT_EQ(host.Count(CG_S_PLAY_SOUND), 1) << "a plain name is registered and played";
    EXPECT_NE(host.HandleOf("sound/world/hum.wav"), 0);
}

TEST_F(ClientInfoTest, ACustomSoundNoSetListsIsFatal) {
    EXPECT_EQ(FatalOf([] { CG_StartSoundByName(nullptr, 3, 0, "*nope.wav", CUSTOM_SOUNDS_ALL); }),
              "Unknown custom sound: *nope.wav");
    EXPECT_EQ(FatalOf([] { CG_StartSoundByName(nullptr, 3, 0, "*pain50.wav", CUSTOM_SOUNDS_COMBAT); }),
              "Unknown custom sound: *pain50.wav")
        << "a kind looks only in its own set";
}

TEST_F(ClientInfoTest, AnEntityWithoutAClientSpeaksWithThePlayersVoice) {
    // 77 is a planted handle: slot 3 belongs to *jump1.wav, and reading 77 back proves the sound
    // came from the player's client and was not registered afresh. Entity 9 has no client of its
    // own.
    clients[0].clientInfo.media[CI_CUSTOM_SOUNDS + 3] = 77;
    host.Forget();
    CG_StartSoundByName(nullptr, 9, 0, "*jump1.wav", CUSTOM_SOUNDS_BASIC);
    ASSERT_EQ(host.Count(CG_S_PLAY_SOUND), 1);
    EXPECT_EQ(host.calls.back().words[3], 77);
}

TEST_F(ClientInfoTest, TeamMediaAreRegisteredByTeam) {
    CG_RegisterTeamMedia(TEAM_OMBRIX);
    EXPECT_NE(host.HandleOf("sound/ambience/spark6.wav"), 0);
    EXPECT_NE(host.HandleOf("ombrixShield"), 0);
    CG_RegisterTeamMedia(TEAM_BOTS);
    EXPECT_NE(host.HandleOf("models/chunks/warriorbot/leg.md3"), 0);
    EXPECT_NE(host.HandleOf("sound/enemies/scoutbot/explode3.mp3"), 0);
    // The log is emptied before the last two calls, so the check covers them alone: neither this
    // team nor the number 40 has media to register, and both must leave the host untouched.
    host.Forget();
    CG_RegisterTeamMedia(TEAM_HELMORAN);
    CG_RegisterTeamMedia(40);
    EXPECT_TRUE(host.calls.empty());
}

// ---- turning

class TurningTest : public CgameTest {
protected:
    void SetUp() override {
        CgameTest::SetUp();
        cg.frametime = 100;
    }
};

TEST_F(TurningTest, SwingAngleTurnsByRateAndClamps) {
    // Swing range -40..40, clamp -60..60, speed 0.1 a ms, 100 ms frames: a step of 10 degrees at
    // the plain rate, 5 at the halved and 20 at the doubled.
    struct Case { int mode; float from, to, result; int swingingAfter; const char *why; } cases[] = {
        { 0, 0, 10, 5, 1, "below half the swing range: half the rate" },
        { 0, 0, 20, 10, 1, "at half the swing range: the plain rate" },
        { 0, 0, 40, 20, 1, "at the swing maximum: the doubled rate" },
        { 0, 0, 3, 3, 1, "a step larger than the difference lands on the destination" },
        { 0, 0, 350, 355, 1, "negative differences mirror: 10 short turns by 5" },
        { 0, 0, 340, 350, 1, "20 short by 10" },
        { 0, 0, 320, 340, 1, "and 40 short by 20" },
        { 0, 0, 100, 41, 1, "beyond the clamp: one degree inside it from the destination" },
        { 0, 0, 260, 319, 1, "and mirrored" },
        { 3, 0, 30, 0, 0, "mode 3 never turns" },
        { 1, 0, 30, 0, 0, "mode 1 waits while the difference stays inside the swing range" },
        { 1, 0, 50, 20, 1, "and turns once it leaves it" },
        { 2, 0, 50, 0, 0, "mode 2 waits inside the clamp range" },
        { 2, 0, 70, 11, 1, "and turns once it leaves it" },
        { 0, 90, 90, 90, 0, "no difference: nothing swings" },
    };
    // The clamp goes by the difference there was before the step. Going to 70, the doubled step
    // alone would reach 20, which is 50 away and inside the range, yet the result is 70 - 59 = 11
    // because the angle started out 70 away. In the mirrored case 260 lies 100 below the start,
    // which gives 260 + 59 = 319.
    for (const Case &c : cases) {
        float angle = c.from;
        int swinging = 0;
        CG_SwingAngle(&angle, c.mode, &swinging, c.to, -40, 40, -60, 60, 0.1f);
        EXPECT_NEAR(angle, c.result, 1e-3) << c.why;
        EXPECT_EQ(swinging, c.swingingAfter) << c.why;
    }
}

// With both clamp ends at 0 no lag is allowed, so the angle covers all 70 degrees at once instead
// of the step of its rate.
TEST_F(TurningTest, SwingAngleSnapsWhenTheClampRangeIsClosed) {
    float angle = 10;
    int swinging = 1;
    CG_SwingAngle(&angle, 0, &swinging, 80, 0, 0, 0, 0, 0.1f);
    EXPECT_FLOAT_EQ(angle, 80);
}

TEST_F(TurningTest, MoveHeadAngleEasesAndStaysNearItsBase) {
    // Range -40..40, speed 0.1 a ms, 100 ms frames: a step of 10 times the scale.
    struct Case { float from, to, base, result; const char *why; } cases[] = {
        { 0, 5, 0, 2.5f, "under a quarter of the range: a quarter step" },
        { 0, 20, 0, 5, "half the range: half a step" },
        { 0, 100, 0, 20, "beyond twice the range: a double step" },
        { 0, 100, 90, 50, "a double step, then kept within the range of the base" },
        { 0, 355, 0, 355, "a small negative difference moves by half a step at most" },
        { 0, 340, 0, 355, "a negative quarter: half a step" },
        { 0, 300, 0, 345, "between: the share of the range" },
        { 0, 200, 90, 50, "the other way round, kept within the range of the base" },
    };
    // The scale is the difference over the 40 of the range, kept between a quarter and 2 on the
    // way up: 5 gives 0.25, 20 gives 0.5, 100 gives 2. Downwards the least is a half, which is why
    // 5 short lands on 355 at once. For 60 short it is 1.5, a step of 15 to 345. The base's range
    // is applied last: 20 is below 90 - 40, so it becomes 50.
    for (const Case &c : cases) {
        float angle = c.from;
        CG_MoveHeadAngle(&angle, c.to, -40, 40, 0.1f, c.base);
        EXPECT_NEAR(angle, c.result, 1e-3) << c.why;
    }
}

// ---- drawing

class CharacterTest : public EntsTest {
protected:
    gameClient_t client{};
    // Made-up model handles, different from each other so that a drawn part can be found in the
    // scene by its model alone. NPC is an entity number, not a handle.
    enum { LEGS = 501, TORSO = 502, HEAD = 503, NPC = 7 };
    animFileSet_t savedSet{};

    void SetUp() override {
        EntsTest::SetUp();
        savedSet = animFileSets[0];
        memset(&animFileSets[0], 0, sizeof animFileSets[0]);
        memset(&client, 0, sizeof client);
        for (const char *name : { "cg_shadows", "cg_thirdPerson", "cg_noplayeranims", "cg_debuganim" })
            SetCvar(name, "0");
        SetCvar("cg_animspeed", "1");
        SetCvar("cg_swingSpeed", "0.3");
        SetCvar("cg_highlightDeathScripts", "NONE");
        in_camera = 0;
        cg.frametime = 50;
        cg.renderingThirdPerson = 0;
        clientInfo_t &ci = client.clientInfo;
        ci.media[CI_LEGS_MODEL] = LEGS;
        ci.media[CI_TORSO_MODEL] = TORSO;
        ci.media[CI_HEAD_MODEL] = HEAD;
        ci.media[CI_LEGS_SKIN] = 11;
        ci.media[CI_TORSO_SKIN] = 12;
        ci.media[CI_HEAD_SKIN] = 13;
        ci.media[CI_INFO_VALID] = 1;
        VectorSet(client.modelScale, 100, 100, 100);
        client.race = 1;
        // The client was zeroed, and zero is a valid entity number and a valid definition number:
        // left so, the look target would name the player and the slots bolt-on 0. Both need their
        // own empty values.
        client.lookTarget = ENTITYNUM_NONE;
        for (boltOnSlot_t &slot : client.boltOnSlots)
            slot.index = BOLTON_EMPTY;
        // The torso sits 2 above the legs and the head 22 above the torso. A character at height
        // 24 therefore has its torso at 26 and its head at 48, numbers that tests below rely on.
        Tag(LEGS, "tag_torso", 0, 0, 2);
        Tag(TORSO, "tag_head", 0, 0, 22);
    }
    void TearDown() override {
        in_camera = 0;
        animFileSets[0] = savedSet;
        EntsTest::TearDown();
    }
    void Tag(int model, const char *name, float x, float y, float z) {
        tagOrientation_t t{};
        VectorSet(t.origin, x, y, z);
        // The axes are the identity, so a tag only shifts what hangs on it, and offsets along a
        // chain of tags can simply be added.
        for (int i = 0; i < 3; i++)
            t.axis[i][i] = 1;
        host.tags[{ model, name }] = t;
    }
    // Builds a living character with what it needs to be drawn and hands back its client-side
    // entity. All characters made here share the one client, so a second call in a test goes on
    // with what the first left in it.
    centity_t &Character(int n, float x, float y, float z, float yaw = 0) {
        entityState &s = Put(n, ET_PLAYER, x, y, z);
        entities[n].client = &client;
        entities[n].health = 100;
        VectorSet(entities[n].maxs, 15, 15, 32);
        centity_t &cent = cg_entities[n];
        VectorSet(cent.lerpOrigin, x, y, z);
        VectorSet(cent.lerpAngles, 0, yaw, 0);
        // The turning and looking of an earlier test's body are not this one's.
        cent.legs = cent.torso = decltype(cent.legs){};
        cent.lookingDebounceTime = cent.painTime = 0;
        VectorClear(cent.lastHeadAngles);
        VectorClear(cent.headBob);
        VectorClear(cent.headBobTarget);
        // Legs and torso start out at the wanted yaw; otherwise the first frames would show them
        // swinging towards it, and what hangs on the torso would shift.
        cent.legs.yawAngle = cent.torso.yawAngle = yaw;
        s.clientNum = n;
        return cent;
    }
    // Gives the first match, or null when the model was not drawn. The pointer leads into the
    // recorded scene, so use it before the next host.Forget or drawing. After several draws
    // without a Forget it finds the oldest frame's part, not the latest.
    const refEntity *Model(int model) {
        for (const refEntity &r : host.sceneEntities)
            if (r.model == model)
                return &r;
        return nullptr;
    }
    int CountOf(int model) {
        int n = 0;
        for (const refEntity &r : host.sceneEntities)
            n += r.model == model;
        return n;
    }
    // A weapon the character can carry: its item (the first row) and its model.
    weaponDef_t &Carried(int weapon, char *classname, char *worldModel, const char *model) {
        // The item row keeps the two pointers it is given, so callers pass static arrays; the
        // model name is copied into the weapon's definition. itemTag, the weapon number, ties the
        // item to that definition.
        itemList[1] = itemEntry_t{};
        itemList[1].classname = classname;
        itemList[1].worldModel = worldModel;
        itemList[1].itemType = IT_WEAPON;
        itemList[1].itemTag = weapon;
        weaponDef_t &def = weaponData[weapon];
        snprintf(def.weaponmodel, sizeof def.weaponmodel, "%s", model);
        return def;
    }
};

TEST_F(CharacterTest, TheBodyHangsOnItsTagsAndWritesItsPoints) {
    centity_t &cent = Character(NPC, 100, 50, 24);
    CG_DrawCharacter(&cent);
    const refEntity *legs = Model(LEGS), *torso = Model(TORSO), *head = Model(HEAD);
    ASSERT_TRUE(legs && torso && head);
    EXPECT_EQ(host.sceneEntities.size(), 3u);
    EXPECT_FLOAT_EQ(legs->origin[2], 24);
    EXPECT_FLOAT_EQ(torso->origin[2], 26);
    EXPECT_FLOAT_EQ(head->origin[2], 48);
    EXPECT_EQ(legs->customSkin, 11);
    EXPECT_EQ(torso->customSkin, 12);
    EXPECT_EQ(head->customSkin, 13);
    EXPECT_EQ(legs->renderFlags, 0x80) << "an NPC is seen in every view; lit from its origin";
    EXPECT_FLOAT_EQ(cent.headPoint[2], 48);
    EXPECT_FLOAT_EQ(cent.torsoPoint[2], 26);
    // race 1 sees from 4 forward and 8 up of the head's origin, facing +x
    EXPECT_NEAR(client.eyePoint[0], 104, 1e-3);
    EXPECT_NEAR(client.eyePoint[1], 50, 1e-3);
    EXPECT_NEAR(client.eyePoint[2], 56, 1e-3);
}

TEST_F(CharacterTest, MissingPartsAndHiddenCharactersDrawLess) {
    int *media = client.clientInfo.media;
    struct Case { const char *why; std::function<void(centity_t &)> setUp; size_t drawn; } cases[] = {
        { "the whole body", [&](centity_t &) {}, 3 },
        { "without a legs model nothing is drawn", [&](centity_t &) { media[CI_LEGS_MODEL] = 0; }, 0 },
        { "without a head the legs and torso", [&](centity_t &) { media[CI_HEAD_MODEL] = 0; }, 2 },
        { "without a torso the legs alone", [&](centity_t &) { media[CI_TORSO_MODEL] = 0; }, 1 },
        { "an entity marked not drawn", [&](centity_t &c) { c.currentState.eFlags |= ES_NOT_DRAWN; }, 0 },
        { "a client whose models are not registered", [&](centity_t &) { media[CI_INFO_VALID] = 0; }, 0 },
        { "during a cinematic", [&](centity_t &) { in_camera = 1; }, 0 },
        { "during a cinematic with the camera flag",
          [&](centity_t &c) {
              in_camera = 1;
              c.currentState.eFlags |= 0x2;
          },
          3 },
    };
    for (const Case &c : cases) {
        // What an earlier case may have switched off is switched on again before setUp runs, so a
        // row holds just the changes it makes itself. Calling setUp sooner would undo the case.
        centity_t &cent = Character(NPC, 0, 0, 24);
        cent.currentState.eFlags = 0;
        in_camera = 0;
        media[CI_LEGS_MODEL] = LEGS;
        media[CI_TORSO_MODEL] = TORSO;
        media[CI_HEAD_MODEL] = HEAD;
        media[CI_INFO_VALID] = 1;
        c.setUp(cent);
        host.Forget();
        CG_DrawCharacter(&cent);
        EXPECT_EQ(host.sceneEntities.size(), c.drawn) << c.why;
    }
}

TEST_F(CharacterTest, WithoutAHeadTheEyesSitNearTheTopOfTheBox) {
    client.clientInfo.media[CI_HEAD_MODEL] = 0;
    centity_t &cent = Character(NPC, 0, 0, 24);
    CG_DrawCharacter(&cent);
    EXPECT_NEAR(client.eyePoint[2], 26 + 32 - 4, 1e-3);
}

TEST_F(CharacterTest, ALargerModelScaleStretchesTheLegsAndRaisesThem) {
    VectorSet(client.modelScale, 100, 100, 150);
    centity_t &cent = Character(NPC, 0, 0, 24);
    CG_DrawCharacter(&cent);
    const refEntity *legs = Model(LEGS);
    ASSERT_TRUE(legs);
    EXPECT_FLOAT_EQ(legs->origin[2], 24 + 12);
    // The 150 is a percentage and goes into the length of the up axis. An axis no longer of unit
    // length has to be announced with nonNormalizedAxes, or the renderer would take it for a unit
    // vector.
    EXPECT_FLOAT_EQ(legs->axis[2][2], 1.5f);
    EXPECT_EQ(legs->nonNormalizedAxes, 1);
}

TEST_F(CharacterTest, ThePlayersOwnBodyInFirstPersonIsLeftToMirrors) {
    centity_t &cent = Character(0, 0, 0, 24);
    CG_DrawCharacter(&cent);
    // The body is still handed to the renderer, because a mirror should show it; RF_THIRD_PERSON
    // keeps it out of the player's own view. The eye point stays at the zero of SetUp, which makes
    // the later 56 the work of the third-person draw.
    ASSERT_TRUE(Model(LEGS));
    EXPECT_EQ(Model(LEGS)->renderFlags & RF_THIRD_PERSON, RF_THIRD_PERSON);
    const float eyeBefore = client.eyePoint[2];
    EXPECT_EQ(eyeBefore, 0) << "the first-person body leaves the eye point to the view";

    host.Forget();
    SetCvar("cg_thirdPerson", "1");
    cg.renderingThirdPerson = 1;
    CG_DrawCharacter(&cent);
    ASSERT_TRUE(Model(LEGS));
    EXPECT_EQ(Model(LEGS)->renderFlags & RF_THIRD_PERSON, 0);
    EXPECT_NEAR(client.eyePoint[2], 56, 1e-3);
}

TEST_F(CharacterTest, ShadowsMarkTheFloorBelow) {
    SetCvar("cg_shadows", "1");
    // The fake trace lands 32 below its start, at 24 - 32 = -8 for this character, and the shadow
    // plane is put one unit above that, at -7.
    host.trace = [](traceResult_t *tr, const float *start, const float *end, const float *, const float *, int) {
        tr->fraction = 0.25f;
        VectorSet(tr->endpos, start[0], start[1], start[2] - 32);
        VectorSet(tr->plane.normal, 0, 0, 1);
    };
    centity_t &cent = Character(NPC, 0, 0, 24);
    CG_DrawCharacter(&cent);
    ASSERT_TRUE(Model(LEGS));
    EXPECT_FLOAT_EQ(Model(LEGS)->shadowPlane, -7);
    EXPECT_EQ(Model(LEGS)->renderFlags & 0x100, 0) << "projected shadows only with cg_shadows 3";
    SetCvar("cg_shadows", "3");
    host.Forget();
    CG_DrawCharacter(&cent);
    ASSERT_TRUE(Model(LEGS));
    EXPECT_EQ(Model(LEGS)->renderFlags & 0x100, 0x100);
}

TEST_F(CharacterTest, AWakeRipplesWhereTheBodyMeetsTheWater) {
    SetCvar("cg_shadows", "2");
    // Both hooks capture surface by reference, so raising it later moves the water for the
    // contents test and the trace together. With the origin at 24 and the head at 48, a surface at
    // 10 leaves the upper body dry.
    float surface = 10;
    host.contents = [&](const float *point, int) { return point[2] < surface ? 0x20 : 0; };
    host.trace = [&](traceResult_t *tr, const float *start, const float *end, const float *, const float *, int) {
        tr->fraction = (start[2] - surface) / (start[2] - end[2]);
        VectorSet(tr->endpos, start[0], start[1], surface);
    };
    centity_t &cent = Character(NPC, 0, 0, 24);
    CG_DrawCharacter(&cent);
    ASSERT_EQ(host.polygons.size(), 1u) << "standing in water up to the waist";
    EXPECT_EQ(host.polygons[0].shader, host.HandleOf("wake"));
    ASSERT_EQ(host.polygons[0].verts.size(), 4u);
    EXPECT_FLOAT_EQ(host.polygons[0].verts[0].xyz[2], 10);
    EXPECT_FLOAT_EQ(host.polygons[0].verts[2].xyz[0], 32);

    surface = 100;   // under water to above the head: no wake
    host.Forget();
    CG_DrawCharacter(&cent);
    EXPECT_TRUE(host.polygons.empty());
}

TEST_F(CharacterTest, PowerupShellsAndTheirEnds) {
    centity_t &cent = Character(NPC, 0, 0, 24);
    // A disruptor that has run out leaves nothing and hides the entity for good.
    client.ps.powerups[5] = cg.time - 1;
    cent.currentState.powerups = 0x20;
    CG_DrawCharacter(&cent);
    EXPECT_EQ(CountOf(LEGS), 0);
    EXPECT_EQ(client.ps.eFlags & ES_NOT_DRAWN, ES_NOT_DRAWN);

    // A running disruptor draws no plain body, only its shell, white and clear.
    client.ps.eFlags = 0;
    client.ps.powerups[5] = cg.time + 5000;
    host.Forget();
    CG_DrawCharacter(&cent);
    ASSERT_EQ(CountOf(LEGS), 1);
    EXPECT_EQ(Model(LEGS)->customShader, host.HandleOf("powerups/disruptor"));
    EXPECT_EQ(Model(LEGS)->shaderRGBA[3], 0);

    // The ombrix shield adds its shell over the plain body.
    client.ps.powerups[5] = 0;
    cent.currentState.powerups = 0x80;
    host.Forget();
    CG_DrawCharacter(&cent);
    EXPECT_EQ(CountOf(LEGS), 2);
    EXPECT_EQ(host.sceneEntities[1].customShader, host.HandleOf("gfx/effects/ombrixfullbodyshield"));
}

TEST_F(CharacterTest, AHeadWithExpressionsTalksBlinksAndDies) {
    client.clientInfo.media[CI_HEAD_SKIN_VARIANTS] = 1;
    static int voices[MAX_GENTITIES];
    memset(voices, 0, sizeof voices);
    // Voice levels are read through this pointer, indexed by entity number, so the array covers
    // MAX_GENTITIES. It is static and is unhooked at the end, as the pointer would otherwise go on
    // into other tests.
    gameImports.voiceLevels = voices;
    centity_t &cent = Character(NPC, 0, 0, 24);
    struct Case { int voice, health; float blink; int offset; const char *why; } cases[] = {
        { 2, 100, 99999, 2, "talking shows the mouth's level" },
        { 0, 0, 99999, 3, "dead" },
        { 0, 100, 99999, 0, "idle" },
        { 0, 100, 500, 1, "a due blink" },
    };
    for (const Case &c : cases) {
        voices[NPC] = c.voice;
        entities[NPC].health = c.health;
        // 99999 lies far ahead of cg.time, so the face changes given that time cannot come due. A
        // blink time of 500 has already passed and is due at once.
        cent.faceBlinkTime = c.blink;
        cent.faceFrownTime = cent.faceAuxTime = 99999;
        EXPECT_EQ(CG_ChooseHeadSkinOffset(&cent), c.offset) << c.why;
    }
    gameImports.voiceLevels = nullptr;
}

TEST_F(CharacterTest, AMotionPathSnapsTheBodyToItsYaw) {
    centity_t &cent = Character(NPC, 0, 0, 24, 0);
    cent.currentState.eFlags |= EF_VIEW_LOCKED;
    BG_ClientAnimFields(&client).torsoYawRangeLeft = BG_ClientAnimFields(&client).torsoYawRangeRight = 60;
    BG_ClientAnimFields(&client).headYawRangeLeft = BG_ClientAnimFields(&client).headYawRangeRight = 60;
    cent.lerpAngles[1] = 90;
    vec3_t legs[3], torso[3], head[3];
    CG_PlayerAngles(&cent, legs, torso, head);
    EXPECT_NEAR(cent.legs.yawAngle, 31, 1e-3) << "90 degrees is past the legs' clamp of 60: one degree inside it";

    // A truvNextTime still ahead marks the entity as moving along a path. The body then takes the
    // yaw outright, without rate or clamp: the legs go from the 31 of the first call to 90 in one
    // go.
    entities[NPC].truvNextTime = cg.time + 1000;
    CG_PlayerAngles(&cent, legs, torso, head);
    EXPECT_FLOAT_EQ(cent.legs.yawAngle, 90);
    EXPECT_FLOAT_EQ(cent.torso.yawAngle, 90);
}

TEST_F(CharacterTest, TheTorsoTurnsAtTheNPCsTurnScale) {
    // Yaw speed 150: the legs turn a degree a ms; the torso, 30 degrees off with a swing range of
    // 18, at the doubled rate: 100 degrees in a 50 ms frame, capped at the 30 it lacks.
    struct Case { float turnScale, torsoYaw; const char *why; } cases[] = {
        { 0, 30, "no turn scale: the legs' speed" },
        { 1, 100.0f / 6, "turn scale 1: a sixth of it" },
        { 3, 30, "turn scale 3: half of it, still enough" },
    };
    // The share is turnScale / 6 of the doubled rate: 1 gives 100 / 6 = 16.7 degrees in the frame;
    // 3 gives 50, more than the 30 missing, so the torso arrives. A scale of 0 does not stop the
    // torso but stands for the legs' speed.
    for (const Case &c : cases) {
        npcInfo_t npc{};
        npc.stats.yawSpeed = 150;
        npc.turnScale = c.turnScale;
        centity_t &cent = Character(NPC, 0, 0, 24, 0);
        entities[NPC].NPC = &npc;
        cent.currentState.eFlags |= EF_VIEW_LOCKED;
        BG_ClientAnimFields(&client).torsoYawRangeLeft = BG_ClientAnimFields(&client).torsoYawRangeRight = 60;
        BG_ClientAnimFields(&client).headYawRangeLeft = BG_ClientAnimFields(&client).headYawRangeRight = 60;
        cent.lerpAngles[1] = 30;
        cent.torso.yawing = 0;
        vec3_t legs[3], torso[3], head[3];
        CG_PlayerAngles(&cent, legs, torso, head);
        EXPECT_NEAR(cent.torso.yawAngle, c.torsoYaw, 1e-3) << c.why;
        // npc lives only for this round of the loop, so the entity must let go of it before it is
        // gone.
        entities[NPC].NPC = nullptr;
    }
}

TEST_F(CharacterTest, TheHeadTurnsToItsLookTargetWithinItsRangeAndTheTorsoFollows) {
    gameClient_t other{};
    entities[9].isUsed = 1;
    entities[9].client = &other;
    VectorSet(other.eyePoint, 0, 400, 56);   // well to the character's left
    client.lookTarget = 9;
    centity_t &cent = Character(NPC, 0, 0, 24);
    // Sixty frames of 50 ms give three seconds, enough for the head to come to rest. The target
    // lies at a yaw of about 90, beyond what the head may turn, so it stops at the limit of 70 /
    // 1.25 = 56.
    for (int frame = 0; frame < 60; frame++) {
        cg.time += 50;
        CG_DrawCharacter(&cent);
    }
    // The head yaw range of a character without its own is 70 either way, kept within 70 / 1.25.
    EXPECT_NEAR(cent.lastHeadAngles[1], 56, 1e-3);
    const refEntity *torso = nullptr, *head = nullptr;
    // No Forget is called between frames, so the scene holds the parts of all sixty. Going through
    // to the end keeps the last match, the latest frame; Model() would give the first.
    for (const refEntity &r : host.sceneEntities) {
        torso = r.model == TORSO ? &r : torso;
        head = r.model == HEAD ? &r : head;
    }
    ASSERT_TRUE(torso && head);
    const float torsoYaw = std::atan2(torso->axis[0][1], torso->axis[0][0]) * 180 / float(M_PI);
    const float headYaw = std::atan2(head->axis[0][1], head->axis[0][0]) * 180 / float(M_PI);
    EXPECT_GT(torsoYaw, 10) << "the torso turns part of the way";
    EXPECT_LT(torsoYaw, 30);
    EXPECT_NEAR(headYaw, 56, 0.1) << "the head, hung on the torso, faces where it looks";

    client.lookTarget = ENTITYNUM_NONE;   // looking ends; a second later the head faces the view
    for (int frame = 0; frame < 30; frame++) {
        cg.time += 50;
        CG_DrawCharacter(&cent);
    }
    EXPECT_NEAR(cent.lastHeadAngles[1], 0, 1e-3);
}

TEST_F(CharacterTest, TheDroneFiresItsLaserFromItsMuzzleAndBurnsItsThrusters) {
    client.race = 8;
    char type[] = "HunterSeeker";
    entities[NPC].NPC_type = type;
    Tag(LEGS, "tag_weapon3", 10, 0, 0);
    Tag(LEGS, "tag_weapon2", 0, 10, 0);
    for (const char *t : { "tag_thruster1", "tag_thruster2", "tag_thruster3" })
        Tag(LEGS, t, -8, 0, 0);
    centity_t &cent = Character(NPC, 100, 0, 24);
    // 0x200 asks for a shot and is taken off once the beam is out, so the second draw, with no new
    // flag, sends none.
    entities[NPC].state.eFlags = 0x200 | 1;
    CG_DrawCharacter(&cent);
    EXPECT_FLOAT_EQ(client.muzzlePoint[0], 110) << "tag_weapon3 while count is 0";
    EXPECT_EQ(client.muzzlePointTime, cg.time);
    const std::vector<fxRequest_t> beams = Requests("FX_DroneLaserBeam");
    ASSERT_EQ(beams.size(), 1u) << "one beam: the effect draws its own pair of lines";
    EXPECT_FLOAT_EQ(beams[0].points[0][0], 110) << "from the muzzle";
    EXPECT_FLOAT_EQ(beams[0].points[1][0], 110 + 1024) << "nothing hit: the full reach";
    EXPECT_EQ(entities[NPC].state.eFlags & 0x200, 0) << "one shot a firing flag";
    const std::vector<fxRequest_t> flames = Requests("FX_DroneThrusterFlame");
    ASSERT_EQ(flames.size(), 3u);
    EXPECT_EQ(flames[0].flags, 1);
    EXPECT_FLOAT_EQ(flames[0].points[0][0], 92);
    EXPECT_EQ(host.Count(CG_S_ADD_LOOP_SOUND), 1);

    fxRequests.clear();
    entities[NPC].count = 1;
    CG_DrawCharacter(&cent);
    EXPECT_FLOAT_EQ(client.muzzlePoint[1], 10) << "tag_weapon2 once count is set";
    EXPECT_TRUE(Requests("FX_DroneLaserBeam").empty());
}

TEST_F(CharacterTest, TheHeldWeaponFlashesAfterAShotAndGivesTheMuzzle) {
    static char cls[] = "weapon_zelk", world[] = "models/weapons2/zelk/world.md3";
    weaponDef_t &def = Carried(WP_ZELK, cls, world, "models/weapons2/zelk/zelk.md3");
    snprintf(def.firingsound, sizeof def.firingsound, "sound/weapons/zelk/loop.wav");
    snprintf(def.stopsound, sizeof def.stopsound, "sound/weapons/zelk/stop.wav");
    VectorSet(def.flashcolor, 1, 0.5f, 0);
    host.missing.insert("models/weapons2/zelk/zelk_flash2.md3");   // one flash, no variant to pick
    CG_RegisterWeapon(WP_ZELK);
    const weaponInfo_t &w = cgWeapons[WP_ZELK];
    Tag(TORSO, "tag_weapon", 5, 0, 10);
    // This has to follow CG_RegisterWeapon: the handle of the world model, which the tag is filed
    // under, is not known before.
    Tag(w.worldModel, "tag_flash", 20, 0, 0);
    client.ps.ammo[AMMO_ZELTOR] = 10;
    centity_t &cent = Character(NPC, 100, 0, 24);
    cent.currentState.weapon = WP_ZELK;
    // Three draws follow one shot through: an old flash time without firing, a flash time of now
    // with EF_FIRING, and the flag gone again. wasFiring carries the firing state from one draw to
    // the next, and its 1 with the flag gone brings the stop sound. The muzzle adds up to 100 + 5
    // + 20 = 125.
    cent.muzzleFlashTime = cg.time - 100;
    cent.wasFiring = 0;
    host.Forget();
    CG_DrawCharacter(&cent);
    const refEntity *gun = Model(w.worldModel);
    ASSERT_NE(gun, nullptr) << "the weapon hangs on the torso";
    EXPECT_NEAR(gun->origin[0], 105, 0.5f);   // the torso may still be turning a little
    EXPECT_EQ(CountOf(w.flashModel), 0) << "no flash long after the shot";
    EXPECT_NEAR(client.muzzlePoint[0], 125, 1) << "the muzzle is the weapon's tag_flash all the same";
    EXPECT_EQ(client.muzzlePointTime, cg.time);

    host.Forget();
    cent.muzzleFlashTime = cg.time;
    cent.currentState.eFlags = EF_FIRING;
    CG_DrawCharacter(&cent);
    ASSERT_EQ(CountOf(w.flashModel), 1) << "the flash right after the shot";
    EXPECT_EQ(Model(w.flashModel)->renderFlags, 0xc0);
    EXPECT_EQ(host.lights.size(), 1u) << "with the weapon's flash light";
    EXPECT_EQ(host.Count(CG_S_ADD_LOOP_SOUND), 1) << "the firing loop";
    EXPECT_EQ(cent.wasFiring, 1);

    host.Forget();
    cent.currentState.eFlags = 0;
    CG_DrawCharacter(&cent);
    ASSERT_EQ(host.Count(CG_S_PLAY_SOUND), 1) << "firing stopped: the stop sound";
    EXPECT_EQ(cent.wasFiring, 0);
}

TEST_F(CharacterTest, TheDrawnFramesComeFromTheAnimation) {
    animFileSets[0].animations[BOTH_WALK1] = { 30, 4, 0, 100, 100 };
    centity_t &cent = Character(NPC, 0, 0, 24);
    client.ps.legsAnim = client.ps.torsoAnim = BOTH_WALK1;
    cent.currentState.legsAnim = cent.currentState.torsoAnim = BOTH_WALK1;
    // Without the reset the body could keep the frames of the animation it had, and the steps
    // below would not count from the start of this one.
    CG_ResetPlayerAnimation(&cent, &client.clientInfo);   // as a character coming into view
    for (int t = 1000; t <= 1200; t += 100) {
        cg.time = t;
        // Forgetting the scene each time leaves the last frame alone in it, which is the one
        // Model() finds. At 1000 the body shows 30, at 1100 31 and at 1200 32, with 31 as the
        // frame it blends from.
        host.Forget();
        CG_DrawCharacter(&cent);
    }
    ASSERT_TRUE(Model(LEGS) && Model(TORSO));
    EXPECT_EQ(Model(LEGS)->frame, 32);
    EXPECT_EQ(Model(LEGS)->oldFrame, 31);
    EXPECT_EQ(Model(TORSO)->frame, 32);
    EXPECT_EQ(BG_ClientAnimFields(&client).torsoFrame, 32);
}

// ---- what hangs on the body and what the body leaves behind

class CharacterExtrasTest : public CharacterTest {
protected:
    boltOnDef_t savedDefs[MAX_BOLTON_DEFS]{};
    int savedCount = 0;
    npcInfo_t npc{};
    void SetUp() override {
        CharacterTest::SetUp();
        memcpy(savedDefs, boltOnDefs, sizeof savedDefs);
        savedCount = numBoltOnDefs;
        memset(&npc, 0, sizeof npc);
        // Effects are killed on both sides of a test: before, so that the counts start without
        // leftovers, and after, so that none of this test's effects go on.
        FX_KillAllEffects();
    }
    void TearDown() override {
        FX_KillAllEffects();
        memcpy(boltOnDefs, savedDefs, sizeof savedDefs);
        numBoltOnDefs = savedCount;
        host.lightAt = nullptr;
        CharacterTest::TearDown();
    }
    void Define(int n, int modelIndex, int target, const char *tag, float up) {
        boltOnDef_t &d = boltOnDefs[n];
        memset(&d, 0, sizeof d);
        d.modelIndex = modelIndex;
        VectorSet(d.scale, 100, 100, 100);
        d.targetModel = target;
        snprintf(d.targetTag, sizeof d.targetTag, "%s", tag);
        d.originOffset[2] = up;
        if (numBoltOnDefs <= n)
            numBoltOnDefs = n + 1;
    }
    using CharacterTest::CountOf;
    // Counts effect requests by name, while the inherited CountOf counts scene entities by model.
    // A member of the same name hides the base's, hence the using line.
    int CountOf(const char *what) const {
        int n = 0;
        for (const fxRequest_t &r : fxRequests)
            n += r.what == what;
        return n;
    }
};

TEST_F(CharacterExtrasTest, BoltOnsHangOnThePartTheirDefinitionNames) {
    Tag(HEAD, "tag_cap", 0, 0, 10);
    Define(0, 3, 2, "tag_cap", 2);      // model 333 on the head, 2 units above its tag
    Define(1, 4, 3, "tag_flash", 0);    // model 444 on the weapon, which this body does not carry
    Define(2, 4, 7, "tag_none", 0);     // a target no body has
    client.boltOnSlots[0].index = 0;
    client.boltOnSlots[3].index = 1;
    client.boltOnSlots[4].index = 2;
    client.boltOnSlots[5].index = 40;   // outside the table
    centity_t &cent = Character(NPC, 100, 50, 24);
    CG_DrawCharacter(&cent);
    ASSERT_EQ(CountOf(333), 1) << "the head's bolt-on is drawn";
    EXPECT_EQ(CountOf(444), 0) << "no weapon to hang on, no target, no definition: nothing";
    const refEntity *cap = Model(333);
    EXPECT_FLOAT_EQ(cap->origin[0], 100);
    EXPECT_FLOAT_EQ(cap->origin[2], 48 + 10 + 2);
    EXPECT_FLOAT_EQ(client.boltOnSlots[0].origin[2], 60) << "the slot keeps where the model went";
}

TEST_F(CharacterExtrasTest, ABoltOnBeamingInWearsTheBeamShellForItsTime) {
    Define(0, 3, 1, "tag_belt", 0);
    boltOnSlot_t &slot = client.boltOnSlots[0];
    slot.index = 0;
    slot.beamFlags = 1;
    slot.beamTime = 500;
    centity_t &cent = Character(NPC, 0, 0, 24);
    // 2500 is past 500 + 1900 = 2400, so this draw is the last with the shell: it still goes into
    // the scene, and the flag is cleared in the same call. The shader time is (500 + 2000) / 1000
    // = 2.5.
    cg.time = 2500;
    CG_DrawCharacter(&cent);
    ASSERT_EQ(CountOf(333), 2) << "the model and its shell";
    EXPECT_EQ(host.sceneEntities.back().customShader, host.HandleOf("powerups/beamEffect"));
    EXPECT_FLOAT_EQ(host.sceneEntities.back().shaderTime, 2.5f) << "timed from two seconds after its start";
    EXPECT_EQ(slot.beamFlags & 1, 0) << "past start + 1900 the beam ends";
    host.Forget();
    CG_DrawCharacter(&cent);
    EXPECT_EQ(CountOf(333), 1);
}

TEST_F(CharacterExtrasTest, ABeamingCharacterGrowsAndShrinksOverHalfASecond) {
    struct Case { int race, team, flag, elapsed; float x, z; bool flagLeft; const char *why; } cases[] = {
        { 6, 0, 0x100000, 250, 50, 100, true, "half-way in: half as wide" },
        { 7, 0, 0x100000, 600, 100, 100, false, "in: full size and the flag is done" },
        { 1, TEAM_FORGE, 0x200000, 100, 80, 100, true, "the forge team shrinks out" },
        { 6, 0, 0x200000, 500, 1, 1, false, "out: a speck and the flag is done" },
        { 1, 0, 0x100000, 250, 100, 100, true, "other races do not beam this way" },
    };
    // The size runs linearly over 500 ms: 250 ms in gives 50 per cent, and 100 ms of shrinking
    // leaves 100 - 20 = 80. The two horizontal scales change on the way while the height stays at
    // 100; at the end of the way out all three become 1, not 0.
    for (const Case &c : cases) {
        client.race = c.race;
        client.playerTeam = c.team;
        VectorSet(client.modelScale, 100, 100, 100);
        centity_t &cent = Character(NPC, 0, 0, 24);
        // The flag is kept in two places, the entity's state and the client's, and both must be
        // cleared together when the beam is over. state.time holds the moment it began.
        entities[NPC].state.eFlags = c.flag;
        client.ps.eFlags = c.flag;
        entities[NPC].state.time = cg.time - c.elapsed;
        CG_DrawCharacter(&cent);
        EXPECT_FLOAT_EQ(client.modelScale[0], c.x) << c.why;
        EXPECT_FLOAT_EQ(client.modelScale[1], c.x) << c.why;
        EXPECT_FLOAT_EQ(client.modelScale[2], c.z) << c.why;
        EXPECT_EQ((entities[NPC].state.eFlags & c.flag) != 0, c.flagLeft) << c.why;
        EXPECT_EQ((client.ps.eFlags & c.flag) != 0, c.flagLeft) << c.why;
    }
}

TEST_F(CharacterExtrasTest, TheAssimilatorsTubesReachOnlyANearVictim) {
    static char cls[] = "weapon_assimilator", world[] = "models/weapons2/assimilator/world.md3";
    Carried(WP_OMBRIX_ASSIMILATOR, cls, world, "models/weapons2/assimilator/assimilator.md3");
    gameClient_t victim{};
    entities[3].client = &victim;
    entities[3].state.number = 3;
    Tag(TORSO, "tag_lhand", 0, 10, 12);   // the hand at (0, 10, 38)
    struct Case { float victimX; bool assimilating; int tubes; const char *why; } cases[] = {
        { 20, true, 2, "20 units away: two tubes" },
        { 25, true, 0, "beyond 24 units: none" },
        { 20, false, 0, "not assimilating: none" },
    };
    for (const Case &c : cases) {
        centity_t &cent = Character(NPC, 0, 0, 24);
        cent.currentState.weapon = WP_OMBRIX_ASSIMILATOR;
        entities[NPC].enemy = &entities[3];
        G_ClientAssimilating(&client) = c.assimilating ? CLIENT_ASSIMILATING : 0;
        // The torso point is level with the hand, so its distance is victimX alone. The head point
        // is 52 higher and farther off in all three rows, so the tube's end shows which of the two
        // was chosen.
        VectorSet(cg_entities[3].torsoPoint, c.victimX, 10, 38);
        VectorSet(cg_entities[3].headPoint, c.victimX, 10, 90);
        fxRequests.clear();
        CG_DrawCharacter(&cent);
        ASSERT_EQ(CountOf("FX_CreateBezier"), c.tubes) << c.why;
        if (c.tubes) {
            const fxRequest_t &tube = fxRequests.back();
            EXPECT_FLOAT_EQ(tube.points[1][0], c.victimX) << "to the victim's nearer point";
            EXPECT_FLOAT_EQ(tube.points[1][2], 38);
        }
    }
}

TEST_F(CharacterExtrasTest, TheTendrilsTrailAStrikeFromItsSecondFrame) {
    animFileSets[0].animations[BOTH_MELEE1] = { 221, 3, 0, 100, 100 };
    client.race = 10;
    Tag(TORSO, "tag_rhand", 0, -10, 10);
    Tag(TORSO, "tag_weapon2", 8, -10, 10);
    Tag(TORSO, "tag_lhand", 0, 10, 10);
    Tag(TORSO, "tag_weapon", 8, 10, 10);
    centity_t &cent = Character(NPC, 0, 0, 24);
    entities[NPC].NPC = &npc;
    client.ps.torsoAnim = client.ps.legsAnim = BOTH_MELEE1;
    cent.currentState.torsoAnim = cent.currentState.legsAnim = BOTH_MELEE1;
    CG_ResetPlayerAnimation(&cent, &client.clientInfo);
    // The first draw has nothing to join its points to, so it just stores them: the right hand in
    // pos1, the left in startRGBA, which serves as a point here and not as a colour. The next draw
    // spans old and new points with two triangles a side, 2 * 2 = 4 effects.
    const int before = fxActiveCount;
    CG_DrawCharacter(&cent);
    EXPECT_EQ(fxActiveCount, before) << "the strike's first frame only keeps its points";
    ASSERT_NE(NPC_StrikeTrailFlag(&entities[NPC]), nullptr);
    EXPECT_EQ(*NPC_StrikeTrailFlag(&entities[NPC]), 1);
    EXPECT_FLOAT_EQ(entities[NPC].pos1[1], -10) << "the right hand's point kept";
    EXPECT_FLOAT_EQ(entities[NPC].startRGBA[1], 10) << "and the left hand's";
    cg.time += 100;
    CG_DrawCharacter(&cent);
    EXPECT_EQ(fxActiveCount, before + 4) << "then two triangles each side";

    client.ps.torsoAnim = cent.currentState.torsoAnim = BOTH_STAND1;
    cg.time += 100;
    const int after = fxActiveCount;
    CG_DrawCharacter(&cent);
    EXPECT_EQ(fxActiveCount, after) << "outside a strike's frames nothing";
}

TEST_F(CharacterExtrasTest, TheOmbrixEyeLaserComesFromTheHeadsEar) {
    client.race = 2;
    Tag(HEAD, "tag_ear", 3, 0, 5);
    // A decoy: had the beam used this tag, it would start at 109 instead of 100 + 3 = 103. The
    // health that counts is the client's stat, as the entity's own health is left at 100.
    Tag(HEAD, "tag_eye", 9, 9, 9);
    client.ps.stats[STAT_HEALTH] = 50;
    centity_t &cent = Character(NPC, 100, 50, 24);
    cent.currentState.eFlags |= EF_EYE_LASER;
    CG_DrawCharacter(&cent);
    ASSERT_EQ(CountOf("FX_CreateLineEx"), 1);
    for (const fxRequest_t &r : fxRequests)
        if (r.what == "FX_CreateLineEx") {
            EXPECT_FLOAT_EQ(r.points[0][0], 103);
            EXPECT_FLOAT_EQ(r.points[0][2], 53);
        }
    fxRequests.clear();
    client.ps.stats[STAT_HEALTH] = 0;
    CG_DrawCharacter(&cent);
    EXPECT_EQ(CountOf("FX_CreateLineEx"), 0) << "a dead ombrix lases nothing";
}

TEST_F(CharacterExtrasTest, TheLightACharacterStandsInIsWrittenForTheNPCsSight) {
    host.lightAt = [](const float *point, float *ambient, float *directed, float *) {
        const float bright = point[0] < 0 ? 4 : 180;   // dark to the west
        // The ambient light is brighter than the directed components, so a result of 180 shows
        // that it is left out. Of the directed values 90, 180 and 60 the middle one is the
        // largest.
        VectorSet(ambient, 200, 200, 200);
        VectorSet(directed, bright / 2, bright, bright / 3);
    };
    centity_t &lit = Character(NPC, 100, 0, 24);
    CG_DrawCharacter(&lit);
    EXPECT_FLOAT_EQ(G_EntityLightLevel(&entities[NPC]), 180) << "the strongest directed component";
    centity_t &dark = Character(NPC, -100, 0, 24);
    // Both characters are entity 7; the second call moves it west into the dark, and this flag
    // hides it. The stored 180 must still be replaced by 4.
    dark.currentState.eFlags |= ES_NOT_DRAWN;
    CG_DrawCharacter(&dark);
    EXPECT_FLOAT_EQ(G_EntityLightLevel(&entities[NPC]), 4) << "written before anything hides the body";
}

} // namespace
