// A non-visual component that tilts a scene object, its moving object, about that object's own
// right axis (Up x Direction), optionally keeping the sum of the tilts within an angle range.
//
// Owned by its owner component (the form); owns VirtualUp. MovingObject is not owned: the
// navigator asks for a free notification and forgets the object when it is destroyed. Tilt
// rewrites only the object's Up and Direction, whose reports move the object.
#pragma once

#include "components/component.h"
#include "geometry/coordinates.h"

class TGLBaseSceneObject;

class TGLNavigator : public TComponent {
public:
  explicit TGLNavigator(TComponent *owner);
  ~TGLNavigator() override;

  void PublishProperties(TPropertyPublisher &publisher) override;
  void Notification(TComponent *component, TOperation operation) override;

  // Turns the moving object by angle degrees: Direction towards Up for a positive angle.
  // With AngleLock, a step from a bound further outwards is refused (nothing changes); the
  // step that crosses a bound is carried out in full and the accumulated angle stops at the
  // bound. Without a moving object nothing happens.
  void Tilt(float angle);

  TGLBaseSceneObject *MovingObject() const { return m_MovingObject; }
  // While the owner is being designed, a VirtualUp of length 0 takes the object's Up.
  void SetMovingObject(TGLBaseSceneObject *object);
  TGLCoordinates &VirtualUp() { return m_VirtualUp; }
  const TGLCoordinates &VirtualUp() const { return m_VirtualUp; }
  // Copies the four values, without a report.
  void SetVirtualUp(const TGLCoordinates &value) { m_VirtualUp.Assign(&value); }
  // Kept with the navigator; Tilt does not use it.
  bool UseVirtualUp() const { return m_UseVirtualUp; }
  void SetUseVirtualUp(bool value) { m_UseVirtualUp = value; }
  // Kept with the navigator; nothing uses it.
  bool AutoUpdateObject() const { return m_AutoUpdateObject; }
  void SetAutoUpdateObject(bool value) { m_AutoUpdateObject = value; }
  float MaxAngle() const { return m_MaxAngle; }
  void SetMaxAngle(float value) { m_MaxAngle = value; }
  float MinAngle() const { return m_MinAngle; }
  void SetMinAngle(float value) { m_MinAngle = value; }
  bool AngleLock() const { return m_AngleLock; }
  void SetAngleLock(bool value) { m_AngleLock = value; }
  // The sum of the tilts accepted while AngleLock was on, bounded as Tilt says; 0 at first.
  float AccumulatedAngle() const { return m_AccumulatedAngle; }

private:
  TGLBaseSceneObject *m_MovingObject = nullptr;
  TGLCoordinates m_VirtualUp;
  bool m_UseVirtualUp = false;
  bool m_AutoUpdateObject = false;
  float m_MaxAngle = 0;
  float m_MinAngle = 0;
  float m_AccumulatedAngle = 0;
  bool m_AngleLock = false;
};
