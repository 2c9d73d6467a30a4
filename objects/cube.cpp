/*
 * Builds the box's faces and draws them in one GL_QUADS batch, and stores the three dimensions as
 * a single binary value. CubeFaces fills a fixed table of six faces from the half dimensions and
 * keeps the faces that parts names. EmitGeometry sends each face's normal once, then each corner's
 * texture coordinate and vertex. The separate dimension properties are published but not stored;
 * DefineProperties carries them as "CubeSize".
 */
#include "objects/cube.h"

#include "components/binary_singles.h"
#include "components/filer.h"
#include "components/properties.h"
#include "opengl/entry_points.h"
#include "opengl/texture_coordinate_routing.h"

#include <bit>
#include <cmath>
#include <string>

using enum TCubePart;

namespace {

// Three 4-byte floats in the order width, height, depth.
constexpr std::size_t kCubeSizeBytes = 12;

} // namespace

std::vector<TCubeFace> CubeFaces(float width, float height, float depth, TCubeParts parts, TNormalDirection normals) {
  // Vertices sit at plus or minus half of each dimension; for example, a width of 2 spans x from
  // −1 to 1.
  const float w = width * 0.5f, h = height * 0.5f, d = depth * 0.5f;
  // With inward normals each face's normal is negated, but the vertex order stays the same.
  const float n = normals == TNormalDirection::ndOutside ? 1.0f : -1.0f;
  // Each face is counter-clockwise seen from outside (for positive dimensions), and its
  // texture runs 0 to 1 once across it.
  const TCubeFace all[] = {
      {cpFront, {0, 0, n}, {{{{1, 1}, {w, h, d}}, {{0, 1}, {-w, h, d}}, {{0, 0}, {-w, -h, d}}, {{1, 0}, {w, -h, d}}}}},
      {cpBack,
       {0, 0, -n},
       {{{{0, 1}, {w, h, -d}}, {{0, 0}, {w, -h, -d}}, {{1, 0}, {-w, -h, -d}}, {{1, 1}, {-w, h, -d}}}}},
      {cpLeft,
       {-n, 0, 0},
       {{{{1, 1}, {-w, h, d}}, {{0, 1}, {-w, h, -d}}, {{0, 0}, {-w, -h, -d}}, {{1, 0}, {-w, -h, d}}}}},
      {cpRight, {n, 0, 0}, {{{{0, 1}, {w, h, d}}, {{0, 0}, {w, -h, d}}, {{1, 0}, {w, -h, -d}}, {{1, 1}, {w, h, -d}}}}},
      {cpTop, {0, n, 0}, {{{{0, 1}, {-w, h, -d}}, {{0, 0}, {-w, h, d}}, {{1, 0}, {w, h, d}}, {{1, 1}, {w, h, -d}}}}},
      {cpBottom,
       {0, -n, 0},
       {{{{0, 0}, {-w, -h, -d}}, {{1, 0}, {w, -h, -d}}, {{1, 1}, {w, -h, d}}, {{0, 1}, {-w, -h, d}}}}},
  };
  // The output follows the table's order, not the enum's. An empty parts set gives an empty list,
  // and EmitGeometry then sends an empty glBegin/glEnd pair.
  std::vector<TCubeFace> faces;
  for (const TCubeFace &face : all)
    if (parts.Contains(face.Part))
      faces.push_back(face);
  return faces;
}

TCube::TCube(TComponent *owner) : TGLStageObject(owner) {}

void TCube::Assign(const TPersistent *source) {
  // A TCube source copies its five fields directly, without the setters; any other source goes
  // straight to the base.
  if (const auto *other = dynamic_cast<const TCube *>(source)) {
    m_CubeWidth = other->m_CubeWidth;
    m_CubeHeight = other->m_CubeHeight;
    m_CubeDepth = other->m_CubeDepth;
    m_Parts = other->m_Parts;
    m_NormalDirection = other->m_NormalDirection;
  }
  TGLStageObject::Assign(source);
}

void TCube::DefineProperties(TFiler &filer) {
  TGLStageObject::DefineProperties(filer);
  // The value is written only when some dimension differs from 1. A unit cube therefore stores
  // nothing, and reading it back keeps the initial 1, 1, 1.
  filer.DefineBinaryProperty(
      "CubeSize",
      [this](std::span<const uint8_t> data) {
        // A wrong length, for example 8 bytes, throws EFilerError before any field is touched.
        if (data.size() != kCubeSizeBytes)
          throw EFilerError("A \"CubeSize\" value has " + std::to_string(kCubeSizeBytes) + " bytes, not " +
                            std::to_string(data.size()));
        // Stored as read, without the setters; the list is marked for rebuilding, as a cube
        // already drawn may be read into.
        m_CubeWidth = ReadSingle(data.data());
        // The offsets 4 and 8 follow the write order below: width, then height, then depth.
        m_CubeHeight = ReadSingle(data.data() + 4);
        m_CubeDepth = ReadSingle(data.data() + 8);
        MarkStructureChanged();
      },
      [this](std::vector<uint8_t> &data) {
        AppendSingle(data, m_CubeWidth);
        AppendSingle(data, m_CubeHeight);
        AppendSingle(data, m_CubeDepth);
      },
      m_CubeWidth != 1 || m_CubeHeight != 1 || m_CubeDepth != 1);
}

void TCube::PublishProperties(TPropertyPublisher &publisher) {
  TGLStageObject::PublishProperties(publisher);
  using T = TCube;
  // "CubeSize" carries the three dimensions.
  publisher.Property("CubeWidth", this, &T::CubeWidth, &T::SetCubeWidth).Stored(false);
  publisher.Property("CubeHeight", this, &T::CubeHeight, &T::SetCubeHeight).Stored(false);
  publisher.Property("CubeDepth", this, &T::CubeDepth, &T::SetCubeDepth).Stored(false);
  publisher.Property("NormalDirection", this, &T::NormalDirection, &T::SetNormalDirection)
      .Default(TNormalDirection::ndOutside);
  publisher.Property("Parts", this, &T::Parts, &T::SetParts).Default(TCubeParts::All());
}

TVector4 TCube::HalfExtents() {
  // fabs keeps a mirrored box with negative dimensions at positive extents; the fourth component
  // is 0.
  return {std::fabs(m_CubeWidth) * 0.5f, std::fabs(m_CubeHeight) * 0.5f, std::fabs(m_CubeDepth) * 0.5f, 0};
}

void TCube::EmitGeometry(TRenderContextInfo &) {
  GL.glBegin(GL_QUADS);
  for (const TCubeFace &face : CubeFaces(m_CubeWidth, m_CubeHeight, m_CubeDepth, m_Parts, m_NormalDirection)) {
    // One normal per face gives flat shading, and with ndInside every face's normal points into
    // the box.
    GL.glNormal3fv(face.Normal.data());
    for (const TCubeCorner &corner : face.Corners) {
      // The texture coordinate is set before its vertex, because the vertex call takes the current
      // coordinate.
      RoutedTexCoord2fv(corner.TexPoint.data());
      GL.glVertex3fv(corner.Position.data());
    }
  }
  GL.glEnd();
}
