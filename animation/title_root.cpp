/*
 * Keeps the title root's camera pointer valid by registering for the camera's free notification
 * and clearing the pointer when the camera is removed. It also publishes the root's properties
 * with their defaults and names for the description reader.
 */
#include "animation/title_root.h"

#include "animation/title_text.h"
#include "components/classregistry.h"
#include "components/properties.h"
#include "objects/engine_classes.h"
#include "scene/camera.h"

// Clearing the camera drops the notification link before the root goes.
TTitleRoot::~TTitleRoot() { SetCamera(nullptr); }

void TTitleRoot::SetCamera(TGLCamera *camera) {
  // Setting the same camera again would otherwise remove and re-add the notification.
  if (camera == m_Camera)
    return;
  if (m_Camera)
    RemoveFreeNotification(m_Camera);
  m_Camera = camera;
  if (m_Camera)
    FreeNotification(m_Camera);
}

void TTitleRoot::PublishProperties(TPropertyPublisher &publisher) {
  TComponent::PublishProperties(publisher);
  using T = TTitleRoot;
  publisher.Property("Camera", this, &T::Camera, &T::SetCamera);
  publisher.Property("BackgroundColor", this, &T::BackgroundColor, &T::SetBackgroundColor)
      .Default(clBlack)
      .Names(ColorNames);
  publisher.Property("DesignWidth", this, &T::DesignWidth, &T::SetDesignWidth).Default(DefaultDesignWidth);
  publisher.Property("DesignHeight", this, &T::DesignHeight, &T::SetDesignHeight).Default(DefaultDesignHeight);
  publisher.Property("Framing", this, &T::Framing, &T::SetFraming).Default(TTitleFraming::tfFit);
}

void TTitleRoot::Notification(TComponent *component, TOperation operation) {
  // A removed camera is forgotten before the base class sees the removal.
  if (operation == TOperation::opRemove && component == m_Camera)
    SetCamera(nullptr);
  TComponent::Notification(component, operation);
}

void RegisterTitleClasses() {
  // The engine's classes come first, then the two title classes.
  RegisterEngineClasses();
  RegisterClass<TTitleRoot>();
  RegisterClass<TTitleText>();
}
