// The base of objects whose shape is an outline through nodes: the nodes, and how the outline
// goes through them (straight, or along a cubic spline with Division steps between nodes).
//
// The object owns its nodes; a change of the nodes reaches SignalChange with the nodes as
// sender, which marks the structure changed so that the display list is rebuilt.
#pragma once

#include "geometry/nodes.h"
#include "objects/line_base.h"
#include "scene/stage_object.h"

#include <cstdint>

class TPolygonBase : public TGLStageObject {
public:
  explicit TPolygonBase(TComponent *owner);

  // From another polygon object: Nodes, Division and SplineMode, nothing else.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  void SignalChange(TPersistent *sender) override;

  TGLNodes &Nodes() { return m_Nodes; }
  const TGLNodes &Nodes() const { return m_Nodes; }
  void SetNodes(const TGLNodes &nodes);
  // Values below 1 store 1.
  std::int32_t Division() const { return m_Division; }
  void SetDivision(std::int32_t division);
  TLineSplineMode SplineMode() const { return m_SplineMode; }
  void SetSplineMode(TLineSplineMode mode);

private:
  TGLNodes m_Nodes;
  std::int32_t m_Division = 10;
  TLineSplineMode m_SplineMode = TLineSplineMode::lsmLines;
};
