/*
 * Builds and draws a torus: TorusStrips turns the radii and counts into one quad strip of lit
 * vertices per ring, and EmitGeometry sends those strips to OpenGL between the texture's tex-gen
 * switches.
 */
#include "objects/torus.h"

#include "components/properties.h"
#include "objects/shape_value.h"
#include "opengl/entry_points.h"

#include <cmath>
#include <numbers>

std::vector<std::vector<TLitVertex>> TorusStrips(float majorRadius, float minorRadius, std::uint32_t rings,
                                                 std::uint32_t sides) {
  std::vector<std::vector<TLitVertex>> strips;
  if (rings == 0 || sides == 0)
    return strips;
  const float twoPi = 2 * std::numbers::pi_v<float>;
  const float ringStep = twoPi / static_cast<float>(rings);
  const float sideStep = twoPi / static_cast<float>(sides);
  strips.reserve(rings);
  // Cosine and sine of the ring's start angle; each ring reuses the previous ring's end values, so
  // neighbouring strips share their edge exactly.
  float c0 = 1, s0 = 0;
  float theta = 0;
  for (std::uint32_t ring = 0; ring < rings; ++ring) {
    // The angle is advanced before use, so ring r spans r to r + 1 steps: with 25 rings, about
    // 0.251 radians each.
    theta += ringStep;
    const float c1 = std::cos(theta);
    const float s1 = std::sin(theta);
    std::vector<TLitVertex> &strip = strips.emplace_back();
    strip.reserve(2 * (static_cast<std::size_t>(sides) + 1));
    float phi = 0;
    // Sides + 1 pairs with phi advanced first: with 15 sides the pairs sit at 1 through 16 steps
    // of 2π/15, and the sixteenth lands on the first (modulo 2π), closing the tube.
    for (std::uint32_t side = 0; side <= sides; ++side) {
      phi += sideStep;
      const float cp = std::cos(phi);
      const float sp = std::sin(phi);
      // Distance from the z axis: the major radius plus cp times the minor radius, largest on the
      // outer side where cp = 1.
      const float rho = cp * minorRadius + majorRadius;
      // Each pair puts the ring's end edge before its start edge; y is negated, so rings advance
      // clockwise seen from +z.
      strip.push_back({{rho * c1, -rho * s1, sp * minorRadius}, {cp * c1, -cp * s1, sp}});
      strip.push_back({{rho * c0, -rho * s0, sp * minorRadius}, {cp * c0, -cp * s0, sp}});
    }
    c0 = c1;
    s0 = s1;
  }
  return strips;
}

void TTorus::PublishProperties(TPropertyPublisher &publisher) {
  TGLStageObject::PublishProperties(publisher);
  using T = TTorus;
  publisher.Property("MajorRadius", this, &T::MajorRadius, &T::SetMajorRadius).Default(0.4f);
  publisher.Property("MinorRadius", this, &T::MinorRadius, &T::SetMinorRadius).Default(0.1f);
  publisher.Property("Rings", this, &T::Rings, &T::SetRings).Default(25);
  publisher.Property("Sides", this, &T::Sides, &T::SetSides).Default(15);
}

TVector4 TTorus::HalfExtents() {
  const float outer = std::fabs(m_MajorRadius) + std::fabs(m_MinorRadius);
  return {outer, outer, std::fabs(m_MinorRadius), 0};
}

void TTorus::EmitGeometry(TRenderContextInfo &) {
  Material().Texture().EnableTexGen();
  for (const std::vector<TLitVertex> &strip : TorusStrips(m_MajorRadius, m_MinorRadius, m_Rings, m_Sides)) {
    GL.glBegin(GL_QUAD_STRIP);
    for (const TLitVertex &v : strip) {
      GL.glNormal3fv(v.Normal.data());
      GL.glVertex3fv(v.Position.data());
    }
    GL.glEnd();
  }
  Material().Texture().DisableTexGen();
}

void TTorus::SetMajorRadius(float value) { SetShapeValue(*this, m_MajorRadius, value); }
void TTorus::SetMinorRadius(float value) { SetShapeValue(*this, m_MinorRadius, value); }
void TTorus::SetRings(std::uint32_t value) { SetShapeValue(*this, m_Rings, value); }
void TTorus::SetSides(std::uint32_t value) { SetShapeValue(*this, m_Sides, value); }
