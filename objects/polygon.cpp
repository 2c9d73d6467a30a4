#include "objects/polygon.h"

#include "components/properties.h"

#include <algorithm>
#include <cstdint>
#include <string>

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
  // Refused before anything is sent, so a refused face leaves nothing half drawn.
  try {
    if (m_Parts.Contains(TPolygonPart::ppTop))
      Nodes().RenderTessellated(true, nullptr, divisions, false);
    if (m_Parts.Contains(TPolygonPart::ppBottom))
      Nodes().RenderTessellated(true, nullptr, divisions, true);
  } catch (const ETessellationBudget &refusal) {
    m_Refused.Warn(Name() + ": not drawn: " + refusal.Message());
  }
}
