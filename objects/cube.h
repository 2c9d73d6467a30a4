// An axis-aligned box centred on its node's origin: per-face normals, one whole copy of the
// material's texture on each face, any subset of the six faces.
//
// A TCube is a scene node (owned by its parent once attached). Every property that shapes the
// box marks the node's structure changed, so the display list is compiled again. The three
// dimensions travel in descriptions together as the binary value "CubeSize".
#pragma once

#include "components/set.h"
#include "geometry/vector_types.h"
#include "objects/normal_direction.h"
#include "objects/shape_value.h"
#include "scene/stage_object.h"

#include <array>
#include <cstdint>
#include <vector>

enum class TCubePart : std::uint8_t { cpTop, cpBottom, cpFront, cpBack, cpLeft, cpRight };
constexpr auto EnumNames(TCubePart) {
  return MakeEnumNames("cpTop", "cpBottom", "cpFront", "cpBack", "cpLeft", "cpRight");
}
using TCubeParts = TSet<TCubePart>;

struct TCubeCorner {
  TVector2 TexPoint;
  TVector3 Position;
};

struct TCubeFace {
  TCubePart Part;
  TVector3 Normal;
  std::array<TCubeCorner, 4> Corners;
};

// The faces of a width x height x depth box that parts names, in emission order (front, back,
// left, right, top, bottom). Dimensions are taken with their sign: a negative one mirrors the
// box, which flips the winding but not the normals.
std::vector<TCubeFace> CubeFaces(float width, float height, float depth, TCubeParts parts, TNormalDirection normals);

class TCube : public TGLStageObject {
public:
  explicit TCube(TComponent *owner);

  void Assign(const TPersistent *source) override;
  void DefineProperties(TFiler &filer) override;
  void PublishProperties(TPropertyPublisher &publisher) override;

  // |width| / 2, |height| / 2, |depth| / 2: the box itself, without Scale.
  TVector4 HalfExtents() override;
  void EmitGeometry(TRenderContextInfo &rci) override;

  float CubeWidth() const { return m_CubeWidth; }
  void SetCubeWidth(float value) { SetShapeValue(*this, m_CubeWidth, value); }
  float CubeHeight() const { return m_CubeHeight; }
  void SetCubeHeight(float value) { SetShapeValue(*this, m_CubeHeight, value); }
  float CubeDepth() const { return m_CubeDepth; }
  void SetCubeDepth(float value) { SetShapeValue(*this, m_CubeDepth, value); }
  TNormalDirection NormalDirection() const { return m_NormalDirection; }
  void SetNormalDirection(TNormalDirection value) { SetShapeValue(*this, m_NormalDirection, value); }
  TCubeParts Parts() const { return m_Parts; }
  void SetParts(TCubeParts value) { SetShapeValue(*this, m_Parts, value); }

private:
  float m_CubeWidth = 1;
  float m_CubeHeight = 1;
  float m_CubeDepth = 1;
  TCubeParts m_Parts = TCubeParts::All();
  TNormalDirection m_NormalDirection = TNormalDirection::ndOutside;
};
