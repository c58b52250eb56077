// What the screens beside the HUD share: the services they draw with, and the one way they fill
// a text of the data files with numbers.
#include "cgame/cg_screens.h"
#include "cgame/cg_hud_services.h"

#include <cctype>
#include <cstring>
#include <string>

const cgScreenServices_t cgScreenDefaults = {
    cgi_SetDrawColor, CG_DrawScreenPic, CG_DrawScreenRotatedPic, CG_FillScreenRect,  CG_DrawFontText,
    CG_FontTextWidth, CG_DrawDigits,    CG_DrawGridTextSmall,    CG_PaletteRow,   CG_IngameText,
};
cgScreenServices_t cgScreen = cgScreenDefaults;

// The texts come from data files: they are never handed to printf as a format. Only integer
// conversions (with the flags "-", "0", "+", " " and a width) take the next value; any other "%"
// stays as it stands.
void CG_FormatIntegers(char *out, size_t size, const char *format, const int *values, int count) {
    if (!out || !size)
        return;
    std::string text;
    int next = 0;
    for (const char *p = format ? format : ""; *p;) {
        if (*p != '%') {
            text += *p++;
            continue;
        }
        if (p[1] == '%') {
            text += '%';
            p += 2;
            continue;
        }
        const char *q = p + 1;
        bool left = false, zero = false, plus = false, space = false;
        for (;; q++) {
            if (*q == '-')
                left = true;
            else if (*q == '0')
                zero = true;
            else if (*q == '+')
                plus = true;
            else if (*q == ' ')
                space = true;
            else
                break;
        }
        size_t width = 0;
        while (isdigit(static_cast<unsigned char>(*q))) {
            if (width < 64)   // a wider field is no use on a 640-unit screen
                width = width * 10 + size_t(*q - '0');
            q++;
        }
        if ((*q != 'd' && *q != 'i') || next >= count) {
            text += *p++;
            continue;
        }
        const long long value = values[next++];
        std::string digits = std::to_string(value < 0 ? -value : value);
        const std::string sign = value < 0 ? "-" : plus ? "+" : space ? " " : "";
        std::string field = sign + digits;
        if (field.size() < width) {
            const size_t pad = width - field.size();
            field = left ? field + std::string(pad, ' ')
                  : zero ? sign + std::string(pad, '0') + digits
                         : std::string(pad, ' ') + field;
        }
        text += field;
        p = q + 1;
    }
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(out, text.data(), n);
    out[n] = 0;
}
