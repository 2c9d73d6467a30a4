/*
 * Builds the faces of a frustum cut from a rectangular pyramid and draws them as textured quads.
 * The setters keep the cut height at or below the apex height. The four sizes are streamed
 * together as one binary value, not as four separate properties.
 */
#include "objects/frustum.h"

#include "components/binary_singles.h"
#include "components/filer.h"
#include "components/properties.h"
#include "objects/shape_value.h"
#include "opengl/texture_coordinate_routing.h"

#include <bit>
#include <cmath>
#include <string>

using enum TFrustrumPart;

namespace {

// Four sizes of four bytes each.
constexpr std::size_t kSizeBytes = 16;

} // namespace

std::vector<TFrustrumFace> FrustrumFaces(float apexHeight, float baseDepth, float baseWidth, float height,
                                         TFrustrumParts parts, TNormalDirection direction) {
  // The inside direction only flips every normal; the corner order of each face stays the same.
  const float n = direction == TNormalDirection::ndOutside ? 1.0f : -1.0f;
  const float a = apexHeight;
  const float h = height;
  const float w = baseWidth * 0.5f;
  const float d = baseDepth * 0.5f;
  std::vector<TFrustrumFace> faces;
  // With an apex height of 0, only the bottom can be made, since the slanted faces divide by it.
  if (a != 0) {
    // The top's half sizes shrink linearly with height. Apex 1, cut 0.5 and half width 0.5 give tw
    // = 0.25; at h = a the top is a point.
    const float tw = (a - h) * w / a;
    const float td = (a - h) * d / a;
    if (parts.Contains(fpFront) || parts.Contains(fpBack)) {
      // The front face rises from depth d to the apex over height a, so its normal is (0, cos,
      // sin) of atan(a / d). Apex 1 and half depth 0.5 give about (0, 0.447, 0.894).
      const float angle = std::atan(a / d);
      const float s = std::sin(angle);
      const float c = std::cos(angle);
      if (parts.Contains(fpFront))
        faces.push_back({fpFront,
                         {0, n * c, n * s},
                         {{{{tw, h, td}, {1, 1}}, {{-tw, h, td}, {0, 1}}, {{-w, 0, d}, {0, 0}}, {{w, 0, d}, {1, 0}}}}});
      if (parts.Contains(fpBack))
        faces.push_back(
            {fpBack,
             {0, n * c, -n * s},
             {{{{tw, h, -td}, {0, 1}}, {{w, 0, -d}, {0, 0}}, {{-w, 0, -d}, {1, 0}}, {{-tw, h, -td}, {1, 1}}}}});
    }
    if (parts.Contains(fpLeft) || parts.Contains(fpRight)) {
      // The same holds for the side faces, with the half width in place of the half depth.
      const float angle = std::atan(a / w);
      const float s = std::sin(angle);
      const float c = std::cos(angle);
      if (parts.Contains(fpLeft))
        faces.push_back(
            {fpLeft,
             {-n * s, n * c, 0},
             {{{{-tw, h, td}, {1, 1}}, {{-tw, h, -td}, {0, 1}}, {{-w, 0, -d}, {0, 0}}, {{-w, 0, d}, {1, 0}}}}});
      if (parts.Contains(fpRight))
        faces.push_back({fpRight,
                         {n * s, n * c, 0},
                         {{{{tw, h, td}, {0, 1}}, {{w, 0, d}, {0, 0}}, {{w, 0, -d}, {1, 0}}, {{tw, h, -td}, {1, 1}}}}});
    }
    // When the cut reaches the apex, the top has collapsed to a point and is left out.
    if (parts.Contains(fpTop) && h < a)
      faces.push_back(
          {fpTop,
           {0, n, 0},
           {{{{-tw, h, -td}, {0, 1}}, {{-tw, h, td}, {0, 0}}, {{tw, h, td}, {1, 0}}, {{tw, h, -td}, {1, 1}}}}});
  }
  if (parts.Contains(fpBottom))
    faces.push_back({fpBottom,
                     {0, -n, 0},
                     {{{{-w, 0, -d}, {0, 0}}, {{w, 0, -d}, {1, 0}}, {{w, 0, d}, {1, 1}}, {{-w, 0, d}, {0, 1}}}}});
  return faces;
}

void TFrustrum::Assign(const TPersistent *source) {
  if (const auto *other = dynamic_cast<const TFrustrum *>(source); other && other != this) {
    m_ApexHeight = other->m_ApexHeight;
    m_BaseDepth = other->m_BaseDepth;
    m_BaseWidth = other->m_BaseWidth;
    m_Height = other->m_Height;
    m_NormalDirection = other->m_NormalDirection;
    m_Parts = other->m_Parts;
  }
  TGLStageObject::Assign(source);
}

void TFrustrum::DefineProperties(TFiler &filer) {
  TGLStageObject::DefineProperties(filer);
  // The value is written only when some size differs from 1, 1, 1 and 0.5 respectively.
  filer.DefineBinaryProperty(
      "FrustrumSize",
      [this](std::span<const std::uint8_t> data) {
        // A wrong size fails the read with a message such as: A "FrustrumSize" value has 16 bytes,
        // not 12.
        if (data.size() != kSizeBytes)
          throw EFilerError("A \"FrustrumSize\" value has " + std::to_string(kSizeBytes) + " bytes, not " +
                            std::to_string(data.size()));
        // Stored as written, without the setters' rules.
        m_ApexHeight = ReadSingle(data.data());
        m_BaseDepth = ReadSingle(data.data() + 4);
        m_BaseWidth = ReadSingle(data.data() + 8);
        m_Height = ReadSingle(data.data() + 12);
        MarkStructureChanged();
      },
      [this](std::vector<std::uint8_t> &data) {
        // Written in the order read: apex height, base depth, base width, height.
        for (float value : {m_ApexHeight, m_BaseDepth, m_BaseWidth, m_Height})
          AppendSingle(data, value);
      },
      m_ApexHeight != 1 || m_BaseDepth != 1 || m_BaseWidth != 1 || m_Height != 0.5f);
}

void TFrustrum::PublishProperties(TPropertyPublisher &publisher) {
  TGLStageObject::PublishProperties(publisher);
  using T = TFrustrum;
  // Not stored on their own, because FrustrumSize already carries all four sizes.
  publisher.Property("ApexHeight", this, &T::ApexHeight, &T::SetApexHeight).Stored(false);
  publisher.Property("BaseDepth", this, &T::BaseDepth, &T::SetBaseDepth).Stored(false);
  publisher.Property("BaseWidth", this, &T::BaseWidth, &T::SetBaseWidth).Stored(false);
  publisher.Property("Height", this, &T::Height, &T::SetHeight).Stored(false);
  publisher.Property("NormalDirection", this, &T::NormalDirection, &T::SetNormalDirection)
      .Default(TNormalDirection::ndOutside);
  publisher.Property("Parts", this, &T::Parts, &T::SetParts).Default(TFrustrumParts::All());
}

void TFrustrum::EmitGeometry(TRenderContextInfo &) {
  // All faces go in one GL_QUADS block of four corners each; with no parts the block is empty.
  GL.glBegin(GL_QUADS);
  for (const TFrustrumFace &face :
       FrustrumFaces(m_ApexHeight, m_BaseDepth, m_BaseWidth, m_Height, m_Parts, m_NormalDirection)) {
    GL.glNormal3f(face.Normal[0], face.Normal[1], face.Normal[2]);
    for (const TTexturedVertex &v : face.Corners) {
      // The texture coordinate comes before its vertex, because GL attaches the current coordinate
      // when the vertex is given.
      RoutedTexCoord2f(v.TexCoord[0], v.TexCoord[1]);
      GL.glVertex3f(v.Position[0], v.Position[1], v.Position[2]);
    }
  }
  GL.glEnd();
}

void TFrustrum::SetSize(float &field, float value) {
  // Negative sizes are ignored; zero is accepted.
  if (value < 0)
    return;
  SetShapeValue(*this, field, value);
}

void TFrustrum::SetApexHeight(float value) {
  if (value == m_ApexHeight || value < 0)
    return;
  m_ApexHeight = value;
  // Lowering the apex below the cut height drags the cut down with it: apex 1, height 0.5, new
  // apex 0.3 gives height 0.3. Both fields may change, so the structure is marked directly.
  if (m_ApexHeight < m_Height)
    m_Height = m_ApexHeight;
  MarkStructureChanged();
}

void TFrustrum::SetBaseDepth(float value) { SetSize(m_BaseDepth, value); }
void TFrustrum::SetBaseWidth(float value) { SetSize(m_BaseWidth, value); }

void TFrustrum::SetHeight(float value) {
  if (value == m_Height || value < 0)
    return;
  m_Height = value;
  // Raising the cut above the apex lifts the apex too: height 2 with apex 1 makes the apex 2.
  if (m_Height > m_ApexHeight)
    m_ApexHeight = m_Height;
  MarkStructureChanged();
}

void TFrustrum::SetNormalDirection(TNormalDirection value) { SetShapeValue(*this, m_NormalDirection, value); }
void TFrustrum::SetParts(TFrustrumParts value) { SetShapeValue(*this, m_Parts, value); }
