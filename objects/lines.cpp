/*
 * Builds and draws a lines object. LineStripVertices turns the nodes into strip vertices, either
 * straight or sampled from a cubic spline with a division fitted to the geometry budget.
 * EmitGeometry sends them as one line strip under the line style, then draws a marker at each
 * node. Node colours follow NodeColor through NodeColorChanged, which tracks the previous node
 * colour so only nodes still showing it are recoloured.
 */
#include "objects/lines.h"

#include "components/properties.h"
#include "geometry/gl_state_cache.h"
#include "geometry/vector_math.h"
#include "objects/dodecahedron.h"
#include "objects/dummy_cube.h"
#include "objects/geometry_budget.h"
#include "opengl/entry_points.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr TVector4 ColorBlue{0, 0, 1, 1};

} // namespace

int FittedLineDivision(int nodes, int division) {
  // The product is formed in 64 bits so a large division cannot overflow int. Example: 3 nodes at
  // division 10 need 2 × 10 + 1 = 21 vertices; within the budget the division is kept, otherwise
  // it becomes (MaxObjectVertices − 1) / (nodes − 1), never below 1.
  if (nodes < 2 || division <= 1 || std::int64_t(nodes - 1) * division + 1 <= MaxObjectVertices)
    return division;
  return static_cast<int>(std::max<std::int64_t>(1, (MaxObjectVertices - 1) / (nodes - 1)));
}

std::vector<TLineVertex> LineStripVertices(const TGLLinesNodes &nodes, int division, TLineSplineMode splineMode) {
  const int n = nodes.Count();
  std::vector<TLineVertex> vertices;
  if (n < 2)
    return vertices;
  if (division > 1 && splineMode == TLineSplineMode::lsmCubicSpline) {
    division = FittedLineDivision(n, division);
    const std::unique_ptr<TCubicSpline> spline = nodes.MakeSpline();
    const float step = 1.0f / static_cast<float>(division);
    const int last = (n - 1) * division;
    vertices.reserve(static_cast<std::size_t>(last) + 1);
    // Example: 3 nodes, division 4 give last = 8, so 9 vertices. At a = 5, i = 1 and the colour is
    // a quarter of the way from node 1 to node 2, while the spline is evaluated at 1.25, one
    // parameter unit per span. At a = last, i is n − 1, so the last node's colour is used and
    // Items(i + 1) is never read.
    for (int a = 0; a <= last; ++a) {
      const int i = a / division;
      const TVector4 color = i < n - 1
                                 ? Lerp4(nodes.Items(i).Color().ColorVector(), nodes.Items(i + 1).Color().ColorVector(),
                                         static_cast<float>(a % division) * step)
                                 : nodes.Items(n - 1).Color().ColorVector();
      vertices.push_back({spline->EvaluateVector3(static_cast<float>(a) * step), color});
    }
  } else {
    vertices.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const TGLLinesNode &node = nodes.Items(i);
      vertices.push_back({{node.X(), node.Y(), node.Z()}, node.Color().ColorVector()});
    }
  }
  return vertices;
}

// The previous node colour starts equal to the initial NodeColor, so the first change recognises
// nodes still holding blue.
TLines::TLines(TComponent *owner) : TLineBase(owner), m_Nodes(this), m_NodeColor(this), m_PreviousNodeColor(ColorBlue) {
  m_NodeColor.InitializeColor(ColorBlue);
  m_NodeColor.OnChange = [this](TPersistent *) { NodeColorChanged(); };
}

void TLines::Assign(const TPersistent *source) {
  if (const auto *other = dynamic_cast<const TLines *>(source)) {
    SetNodeColor(other->m_NodeColor);
    SetNodes(other->m_Nodes);
    SetNodesAspect(other->m_NodesAspect);
    SetDivision(other->m_Division);
    SetSplineMode(other->m_SplineMode);
  }
  TLineBase::Assign(source);
}

void TLines::PublishProperties(TPropertyPublisher &publisher) {
  TLineBase::PublishProperties(publisher);
  using T = TLines;
  // NodeColor comes before Nodes: the nodes a reader makes then start with the node colour
  // read, and a node whose own colour was written keeps it.
  publisher.Object("NodeColor", m_NodeColor);
  publisher.Collection("Nodes", m_Nodes);
  publisher.Property("NodesAspect", this, &T::NodesAspect, &T::SetNodesAspect).Default(TLineNodesAspect::lnaAxes);
  publisher.Property("NodeSize", this, &T::NodeSize, &T::SetNodeSize).Default(1.0f);
  publisher.Property("Division", this, &T::Division, &T::SetDivision).Default(10);
  publisher.Property("SplineMode", this, &T::SplineMode, &T::SetSplineMode).Default(TLineSplineMode::lsmLines);
  publisher.Property("Options", this, &T::Options, &T::SetOptions).Default(TLinesOptions{});
}

void TLines::Loaded() {
  TLineBase::Loaded();
  // A description sets NodeColor without a change report.
  m_PreviousNodeColor = m_NodeColor.ColorVector();
}

void TLines::NodeColorChanged() {
  const TVector4 color = m_NodeColor.ColorVector();
  for (int i = 0; i < m_Nodes.Count(); ++i) {
    TGLColor &nodeColor = m_Nodes.Items(i).Color();
    if (SameBits4(nodeColor.ColorVector(), m_PreviousNodeColor))
      nodeColor.SetColorVector(color);
    // The node colour is every node's default, so only colours of their own are written.
    const TVector4 own = nodeColor.ColorVector();
    // Re-initialising makes the new node colour the default, and the direct write then puts the
    // node's value back. Each node ends with its value kept and its default matching NodeColor.
    nodeColor.InitializeColor(color);
    nodeColor.DirectColorVector() = own;
  }
  m_PreviousNodeColor = color;
}

void TLines::SetNodes(const TGLLinesNodes &nodes) {
  m_Nodes.Assign(&nodes);
  MarkStructureChanged();
}

void TLines::SetNodeColor(const TGLColor &color) {
  m_NodeColor.SetColorVector(color.ColorVector());
  MarkStructureChanged();
}

void TLines::SetNodesAspect(TLineNodesAspect aspect) {
  if (aspect == m_NodesAspect)
    return;
  m_NodesAspect = aspect;
  MarkStructureChanged();
}

void TLines::SetNodeSize(float size) {
  m_NodeSize = size > 0 ? size : 1.0f;
  MarkStructureChanged();
}

void TLines::SetDivision(std::int32_t division) {
  if (division == m_Division)
    return;
  m_Division = division < 1 ? 1 : division;
  MarkStructureChanged();
}

void TLines::SetSplineMode(TLineSplineMode mode) {
  if (mode == m_SplineMode)
    return;
  m_SplineMode = mode;
  MarkStructureChanged();
}

void TLines::SetOptions(TLinesOptions options) {
  m_Options = options;
  MarkStructureChanged();
}

void TLines::EmitGeometry(TRenderContextInfo &) {
  if (m_SplineMode == TLineSplineMode::lsmCubicSpline) {
    const int fitted = FittedLineDivision(m_Nodes.Count(), m_Division);
    // Warns only when fitting actually lowered the division; LineStripVertices repeats the same
    // fitting when it builds the strip.
    if (fitted != m_Division)
      m_BudgetCut.Warn(Name() + ": Division " + std::to_string(m_Division) + " over " +
                       std::to_string(m_Nodes.Count()) + " nodes is past the geometry budget of " +
                       std::to_string(MaxObjectVertices) + " vertices; drawn with " + std::to_string(fitted));
  }
  const std::vector<TLineVertex> vertices = LineStripVertices(m_Nodes, m_Division, m_SplineMode);
  if (vertices.empty())
    return;
  // Without this option the strip keeps the line colour that ApplyLineStyle set.
  const bool nodeColors = m_Options.Contains(TLinesOption::loUseNodeColorForLines);
  ApplyLineStyle();
  GL.glBegin(GL_LINE_STRIP);
  for (const TLineVertex &vertex : vertices) {
    if (nodeColors)
      GL.glColor4fv(vertex.Color.data());
    GL.glVertex3fv(vertex.Position.data());
  }
  GL.glEnd();
  RestoreLineStyle();
  // Markers come after RestoreLineStyle, so they use the state from before the line style, with
  // lighting back for the dodecahedron's material. They are reached only with at least two nodes.
  if (m_NodesAspect == TLineNodesAspect::lnaInvisible)
    return;
  for (int i = 0; i < m_Nodes.Count(); ++i)
    DrawNodeMarker(m_Nodes.Items(i));
}

// The node-count test matches EmitGeometry, where markers, and so material changes inside the
// list, exist only with two or more nodes.
unsigned TLines::ListHandle(TRenderContextInfo &rci) {
  const unsigned list = TLineBase::ListHandle(rci);
  // The list is called right after this; the reset sends what the list will leave.
  if (m_NodesAspect == TLineNodesAspect::lnaDodecahedron && m_Nodes.Count() >= 2)
    ResetMaterialCache();
  return list;
}

void TLines::DrawNodeMarker(const TGLLinesNode &node) const {
  const TVector4 &color = node.Color().ColorVector();
  GL.glPushMatrix();
  GL.glTranslatef(node.X(), node.Y(), node.Z());
  switch (m_NodesAspect) {
  // Axes ignore the node colour; the cube takes its red, green and blue, and the dodecahedron uses
  // it as the front diffuse colour.
  case TLineNodesAspect::lnaAxes: DrawAxisLines(0xCCCC, m_NodeSize * 0.5f); break;
  case TLineNodesAspect::lnaCube: DrawWireCube(false, color[0], color[1], color[2], m_NodeSize); break;
  case TLineNodesAspect::lnaDodecahedron:
    SetMaterialColorsCached(GL_FRONT, {0, 0, 0, 1}, {0.2f, 0.2f, 0.2f, 1}, color, {0, 0, 0, 1}, 0);
    // The extra push and scale are skipped at the default size of 1.
    if (m_NodeSize != 1.0f) {
      GL.glPushMatrix();
      GL.glScalef(m_NodeSize, m_NodeSize, m_NodeSize);
      DrawDodecahedron();
      GL.glPopMatrix();
    } else {
      DrawDodecahedron();
    }
    break;
  case TLineNodesAspect::lnaInvisible: break;
  }
  GL.glPopMatrix();
}
