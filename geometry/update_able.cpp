/*
 * Carries change reports upward one level per call: a value object reports to its owning value
 * object or component, and a component signals its owning component, whose own method continues
 * the climb.
 */
#include "geometry/update_able.h"

#include "platform/exception.h"

TGLUpdateAbleObject::TGLUpdateAbleObject(TPersistent *owner)
    : m_Owner(owner), m_OwnerObject(dynamic_cast<TGLUpdateAbleObject *>(owner)),
      m_OwnerComponent(dynamic_cast<TGLUpdateAbleComponent *>(owner)),
      m_NodeOwner(dynamic_cast<TGLNodeOwner *>(owner)) {}

void TGLUpdateAbleObject::ReportChange(TPersistent *) {
  // While an update lock is held, or without an owner, nothing climbs and OnChange is not raised.
  if (m_UpdateLock != 0 || !m_Owner)
    return;
  // The next level always hears from its immediate child, whoever started the change.
  if (m_OwnerObject)
    m_OwnerObject->ReportChange(this);
  else if (m_OwnerComponent)
    m_OwnerComponent->SignalChange(this);
  if (OnChange)
    OnChange(this);
}

void TGLCadenceAbleComponent::Progress(double, double) {}

void TGLCadenceAbleComponent::DropFreeNotification(TComponent *component) {
  RemoveFreeNotification(component);
  Notification(component, TOperation::opRemove);
}

void TGLUpdateAbleComponent::SignalChange(TPersistent *) {
  TComponent *owner = Owner();
  if (!owner)
    return;
  auto *updateAble = dynamic_cast<TGLUpdateAbleComponent *>(owner);
  // An owner that cannot take the signal raises EInvalidCast rather than ending the climb quietly.
  if (!updateAble)
    throw EInvalidCast();
  updateAble->SignalChange(this);
}
