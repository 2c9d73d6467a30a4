#include "objects/polygon.h"

#include "components/properties.h"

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
  if (Nodes().Count() < 2)
    return;
  const int divisions = SplineMode() == TLineSplineMode::lsmCubicSpline ? Division() : 1;
  if (m_Parts.Contains(TPolygonPart::ppTop))
    Nodes().RenderTessellated(true, nullptr, divisions, false);
  if (m_Parts.Contains(TPolygonPart::ppBottom))
    Nodes().RenderTessellated(true, nullptr, divisions, true);
}
