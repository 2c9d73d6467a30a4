// The process-wide store of extruded glyph meshes for shaped text, one display list per
// (face, glyph, outline scale, chord deviation, extrusion, bevel), shared by every text that
// draws that glyph, in every frame, and built once.
//
// A text takes one reference per distinct glyph it draws and gives them back when its layout
// changes or its handles are released; a list goes when its last reference does. Lists are
// made and deleted in the current rendering context, as the font manager's are.
#pragma once

#include "fonts/text_shaper.h"
#include "objects/glyph_geometry.h"
#include "objects/glyph_tessellator.h"
#include "opengl/entry_points.h"

#include <cstdint>
#include <map>
#include <optional>

struct TShapedGlyphKey {
  int Face = 0;
  std::uint32_t Glyph = 0;
  // Scene units per em of the face.
  float Scale = 1;
  // Largest distance between a curve and its chords, em units.
  float Deviation = 0;
  // Scene units.
  float Extrusion = 0;
  float BevelDepth = 0;
  int BevelSegments = 1;

  bool operator<(const TShapedGlyphKey &other) const;
};

// The solid of the glyph in scene units, origin at the glyph origin, with no advance. Nothing
// when the tessellator reports an error.
std::optional<TGlyphSolid> BuildShapedGlyphSolid(TTextShaper &shaper, TGlyphTessellator &tessellator,
                                                 const TShapedGlyphKey &key);

class TShapedGlyphCache {
public:
  TShapedGlyphCache() = default;
  // Deletes the lists still held (in the current context, if any).
  ~TShapedGlyphCache();
  TShapedGlyphCache(const TShapedGlyphCache &) = delete;
  TShapedGlyphCache &operator=(const TShapedGlyphCache &) = delete;

  // The list of the glyph, compiled when no text holds it; one reference more. 0 when the glyph
  // cannot be built (the tessellator failed) or no list name is left.
  GLuint Acquire(const TShapedGlyphKey &key);
  // One reference less; the list is deleted with its last one. 0 and unknown lists are ignored.
  void Release(GLuint list);
  // The ink box of a held list's glyph about its origin, scene units: min x, min y, max x,
  // max y; all 0 for an empty glyph or a list the cache does not hold.
  TVector4 InkBox(GLuint list) const;

  int Count() const { return static_cast<int>(m_Entries.size()); }
  // Solids built since the cache was made: once per glyph while any text holds it.
  int BuildCount() const { return m_Builds; }

private:
  struct TEntry {
    GLuint List = 0;
    int References = 0;
    TVector4 Box{0, 0, 0, 0};
  };
  std::map<TShapedGlyphKey, TEntry> m_Entries;
  std::map<GLuint, TShapedGlyphKey> m_Keys;
  std::optional<TGlyphTessellator> m_Tessellator;
  int m_Builds = 0;
};

TShapedGlyphCache &SharedShapedGlyphCache();
// Destroys the shared cache, if any; the next SharedShapedGlyphCache makes an empty one.
void DiscardShapedGlyphCache();
