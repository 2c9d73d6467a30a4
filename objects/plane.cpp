/*
 * Builds a textured rectangle. PlaneCorners computes the four corners and texture points, and
 * EmitGeometry sends them as one quad with a single +z normal. Every setter goes through
 * SetShapeValue.
 */
#include "objects/plane.h"

#include "components/properties.h"
#include "objects/shape_value.h"
#include "opengl/texture_coordinate_routing.h"

#include <cmath>

// Example: width 2, height 1, xTiles 2, xOffset 0.5 give corners at x = ±1, y = ±0.5, with s
// running from 0 to 2.5.
std::array<TTexturedVertex, 4> PlaneCorners(float width, float height, std::uint32_t xTiles, std::uint32_t yTiles,
                                            float xOffset, float yOffset) {
  const float w = width * 0.5f;
  const float h = height * 0.5f;
  const float s = static_cast<float>(xTiles) + xOffset;
  const float t = static_cast<float>(yTiles) + yOffset;
  return {{{{w, h, 0}, {s, t}}, {{-w, h, 0}, {0, t}}, {{-w, -h, 0}, {0, 0}}, {{w, -h, 0}, {s, 0}}}};
}

void TPlane::Assign(const TPersistent *source) {
  // The self-check skips copying onto itself; the base copy runs in every case.
  if (const auto *other = dynamic_cast<const TPlane *>(source); other && other != this) {
    m_Width = other->m_Width;
    m_Height = other->m_Height;
  }
  TGLStageObject::Assign(source);
}

void TPlane::PublishProperties(TPropertyPublisher &publisher) {
  TGLStageObject::PublishProperties(publisher);
  using T = TPlane;
  publisher.Property("XOffset", this, &T::XOffset, &T::SetXOffset).Default(0.0f);
  publisher.Property("YOffset", this, &T::YOffset, &T::SetYOffset).Default(0.0f);
  publisher.Property("Width", this, &T::Width, &T::SetWidth).Default(1.0f);
  publisher.Property("Height", this, &T::Height, &T::SetHeight).Default(1.0f);
  publisher.Property("XTiles", this, &T::XTiles, &T::SetXTiles).Default(1);
  publisher.Property("YTiles", this, &T::YTiles, &T::SetYTiles).Default(1);
}

// Absolute values keep the extents positive when Width or Height is negative; z is 0 because the
// plane is flat.
TVector4 TPlane::HalfExtents() { return {std::fabs(m_Width) * 0.5f, std::fabs(m_Height) * 0.5f, 0, 0}; }

void TPlane::EmitGeometry(TRenderContextInfo &) {
  GL.glBegin(GL_QUADS);
  GL.glNormal3f(0, 0, 1);
  for (const TTexturedVertex &v : PlaneCorners(m_Width, m_Height, m_XTiles, m_YTiles, m_XOffset, m_YOffset)) {
    // Texture coordinates go through RoutedTexCoord2f rather than straight to OpenGL.
    RoutedTexCoord2f(v.TexCoord[0], v.TexCoord[1]);
    GL.glVertex3f(v.Position[0], v.Position[1], v.Position[2]);
  }
  GL.glEnd();
}

void TPlane::SetXOffset(float value) { SetShapeValue(*this, m_XOffset, value); }
void TPlane::SetYOffset(float value) { SetShapeValue(*this, m_YOffset, value); }
void TPlane::SetWidth(float value) { SetShapeValue(*this, m_Width, value); }
void TPlane::SetHeight(float value) { SetShapeValue(*this, m_Height, value); }
void TPlane::SetXTiles(std::uint32_t value) { SetShapeValue(*this, m_XTiles, value); }
void TPlane::SetYTiles(std::uint32_t value) { SetShapeValue(*this, m_YTiles, value); }
