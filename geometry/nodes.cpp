/*
 * Implements the point collection of a polygon or line outline and its drawing as a filled
 * polygon. Each TGLNode edit goes through SetCoordinate to TGLNodes::NodesChanged, which signals
 * the owning update-able component unless an update bracket is open. RenderTessellated first
 * builds every outline point (the nodes or spline samples from MakeSpline), checks the point and
 * crossing budgets, then feeds the points to a GLU tessellator whose C callbacks emit
 * glBegin/glVertex/glEnd. The callbacks share a TTessellation record for the polygon; errors and
 * exceptions they collect are raised only after GLU has finished the polygon.
 */
#include "geometry/nodes.h"

#include "components/properties.h"
#include "geometry/outline_crossings.h"
#include "geometry/update_able.h"
#include "geometry/vector_math.h"
#include "opengl/entry_points.h"
#include "opengl/texture_coordinate_routing.h"
#include "platform/exception.h"

#include <cassert>
#include <cstdio>
#include <deque>
#include <exception>
#include <string>
#include <vector>

TGLNode::TGLNode(TCollection *collection) : TCollectionItem(collection) {}

void TGLNode::Assign(const TPersistent *source) {
  // Copies all four components directly, bypassing SetCoordinate, so no change is signalled.
  if (const auto *other = dynamic_cast<const TGLNode *>(source))
    m_Coords = other->m_Coords;
  else
    TCollectionItem::Assign(source);
}

void TGLNode::PublishProperties(TPropertyPublisher &publisher) {
  TCollectionItem::PublishProperties(publisher);
  // The Stored predicates leave a zero coordinate out of the saved properties.
  publisher.Property("X", this, &TGLNode::X, &TGLNode::SetX).Stored([this] { return m_Coords[0] != 0; });
  publisher.Property("Y", this, &TGLNode::Y, &TGLNode::SetY).Stored([this] { return m_Coords[1] != 0; });
  publisher.Property("Z", this, &TGLNode::Z, &TGLNode::SetZ).Stored([this] { return m_Coords[2] != 0; });
}

std::string TGLNode::DisplayName() const {
  char text[160];
  // Each value is at most a few dozen characters, so 160 holds three of them; snprintf would
  // truncate rather than overflow.
  std::snprintf(text, sizeof text, "%.4f; %.4f; %.4f", m_Coords[0], m_Coords[1], m_Coords[2]);
  return text;
}

void TGLNode::SetCoordinate(int index, float value) {
  assert(index >= 0 && index < 3);
  m_Coords[index] = value;
  // The coordinate is already stored when the cast fails, so an EInvalidCast leaves the new value
  // in place.
  if (TCollection *collection = Collection()) {
    auto *nodes = dynamic_cast<TGLNodes *>(collection);
    if (!nodes)
      throw EInvalidCast();
    nodes->NodesChanged();
  }
}

TGLNodes::TGLNodes(TPersistent *owner, TItemFactory factory)
    : TCollection(owner, std::move(factory)), m_OwnerComponent(dynamic_cast<TGLUpdateAbleComponent *>(owner)) {}

void TGLNodes::Update(TCollectionItem *) { NodesChanged(); }

void TGLNodes::NodesChanged() {
  if (UpdateCount() == 0 && m_OwnerComponent)
    m_OwnerComponent->SignalChange(this);
}

std::unique_ptr<TCubicSpline> TGLNodes::MakeSpline() const {
  const int n = Count();
  // With no items the vectors are empty and the spline gets a count of 0.
  std::vector<float> x(n), y(n), z(n);
  for (int i = 0; i < n; ++i) {
    const TGLNode &node = Items(i);
    x[i] = node.X();
    y[i] = node.Y();
    z[i] = node.Z();
  }
  return std::make_unique<TCubicSpline>(x.data(), y.data(), z.data(), nullptr, n);
}

namespace {

// What the tessellator's callbacks share during one polygon. The callbacks are called from C
// code, so they never throw: a failure is kept here and raised once GLU has returned.
struct TTessellation {
  // Set once per polygon; every vertex callback reads it to decide on texture coordinates.
  bool textured = false;
  // The vertices GLU makes at self-intersections. A deque never moves what it holds, so the
  // addresses handed to GLU stay valid until the polygon is finished.
  std::deque<TVector3> vertices;
  GLenum error = 0;
  std::exception_ptr failure;
};

void TessBegin(GLenum mode) { GL.glBegin(mode); }

void TessEnd() { GL.glEnd(); }

void TessVertex(void *vertex, void *polygon) {
  // GLU hands back a vertex without data only after a failed combine it has already reported.
  if (!vertex)
    return;
  const auto *v = static_cast<const GLfloat *>(vertex);
  // The vertex's own x and y serve as its texture coordinates.
  if (static_cast<TTessellation *>(polygon)->textured)
    RoutedTexCoord2f(v[0], v[1]);
  GL.glVertex3fv(v);
}

void TessError(GLenum error, void *polygon) {
  auto *tessellation = static_cast<TTessellation *>(polygon);
  // Keeps only the first error of the polygon; later ones are dropped.
  if (tessellation->error == 0)
    tessellation->error = error;
}

// The neighbour vertices and weights are ignored: a new vertex gets its position only, and the
// cast to float rounds GLU's doubles.
void TessCombine(GLdouble coords[3], void *[4], GLfloat[4], void **out, void *polygon) {
  auto *tessellation = static_cast<TTessellation *>(polygon);
  try {
    // Allocation can throw; the exception is stored instead of crossing GLU's C frames, and the
    // null output is what TessVertex later skips.
    TVector3 &slot = tessellation->vertices.emplace_back(
        TVector3{static_cast<float>(coords[0]), static_cast<float>(coords[1]), static_cast<float>(coords[2])});
    *out = slot.data();
  } catch (...) {
    if (!tessellation->failure)
      tessellation->failure = std::current_exception();
    *out = nullptr;
  }
}

// GLU takes every callback through one function-pointer type; the cast restores each callback's
// real signature only when GLU calls it.
template <class F> _GLUfuncptr Callback(F *function) { return reinterpret_cast<_GLUfuncptr>(function); }

struct TTessDeleter {
  void operator()(GLUtesselator *tess) const { GL.gluDeleteTess(tess); }
};

} // namespace

std::int64_t TessellatedVertexCount(int nodes, int divisions) {
  if (nodes < 1)
    return 0;
  // Example: 4 nodes with 8 divisions give 3 · 8 + 1 = 25 points; the 64-bit product avoids
  // overflow when nodes times divisions exceeds the int range.
  return divisions <= 1 ? nodes : std::int64_t(nodes - 1) * divisions + 1;
}

void TGLNodes::RenderTessellated(bool textured, const TVector3 *normal, int divisions, bool reversed) const {
  const int count = Count();
  if (count < 3)
    return;
  const std::int64_t points = TessellatedVertexCount(count, divisions);
  if (points > MaxTessellatedVertices)
    throw ETessellationBudget("an outline of " + std::to_string(points) +
                              " points is past the tessellation budget of " + std::to_string(MaxTessellatedVertices));
  // Every point first: GLU keeps their addresses as vertex data, and the crossings are counted
  // before GLU sees any of them.
  std::vector<TVector3> outline;
  // Reserving the full count up front means no push_back reallocates, so the point addresses
  // handed to GLU later stay valid.
  outline.reserve(static_cast<std::size_t>(points));
  if (divisions <= 1) {
    for (int i = 0; i < count; ++i) {
      const TVector4 &values = Items(reversed ? count - 1 - i : i).Values();
      outline.push_back({values[0], values[1], values[2]});
    }
  } else {
    const std::unique_ptr<TCubicSpline> spline = MakeSpline();
    // Sample k is taken at k · step, so the parameter runs over the node indices: with 4 nodes and
    // 8 divisions, 0, 0.125, up to 3.0 across 25 samples.
    const float step = 1.0f / static_cast<float>(divisions);
    for (std::int64_t i = 0; i < points; ++i) {
      // Reversing flips the sample index, so the same parameters are visited from the last node
      // back to the first.
      const std::int64_t k = reversed ? points - 1 - i : i;
      outline.push_back(spline->EvaluateVector3(static_cast<float>(k) * step));
    }
  }
  // The limit is passed in so the count can stop once it is past the budget; anything above it is
  // refused before GLU is created.
  if (const std::int64_t crossings = CountOutlineCrossings(outline, MaxTessellatedCrossings);
      crossings > MaxTessellatedCrossings)
    throw ETessellationBudget("an outline that crosses itself more than " + std::to_string(MaxTessellatedCrossings) +
                              " times is past the tessellation budget");

  std::unique_ptr<GLUtesselator, TTessDeleter> tess(GL.gluNewTess());
  // Everything thrown after this point still runs TTessDeleter, which deletes the tessellator.
  if (!tess)
    throw std::bad_alloc();
  GL.gluTessCallback(tess.get(), GLU_TESS_BEGIN, Callback(&TessBegin));
  GL.gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, Callback(&TessVertex));
  GL.gluTessCallback(tess.get(), GLU_TESS_END, Callback(&TessEnd));
  GL.gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, Callback(&TessError));
  GL.gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, Callback(&TessCombine));

  TTessellation tessellation;
  tessellation.textured = textured;
  // The current normal is set before tessellation begins, so every emitted vertex carries it;
  // gluTessNormal also fixes the plane GLU projects onto.
  if (normal) {
    GL.glNormal3fv(normal->data());
    GL.gluTessNormal(tess.get(), (*normal)[0], (*normal)[1], (*normal)[2]);
  }
  // The record's address becomes the polygon data every *_DATA callback receives, so it must
  // outlive gluTessEndPolygon.
  GL.gluTessBeginPolygon(tess.get(), &tessellation);
  GL.gluTessBeginContour(tess.get());
  for (TVector3 &point : outline) {
    // GLU copies the position and hands the data pointer back to the callbacks.
    TVector3d position = MakeVector3d(point);
    // The pointer passed as vertex data points into outline, which must not change until the
    // polygon ends.
    GL.gluTessVertex(tess.get(), position.data(), point.data());
  }

  GL.gluTessEndContour(tess.get());
  GL.gluTessEndPolygon(tess.get());

  // A stored exception is rethrown after gluTessEndPolygon, so GLU and any open glBegin have been
  // closed first; it takes priority over a GLU error code.
  if (tessellation.failure)
    std::rethrow_exception(tessellation.failure);
  if (tessellation.error != 0) {
    const auto *text = reinterpret_cast<const char *>(GL.gluErrorString(tessellation.error));
    throw AssertionFailure(std::to_string(tessellation.error) + ": " + (text ? text : ""), "GLMisc", __LINE__);
  }
}
