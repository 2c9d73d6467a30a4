// What the outline font and the shaping faces share, internal to fonts/: fontconfig's
// configuration, and the outline of a glyph loaded in a FreeType slot as a TGlyphOutline.
#pragma once

#include "fonts/glyph_outline.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

// The glyph in face's slot, loaded with FT_LOAD_NO_SCALE, in em units. embolden thickens it as
// FreeType's synthetic bold does (and widens its advance), transform (when given) slants it.
// deviation as for TOutlineFont::Glyph. An outline FreeType cannot walk gives an empty one.
// Changes the slot's outline.
TGlyphOutline SlotOutline(FT_Face face, bool embolden, const FT_Matrix *transform, double deviation);

// The strength of synthetic bold for a face, in design units: a 24th of the em, half to each side.
double EmboldenStrength(FT_Face face);

// fontconfig's configuration and font list, loaded once for the process and freed at its end.
// Our own rather than fontconfig's default one: that one is made by FcInit and partly lost
// until FcFini, which cannot be called while the toolkit may still be using fontconfig.
FcConfig *SharedFontConfig();
