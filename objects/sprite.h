// TSprite: a rectangle that always faces the viewer, turned by Rotation on the screen. It
// reads the current modelview matrix, so it is drawn immediately, every frame, never from a
// display list.
#pragma once

#include "objects/primitive_vertex.h"
#include "scene/stage_object.h"

#include <array>

// The four corners around the origin, each after its texture point, from the viewer's right
// half-axis r and up half-axis u in the object's space; a rotation in degrees turns the
// rectangle counter-clockwise on the screen.
std::array<TTexturedVertex, 4> SpriteCorners(const TVector3 &r, const TVector3 &u, float rotation);

class TSprite : public TGLStageObject {
public:
  explicit TSprite(TComponent *owner);

  // Copies Width, Height and Rotation (not AlphaChannel).
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  void EmitGeometry(TRenderContextInfo &rci) override;

  float Width() const { return m_Width; }
  void SetWidth(float value);
  float Height() const { return m_Height; }
  void SetHeight(float value);
  // Degrees.
  float Rotation() const { return m_Rotation; }
  void SetRotation(float value);
  // A differing value is clamped to 0..1 (not a number gives 0) before it is stored.
  float AlphaChannel() const { return m_AlphaChannel; }
  void SetAlphaChannel(float value);

private:
  float m_Width = 1;
  float m_Height = 1;
  float m_Rotation = 0;
  float m_AlphaChannel = 1;
};
