// The change-notification bases of the engine.
//
// TGLUpdateAbleObject is a value object (colour, coordinates, material, texture) owned by
// another value object or by a component; its owner is fixed at construction and never
// changes. ReportChange climbs one level: to the owner's ReportChange when the owner is a
// value object, to its SignalChange when the owner is a TGLUpdateAbleComponent, then raises
// OnChange. TGLUpdateAbleComponent::SignalChange climbs from component to owning component.
// Scene objects override SignalChange and stop the climb at their scene.
//
// TGLNodeOwner is the face a scene object shows to the value objects it owns: coordinates
// call CoordinatesChanged on it directly, colours mark its display list stale. The scene
// object class derives from TGLUpdateAbleComponent and from TGLNodeOwner; nothing here
// depends on the scene. Because the owner never changes, its role (value object, component,
// scene object) is resolved once at construction, so a report is a few virtual calls with no
// cast and no allocation.
#pragma once

#include "components/component.h"
#include "components/notify_event.h"

#include <cstdint>

class TGLCoordinates;
class TGLUpdateAbleComponent;

class TGLNodeOwner {
public:
  // Called by every TGLCoordinates the scene object owns, after its values changed.
  virtual void CoordinatesChanged(TGLCoordinates &sender) = 0;
  // The object's geometry or its compiled state must be rebuilt (a colour it owns changed).
  virtual void MarkStructureChanged() = 0;

protected:
  ~TGLNodeOwner() = default;
};

class TGLUpdateAbleObject : public TPersistent {
public:
  // The owner's role is looked up here, so an owner must have constructed its own base class
  // (the one that makes it a value object, component or scene object) before its members.
  explicit TGLUpdateAbleObject(TPersistent *owner);

  virtual void ReportChange(TPersistent *sender);

  TPersistent *Owner() const { return m_Owner; }
  TPersistent *GetOwner() const override { return m_Owner; }
  std::int32_t UpdateLock() const { return m_UpdateLock; }

  TNotifyEvent OnChange;

protected:
  // The owner when it is a scene object, otherwise nullptr.
  TGLNodeOwner *NodeOwner() const { return m_NodeOwner; }

private:
  TPersistent *m_Owner;
  std::int32_t m_UpdateLock = 0;
  TGLUpdateAbleObject *m_OwnerObject;
  TGLUpdateAbleComponent *m_OwnerComponent;
  TGLNodeOwner *m_NodeOwner;
};

class TGLCadenceAbleComponent : public TComponent {
public:
  using TComponent::TComponent;

  // One tick of the cadence: deltaTime seconds since the last one, newTime in all.
  virtual void Progress(double deltaTime, double newTime);

  // Withdraws component's request to be told of this one's destruction.
  void DropFreeNotification(TComponent *component);
};

class TGLUpdateAbleComponent : public TGLCadenceAbleComponent {
public:
  using TGLCadenceAbleComponent::TGLCadenceAbleComponent;

  // Passes the change to the owner, which must be a TGLUpdateAbleComponent (EInvalidCast
  // otherwise); without an owner nothing happens.
  virtual void SignalChange(TPersistent *sender);
};
