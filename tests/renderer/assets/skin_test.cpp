// Skins: pairs read in order, tag lines and blank lines skipped, damaged lines warned with their
// line, and loading through the file system.
#include "renderer/assets/skin.h"

#include "asset_fixture.h"

// Runs Skin_ParseText on text held in memory and compares the returned pair count, the stored
// pairs and the captured prints with what each input should give. The fixture-based test at the
// end goes through R_LoadSkinFile instead, where the result is only true or false and the prints
// tell an absent file from one without pairs.
TEST(Skin, PairsInOrder) {
    PrintCapture print;
    const std::string text =
        "h_head,models/players/kell/head.tga\r\n"
        "\n"
        "tag_head,\n"
        "TAG_torso,models/x\n"
        "  l_legs ,  models/players/kell/legs  \n"
        "u_torso,models/players/kell/torso";   // no line end after the last pair
    skinFile_t skin;
    // Six lines give three pairs: the blank line and both tag lines, in either case, take no slot,
    // so l_legs lands at index 1.
    ASSERT_EQ(Skin_ParseText("models/players/kell/head_default.skin", text.data(), text.size(), skin), 3);
    EXPECT_EQ(skin.surfaces[0].surface, "h_head");
    EXPECT_EQ(skin.surfaces[0].shader, "models/players/kell/head.tga") << "the carriage return is not part of it";
    EXPECT_EQ(skin.surfaces[1].surface, "l_legs");
    EXPECT_EQ(skin.surfaces[1].shader, "models/players/kell/legs");
    // Stored as u_torso, so the lookup has to ignore case.
    EXPECT_STREQ(Skin_ShaderForSurface(skin, "U_TORSO"), "models/players/kell/torso");
    EXPECT_EQ(Skin_ShaderForSurface(skin, "tag_head"), nullptr);
    EXPECT_EQ(Skin_ShaderForSurface(skin, nullptr), nullptr);
    EXPECT_EQ(print.text(), "");
}

TEST(Skin, DamagedLinesAreWarnedAndSkipped) {
    // The explicit length 9 keeps the NUL and the comma behind it; without it the string would end
    // at h_he.
    struct Case { std::string line; const char *warning; } cases[] = {
        {"just_a_name", "not a \"surface,shader\" pair"},
        {",models/x", "missing"},
        {"h_head,", "missing"},
        {"h_head," + std::string(64, 's'), "longer than 63"},
        {std::string("h_he\0ad,x", 9), "not a \"surface,shader\" pair"},
    };
    for (const Case &c : cases) {
        PrintCapture print;
        // A count of 2 shows that parsing goes on after the damaged middle line.
        const std::string text = "first,shaders/a\n" + c.line + "\nlast,shaders/b\n";
        skinFile_t skin;
        EXPECT_EQ(Skin_ParseText("bad.skin", text.data(), text.size(), skin), 2) << c.line;
        EXPECT_NE(print.text().find("bad.skin line 2: "), std::string::npos) << print.text();
        EXPECT_NE(print.text().find(c.warning), std::string::npos) << print.text();
    }
    std::string many;
    // Five pairs too many, so the count must stop at the limit.
    for (int i = 0; i < SKIN_MAX_SURFACES + 5; i++)
        many += "s" + std::to_string(i) + ",x\n";
    PrintCapture print;
    skinFile_t skin;
    EXPECT_EQ(Skin_ParseText("many.skin", many.data(), many.size(), skin), SKIN_MAX_SURFACES);
    EXPECT_NE(print.text().find("more than 256"), std::string::npos);
}

class SkinLoad : public AssetFsTest {};

TEST_F(SkinLoad, GoodMissingAndEmpty) {
    WriteText("models/a/default.skin", "body,models/a/body\n");
    WriteText("models/a/empty.skin", "tag_weapon,\n\n");
    Start();
    skinFile_t skin;
    EXPECT_TRUE(R_LoadSkinFile("models/a/default.skin", skin));
    EXPECT_STREQ(Skin_ShaderForSurface(skin, "body"), "models/a/body");
    EXPECT_FALSE(R_LoadSkinFile("models/a/none.skin", skin));
    // Checked before the empty skin is loaded, since that load does print.
    EXPECT_EQ(print_.text(), "");
    EXPECT_FALSE(R_LoadSkinFile("models/a/empty.skin", skin));
    EXPECT_NE(print_.text().find("models/a/empty.skin names no surface"), std::string::npos) << print_.text();
}
