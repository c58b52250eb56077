// Each wrapper of the client game, through the dispatcher, to what reached the engine side.
#include "syscall_fixture.h"

#include <functional>

using namespace syscalltest;

namespace {

// Words are compared as whole machine words, so a pointer must be the very address the wrapper was
// given and a float its 32-bit pattern with a zero upper half. Wrappers that return nothing use
// result 0.
struct Row {
    const char *why;
    std::function<int()> invoke;   // calls the client game's wrapper
    int call;
    std::vector<intptr_t> words;   // what travelled after the call number
    const char *reached;           // what the renderer, sound and engine client were asked
    int result;
};

// Reached and Forget are protected in the fixture, so this free function gets them as callbacks.
// The order inside a row matters: clear, call, then compare what the call left behind.
void RunRows(SyscallTest &fixture, const std::vector<Row> &rows, const std::function<std::string()> &reached,
             const std::function<void()> &forget) {
    for (const Row &row : rows) {
        // Also sets the recorded call number back to -1, so a wrapper that never gets to the shim
        // fails here and cannot pass on the previous row's values.
        forget();
        const int result = row.invoke();
        EXPECT_EQ(Seen().call, row.call) << row.why;
        EXPECT_EQ(Seen().words, row.words) << row.why;
        EXPECT_EQ(reached(), row.reached) << row.why;
        EXPECT_EQ(result, row.result) << row.why;
    }
}

} // namespace

class RoundTrip : public SyscallTest {
protected:
    // The lambdas are made inside a member function, which is what gives them access to the
    // protected members they call.
    void Run(const std::vector<Row> &rows) {
        RunRows(*this, rows, [this] { return Reached(); }, [this] { Forget(); });
    }
};

TEST_F(RoundTrip, RendererCalls) {
    // Named arrays give each string one address, used both in the call and in the expected words.
    // Two equal literals need not share an address, so writing the text twice could fail the
    // comparison.
    static const char model[] = "models/kv/crate.md3", skin[] = "models/kv/crate.skin", white[] = "white",
                      hud[] = "gfx/hud/frame", world[] = "maps/kvtest.bsp", tagName[] = "tag_weapon";
    const vec3_t point = {1, 2, 3}, projection = {0, 0, -1}, points[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // These are outputs. The two buffers have the sizes that the decal row passes on, 128 points
    // and 64 fragments.
    vec3_t ambient, directed, direction, mins, maxs, pointBuffer[128];
    markFragment_t fragments[64];
    // Only the first vertex is filled in, because the recorder's line shows the position of that
    // one alone.
    const polyVert verts[3] = {{{1, 2, 3}, {0, 0}, {255, 255, 255, 255}}, {}, {}};
    const float rgba[4] = {1, 0.5f, 0.25f, 0.75f};
    tagOrientation_t tag;

    // Some arguments on the right never travelled. The polygon sends three words, and the
    // dispatcher adds the final 1 as the number of polygons. In the rotated picture, words 0..7
    // are the floats, word 8 is the angle pattern Bits(45) and word 9 is shader 10; the recorded
    // line goes from 0.75 straight to 10, so the angle was read but not used. Distinct handles 11
    // to 14 show that each registration returns its own answer.
    Run({
        { "model registration hands back the renderer's handle", [&] { return cgi_LoadModel(model); },
          CG_R_LOAD_MODEL, {P(model)}, "RE_RegisterModel(models/kv/crate.md3)", 11 },
        { "skin", [&] { return cgi_LoadSkin(skin); }, CG_R_LOAD_SKIN, {P(skin)}, "RE_RegisterSkin(models/kv/crate.skin)", 12 },
        { "shaders are mipmapped", [&] { return cgi_LoadShader(white); }, CG_R_LOAD_SHADER, {P(white)},
          "RE_RegisterShaderMipped(white)", 13 },
        { "or not", [&] { return cgi_LoadShaderNoMip(hud); }, CG_R_LOAD_SHADER_NOMIP, {P(hud)},
          "RE_RegisterShaderUnmipped(gfx/hud/frame)", 14 },
        { "a world path is used as given", [&] { cgi_LoadWorld(world); return 0; }, CG_R_LOADWORLDMAP, {P(world)},
          "RE_LoadWorldMap(maps/kvtest.bsp)", 0 },
        { "an empty scene", [&] { cgi_EmptyScene(); return 0; }, CG_R_EMPTY_SCENE, {}, "RE_ResetScene()", 0 },
        { "light sampling passes its four vectors", [&] { cgi_LightAtPoint(point, ambient, directed, direction); return 0; },
          CG_R_LIGHT_AT_POINT, {P(point), P(ambient), P(directed), P(direction)}, "RE_SampleLightAtPoint((1 2 3))", 0 },
        { "a polygon is one polygon", [&] { cgi_AddPolygon(7, 3, verts); return 0; }, CG_R_ADD_POLYGON,
          {7, 3, P(verts)}, "RE_AddPolyToScene(7,3,(1 2 3),1)", 0 },
        { "light intensity and colour travel as float patterns",
          [&] { cgi_AddDynamicLight(point, 300, 1, 0.5f, 0.25f); return 0; }, CG_R_ADD_DYNAMIC_LIGHT,
          {P(point), Bits(300), Bits(1), Bits(0.5f), Bits(0.25f)}, "RE_AddDynamicLight((1 2 3),300,1,0.5,0.25)", 0 },
        { "a draw colour", [&] { cgi_SetDrawColor(rgba); return 0; }, CG_R_SET_DRAW_COLOR, {P(rgba)},
          "RE_QueueColor((1 0.5 0.25 0.75))", 0 },
        { "null is white", [&] { cgi_SetDrawColor(nullptr); return 0; }, CG_R_SET_DRAW_COLOR, {0}, "RE_QueueColor(null)", 0 },
        { "eight float patterns, then the shader",
          [&] { cgi_DrawPic(1.5f, -2.25f, 100, 50, 0, 0.25f, 1, 0.75f, 9); return 0; }, CG_R_DRAW_PIC,
          {Bits(1.5f), Bits(-2.25f), Bits(100), Bits(50), Bits(0), Bits(0.25f), Bits(1), Bits(0.75f), 9},
          "RE_QueueStretchPic(1.5,-2.25,100,50,0,0.25,1,0.75,9)", 0 },
        { "a rotated picture is drawn upright: the angle is dropped, the shader is word 9",
          [&] { cgi_DrawRotatedPic(1.5f, -2.25f, 100, 50, 0, 0.25f, 1, 0.75f, 45, 10); return 0; }, CG_R_DRAW_ROTATED_PIC,
          {Bits(1.5f), Bits(-2.25f), Bits(100), Bits(50), Bits(0), Bits(0.25f), Bits(1), Bits(0.75f), Bits(45), 10},
          "RE_QueueStretchPic(1.5,-2.25,100,50,0,0.25,1,0.75,10)", 0 },
        { "no save loaded: the save shot draws nothing", [&] { cgi_DrawSaveShot(0, 0, 256, 256); return 0; },
          CG_R_DRAW_SAVE_SHOT, {Bits(0), Bits(0), Bits(256), Bits(256)}, "", 0 },
        { "model bounds", [&] { cgi_ModelExtents(5, mins, maxs); return 0; }, CG_R_MODEL_EXTENTS, {5, P(mins), P(maxs)},
          "RE_GetModelBounds(5)", 0 },
        { "a tag's fraction is a float pattern; the renderer's answer comes back",
          [&] { return cgi_TagOrientation(&tag, 4, 1, 2, 0.75f, tagName); }, CG_R_TAG_ORIENTATION,
          {P(&tag), 4, 1, 2, Bits(0.75f), P(tagName)}, "RE_InterpolateTag(4,1,2,0.75,tag_weapon)", 1 },
        { "decal fragments: seven words through, the fragment count back",
          [&] { return cgi_DecalFragments(3, points, projection, 128, pointBuffer, 64, fragments); }, CG_R_DECAL_FRAGMENTS,
          {3, P(points), P(projection), 128, P(pointBuffer), 64, P(fragments)},
          "RE_ClipMarkFragments(3,(1 2 3),(0 0 -1),128,64)", 2 },
        { "the other rotated picture does nothing and reads nothing", [&] { return cgi_DrawRotatedPicAlt(1, 2, 3, 4); },
          CG_R_DRAW_ROTATED_PIC_ALT, {}, "", 0 },
    });
    // Equal pointers in the table prove only that the addresses travelled. These checks show that
    // the recorder's results were written through them into the caller's variables, which the rows
    // capture by reference.
    EXPECT_EQ(tag.origin[0], 42) << "the renderer wrote the caller's orientation";
    EXPECT_EQ(mins[2], -3);
    EXPECT_EQ(maxs[2], 6);
    EXPECT_EQ(ambient[1], 20);
}

TEST_F(RoundTrip, SoundCalls) {
    static const char beep[] = "sound/kv/beep.wav", intro[] = "music/kv_intro.mp3", loop[] = "music/kv_loop.mp3";
    const vec3_t origin = {1, 2, 3}, velocity = {0, 0, 0};
    const vec3_t axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Set once before the rows, because Forget clears the recorded calls but not the durations.
    // Sound 4 is left without one, so its row gets the fallback of 2500.
    sound.durationMsec[3] = 1234;

    // Here too the dispatcher supplies constants that the wrapper does not send: clearing loops
    // sends no words yet arrives with 1, and registration sends only the path yet arrives with 0.
    // The length is cast because rows compare ints.
    Run({
        { "a local sound", [&] { cgi_StartLocalSound(12, 6); return 0; }, CG_S_PLAY_LOCAL_SOUND, {12, 6},
          "S_PlayLocalSound(12,6)", 0 },
        { "clearing the loops stops them at once", [&] { cgi_ClearLoopSounds(); return 0; }, CG_S_CLEAR_LOOP_SOUNDS, {},
          "S_ResetLoopingSounds(1)", 0 },
        { "a loop on an entity", [&] { cgi_AddLoopSound(5, origin, velocity, 13); return 0; }, CG_S_ADD_LOOP_SOUND,
          {5, P(origin), P(velocity), 13}, "S_QueueLoopingSound(5,(1 2 3),(0 0 0),13)", 0 },
        { "an entity's sound origin", [&] { cgi_SetEntitySoundOrigin(1023, origin); return 0; }, CG_S_SET_ENTITY_ORIGIN,
          {1023, P(origin)}, "S_MoveEntitySound(1023,(1 2 3))", 0 },
        { "the listener with its axis", [&] { cgi_SetListener(0, origin, axis, 1); return 0; }, CG_S_SET_LISTENER,
          {0, P(origin), P(axis), 1}, "S_PlaceListener(0,(1 2 3),(1 0 0),(0 1 0),(0 0 1),1)", 0 },
        { "registration is never compressed and hands back the handle", [&] { return cgi_RegisterSound(beep); },
          CG_S_REGISTER_SFX, {P(beep)}, "S_RegisterSoundFile(sound/kv/beep.wav,0)", 1 },
        { "music", [&] { cgi_StartMusic(intro, loop); return 0; }, CG_S_START_MUSIC, {P(intro), P(loop)},
          "S_PlayMusic(music/kv_intro.mp3,music/kv_loop.mp3)", 0 },
        { "a sound's length", [&] { return int(cgi_SoundLengthMsec(3)); }, CG_S_SOUND_LENGTH_MSEC, {3},
          "S_SoundDurationMsec(3)", 1234 },
        { "a sound without a duration counts as 2.5 seconds", [&] { return int(cgi_SoundLengthMsec(4)); },
          CG_S_SOUND_LENGTH_MSEC, {4}, "S_SoundDurationMsec(4)", 2500 },
    });
}

// The wrappers take arguments, but the dispatcher's word count for these calls is 0, so the shim
// records an empty list. The call number must still arrive, which tells a call that does nothing
// from one that was never made.
TEST_F(RoundTrip, CallsWithoutAHostActionReadNoArguments) {
    static const char map[] = "maps/kvtest.bsp";
    int prepared = 0;
    Run({
        { "the host loads the collision map itself", [&] { cgi_LoadCollisionMap(map); return 0; },
          CG_CM_LOAD_COLLISION_MAP, {}, "", 0 },
        { "feedback start", [&] { cgi_FeedbackStart(3); return 0; }, CG_FEEDBACK_START, {}, "", 0 },
        { "feedback check", [&] { return cgi_FeedbackCheck(3); }, CG_FEEDBACK_CHECK, {}, "", 0 },
        { "reserved", [&] { return cgi_Reserved36(9); }, CG_RESERVED_36, {}, "", 0 },
        { "movement feedback", [&] { cgi_MovementFeedback(2); return 0; }, CG_MOVEMENT_FEEDBACK, {}, "", 0 },
        { "preparing ambient sets", [&] { cgi_PrepareAmbientSets(&prepared); return 0; }, CG_AS_PREPARE_SETS, {}, "", 0 },
    });
}

TEST_F(RoundTrip, HostStateCalls) {
    static const char noSet[] = "kv_noSuchSet";
    const vec3_t listener = {1, 2, 3};
    usercmd cmd{};
    // Must be in place before the rows run, since the latest-command row expects this very number
    // back.
    hostCommandNumber = 41;
    // Both ambient lookups send their words even though the name is unknown; they differ in the
    // answer, 0 for the refresh and -1 for the brush-model sound. Fetching command 9 succeeds
    // while the newest is 41, and only the result is compared, not the command's contents.
    Run({
        { "the sensitivity is a float pattern and reaches the engine client",
          [&] { cgi_SetUserCommandValues(7, 0.5f); return 0; }, CG_SET_USER_COMMAND_VALUES, {7, Bits(0.5f)},
          "CL_SetCgameCmdValues(7,0.5)", 0 },
        { "the newest command number", [&] { return cgi_LatestCommandNumber(); }, CG_LATEST_COMMAND_NUMBER, {}, "", 41 },
        { "a user command is always there", [&] { return cgi_FetchUserCommand(9, &cmd); }, CG_FETCH_USER_COMMAND,
          {9, P(&cmd)}, "", 1 },
        { "an unknown general set plays nothing", [&] { cgi_RefreshAmbientSet(noSet, listener); return 0; },
          CG_AS_REFRESH_SET, {P(noSet), P(listener)}, "", 0 },
        { "an unknown brush-model set has no sound", [&] { return cgi_BrushModelAmbientSound(noSet, 0); },
          CG_AS_BRUSH_MODEL_SOUND, {P(noSet), 0}, "", -1 },
    });
}

// Calls the dispatcher directly, past the wrappers and the shim, because only then can a test
// choose the upper half of each word and use call numbers that no wrapper sends.
TEST_F(RoundTrip, DispatcherReadsTheLowHalfOfEveryWord) {
    // The lower half is zero, so OR-ing a value in leaves it intact: junk | 12 is
    // 0x5a5a5a5a0000000c, which must be read as 12. The constant needs a 64-bit intptr_t.
    const intptr_t junk = intptr_t(0x5a5a5a5a00000000ll);
    // The two negative ints come widened in different ways: -3 has all upper bits set, while
    // 0xffffffff has them clear and must still be read as -1. A bare junk word has a zero lower
    // half and so reads as the float 0.
    struct Case { int call; std::vector<intptr_t> words; const char *reached; int result; const char *why; } cases[] = {
        { CG_S_PLAY_LOCAL_SOUND, {junk | 12, junk | 6}, "S_PlayLocalSound(12,6)", 0, "ints from the low half" },
        { CG_S_PLAY_LOCAL_SOUND, {intptr_t(-3), intptr_t(0xffffffff)}, "S_PlayLocalSound(-3,-1)", 0,
          "a negative int keeps its sign, however it was widened" },
        { CG_R_DRAW_PIC, {junk | Bits(1.5f), junk | Bits(-2), junk, junk, junk, junk, junk, junk | Bits(8), junk | 9},
          "RE_QueueStretchPic(1.5,-2,0,0,0,0,0,8,9)", 0, "floats from the low half" },
        { CG_MEMORY_LEFT, {}, "", 64 * 1024 * 1024, "memory left: no wrapper, a constant" },
        { -1, {}, "", 0, "below the table" },
        { CG_NUM_TRAPS, {}, "", 0, "past the table" },
        { 100000, {}, "", 0, "far past the table" },
    };
    for (const Case &c : cases) {
        Forget();
        // No row expects -1, so a row whose word count has no case below fails here and is not
        // passed over.
        int result = -1;
        // The number of arguments in a variadic call is fixed at compile time, so each length used
        // in the table needs its own case: 0, 2 and 9. A row with another length needs a new one.
        switch (c.words.size()) {
        case 0: result = SP_CgameSyscall(c.call); break;
        case 2: result = SP_CgameSyscall(c.call, c.words[0], c.words[1]); break;
        case 9:
            result = SP_CgameSyscall(c.call, c.words[0], c.words[1], c.words[2], c.words[3], c.words[4], c.words[5],
                                     c.words[6], c.words[7], c.words[8]);
            break;
        }
        EXPECT_EQ(Reached(), c.reached) << c.why;
        EXPECT_EQ(result, c.result) << c.why;
    }
}
