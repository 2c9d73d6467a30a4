/*
 * Turns outlines into glyph solids and draws them in immediate mode, one display list per
 * character code. BuildGlyphSolid triangulates the face and adds walls; EmitGlyphSolid draws
 * faces, bevels and walls, then moves the origin by the advance; GenerateGlyphLists runs both over
 * a range of codes with one tessellator.
 */
#include "objects/glyph_lists.h"

std::optional<TGlyphSolid> BuildGlyphSolid(TOutlineFont &font, TGlyphTessellator &tessellator, unsigned char code,
                                           float deviation, float extrusion) {
  return BuildGlyphSolid(font.Glyph(code, deviation), tessellator, extrusion);
}

std::optional<TGlyphSolid> BuildGlyphSolid(const TGlyphOutline &outline, TGlyphTessellator &tessellator,
                                           float extrusion) {
  std::optional<std::vector<TVector2>> face = tessellator.Triangulate(outline);
  if (!face)
    return std::nullopt;
  TGlyphSolid solid;
  solid.Face = std::move(*face);
  solid.Walls = BuildGlyphWalls(outline, extrusion);
  solid.Extrusion = extrusion;
  solid.Advance = static_cast<float>(outline.Advance);
  return solid;
}

void EmitGlyphSolid(const TGlyphSolid &solid) {
  if (!solid.Face.empty()) {
    GL.glBegin(GL_TRIANGLES);
    GL.glNormal3f(0, 0, 1);
    for (const TVector2 &v : solid.Face)
      GL.glVertex3f(v[0], v[1], 0);
    if (solid.Extrusion > 0) {
      // The same triangles seen from behind: each one's vertices in reverse order.
      GL.glNormal3f(0, 0, -1);
      // Reading each triangle's vertices as k = 2, 1, 0 keeps it counter-clockwise seen from -z,
      // so the back face is front-facing from behind.
      for (std::size_t i = 0; i + 2 < solid.Face.size(); i += 3)
        for (std::size_t k = 3; k-- > 0;)
          GL.glVertex3f(solid.Face[i + k][0], solid.Face[i + k][1], -solid.Extrusion);
    }
    GL.glEnd();
  }
  if (!solid.Bevel.empty()) {
    GL.glBegin(GL_TRIANGLES);
    for (const TGlyphBevelVertex &v : solid.Bevel) {
      GL.glNormal3fv(v.Normal.data());
      GL.glVertex3fv(v.Position.data());
    }
    GL.glEnd();
  }
  if (!solid.Walls.empty()) {
    GL.glBegin(GL_QUADS);
    for (const TGlyphWallVertex &v : solid.Walls) {
      GL.glNormal3fv(v.Normal.data());
      GL.glVertex3fv(v.Position.data());
    }
    GL.glEnd();
  }
  // The translation is compiled into each list, so calling consecutive lists sets glyphs side by
  // side.
  GL.glTranslatef(solid.Advance, 0, 0);
}

bool GenerateGlyphLists(TOutlineFont &font, int first, int count, GLuint listBase, float deviation, float extrusion) {
  // first + count above 256 would pass the last byte code; !(extrusion >= 0) also rejects NaN.
  if (first < 0 || count < 0 || first + count > 256 || listBase == 0 || !(extrusion >= 0))
    return false;
  // A list cannot be compiled while another one is.
  GLint compiling = 0;
  GL.glGetIntegerv(GL_LIST_INDEX, &compiling);
  if (compiling != 0)
    return false;
  TGlyphTessellator tessellator;
  for (int k = 0; k < count; ++k) {
    const std::optional<TGlyphSolid> solid =
        BuildGlyphSolid(font, tessellator, static_cast<unsigned char>(first + k), deviation, extrusion);
    if (!solid)
      return false;
    // List names run from listBase; a failure at code k leaves lists 0 to k - 1 compiled and list
    // k never opened.
    GL.glNewList(listBase + static_cast<GLuint>(k), GL_COMPILE);
    EmitGlyphSolid(*solid);
    GL.glEndList();
  }
  return true;
}
