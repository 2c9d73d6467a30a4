// Display lists of extruded glyphs: the drawing half of the glyph outline service.
//
// The outlines come from a TOutlineFont (fonts/outline_font.h); here they become solids
// (BuildGlyphSolid, no OpenGL calls beyond the GLU tessellator) and are compiled into display
// lists (GenerateGlyphLists, needs a current rendering context). Nothing here owns GL names:
// the caller reserves the lists and deletes them.
#pragma once

#include "fonts/outline_font.h"
#include "objects/glyph_geometry.h"
#include "objects/glyph_tessellator.h"
#include "opengl/entry_points.h"

#include <optional>

// The solid of the glyph of a Windows-1251 byte code: deviation as for TOutlineFont::Glyph,
// extrusion >= 0 in em units. Nothing when the tessellator reports an error.
std::optional<TGlyphSolid> BuildGlyphSolid(TOutlineFont &font, TGlyphTessellator &tessellator, unsigned char code,
                                           float deviation, float extrusion);

// The solid of an outline (in any units; extrusion >= 0 in the same units). Nothing when the
// tessellator reports an error.
std::optional<TGlyphSolid> BuildGlyphSolid(const TGlyphOutline &outline, TGlyphTessellator &tessellator,
                                           float extrusion);

// Draws a solid at the current origin with normals, then translates the current matrix by its
// advance along +x.
void EmitGlyphSolid(const TGlyphSolid &solid);

// Compiles list listBase + k with the glyph of code first + k, for k in [0, count): front face
// at z = 0 facing +z, back face at z = -extrusion, side walls between them (a flat glyph when
// extrusion is 0), each list ending with the advance translation. A code without a glyph gets
// a list that draws nothing and advances by nothing.
// Fails (false, nothing compiled) when the codes leave 0..255, listBase is 0, extrusion is
// negative or not a number, or a display list is being compiled already; fails part way
// (lists already compiled stay) when the tessellator reports an error. Raises EOpenGLError
// when GLU cannot make a tessellator; no list is left open then or on any other failure.
bool GenerateGlyphLists(TOutlineFont &font, int first, int count, GLuint listBase, float deviation, float extrusion);
