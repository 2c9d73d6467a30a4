/*
 * Implements the camera node. Focal length, depth of view and target changes pass through
 * LensChanged, which marks the transform changed unless the scene is loading. ApplyProjection
 * turns the viewport, view size, dpi and lens into a frustum or box, and records the near distance
 * and view radius. ApplyView builds a look-at from the world position and either the target or the
 * parent-transformed Direction and Up, then clears the structure change. OrbitTarget moves
 * Position over the sphere around the target at a fixed radius.
 */
#include "scene/camera.h"

#include "components/properties.h"
#include "components/store_and_report.h"
#include "geometry/angles.h"
#include "geometry/matrix_math.h"
#include "geometry/vector_math.h"
#include "opengl/entry_points.h"
#include "platform/exception.h"
#include "scene/stage.h"

TGLCamera::TGLCamera(TComponent *owner) : TGLBaseSceneObject(owner) {
  // An untouched camera looks along -z.
  Direction().ResetDefault({0, 0, -1, 0});
}

// Dropping the target removes the free notification before the camera is gone.
TGLCamera::~TGLCamera() { SetTargetObject(nullptr); }

void TGLCamera::PublishProperties(TPropertyPublisher &publisher) {
  TGLBaseSceneObject::PublishProperties(publisher);
  using T = TGLCamera;
  publisher.Property("DepthOfView", this, &T::DepthOfView, &T::SetDepthOfView);
  publisher.Property("FocalLength", this, &T::FocalLength, &T::SetFocalLength);
  publisher.Property("TargetObject", this, &T::TargetObject, &T::SetTargetObject);
  publisher.Property("CameraStyle", this, &T::CameraStyle, &T::SetCameraStyle).Default(TGLCameraStyle::csPerspective);
  publisher.Object("Position", Position());
  publisher.Object("Direction", Direction());
  publisher.Object("Up", Up());
}

void TGLCamera::Notification(TComponent *component, TOperation operation) {
  // When the target is freed, the plain reference is cleared before the base handling runs.
  if (operation == TOperation::opRemove && component == m_TargetObject)
    SetTargetObject(nullptr);
  TGLBaseSceneObject::Notification(component, operation);
}

void TGLCamera::ReleaseHandles(bool) {}

// A camera has no geometry of its own; only its children are drawn.
void TGLCamera::DrawContents(TRenderContextInfo &rci) {
  if (ChildCount() > 0)
    DrawChildren(0, ChildCount() - 1, rci);
}

bool TGLCamera::IsCamera() const { return true; }

void TGLCamera::LensChanged() {
  if (!Scene() || !Scene()->HasState(TComponentStateFlag::csLoading))
    MarkTransformChanged();
}

void TGLCamera::SetFocalLength(float value) {
  // Clamping keeps the near distance and the orthographic divisor positive; for example, 0.5
  // becomes 1.
  if (value < 1)
    value = 1;
  StoreAndReport(m_FocalLength, value, [this] { LensChanged(); });
}

void TGLCamera::SetDepthOfView(float value) {
  StoreAndReport(m_DepthOfView, value, [this] { LensChanged(); });
}

void TGLCamera::SetTargetObject(TGLBaseSceneObject *target) {
  // Returning on the same target avoids registering the notification again and signalling a
  // change.
  if (target == m_TargetObject)
    return;
  if (m_TargetObject)
    RemoveFreeNotification(m_TargetObject);
  m_TargetObject = target;
  if (m_TargetObject)
    FreeNotification(m_TargetObject);
  LensChanged();
}

void TGLCamera::SetCameraStyle(TGLCameraStyle style) {
  StoreAndReport(m_CameraStyle, style, [this] { SignalChange(this); });
}

void TGLCamera::ApplyProjection(const int (&viewport)[4], int width, int height, int dpi) {
  const double w = width;
  const double h = height;
  const double vx = viewport[0];
  const double vy = viewport[1];
  const double vw = viewport[2];
  const double vh = viewport[3];
  // Worked example: perspective, 800 x 600 pixels, viewport (0, 0, 800, 600). Then m = 800 and kx
  // = 1/800, so right = 0.5 and left = -0.5, while top = 0.375 and bottom = -0.375.
  const double m = h > w ? h : w;
  const bool perspective = m_CameraStyle == TGLCameraStyle::csPerspective;
  if (!perspective && m_CameraStyle != TGLCameraStyle::csOrthogonal)
    throw AssertionFailure("Assertion failure", "GLStage", 3362);
  // In orthogonal mode the box shrinks as the focal length grows. With w = 800 and focal length
  // 50, kx = 0.0025, which gives right = 1.
  const double kx = perspective ? 1 / w : 100 / (w * m_FocalLength);
  const double right = w * (2 * vw + 2 * vx - w) * kx / (2 * m);
  const double left = -(w - 2 * vx) * kx * w / (2 * m);
  const double ky = perspective ? 1 / h : 100 / (h * m_FocalLength);
  const double top = h * (2 * vh + 2 * vy - h) * ky / (2 * m);
  const double bottom = -(h - 2 * vy) * ky * h / (2 * m);
  // FocalLength is taken in millimetres: dpi / 25.4 converts it to pixels, and the result is
  // divided by half the larger side. For focal length 50, dpi 96 and m = 800 this gives about
  // 0.472.
  m_NearDistance = static_cast<float>(m_FocalLength * 2.0 * dpi / (25.4 * m));
  const double farDistance = static_cast<double>(m_NearDistance) + m_DepthOfView;
  if (perspective)
    GL.glFrustum(left, right, bottom, top, m_NearDistance, farDistance);
  else
    GL.glOrtho(left, right, bottom, top, m_NearDistance, farDistance);
  m_ViewRadius = Length2(static_cast<float>(right), static_cast<float>(top)) / m_NearDistance;
}

void TGLCamera::ApplyView() {
  const TVector4 eye = WorldPosition();
  TVector4 centre;
  TVector4 up;
  // With a target, the view points from the eye at the target, and Up is used as stored. Otherwise
  // Direction and Up are carried through the parent's world matrix (identity at a root), and the
  // centre is placed one unit ahead.
  if (m_TargetObject) {
    centre = m_TargetObject->WorldPosition();
    m_ViewDirection = Sub4(centre, eye);
    Normalize4(m_ViewDirection);
    up = Up().Values();
  } else {
    const TMatrix4 &m = Parent() ? Parent()->ObjectToWorld() : Identity4;
    m_ViewDirection = Transform4(Direction().Values(), m);
    up = Transform4(Up().Values(), m);
    centre = Add4(eye, m_ViewDirection);
  }
  GL.gluLookAt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], up[0], up[1], up[2]);
  ClearChanges(TChanges{TChange::chStructure});
}

void TGLCamera::OrbitTarget(float pitchDelta, float turnDelta) {
  if (!m_TargetObject)
    return;
  const TVector4 target = m_TargetObject->WorldPosition();
  const TVector4 camera = WorldPosition();
  const TVector4 offset = Sub4(camera, target);
  // The radius is kept, so the camera stays at the same distance from the target.
  const float radius = Length4(offset);
  // Sitting on the target there is no sphere to move over.
  if (radius == 0)
    return;
  TVector4 v = offset;
  Normalize4(v);
  const TVector4 &upValues = Up().Values();
  // This gives the pitch axis, perpendicular to both Up and the current offset.
  TVector4 axis4 = Cross4(upValues, v);
  // Straight above or below the target the offset gives no axis to pitch about; one across
  // Up is taken instead (towards Direction, else a world axis), so the camera leaves the pole
  // in a fixed direction rather than turning into not-a-number.
  for (const TVector4 &towards : {Direction().Values(), TVector4{1, 0, 0, 0}, TVector4{0, 0, 1, 0}}) {
    if (Length4(axis4) > 1e-6f)
      break;
    axis4 = Cross4(upValues, towards);
  }
  if (!(Length4(axis4) > 1e-6f))
    return;
  Normalize4(axis4);
  const TVector3 axis{axis4[0], axis4[1], axis4[2]};
  // Polar angle of the offset from Up. The clamp keeps it just off both poles, so the axis above
  // stays defined on the next call. For example, 90° plus a pitch of 10° gives 100°.
  const float polar = ArcCosine(Dot4(upValues, v));
  const float newPolar = ClampSingle(polar + DegreesToRadians(pitchDelta), 0.001f, 3.1405926f);
  // The offset is rebuilt from Up: first tilted by the new polar angle, then turned about Up by
  // turnDelta.
  v = upValues;
  RotateAboutAxis4(v, axis, -newPolar);
  RotateAboutAxis4(v, {upValues[0], upValues[1], upValues[2]}, -DegreesToRadians(turnDelta));
  Scale4(v, radius);
  // Position is shifted by the change in offset, rather than being set, so the camera lands at
  // target + new offset.
  Position().SetFromVector4(Add4(Position().Values(), Sub4(v, offset)));
}
