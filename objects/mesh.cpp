/*
 * Draws a mesh's vertex list as a single OpenGL primitive. EmitGeometry points one interleaved
 * array, chosen by VertexMode, at the list. It then issues one glDrawArrays with the count capped
 * to the geometry budget and trimmed to whole primitives. Vertex-list reports, Mode and VertexMode
 * all mark the structure changed. With vertex colours the material cache is reset both while
 * compiling and whenever the list is fetched for replay.
 */
#include "objects/mesh.h"

#include "components/properties.h"
#include "components/store_and_report.h"
#include "geometry/gl_state_cache.h"
#include "objects/geometry_budget.h"
#include "opengl/entry_points.h"
#include "platform/exception.h"

using enum TVertexMode;

namespace {

constexpr const char *Unit = "GLMesh";

GLenum PrimitiveOf(TMeshMode mode) {
  switch (mode) {
  case TMeshMode::mmTriangleStrip: return GL_TRIANGLE_STRIP;
  case TMeshMode::mmTriangleFan: return GL_TRIANGLE_FAN;
  case TMeshMode::mmTriangles: return GL_TRIANGLES;
  case TMeshMode::mmQuadStrip: return GL_QUAD_STRIP;
  case TMeshMode::mmQuads: return GL_QUADS;
  case TMeshMode::mmPolygon: return GL_POLYGON;
  }
  // Reached only for a value outside the enumeration.
  return GL_TRIANGLE_STRIP;
}

// The vertices that make whole primitives of the mode. OpenGL ignores an incomplete last
// primitive, but Mesa's display lists (22.3) draw the three vertices of an incomplete quad as a
// triangle, so only whole primitives are sent.
GLsizei CompleteVertexCount(TMeshMode mode, GLsizei count) {
  // Examples: mmQuads with 7 vertices sends 4; mmQuadStrip with 7 sends 6 and with 3 sends none; a
  // triangle strip of 2 sends none.
  switch (mode) {
  case TMeshMode::mmTriangles: return count - count % 3;
  case TMeshMode::mmQuads: return count - count % 4;
  case TMeshMode::mmQuadStrip: return count < 4 ? 0 : count - count % 2;
  case TMeshMode::mmTriangleStrip:
  case TMeshMode::mmTriangleFan:
  case TMeshMode::mmPolygon: return count < 3 ? 0 : count;
  }
  return 0;
}

} // namespace

TMesh::TMesh(TComponent *owner) : TGLStageObject(owner), m_Vertices(this) {
  const TVector3 normal{0, 0, 1};
  const TVector4 color{0, 0, 0, 0};
  m_Vertices.AddVertex({1, 0, 0}, normal, color, 0, 0);
  m_Vertices.AddVertex({0, 1, 0}, normal, color, 0, 0);
  m_Vertices.AddVertex({0, 0, 1}, normal, color, 0, 0);
}

void TMesh::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TMesh *>(source);
  if (!other) {
    TGLStageObject::Assign(source);
    return;
  }
  // Fields are copied directly rather than through the setters, then the structure is marked
  // changed once for all three.
  m_Vertices.Assign(&other->m_Vertices);
  m_Mode = other->m_Mode;
  m_VertexMode = other->m_VertexMode;
  MarkStructureChanged();
}

void TMesh::PublishProperties(TPropertyPublisher &publisher) {
  TGLStageObject::PublishProperties(publisher);
  publisher.Property("Mode", this, &TMesh::Mode, &TMesh::SetMode);
  publisher.Property("VertexMode", this, &TMesh::VertexMode, &TMesh::SetVertexMode).Default(vmVNCT);
}

void TMesh::SignalChange(TPersistent *sender) {
  if (sender == &m_Vertices)
    MarkStructureChanged();
  else
    TGLStageObject::SignalChange(sender);
}

void TMesh::SetMode(TMeshMode value) {
  StoreAndReport(m_Mode, value, [this] { MarkStructureChanged(); });
}

void TMesh::SetVertexMode(TVertexMode value) {
  StoreAndReport(m_VertexMode, value, [this] { MarkStructureChanged(); });
}

unsigned TMesh::ListHandle(TRenderContextInfo &rci) {
  const unsigned list = TGLStageObject::ListHandle(rci);
  // The list is called right after this; the reset sends what the list will leave.
  if (m_VertexMode == vmVNC || m_VertexMode == vmVNCT)
    ResetMaterialCache();
  return list;
}

void TMesh::EmitGeometry(TRenderContextInfo &rci) {
  TGLStageObject::EmitGeometry(rci);
  // Refused before anything is sent, so no attribute stays pushed.
  Assert(m_VertexMode != vmVT, "Interleaved Array format not supported yet. Sorry.", Unit, 305);
  // In immediate mode the vertex list is entered for the duration of the draw; each
  // EnterVertexRange is matched by LeaveVertexRange at the end.
  const bool immediate = DrawFlags().Contains(TDrawFlag::dfImmediate);
  if (immediate)
    m_Vertices.EnterVertexRange();
  GL.glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
  // The array pointers point into the vertex list; restoring the client state keeps them from
  // outliving the mesh in the context.
  GL.glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  GL.glFrontFace(GL_CCW);
  // Most modes point at their first field within TVertexData, using the record size as stride. The
  // full T2F_C4F_N3F_V3F format passes stride 0, which OpenGL reads as tightly packed, so
  // TVertexData must match that layout exactly.
  switch (m_VertexMode) {
  case vmV: GL.glInterleavedArrays(GL_V3F, sizeof(TVertexData), m_Vertices.PositionStart()); break;
  case vmVN: GL.glInterleavedArrays(GL_N3F_V3F, sizeof(TVertexData), m_Vertices.NormalStart()); break;
  case vmVNC: GL.glInterleavedArrays(GL_C4F_N3F_V3F, sizeof(TVertexData), m_Vertices.ColorStart()); break;
  case vmVNCT:
  case vmVNT: GL.glInterleavedArrays(GL_T2F_C4F_N3F_V3F, 0, m_Vertices.VertexArray()); break;
  case vmVT: break;
  }
  if (m_VertexMode == vmVNC || m_VertexMode == vmVNCT) {
    // Colour material makes each vertex colour set ambient and diffuse, changing OpenGL's material
    // without the cache seeing it, hence the reset.
    GL.glEnable(GL_COLOR_MATERIAL);
    GL.glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    ResetMaterialCache();
  }
  GLsizei count = m_Vertices.Count();
  // Only the first MaxObjectVertices vertices are drawn, and that count is then trimmed to whole
  // primitives.
  if (count > MaxObjectVertices) {
    m_BudgetCut.Warn(Name() + ": " + std::to_string(count) + " vertices are past the geometry budget of " +
                     std::to_string(MaxObjectVertices) + "; the rest are not drawn");
    count = static_cast<GLsizei>(MaxObjectVertices);
  }
  GL.glDrawArrays(PrimitiveOf(m_Mode), 0, CompleteVertexCount(m_Mode, count));
  // Popped in the reverse order of the pushes.
  GL.glPopClientAttrib();
  GL.glPopAttrib();
  if (immediate)
    m_Vertices.LeaveVertexRange();
}
