/*
 * Builds a sphere, or a band and wedge of one, as plain vertex lists and draws them.
 * SphereGeometry turns the shape's degrees into radians and fits the slice and stack counts to the
 * geometry budget. From these it produces an optional top cap fan, one triangle strip per stack
 * from top to bottom, and an optional bottom cap fan, all on the unit sphere.
 * TSphere::EmitGeometry fills in the normal direction and warns when the grid was cut. It then
 * scales the unit geometry by the radius while drawing.
 */
#include "objects/sphere.h"

#include "components/properties.h"
#include "geometry/angles.h"
#include "objects/geometry_budget.h"
#include "objects/shape_value.h"
#include "opengl/texture_coordinate_routing.h"
#include "platform/exception.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char *kUnit = "GLObjects";

// The point of the unit sphere at latitude theta and longitude phi (radians).
TVector3 SpherePoint(double theta, double phi) {
  // Latitude gives the height, so theta 0 and phi 0 is (0, 0, 1), and phi 90° moves it to (1, 0,
  // 0).
  return {static_cast<float>(std::cos(theta) * std::sin(phi)), static_cast<float>(std::sin(theta)),
          static_cast<float>(std::cos(theta) * std::cos(phi))};
}

TVector3 Scaled(const TVector3 &v, float f) { return {v[0] * f, v[1] * f, v[2] * f}; }

// A cap's fan: its centre, then the ring at latitude `limit` from `first` in steps of `step`.
// `pole` is +1 for the top cap, -1 for the bottom one; k is +1 outside, -1 inside.
std::vector<TSurfaceVertex> CapFan(TCapType cap, double limit, double first, double step, int slices, float pole,
                                   float k) {
  std::vector<TSurfaceVertex> fan;
  // The centre plus slices + 1 ring points; the last repeats the first when the longitudes span a
  // full turn.
  fan.reserve(static_cast<std::size_t>(std::max(slices + 2, 0)));
  // ctCenter makes a cone down to the origin; the other closing cap is a flat disc at the ring's
  // height.
  const TVector3 centre =
      cap == TCapType::ctCenter ? TVector3{0, 0, 0} : TVector3{0, static_cast<float>(std::sin(limit)), 0};
  fan.push_back({centre, {0, pole * k, 0}, {0.5f, 0.5f}});
  for (int i = 0; i <= slices; ++i) {
    const double phi = first + i * step;
    const TVector3 v = SpherePoint(limit, phi);
    TVector3 normal{0, pole * k, 0};
    if (cap == TCapType::ctCenter) {
      // The pole direction without its part along v: the cone's normal, unnormalised.
      const float along = pole * v[1];
      normal = {-along * v[0], pole - along * v[1], -along * v[2]};
      normal = Scaled(normal, k);
    }
    // The ring maps onto a circle of radius 0.5 around the centre's (0.5, 0.5) texture point.
    fan.push_back(
        {v, normal, {static_cast<float>(0.5 + std::sin(phi) / 2), static_cast<float>(0.5 + std::cos(phi) / 2)}});
  }
  return fan;
}

void EmitVertices(const std::vector<TSurfaceVertex> &vertices, GLenum mode) {
  GL.glBegin(mode);
  for (const TSurfaceVertex &v : vertices) {
    RoutedTexCoord2f(v.TexCoord[0], v.TexCoord[1]);
    GL.glNormal3fv(v.Normal.data());
    GL.glVertex3fv(v.Position.data());
  }
  GL.glEnd();
}

} // namespace

TSphereGeometry SphereGeometry(const TSphereShape &shape) {
  TSphereGeometry geometry;
  const double top = DegreesToRadians(shape.Top);
  const double bottom = DegreesToRadians(shape.Bottom);
  const double start = DegreesToRadians(shape.Start);
  const double stop = DegreesToRadians(shape.Stop);
  // Negative counts draw nothing; counts past the budget are fitted to it.
  const TFittedGrid fitted = FitGrid(shape.Slices, shape.Stacks);
  const auto slices = static_cast<int>(fitted.A);
  const auto stacks = static_cast<int>(fitted.B);
  // With the defaults, 16 slices over 0..360° and 16 stacks over -90..90°, each slice is 22.5° and
  // each stack 11.25°.
  const double slice = (stop - start) / slices;
  const double stack = (top - bottom) / stacks;
  const float k = shape.NormalDirection == TNormalDirection::ndOutside ? 1.0f : -1.0f;

  const auto closes = [](TCapType cap) { return cap == TCapType::ctCenter || cap == TCapType::ctFlat; };
  // At 90° the top ring shrinks to the pole, so no cap is built there; the same holds for -90° at
  // the bottom.
  if (shape.Top < 90 && closes(shape.TopCap))
    geometry.TopCap = CapFan(shape.TopCap, top, start, slice, slices, 1, k);

  geometry.Strips.reserve(static_cast<std::size_t>(std::max(stacks, 0)));
  for (int j = 0; j < stacks; ++j) {
    const double theta1 = top - j * stack;
    const double theta2 = theta1 - stack;
    // t runs from 1 at the top ring to 0 at the bottom one, and s from 0 at Start to 1 at Stop, so
    // the texture wraps once over the patch.
    const float t1 = 1 - static_cast<float>(j) / static_cast<float>(stacks);
    const float t2 = 1 - static_cast<float>(j + 1) / static_cast<float>(stacks);
    std::vector<TSurfaceVertex> &strip = geometry.Strips.emplace_back();
    strip.reserve(2 * static_cast<std::size_t>(std::max(slices + 1, 0)));
    for (int i = 0; i <= slices; ++i) {
      const double phi = start + i * slice;
      const float s = static_cast<float>(i) / static_cast<float>(slices);
      const TVector3 p1 = SpherePoint(theta1, phi);
      const TVector3 p2 = SpherePoint(theta2, phi);
      // On the unit sphere a point is its own outward normal; k flips it for inside normals.
      strip.push_back({p1, Scaled(p1, k), {s, t1}});
      strip.push_back({p2, Scaled(p2, k), {s, t2}});
    }
  }

  // The bottom ring runs backwards, so that its fan keeps the body's winding.
  if (shape.Bottom > -90 && closes(shape.BottomCap))
    geometry.BottomCap = CapFan(shape.BottomCap, bottom, stop, -slice, slices, -1, k);
  return geometry;
}

void TSphere::Assign(const TPersistent *source) {
  // Copies the radius, the counts and the four angles from another sphere; the base's Assign runs
  // for any source.
  if (const auto *other = dynamic_cast<const TSphere *>(source); other && other != this) {
    m_Radius = other->m_Radius;
    m_Shape.Slices = other->m_Shape.Slices;
    m_Shape.Stacks = other->m_Shape.Stacks;
    m_Shape.Top = other->m_Shape.Top;
    m_Shape.Bottom = other->m_Shape.Bottom;
    m_Shape.Start = other->m_Shape.Start;
    m_Shape.Stop = other->m_Shape.Stop;
  }
  TQuadricObject::Assign(source);
}

void TSphere::PublishProperties(TPropertyPublisher &publisher) {
  TQuadricObject::PublishProperties(publisher);
  using T = TSphere;
  publisher.Property("Radius", this, &T::Radius, &T::SetRadius).Default(0.5f);
  publisher.Property("Slices", this, &T::Slices, &T::SetSlices).Default(16);
  publisher.Property("Stacks", this, &T::Stacks, &T::SetStacks).Default(16);
  publisher.Property("Top", this, &T::Top, &T::SetTop).Default(90).Range(-90, 90);
  publisher.Property("Bottom", this, &T::Bottom, &T::SetBottom).Default(-90).Range(-90, 90);
  publisher.Property("Start", this, &T::Start, &T::SetStart).Default(0).Range(0, 360);
  publisher.Property("Stop", this, &T::Stop, &T::SetStop).Default(360).Range(0, 360);
  publisher.Property("TopCap", this, &T::TopCap, &T::SetTopCap).Default(TCapType::ctNone);
  publisher.Property("BottomCap", this, &T::BottomCap, &T::SetBottomCap).Default(TCapType::ctNone);
}

TVector4 TSphere::HalfExtents() {
  // The radius may be negative, so its size is taken for the extents.
  const float r = std::fabs(m_Radius);
  return {r, r, r, 0};
}

void TSphere::EmitGeometry(TRenderContextInfo &) {
  TSphereShape shape = m_Shape;
  shape.NormalDirection = NormalDirection();
  if (const TFittedGrid fitted = FitGrid(shape.Slices, shape.Stacks); fitted.Cut)
    m_BudgetCut.Warn(GridCutMessage(Name(), "Slices x Stacks", shape.Slices, shape.Stacks, fitted));
  const TSphereGeometry geometry = SphereGeometry(shape);
  GL.glPushAttrib(GL_POLYGON_BIT);
  // Inside normals face the other way while the winding is unchanged, so clockwise faces are taken
  // as front.
  GL.glFrontFace(shape.NormalDirection == TNormalDirection::ndInside ? GL_CW : GL_CCW);
  GL.glPushMatrix();
  // Geometry is built on the unit sphere, so the radius is applied as a scale inside a pushed
  // matrix.
  GL.glScalef(m_Radius, m_Radius, m_Radius);
  if (!geometry.TopCap.empty())
    EmitVertices(geometry.TopCap, GL_TRIANGLE_FAN);
  for (const std::vector<TSurfaceVertex> &strip : geometry.Strips)
    EmitVertices(strip, GL_TRIANGLE_STRIP);
  if (!geometry.BottomCap.empty())
    EmitVertices(geometry.BottomCap, GL_TRIANGLE_FAN);
  GL.glPopMatrix();
  GL.glPopAttrib();
}

void TSphere::SetRadius(float value) { SetShapeValue(*this, m_Radius, value); }

void TSphere::SetSlices(std::int32_t value) {
  if (value == m_Shape.Slices)
    return;
  // Zero becomes 1, since SphereGeometry divides the angle span by this count.
  SetShapeValue(*this, m_Shape.Slices, value == 0 ? 1 : value);
}

void TSphere::SetStacks(std::int32_t value) {
  if (value == m_Shape.Stacks)
    return;
  SetShapeValue(*this, m_Shape.Stacks, value == 0 ? 1 : value);
}

void TSphere::SetTop(std::int8_t value) { SetShapeValue(*this, m_Shape.Top, value); }
void TSphere::SetBottom(std::int8_t value) { SetShapeValue(*this, m_Shape.Bottom, value); }

void TSphere::SetStart(std::uint16_t value) {
  if (value == m_Shape.Start)
    return;
  // Start may not pass Stop, so moving from 0..90 to 180..270 needs SetStop(270) before
  // SetStart(180).
  Assert(value <= m_Shape.Stop, "Assertion failure", kUnit, 5101);
  SetShapeValue(*this, m_Shape.Start, value);
}

void TSphere::SetStop(std::uint16_t value) {
  if (value == m_Shape.Stop)
    return;
  Assert(value >= m_Shape.Start, "Assertion failure", kUnit, 5114);
  SetShapeValue(*this, m_Shape.Stop, value);
}

void TSphere::SetTopCap(TCapType value) { SetShapeValue(*this, m_Shape.TopCap, value); }
void TSphere::SetBottomCap(TCapType value) { SetShapeValue(*this, m_Shape.BottomCap, value); }
