/*
 * Stores the nodes, Division and SplineMode of an outline-based object and turns each change to
 * them into a structure change, so the geometry is rebuilt. Changes arrive three ways: through the
 * setters, through Assign (which calls those setters), and through SignalChange when the owned
 * nodes report a change.
 */
#include "objects/polygon_base.h"

#include "components/properties.h"
#include "components/store_and_report.h"

TPolygonBase::TPolygonBase(TComponent *owner) : TGLStageObject(owner), m_Nodes(this) {}

void TPolygonBase::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TPolygonBase *>(source);
  if (!other) {
    TGLStageObject::Assign(source);
    return;
  }
  // SetNodes marks the structure changed even when the copied nodes equal the current ones.
  SetNodes(other->m_Nodes);
  SetDivision(other->m_Division);
  SetSplineMode(other->m_SplineMode);
}

void TPolygonBase::PublishProperties(TPropertyPublisher &publisher) {
  TGLStageObject::PublishProperties(publisher);
  using T = TPolygonBase;
  publisher.Collection("Nodes", m_Nodes);
  publisher.Property("Division", this, &T::Division, &T::SetDivision).Default(10);
  publisher.Property("SplineMode", this, &T::SplineMode, &T::SetSplineMode).Default(TLineSplineMode::lsmLines);
}

void TPolygonBase::SignalChange(TPersistent *sender) {
  if (sender == &m_Nodes)
    MarkStructureChanged();
  TGLStageObject::SignalChange(sender);
}

void TPolygonBase::SetNodes(const TGLNodes &nodes) {
  m_Nodes.Assign(&nodes);
  MarkStructureChanged();
}

void TPolygonBase::SetDivision(std::int32_t division) {
  if (division == m_Division)
    return;
  // The early return compares the raw request. So with 1 stored, setting 0 is not equal to 1: it
  // stores 1 again and still marks the structure changed.
  m_Division = division < 1 ? 1 : division;
  MarkStructureChanged();
}

void TPolygonBase::SetSplineMode(TLineSplineMode mode) {
  StoreAndReport(m_SplineMode, mode, [this] { MarkStructureChanged(); });
}
