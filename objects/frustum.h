// TFrustrum: a pyramid of height ApexHeight over a BaseWidth x BaseDepth rectangle in the
// plane y = 0, cut at Height. Its four sizes travel in descriptions as one binary value,
// "FrustrumSize". Compiled into the node's display list.
#pragma once

#include "components/set.h"
#include "objects/normal_direction.h"
#include "objects/primitive_vertex.h"
#include "scene/stage_object.h"

#include <array>
#include <cstdint>
#include <vector>

enum class TFrustrumPart : std::uint8_t { fpTop, fpBottom, fpFront, fpBack, fpLeft, fpRight };
constexpr auto EnumNames(TFrustrumPart) {
  return MakeEnumNames("fpTop", "fpBottom", "fpFront", "fpBack", "fpLeft", "fpRight");
}
using TFrustrumParts = TSet<TFrustrumPart>;

struct TFrustrumFace {
  TFrustrumPart Part;
  TVector3 Normal;
  std::array<TTexturedVertex, 4> Corners;
};

// The faces to draw, in drawing order (front, back, left, right, top, bottom). The top is left
// out unless height < apexHeight. An apex height of 0 leaves a flat solid (the height cannot
// exceed it), whose sides have no area and whose top rectangle is undefined: only the bottom
// is drawn then.
std::vector<TFrustrumFace> FrustrumFaces(float apexHeight, float baseDepth, float baseWidth, float height,
                                         TFrustrumParts parts, TNormalDirection direction);

class TFrustrum : public TGLStageObject {
public:
  using TGLStageObject::TGLStageObject;

  void Assign(const TPersistent *source) override;
  void DefineProperties(TFiler &filer) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  void EmitGeometry(TRenderContextInfo &rci) override;

  // The size setters ignore negative values.
  float ApexHeight() const { return m_ApexHeight; }
  // Lowers Height to a smaller apex height.
  void SetApexHeight(float value);
  float BaseDepth() const { return m_BaseDepth; }
  void SetBaseDepth(float value);
  float BaseWidth() const { return m_BaseWidth; }
  void SetBaseWidth(float value);
  float Height() const { return m_Height; }
  // Raises ApexHeight to a greater height.
  void SetHeight(float value);
  TNormalDirection NormalDirection() const { return m_NormalDirection; }
  void SetNormalDirection(TNormalDirection value);
  TFrustrumParts Parts() const { return m_Parts; }
  void SetParts(TFrustrumParts value);

private:
  void SetSize(float &field, float value);

  float m_ApexHeight = 1;
  float m_BaseDepth = 1;
  float m_BaseWidth = 1;
  float m_Height = 0.5f;
  TNormalDirection m_NormalDirection = TNormalDirection::ndOutside;
  TFrustrumParts m_Parts = TFrustrumParts::All();
};
