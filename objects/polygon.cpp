#include "objects/polygon.h"

#include "components/properties.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// The normal of the outline's plane (Newell's method), on the side from which the nodes run
// counter-clockwise; nullopt for an outline that encloses no area.
std::optional<TVector3> OutlineNormal(const TGLNodes &nodes) {
  TVector3 normal{0, 0, 0};
  const int count = nodes.Count();
  for (int i = 0; i < count; ++i) {
    const TGLNode &a = nodes.Items(i);
    const TGLNode &b = nodes.Items((i + 1) % count);
    normal[0] += (a.Y() - b.Y()) * (a.Z() + b.Z());
    normal[1] += (a.Z() - b.Z()) * (a.X() + b.X());
    normal[2] += (a.X() - b.X()) * (a.Y() + b.Y());
  }
  if (normal[0] == 0 && normal[1] == 0 && normal[2] == 0)
    return std::nullopt;
  Normalize3(normal);
  // Outlines too small or too large for singles give no direction.
  if (!std::isfinite(normal[0]) || !std::isfinite(normal[1]) || !std::isfinite(normal[2]))
    return std::nullopt;
  return normal;
}

} // namespace

void TPolygon::Assign(const TPersistent *source) {
  if (const auto *other = dynamic_cast<const TPolygon *>(source))
    SetParts(other->m_Parts);
  TPolygonBase::Assign(source);
}

void TPolygon::PublishProperties(TPropertyPublisher &publisher) {
  TPolygonBase::PublishProperties(publisher);
  publisher.Property("Parts", this, &TPolygon::Parts, &TPolygon::SetParts)
      .Default({TPolygonPart::ppTop, TPolygonPart::ppBottom});
}

void TPolygon::SetParts(TPolygonParts parts) {
  if (parts == m_Parts)
    return;
  m_Parts = parts;
  MarkStructureChanged();
}

void TPolygon::EmitGeometry(TRenderContextInfo &) {
  const int count = Nodes().Count();
  if (count < 2)
    return;
  int divisions = SplineMode() == TLineSplineMode::lsmCubicSpline ? Division() : 1;
  if (divisions > 1 && TessellatedVertexCount(count, divisions) > MaxTessellatedVertices) {
    const auto fitted = static_cast<int>(std::max<std::int64_t>(1, (MaxTessellatedVertices - 1) / (count - 1)));
    m_DivisionCut.Warn(Name() + ": Division " + std::to_string(divisions) + " over " + std::to_string(count) +
                       " nodes is past the tessellation budget of " + std::to_string(MaxTessellatedVertices) +
                       " points; drawn with " + std::to_string(fitted));
    divisions = fitted;
  }
  // Each face has its own normal, so that its lighting does not depend on what was drawn
  // before it; the bottom faces the other way.
  const std::optional<TVector3> top = OutlineNormal(Nodes());
  std::optional<TVector3> bottom = top;
  if (bottom)
    Negate3(*bottom);
  // Refused before anything is sent, so a refused face leaves nothing half drawn.
  try {
    if (m_Parts.Contains(TPolygonPart::ppTop))
      Nodes().RenderTessellated(true, top ? &*top : nullptr, divisions, false);
    if (m_Parts.Contains(TPolygonPart::ppBottom))
      Nodes().RenderTessellated(true, bottom ? &*bottom : nullptr, divisions, true);
  } catch (const ETessellationBudget &refusal) {
    m_Refused.Warn(Name() + ": not drawn: " + refusal.Message());
  }
}
