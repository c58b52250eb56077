// tools/sampleart/sampleart.h — the pictures and the font file of the sample data, drawn from
// the house glyph face and simple shapes.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct sampleFile_t {
    std::string path;            // inside its archive, such as "gfx/2d/chars_big.tga"
    std::vector<uint8_t> bytes;
};

// The three proportional font pictures, the 16 x 16 character grid and the digit pictures.
std::vector<sampleFile_t> SampleArt_FontPictures();
// The renderer's font "fonts/fontImage_12.dat" and its picture, the medium face.
std::vector<sampleFile_t> SampleArt_RendererFont();
// "ext_data/fonts.dat": the glyph rectangles of the tiny, medium and big pictures, in that order.
std::string SampleArt_FontsFile();
// Backgrounds, bars, corners, circles and emblems of the front-end menus and the console.
std::vector<sampleFile_t> SampleArt_MenuPictures();
// The tiled surface pictures of the sample map, under the names its shaders carry.
std::vector<sampleFile_t> SampleArt_MapTextures();
// The world models of the sample map's items, the kralvan rifle's view and hand models, and
// the pictures they wear. Empty, and *error naming the model, when one cannot be written.
std::vector<sampleFile_t> SampleArt_Models(std::string *error);
// The models of the map objects the game's classes place: stations, turrets, barrels, pads.
std::vector<sampleFile_t> SampleArt_MapObjects(std::string *error);
// The sprites of the sample map's effects (its spark, with its puff, and its drip), under the
// names they load.
std::vector<sampleFile_t> SampleArt_EffectSprites();
// The sample character's legs, torso and head models (with their tags) and their pictures.
// Empty, and *error naming the model, when one cannot be written.
std::vector<sampleFile_t> SampleArt_Characters(std::string *error);
// One part of a character's body as the client game stacks it: a single frame named "stand"
// with the tags (name, origin), and one surface "body" of closed boxes (mins then maxs) wearing
// the picture, as an MDR model when the path ends in ".mdr", else as an MD3. False, and *error
// naming the model, when it cannot be written.
bool SampleArt_BodyPart(const std::string &path, const std::string &picture, const std::vector<std::vector<float>> &boxes,
                        const std::vector<std::pair<const char *, std::vector<float>>> &tags, std::vector<uint8_t> &bytes,
                        std::string *error);
// The HUD's status caps and bar, the talking head's frame and the two digit sets.
std::vector<sampleFile_t> SampleArt_HudPictures();
// The pictures that show the renderer's work on the sample maps: the frames of room C's
// flickering flame row and the panel hall's panels ("textures/kvpanels/panelNNN").
std::vector<sampleFile_t> SampleArt_RendererSamples();
// The models of the game's 31 weapons (view, hand, barrels, flashes, world and missile models) and
// the pictures they wear. Empty, and *error naming the model, when one cannot be written.
std::vector<sampleFile_t> SampleArt_WeaponModels(std::string *error);
// The weapons' icons, under the names weapons.dat and items.dat give them.
std::vector<sampleFile_t> SampleArt_WeaponIcons();
// The pictures of every effect shader the effects register (beside the four effect sprites), the
// explosion models and the chunks of broken objects. Empty, and *error naming the model, when one
// cannot be written.
std::vector<sampleFile_t> SampleArt_EffectPictures(std::string *error);
// The effect shader names those pictures are drawn for, and the path of a name's picture.
std::vector<std::string> SampleArt_EffectShaderNames();
std::string SampleArt_EffectPicturePath(const std::string &shader);
