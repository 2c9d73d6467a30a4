/*
 * Builds extruded glyph solids, compiles each into a display list, and shares those lists among
 * texts by reference count. Acquire finds or builds the entry for a key, and Release drops one
 * reference and deletes the list at zero. Two maps keep the key-to-entry and list-to-key
 * directions in step. One cache lives behind SharedShapedGlyphCache until DiscardShapedGlyphCache
 * destroys it.
 */
#include "objects/shaped_glyph_cache.h"

#include "objects/glyph_bevel.h"
#include "objects/glyph_lists.h"
#include "opengl/rendering_context.h"

#include <algorithm>
#include <memory>
#include <tuple>

bool TShapedGlyphKey::operator<(const TShapedGlyphKey &other) const {
  // The first differing field decides the order, so keys that differ only in BevelSegments are
  // still separate entries.
  return std::tie(Face, Glyph, Scale, Deviation, Extrusion, BevelDepth, BevelSegments) <
         std::tie(other.Face, other.Glyph, other.Scale, other.Deviation, other.Extrusion, other.BevelDepth,
                  other.BevelSegments);
}

std::optional<TGlyphSolid> BuildShapedGlyphSolid(TTextShaper &shaper, TGlyphTessellator &tessellator,
                                                 const TShapedGlyphKey &key) {
  TGlyphOutline outline = shaper.GlyphOutline(key.Face, key.Glyph, key.Deviation);
  outline.Advance = 0;
  const double scale = key.Scale;
  if (!(scale > 0))
    return TGlyphSolid{};
  // The outline is in em units while extrusion and bevel depth are in scene units. They are
  // divided by Scale here, and the built solid is multiplied by Scale afterwards. For example, an
  // extrusion of 0.2 at scale 0.5 is built as 0.4 em and comes back as 0.2.
  const float extrusion = key.Extrusion > 0 ? key.Extrusion / key.Scale : 0;
  std::optional<TGlyphSolid> solid;
  // A bevel needs a depth, segments and some extrusion; without all three, the plain solid is
  // built.
  if (key.BevelDepth > 0 && key.BevelSegments > 0 && extrusion > 0)
    solid = BuildBevelledGlyphSolid(outline, tessellator, extrusion, key.BevelDepth / key.Scale, key.BevelSegments);
  else
    solid = BuildGlyphSolid(outline, tessellator, extrusion);
  if (!solid)
    return solid;
  // Em units to scene units: a uniform scale, so the normals stay as they are.
  const float s = key.Scale;
  for (TVector2 &v : solid->Face)
    v = {v[0] * s, v[1] * s};
  for (TGlyphWallVertex &v : solid->Walls)
    v.Position = {v.Position[0] * s, v.Position[1] * s, v.Position[2] * s};
  for (TGlyphBevelVertex &v : solid->Bevel)
    v.Position = {v.Position[0] * s, v.Position[1] * s, v.Position[2] * s};
  solid->Extrusion *= s;
  solid->Advance = 0;
  return solid;
}

namespace {

TVector4 InkBoxOf(const TGlyphSolid &solid) {
  float box[4] = {0, 0, 0, 0};
  bool any = false;
  // The first point sets the box outright and later points widen it, so a solid with no vertices
  // keeps all zeros.
  auto add = [&](float x, float y) {
    box[0] = any ? std::min(box[0], x) : x;
    box[1] = any ? std::min(box[1], y) : y;
    box[2] = any ? std::max(box[2], x) : x;
    box[3] = any ? std::max(box[3], y) : y;
    any = true;
  };
  for (const TVector2 &v : solid.Face)
    add(v[0], v[1]);
  for (const TGlyphWallVertex &v : solid.Walls)
    add(v.Position[0], v.Position[1]);
  for (const TGlyphBevelVertex &v : solid.Bevel)
    add(v.Position[0], v.Position[1]);
  return {box[0], box[1], box[2], box[3]};
}

} // namespace

TVector4 TShapedGlyphCache::InkBox(GLuint list) const {
  const auto key = m_Keys.find(list);
  return key == m_Keys.end() ? TVector4{0, 0, 0, 0} : m_Entries.at(key->second).Box;
}

TShapedGlyphCache::~TShapedGlyphCache() {
  // Without a current device context, no list is deleted.
  if (ActiveDC() == HDC{})
    return;
  for (const auto &[key, entry] : m_Entries)
    GL.glDeleteLists(entry.List, 1);
}

GLuint TShapedGlyphCache::Acquire(const TShapedGlyphKey &key) {
  if (auto found = m_Entries.find(key); found != m_Entries.end()) {
    ++found->second.References;
    return found->second.List;
  }
  if (!m_Tessellator)
    m_Tessellator.emplace();
  const std::optional<TGlyphSolid> solid = BuildShapedGlyphSolid(SharedTextShaper(), *m_Tessellator, key);
  ++m_Builds;
  if (!solid)
    return 0;
  const GLuint list = GL.glGenLists(1);
  // Nothing is stored on failure, whether the solid could not be built or no list name was left,
  // so a later Acquire of the same key tries again.
  if (list == 0)
    return 0;
  GL.glNewList(list, GL_COMPILE);
  EmitGlyphSolid(*solid);
  GL.glEndList();
  // Both maps are written together, because Release finds the entry only through the list's key.
  m_Entries[key] = {list, 1, InkBoxOf(*solid)};
  m_Keys[list] = key;
  return list;
}

void TShapedGlyphCache::Release(GLuint list) {
  auto key = m_Keys.find(list);
  if (key == m_Keys.end())
    return;
  auto entry = m_Entries.find(key->second);
  if (--entry->second.References > 0)
    return;
  if (ActiveDC() != HDC{})
    GL.glDeleteLists(list, 1);
  m_Entries.erase(entry);
  m_Keys.erase(key);
}

namespace {
std::unique_ptr<TShapedGlyphCache> &CacheSlot() {
  static std::unique_ptr<TShapedGlyphCache> cache;
  return cache;
}
} // namespace

TShapedGlyphCache &SharedShapedGlyphCache() {
  if (!CacheSlot())
    CacheSlot() = std::make_unique<TShapedGlyphCache>();
  return *CacheSlot();
}

void DiscardShapedGlyphCache() { CacheSlot().reset(); }
