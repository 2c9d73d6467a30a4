/*
 * Implements the light node. It registers with its scene when it enters one and unregisters when
 * it leaves, and the scene, as a friend, fills in m_LightId. Every setter stores its value and
 * signals a change. SendToOpenGL multiplies the current matrix by the light's frame and sends the
 * position, the colours, the spot parameters and the attenuation. The constructor hides the node,
 * and DrawContents would draw only its children.
 */
#include "scene/light_source.h"

#include "components/properties.h"
#include "components/store_and_report.h"
#include "geometry/matrix_math.h"
#include "opengl/entry_points.h"
#include "opengl/opengl_library.h"
#include "opengl/rendering_context.h"
#include "scene/stage.h"

TGLLightSource::TGLLightSource(TComponent *owner)
    : TGLBaseSceneObject(owner), m_SpotDirection(this, {0, 0, -1, 0}, TCoordinatesKind::ckVector), m_Ambient(this),
      m_Diffuse(this), m_Specular(this) {
  // Diffuse starts white; ambient and specular keep TGLColor's default.
  m_Diffuse.InitializeColor(ColorWhite);
  SetVisible(false);
  // Clears the changes raised by the constructor's own setters, so a new light starts unchanged.
  ClearChanges(Changes());
}

TGLLightSource::~TGLLightSource() {
  // Here, not in the base destructor, which no longer reaches this class's ReleaseHandles.
  ReleaseHandlesOnDestruction();
  // A light destroyed while still in a scene unregisters itself, so the scene keeps no pointer to
  // it.
  if (Scene())
    Scene()->UnregisterLight(*this);
}

void TGLLightSource::PublishProperties(TPropertyPublisher &publisher) {
  TGLBaseSceneObject::PublishProperties(publisher);
  using T = TGLLightSource;
  publisher.Object("Ambient", m_Ambient);
  publisher.Property("ConstAttenuation", this, &T::ConstAttenuation, &T::SetConstAttenuation);
  publisher.Object("Diffuse", m_Diffuse);
  publisher.Property("LinearAttenuation", this, &T::LinearAttenuation, &T::SetLinearAttenuation);
  publisher.Property("QuadraticAttenuation", this, &T::QuadraticAttenuation, &T::SetQuadraticAttenuation);
  publisher.Object("Position", Position());
  publisher.Property("LightStyle", this, &T::LightStyle, &T::SetLightStyle).Default(TLightStyle::lsSpot);
  publisher.Property("Shining", this, &T::Shining, &T::SetShining).Default(true);
  publisher.Object("Specular", m_Specular);
  publisher.Property("SpotCutOff", this, &T::SpotCutOff, &T::SetSpotCutOff);
  publisher.Object("SpotDirection", m_SpotDirection);
  publisher.Property("SpotExponent", this, &T::SpotExponent, &T::SetSpotExponent);
}

// Zero means no display list is ever generated or called for a light.
unsigned TGLLightSource::ListHandle(TRenderContextInfo &) { return 0; }

void TGLLightSource::ReleaseHandles(bool) {
  // A light that never had a slot has no OpenGL light to switch off.
  if (m_Shining && m_LightId != 0 && OpenGLLibraryLoaded() && ActiveDC() != HDC{})
    GL.glDisable(m_LightId);
}

void TGLLightSource::DrawContents(TRenderContextInfo &rci) {
  if (ChildCount() > 0)
    DrawChildren(0, ChildCount() - 1, rci);
}

void TGLLightSource::EnteringScene(TGLStage &scene) { scene.RegisterLight(*this); }

void TGLLightSource::LeavingScene(TGLStage &scene) { scene.UnregisterLight(*this); }

void TGLLightSource::SetSpotDirection(const TGLCoordinates &value) {
  // Only X, Y and Z are taken. The w component is forced to 0, which makes a parallel light, whose
  // GL_POSITION is this vector, directional.
  m_SpotDirection.SetVectorXYZW(value.X(), value.Y(), value.Z(), 0);
  SignalChange(this);
}

void TGLLightSource::SetShining(bool shining) {
  StoreAndReport(m_Shining, shining, [this] { SignalChange(this); });
}

void TGLLightSource::SetLightStyle(TLightStyle style) {
  StoreAndReport(m_LightStyle, style, [this] { SignalChange(this); });
}

void TGLLightSource::SetColor(TGLColor &field, const TGLColor &color) {
  field.Assign(&color);
  SignalChange(this);
}

void TGLLightSource::SendToOpenGL() {
  const GLenum id = m_LightId;
  // A parallel light uses its own object frame and sends the spot direction as its position. The
  // other styles use the parent's frame (identity at the root) and their Position.
  if (m_LightStyle == TLightStyle::lsParallel) {
    GL.glMultMatrixf(ObjectToWorld()[0].data());
    GL.glLightfv(id, GL_POSITION, m_SpotDirection.Values().data());
  } else {
    GL.glMultMatrixf((Parent() ? Parent()->ObjectToWorld() : Identity4)[0].data());
    GL.glLightfv(id, GL_POSITION, Position().Values().data());
  }
  GL.glLightfv(id, GL_AMBIENT, m_Ambient.ColorVector().data());
  GL.glLightfv(id, GL_DIFFUSE, m_Diffuse.ColorVector().data());
  GL.glLightfv(id, GL_SPECULAR, m_Specular.ColorVector().data());
  switch (m_LightStyle) {
  case TLightStyle::lsSpot:
    // At cutoff 180 the light spreads evenly in all directions, so direction and exponent are not
    // sent; the cutoff itself is always sent.
    if (m_SpotCutOff != 180) {
      GL.glLightfv(id, GL_SPOT_DIRECTION, m_SpotDirection.Values().data());
      GL.glLightfv(id, GL_SPOT_EXPONENT, &m_SpotExponent);
    }
    GL.glLightfv(id, GL_SPOT_CUTOFF, &m_SpotCutOff);
    break;
  // Omni forces cutoff 180 whatever SpotCutOff holds.
  case TLightStyle::lsOmni: GL.glLightf(id, GL_SPOT_CUTOFF, 180.0f); break;
  // Parallel sends no spot parameters.
  case TLightStyle::lsParallel: break;
  }
  // Attenuation goes out for every style.
  GL.glLightfv(id, GL_CONSTANT_ATTENUATION, &m_ConstAttenuation);
  GL.glLightfv(id, GL_LINEAR_ATTENUATION, &m_LinearAttenuation);
  GL.glLightfv(id, GL_QUADRATIC_ATTENUATION, &m_QuadraticAttenuation);
}
