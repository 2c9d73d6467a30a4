/*
 * Draws a screen-facing, optionally rotated rectangle. EmitGeometry takes the viewer's right and
 * up axes from the current modelview matrix and scales them by half the width and height.
 * SpriteCorners turns them into four textured corners, emitted as one quad.
 */
#include "objects/sprite.h"

#include "components/properties.h"
#include "geometry/angles.h"
#include "geometry/gl_state_cache.h"
#include "objects/shape_value.h"
#include "opengl/texture_coordinate_routing.h"

#include <cmath>

namespace {

TVector3 Mix(float a, const TVector3 &p, float b, const TVector3 &q) {
  return {a * p[0] + b * q[0], a * p[1] + b * q[1], a * p[2] + b * q[2]};
}

} // namespace

std::array<TTexturedVertex, 4> SpriteCorners(const TVector3 &r, const TVector3 &u, float rotation) {
  // Without rotation the corners are ±r ± u, from top-right round counter-clockwise.
  if (rotation == 0)
    return {{{Mix(1, r, 1, u), {1, 1}},
             {Mix(-1, r, 1, u), {0, 1}},
             {Mix(-1, r, -1, u), {0, 0}},
             {Mix(1, r, -1, u), {1, 0}}}};
  const float a = rotation * RadiansPerDegree;
  const float c = std::cos(a);
  const float s = std::sin(a);
  // d and e are the top-right and top-left corners; with rotation 90°, c = 0 and s = 1, so the
  // first corner moves to e and the others follow a quarter turn counter-clockwise.
  const TVector3 d = Mix(1, r, 1, u);
  const TVector3 e = Mix(-1, r, 1, u);
  return {
      {{Mix(c, d, s, e), {1, 1}}, {Mix(-s, d, c, e), {0, 1}}, {Mix(-c, d, -s, e), {0, 0}}, {Mix(s, d, -c, e), {1, 0}}}};
}

// Immediate drawing, because the corners depend on the modelview matrix at draw time.
TSprite::TSprite(TComponent *owner) : TGLStageObject(owner) { SetDrawFlags(TDrawFlags{TDrawFlag::dfImmediate}); }

void TSprite::Assign(const TPersistent *source) {
  if (const auto *other = dynamic_cast<const TSprite *>(source); other && other != this) {
    m_Width = other->m_Width;
    m_Height = other->m_Height;
    m_Rotation = other->m_Rotation;
  }
  TGLStageObject::Assign(source);
}

void TSprite::PublishProperties(TPropertyPublisher &publisher) {
  TGLStageObject::PublishProperties(publisher);
  using T = TSprite;
  publisher.Property("Width", this, &T::Width, &T::SetWidth).Default(1.0f);
  publisher.Property("Height", this, &T::Height, &T::SetHeight).Default(1.0f);
  publisher.Property("Rotation", this, &T::Rotation, &T::SetRotation).Default(0.0f);
  publisher.Property("AlphaChannel", this, &T::AlphaChannel, &T::SetAlphaChannel).Default(1.0f);
}

void TSprite::EmitGeometry(TRenderContextInfo &) {
  // Only a non-opaque alpha touches the material's diffuse alpha.
  if (m_AlphaChannel != 1)
    SetMaterialDiffuseAlphaCached(GL_FRONT, m_AlphaChannel);
  GLfloat m[16];
  GL.glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // The first three rows of the matrix OpenGL returns, read down a column, are the viewer's
  // right and up axes seen from the object.
  const float w = m_Width * 0.5f;
  const float h = m_Height * 0.5f;
  const TVector3 r{m[0] * w, m[4] * w, m[8] * w};
  const TVector3 u{m[1] * h, m[5] * h, m[9] * h};
  GL.glBegin(GL_QUADS);
  // Each corner's texture point goes through the routed texture call before its vertex, as
  // immediate mode requires.
  for (const TTexturedVertex &v : SpriteCorners(r, u, m_Rotation)) {
    RoutedTexCoord2f(v.TexCoord[0], v.TexCoord[1]);
    GL.glVertex3f(v.Position[0], v.Position[1], v.Position[2]);
  }
  GL.glEnd();
}

void TSprite::SetWidth(float value) { SetShapeValue(*this, m_Width, value); }
void TSprite::SetHeight(float value) { SetShapeValue(*this, m_Height, value); }
void TSprite::SetRotation(float value) { SetShapeValue(*this, m_Rotation, value); }

void TSprite::SetAlphaChannel(float value) {
  if (value == m_AlphaChannel)
    return;
  if (!(value >= 0))
    value = 0;
  else if (value > 1)
    value = 1;
  SetShapeValue(*this, m_AlphaChannel, value);
}
