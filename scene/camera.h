// The camera: the node from which a viewer looks at its scene. It turns its lens settings and
// the viewer's size into the projection, and its placement, or the node it is locked onto,
// into the view. It lives under the scene's cameras root and is never drawn.
//
// TargetObject is a plain reference, forgotten through free notification when the target goes.
#pragma once

#include "scene/base_scene_object.h"

enum class TGLCameraStyle : std::uint8_t { csPerspective, csOrthogonal };
constexpr auto EnumNames(TGLCameraStyle) { return MakeEnumNames("csPerspective", "csOrthogonal"); }

class TGLCamera : public TGLBaseSceneObject {
public:
  explicit TGLCamera(TComponent *owner);
  ~TGLCamera() override;

  void PublishProperties(TPropertyPublisher &publisher) override;
  void Notification(TComponent *component, TOperation operation) override;
  void ReleaseHandles(bool glContextLost) override;
  void DrawContents(TRenderContextInfo &rci) override;
  bool IsCamera() const override;

  float FocalLength() const { return m_FocalLength; }
  // Values below 1 become 1.
  void SetFocalLength(float value);
  float DepthOfView() const { return m_DepthOfView; }
  void SetDepthOfView(float value);
  TGLBaseSceneObject *TargetObject() const { return m_TargetObject; }
  void SetTargetObject(TGLBaseSceneObject *target);
  TGLCameraStyle CameraStyle() const { return m_CameraStyle; }
  void SetCameraStyle(TGLCameraStyle style);

  // What the last ApplyProjection and ApplyView computed.
  float NearDistance() const { return m_NearDistance; }
  float ViewRadius() const { return m_ViewRadius; }
  const TVector4 &ViewDirection() const { return m_ViewDirection; }

  // Multiplies the current (projection) matrix by the frustum or box for a view of width x
  // height pixels at dpi pixels per inch, of which viewport (x, y, w, h) is drawn.
  void ApplyProjection(const int (&viewport)[4], int width, int height, int dpi);
  // Multiplies the current (modelview) matrix by the view.
  void ApplyView();
  // Moves the camera over the sphere around its target: pitch away from Up, turn about Up
  // (counter-clockwise seen from Up's tip), in degrees.
  void OrbitTarget(float pitchDelta, float turnDelta);

private:
  // Lens and target changes move the view, unless the scene is being read.
  void LensChanged();

  float m_FocalLength = 50;
  float m_DepthOfView = 100;
  float m_NearDistance = 0;
  float m_ViewRadius = 0;
  TGLBaseSceneObject *m_TargetObject = nullptr;
  TVector4 m_ViewDirection{};
  TGLCameraStyle m_CameraStyle = TGLCameraStyle::csPerspective;
};
