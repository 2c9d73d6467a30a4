/*
 * Implements the wire-cube helper and TDummyCube. The cube's edges are drawn only at design time
 * or when VisibleAtRunTime is set, and its reference point averages its children's.
 */
#include "objects/dummy_cube.h"

#include "components/properties.h"
#include "objects/shape_value.h"
#include "opengl/entry_points.h"

#include <cmath>

void DrawWireCube(bool stippled, float r, float g, float b, float size) {
  const float h = size * 0.5f;
  const float n = -h;
  // These bits cover the colour, line width and stipple, lighting, the enable flags and the blend
  // function set below, so the pop at the end undoes every change.
  GL.glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
  GL.glDisable(GL_LIGHTING);
  GL.glEnable(GL_LINE_SMOOTH);
  if (stippled) {
    GL.glEnable(GL_LINE_STIPPLE);
    GL.glEnable(GL_BLEND);
    GL.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL.glLineStipple(1, 0xCCCC);
  }
  GL.glLineWidth(1.0f);
  GL.glColor3f(r, g, b);
  // Ten points walk nine edges; the three lines after them are the rest of the twelve.
  GL.glBegin(GL_LINE_STRIP);
  GL.glVertex3f(h, n, n);
  GL.glVertex3f(h, h, n);
  GL.glVertex3f(h, h, h);
  GL.glVertex3f(h, n, h);
  GL.glVertex3f(h, n, n);
  GL.glVertex3f(n, n, n);
  GL.glVertex3f(n, n, h);
  GL.glVertex3f(n, h, h);
  GL.glVertex3f(n, h, n);
  GL.glVertex3f(h, h, n);
  GL.glEnd();
  // Each pair is one edge: x from h to n at y = z = h; y from n to h at x = z = n; x from h to n
  // at y = n, z = h.
  GL.glBegin(GL_LINES);
  GL.glVertex3f(h, h, h);
  GL.glVertex3f(n, h, h);
  GL.glVertex3f(n, n, n);
  GL.glVertex3f(n, h, n);
  GL.glVertex3f(h, n, h);
  GL.glVertex3f(n, n, h);
  GL.glEnd();
  GL.glPopAttrib();
}

TDummyCube::TDummyCube(TComponent *owner) : TGLImmaterialSceneObject(owner), m_EdgeColor(this) {
  m_EdgeColor.InitializeColor(ColorWhite);
  // dfImmediate becomes the only draw flag.
  SetDrawFlags(TDrawFlags{TDrawFlag::dfImmediate});
}

void TDummyCube::Assign(const TPersistent *source) {
  if (const auto *other = dynamic_cast<const TDummyCube *>(source); other && other != this) {
    m_CubeSize = other->m_CubeSize;
    // The colour is written through DirectColorVector, and the change is signalled once for all
    // three fields just after.
    m_EdgeColor.DirectColorVector() = other->m_EdgeColor.ColorVector();
    m_VisibleAtRunTime = other->m_VisibleAtRunTime;
    SignalChange(this);
  }
  TGLImmaterialSceneObject::Assign(source);
}

void TDummyCube::PublishProperties(TPropertyPublisher &publisher) {
  TGLImmaterialSceneObject::PublishProperties(publisher);
  using T = TDummyCube;
  publisher.Property("CubeSize", this, &T::CubeSize, &T::SetCubeSize).Default(1.0f);
  publisher.Object("EdgeColor", m_EdgeColor);
  publisher.Property("VisibleAtRunTime", this, &T::VisibleAtRunTime, &T::SetVisibleAtRunTime).Default(false);
}

TVector4 TDummyCube::ReferencePoint() {
  if (ChildCount() == 0)
    return TGLImmaterialSceneObject::ReferencePoint();
  TVector4 sum{0, 0, 0, 0};
  // Each child contributes its own reference point, so a child that is itself a dummy cube
  // contributes the mean of its children. Two children at (0, 0, 0, 1) and (2, 4, 0, 1) give (1,
  // 2, 0, 1); w is averaged like the rest.
  for (int i = 0; i < ChildCount(); ++i) {
    const TVector4 p = Child(i)->ReferencePoint();
    for (int c = 0; c < 4; ++c)
      sum[c] += p[c];
  }
  const float f = 1.0f / static_cast<float>(ChildCount());
  return {sum[0] * f, sum[1] * f, sum[2] * f, sum[3] * f};
}

TVector4 TDummyCube::HalfExtents() {
  // A negative size gives the same extents as its magnitude.
  const float h = std::fabs(m_CubeSize) * 0.5f;
  return {h, h, h, 0};
}

void TDummyCube::EmitGeometry(TRenderContextInfo &) {
  if (m_VisibleAtRunTime || HasState(TComponentStateFlag::csDesigning))
    DrawWireCube(true, m_EdgeColor.Red(), m_EdgeColor.Green(), m_EdgeColor.Blue(), m_CubeSize);
}

void TDummyCube::SetCubeSize(float value) { SetShapeValue(*this, m_CubeSize, value); }

void TDummyCube::SetEdgeColor(const TGLColor &color) {
  // Assigning the colour to itself copies nothing, but the structure is marked changed either way.
  if (&color != &m_EdgeColor)
    m_EdgeColor.DirectColorVector() = color.ColorVector();
  MarkStructureChanged();
}

void TDummyCube::SetVisibleAtRunTime(bool value) { SetShapeValue(*this, m_VisibleAtRunTime, value); }
