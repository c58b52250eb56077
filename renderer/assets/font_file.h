// renderer/assets/font_file.h — the font files "fonts/fontImage_<size>.dat" (shared/tr_types.h
// has the layout): read as hostile bytes into a font record.
#pragma once
#include "shared/tr_types.h"

#include <cstddef>
#include <string>

// false (with the reason) unless the bytes are exactly one font; the glyph shader names and the
// font's name always end inside their fields, the glyph handles are left 0.
bool R_ParseFontFile(const void *data, size_t length, fontInfo_t *out, std::string *why);
