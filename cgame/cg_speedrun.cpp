// The speed-run aids as the client game uses them: the predictor as the HUD feeds it, the strafe
// maths and its helper bar, and the list of removed voice lines. The predictor is in
// cg_overbounce.cpp.
#include "cgame/cg_speedrun.h"
#include "cgame/cg_hud_services.h"
#include "cgame/cg_screens.h"
#include "game/g_cgame.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

cvar_t *cg_drawOverbounceInfo;   // the engine's record, which the movement reads on both sides
strafeAngles_t strafeAngles;

void CG_FeedOverbouncePrediction(float height, float gravity, float jumpVelocity, float *fallRatio,
                                 float *jumpRatio) {
    OverbouncePrediction_Start();
    OverbouncePrediction_Feed(height, gravity, jumpVelocity);
    if (fallRatio)
        *fallRatio = float(OverbouncePrediction_FirstRatio());
    if (jumpRatio)
        *jumpRatio = float(OverbouncePrediction_SecondRatio());
}

// ---- the strafe maths and the helper bar

// An acos of a ratio the formulas may push past the unit range; without the clamp a standing
// start (no horizontal speed) gives NaN angles, which the helper would draw as NaN rectangles.
static float SafeAcos(float x) { return std::acos(std::fmax(-1.0f, std::fmin(1.0f, x))); }

void CG_ComputeStrafeAngles(float v[3], float w[3], float s, float a, float t) {
    const float vLen = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    const float wLen = std::sqrt(w[0] * w[0] + w[1] * w[1]);
    const float cross = w[0] * v[1] - w[1] * v[0];
    const float sign = cross > 0 ? 1.0f : cross < 0 ? -1.0f : 0.0f;
    const float dot = v[0] * w[0] + v[1] * w[1];
    const float r = v[2] * w[2];
    strafeAngles.speed = vLen;
    if (vLen <= 0 || wLen <= 0) {   // no direction to strafe against: nothing to show
        strafeAngles.optimal = strafeAngles.maximum = strafeAngles.minimum = strafeAngles.current = 0;
        return;
    }
    const float wz2 = w[2] * w[2];
    strafeAngles.minimum =
        sign * SafeAcos(std::fmax((1 - a * t) * s - r, wz2 / (wz2 + 1) * (s - r)) / (vLen * wLen));
    strafeAngles.maximum = sign * SafeAcos((s - r) / (vLen * wLen));
    strafeAngles.optimal = sign * SafeAcos(std::fmax(-0.5f * s * a * t, (r - s) / (2 - wLen * wLen)) * wLen / vLen);
    float current = std::atan2(cross, dot);
    const float turn = float(2 * M_PI);
    current += turn * std::trunc((strafeAngles.maximum - current) / turn);
    current += turn * std::trunc((strafeAngles.optimal - current) / turn);
    strafeAngles.current = current;
}

void CG_DrawHudStrafeHelper() { CG_DrawStrafeHelper(CG_StrafeHelperSettings(), 640, 480); }

strafeHelperSettings_t CG_StrafeHelperSettings() {
    return strafeHelperSettings_t{
        cg_strafeHelperCenter.integer, cg_strafeHelperCenterMarker.integer, cg_strafeHelperScale.value,
        cg_strafeHelperHeight.value,   cg_strafeHelperY.value,             cg_strafeHelperSpeedScale.integer,
        0,                             cg_strafeHelperSpeedY.value,
    };
}

void CG_DrawStrafeHelper(const strafeHelperSettings_t &set, float W, float H) {
    const strafeAngles_t &sa = strafeAngles;
    const float c = set.centre ? -sa.current : 0;
    const float unit = (W / 2) * set.scale / float(M_PI);
    auto X = [&](float angle) { return (c + angle) * unit + W / 2 - 0.5f; };
    const float y = (H - set.height) * 0.5f + set.y;

    static const float barColour[4] = { 0, 0.5f, 0.125f, 0.375f };
    static const float minimumColour[4] = { 0, 1, 0.25f, 0.75f };
    static const float currentColour[4] = { 1, 1, 1, 0.75f };
    static const float speedColour[4] = { 1, 1, 1, 0.9f };
    cgScreen.fillRect(barColour, X(std::fmin(sa.optimal, sa.maximum)), y, std::fabs(sa.optimal - sa.maximum) * unit,
                      set.height);
    cgScreen.fillRect(minimumColour, X(sa.minimum) - 0.5f, y, 2, set.height);
    if (set.centreMarker)
        cgScreen.fillRect(currentColour, X(sa.current) - 0.5f, y + set.height / 2, 2, set.height / 2);
    if (set.speedSize > 0) {
        char text[8];
        Com_sprintf(text, sizeof text, "%.0f", sa.speed);
        const int style = set.speedSize == 1 ? 0x10001 : set.speedSize == 2 ? 17 : set.speedSize == 3 ? 33 : 1;
        cgScreen.text(int(W / 2 + set.speedX), int(y + set.height + set.speedY), text, style, speedColour);
    }
}

// ---- the removed voice lines

namespace {
std::unordered_set<std::string> removedSounds;

std::string WithWavExtension(std::string line) {
    const size_t slash = line.find_last_of("/\\");
    const size_t dot = line.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        line.erase(dot);
    return line + ".wav";
}

struct wholeFile_t {   // frees the loaded text however the reading ends
    void *buffer = nullptr;
    ~wholeFile_t() {
        if (buffer)
            gameImports.FreeWholeFile(buffer);
    }
};
} // namespace

void CG_LoadRemovedSounds() {
    // The movement reads the overbounce switch from the first tick of the level on, and this is
    // the aids' one call at every game start.
    if (gameImports.GetCvar)
        cg_drawOverbounceInfo = gameImports.GetCvar("cg_drawOverbounceInfo", "0", CVAR_ARCHIVE);

    removedSounds.clear();
    if (!gameImports.LoadWholeFile)
        return;
    wholeFile_t file;
    const int length = gameImports.LoadWholeFile("speedrun/sounds_to_remove.txt", &file.buffer);
    if (length <= 0 || !file.buffer)
        return;
    // The lines are taken from the reported length, not up to a terminator, so a file with a
    // zero byte inside cannot lead the split past its end.
    const char *text = static_cast<const char *>(file.buffer);
    for (size_t start = 0, end = size_t(length); start < end;) {
        const void *newline = memchr(text + start, '\n', end - start);
        const size_t stop = newline ? size_t(static_cast<const char *>(newline) - text) : end;
        removedSounds.insert(WithWavExtension(std::string(text + start, stop - start)));
        start = stop + 1;
    }
}

bool CG_IsRemovedSound(const char *path) { return path && removedSounds.count(path) != 0; }

int CG_RemovedSoundCount() { return int(removedSounds.size()); }
