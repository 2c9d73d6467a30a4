// A line strip through a list of nodes, straight or along a cubic spline, optionally coloured
// per node, with a marker (axes, wire cube or dodecahedron) at every node.
//
// TLines owns its nodes and its node colour. Every property that shapes the strip or the
// markers marks the structure changed, so the display list is rebuilt on the next frame. A
// change of NodeColor carries over to every node that still has the previous node colour.
#pragma once

#include "components/set.h"
#include "geometry/engine_warnings.h"
#include "objects/line_base.h"
#include "objects/lines_nodes.h"

#include <cstdint>
#include <vector>

enum class TLineNodesAspect : std::uint8_t { lnaInvisible, lnaAxes, lnaCube, lnaDodecahedron };
constexpr auto EnumNames(TLineNodesAspect) {
  return MakeEnumNames("lnaInvisible", "lnaAxes", "lnaCube", "lnaDodecahedron");
}

enum class TLinesOption : std::uint8_t { loUseNodeColorForLines };
constexpr auto EnumNames(TLinesOption) { return MakeEnumNames("loUseNodeColorForLines"); }
using TLinesOptions = TSet<TLinesOption>;

// One vertex of the strip and the colour it takes with loUseNodeColorForLines.
struct TLineVertex {
  TVector3 Position;
  TVector4 Color;
};

// The strip through the nodes: the nodes themselves, or, with lsmCubicSpline and division > 1,
// (count − 1) × division + 1 points of the spline with the node colours blended linearly
// along each span. Empty with fewer than two nodes. The division is first fitted to the
// geometry budget (FittedLineDivision).
// division, or the largest that keeps (nodes − 1) × division + 1 within MaxObjectVertices
// (objects/geometry_budget.h), at least 1.
int FittedLineDivision(int nodes, int division);
std::vector<TLineVertex> LineStripVertices(const TGLLinesNodes &nodes, int division, TLineSplineMode splineMode);

class TLines : public TLineBase {
public:
  explicit TLines(TComponent *owner);

  // From other lines: NodeColor, Nodes, NodesAspect, Division and SplineMode, then the line
  // style. The node colour is copied before the nodes, so that nodes keep the colours they
  // have in the source.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  void Loaded() override;
  // Dodecahedron markers leave their colour behind when the list replays, so the material
  // caches are reset for the next object.
  unsigned ListHandle(TRenderContextInfo &rci) override;
  void EmitGeometry(TRenderContextInfo &rci) override;

  TGLLinesNodes &Nodes() { return m_Nodes; }
  const TGLLinesNodes &Nodes() const { return m_Nodes; }
  void SetNodes(const TGLLinesNodes &nodes);
  TGLColor &NodeColor() { return m_NodeColor; }
  const TGLColor &NodeColor() const { return m_NodeColor; }
  void SetNodeColor(const TGLColor &color);
  TLineNodesAspect NodesAspect() const { return m_NodesAspect; }
  void SetNodesAspect(TLineNodesAspect aspect);
  // Values not above 0 store 1.
  float NodeSize() const { return m_NodeSize; }
  void SetNodeSize(float size);
  // Values below 1 store 1.
  std::int32_t Division() const { return m_Division; }
  void SetDivision(std::int32_t division);
  TLineSplineMode SplineMode() const { return m_SplineMode; }
  void SetSplineMode(TLineSplineMode mode);
  TLinesOptions Options() const { return m_Options; }
  void SetOptions(TLinesOptions options);

private:
  // Runs on every change of NodeColor's value.
  void NodeColorChanged();
  void DrawNodeMarker(const TGLLinesNode &node) const;

  TGLLinesNodes m_Nodes;
  TGLColor m_NodeColor;
  TLineNodesAspect m_NodesAspect = TLineNodesAspect::lnaAxes;
  float m_NodeSize = 1.0f;
  std::int32_t m_Division = 10;
  TLineSplineMode m_SplineMode = TLineSplineMode::lsmLines;
  TLinesOptions m_Options;
  // The node colour before its last change: nodes still showing it follow the new one.
  TVector4 m_PreviousNodeColor;
  TWarnOnce m_BudgetCut;
};
