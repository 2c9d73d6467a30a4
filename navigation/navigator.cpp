/*
 * Implements the navigator: it publishes properties, follows the moving object through free
 * notifications, and tilts the object. Tilt rotates the object's Direction and Up together within
 * their shared plane, using the sine and cosine of the angle. An optional lock keeps the running
 * total of accepted angles inside MinAngle to MaxAngle.
 */
#include "navigation/navigator.h"

#include "components/properties.h"
#include "geometry/angles.h"
#include "geometry/vector_math.h"
#include "scene/base_scene_object.h"

// VirtualUp starts as the all-zero point, whose length of 0 is what lets SetMovingObject seed it
// from the first object chosen while designing.
TGLNavigator::TGLNavigator(TComponent *owner)
    : TComponent(owner), m_VirtualUp(this, {0, 0, 0, 0}, TCoordinatesKind::ckPoint) {}

// Clearing the object first removes the free-notification link before the navigator goes away.
TGLNavigator::~TGLNavigator() { SetMovingObject(nullptr); }

void TGLNavigator::PublishProperties(TPropertyPublisher &publisher) {
  TComponent::PublishProperties(publisher);
  using T = TGLNavigator;
  publisher.Object("VirtualUp", m_VirtualUp);
  publisher.Property("MovingObject", this, &T::MovingObject, &T::SetMovingObject);
  publisher.Property("UseVirtualUp", this, &T::UseVirtualUp, &T::SetUseVirtualUp);
  publisher.Property("AutoUpdateObject", this, &T::AutoUpdateObject, &T::SetAutoUpdateObject);
  publisher.Property("MaxAngle", this, &T::MaxAngle, &T::SetMaxAngle).Default(0.0f);
  publisher.Property("MinAngle", this, &T::MinAngle, &T::SetMinAngle).Default(0.0f);
  publisher.Property("AngleLock", this, &T::AngleLock, &T::SetAngleLock);
}

void TGLNavigator::Notification(TComponent *component, TOperation operation) {
  // The moving object is being destroyed, so the pointer is dropped before it can dangle.
  if (operation == TOperation::opRemove && component == m_MovingObject)
    SetMovingObject(nullptr);
  TComponent::Notification(component, operation);
}

void TGLNavigator::SetMovingObject(TGLBaseSceneObject *object) {
  // The notification links change only when the object changes, so setting the same object again
  // registers nothing twice.
  if (object != m_MovingObject) {
    if (m_MovingObject)
      RemoveFreeNotification(m_MovingObject);
    m_MovingObject = object;
    if (m_MovingObject)
      FreeNotification(m_MovingObject);
  }
  // A designer's first choice of object gives VirtualUp a sensible start.
  if (object && Owner() && Owner()->HasState(TComponentStateFlag::csDesigning) && m_VirtualUp.ValuesLength() == 0)
    m_VirtualUp.SetFromVector4(object->Up().Values());
}

void TGLNavigator::Tilt(float angle) {
  if (!m_MovingObject)
    return;
  if (m_AngleLock) {
    // Example with MaxAngle 90: if the total is 80 and angle is 20, e is 100 and is capped to 90,
    // but the full 20 degrees are still applied below. A following Tilt(5) then returns early.
    float e = m_AccumulatedAngle + angle;
    if (e > m_MaxAngle) {
      if (m_AccumulatedAngle == m_MaxAngle)
        return;
      e = m_MaxAngle;
    } else if (e < m_MinAngle) {
      if (m_AccumulatedAngle == m_MinAngle)
        return;
      e = m_MinAngle;
    }
    m_AccumulatedAngle = e;
  }
  float s = 0, c = 0;
  // Only angle is used for the rotation; the clamped total e never shortens the step.
  SineCosine(DegreesToRadians(angle), s, c);
  const TVector4 d = m_MovingObject->Direction().Values();
  const TVector4 u = m_MovingObject->Up().Values();
  // Direction becomes c·d + s·u and Up becomes −s·d + c·u, a rotation within the d–u plane. At 90
  // degrees, Direction takes the old Up and Up takes the old Direction negated.
  const TVector4 newDirection = Combine4(d, u, c, s);
  const TVector4 newUp = Combine4(d, u, -s, c);
  // Both new vectors come from d and u copied before either write, so the order of these two
  // writes does not change the result.
  m_MovingObject->Up().SetFromVector4(newUp);
  m_MovingObject->Direction().SetFromVector4(newDirection);
}
