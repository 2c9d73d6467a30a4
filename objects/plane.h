// TPlane: a flat rectangle in the node's xy plane, facing +z, whose texture repeats XTiles by
// YTiles times. Compiled into the node's display list.
#pragma once

#include "objects/primitive_vertex.h"
#include "scene/stage_object.h"

#include <array>
#include <cstdint>

// The four corners, counter-clockwise from (w, h), with their texture points. The offsets add
// to the tile counts, so they stretch the texture's range rather than shift it.
std::array<TTexturedVertex, 4> PlaneCorners(float width, float height, std::uint32_t xTiles, std::uint32_t yTiles,
                                            float xOffset, float yOffset);

class TPlane : public TGLStageObject {
public:
  using TGLStageObject::TGLStageObject;

  // Copies Width and Height only.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  TVector4 HalfExtents() override;
  void EmitGeometry(TRenderContextInfo &rci) override;

  float XOffset() const { return m_XOffset; }
  void SetXOffset(float value);
  float YOffset() const { return m_YOffset; }
  void SetYOffset(float value);
  float Width() const { return m_Width; }
  void SetWidth(float value);
  float Height() const { return m_Height; }
  void SetHeight(float value);
  std::uint32_t XTiles() const { return m_XTiles; }
  void SetXTiles(std::uint32_t value);
  std::uint32_t YTiles() const { return m_YTiles; }
  void SetYTiles(std::uint32_t value);

private:
  float m_XOffset = 0;
  float m_YOffset = 0;
  float m_Width = 1;
  float m_Height = 1;
  std::uint32_t m_XTiles = 1;
  std::uint32_t m_YTiles = 1;
};
