// A flat filled polygon through its nodes: the outline tessellated into triangles, drawn as a
// top face, a bottom face (the same outline fed in the opposite order), or both. Texture
// coordinates are the vertices' x and y.
#pragma once

#include "components/enumeration.h"
#include "components/set.h"
#include "objects/polygon_base.h"

#include <cstdint>

enum class TPolygonPart : std::uint8_t { ppTop, ppBottom };
constexpr auto EnumNames(TPolygonPart) { return MakeEnumNames("ppTop", "ppBottom"); }
using TPolygonParts = TSet<TPolygonPart>;

class TPolygon : public TPolygonBase {
public:
  using TPolygonBase::TPolygonBase;

  // Copies Parts from another polygon, then the polygon base's copy.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  void EmitGeometry(TRenderContextInfo &rci) override;

  TPolygonParts Parts() const { return m_Parts; }
  void SetParts(TPolygonParts parts);

private:
  TPolygonParts m_Parts{TPolygonPart::ppTop, TPolygonPart::ppBottom};
};
