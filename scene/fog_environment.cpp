/*
 * Keeps one viewer's fog settings and sends them into its rendering context only when they are
 * marked changed or differ from the snapshot last sent. Setters store a value and go through
 * ReportChange, which marks the settings and invalidates the viewer. Assign marks the settings
 * without invalidating. Apply activates the viewer's context and sends the mode, the density, the
 * colour, start and end, and also the distance mode when GL_NV_fog_distance is set.
 */
#include "scene/fog_environment.h"

#include "components/properties.h"
#include "components/store_and_report.h"
#include "opengl/entry_points.h"
#include "opengl/implementation_flags.h"
#include "opengl/rendering_context.h"
#include "platform/exception.h"
#include "scene/stage_viewer.h"

namespace {

// The driver's own fog distance mode, read the first time the default is asked for.
GLint SavedFogDistanceMode = -1;

// On its first use, fdDefault reads the current mode into SavedFogDistanceMode and sends nothing;
// later uses send that saved mode back. The saved value is one for the whole program, shared by
// every environment and context.
void SendFogDistance(TFogDistance distance) {
  switch (distance) {
  case TFogDistance::fdDefault:
    if (SavedFogDistanceMode == -1)
      GL.glGetIntegerv(GL_FOG_DISTANCE_MODE_NV, &SavedFogDistanceMode);
    else
      GL.glFogi(GL_FOG_DISTANCE_MODE_NV, SavedFogDistanceMode);
    break;
  case TFogDistance::fdEyeRadial: GL.glFogi(GL_FOG_DISTANCE_MODE_NV, GL_EYE_RADIAL_NV); break;
  case TFogDistance::fdEyePlane: GL.glFogi(GL_FOG_DISTANCE_MODE_NV, GL_EYE_PLANE_ABSOLUTE_NV); break;
  // Reached only by a value outside the three enumerators.
  default: throw AssertionFailure("Assertion failure", "GLStage", 4631);
  }
}

} // namespace

TGLFogEnvironment::TGLFogEnvironment(TGLStageViewer *viewer)
    : TGLUpdateAbleObject(viewer), m_Viewer(viewer), m_FogColor(this) {}

void TGLFogEnvironment::ReportChange(TPersistent *) {
  m_Changed = true;
  if (m_Viewer)
    m_Viewer->Invalidate();
}

void TGLFogEnvironment::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TGLFogEnvironment *>(source);
  if (!other) {
    TGLUpdateAbleObject::Assign(source);
    return;
  }
  // Written through DirectColorVector rather than a setter; setting m_Changed below takes the
  // place of a report.
  m_FogColor.DirectColorVector() = other->m_FogColor.ColorVector();
  m_FogStart = other->m_FogStart;
  m_FogEnd = other->m_FogEnd;
  m_FogMode = other->m_FogMode;
  m_FogDistance = other->m_FogDistance;
  m_Changed = true;
}

void TGLFogEnvironment::PublishProperties(TPropertyPublisher &publisher) {
  TGLUpdateAbleObject::PublishProperties(publisher);
  using T = TGLFogEnvironment;
  publisher.Object("FogColor", m_FogColor);
  publisher.Property("FogStart", this, &T::FogStart, &T::SetFogStart);
  publisher.Property("FogEnd", this, &T::FogEnd, &T::SetFogEnd);
  publisher.Property("FogMode", this, &T::FogMode, &T::SetFogMode);
  publisher.Property("FogDistance", this, &T::FogDistance, &T::SetFogDistance).Default(TFogDistance::fdDefault);
}

void TGLFogEnvironment::SetFogColor(const TGLColor *color) {
  // A null colour is ignored and reports nothing.
  if (!color)
    return;
  m_FogColor.DirectColorVector() = color->ColorVector();
  ReportChange(this);
}

void TGLFogEnvironment::SetFogStart(float value) {
  StoreAndReport(m_FogStart, value, [this] { ReportChange(this); });
}

void TGLFogEnvironment::SetFogEnd(float value) {
  StoreAndReport(m_FogEnd, value, [this] { ReportChange(this); });
}

void TGLFogEnvironment::SetFogMode(TFogMode mode) {
  StoreAndReport(m_FogMode, mode, [this] { ReportChange(this); });
}

void TGLFogEnvironment::SetFogDistance(TFogDistance distance) {
  StoreAndReport(m_FogDistance, distance, [this] { ReportChange(this); });
}

void TGLFogEnvironment::Apply() {
  const TSettings settings = Settings();
  // Example: after SetFogStart(20), m_Changed is true and the settings are sent. A later Apply
  // with equal settings returns here. A colour changed without any report still differs from
  // m_Sent, so it is sent.
  if (!m_Changed && m_Sent == settings)
    return;
  // This early return leaves m_Changed set, so the next Apply tries again once the viewer has a
  // context.
  if (!m_Viewer || m_Viewer->RenderingContext() == HGLRC{} || m_Viewer->DC() == HDC{})
    return;
  TContextActivation activation(m_Viewer->DC(), m_Viewer->RenderingContext());
  // Counted as sent also when a distance mode fails, as the rest has gone out by then.
  m_Sent = settings;
  m_Changed = false;
  // The colour's alpha doubles as the density; linear fog sends no density.
  const float density = m_FogColor.Alpha();
  switch (m_FogMode) {
  case TFogMode::fmLinear: GL.glFogi(GL_FOG_MODE, GL_LINEAR); break;
  case TFogMode::fmExp:
    GL.glFogi(GL_FOG_MODE, GL_EXP);
    GL.glFogf(GL_FOG_DENSITY, density);
    break;
  case TFogMode::fmExp2:
    GL.glFogi(GL_FOG_MODE, GL_EXP2);
    GL.glFogf(GL_FOG_DENSITY, density);
    break;
  }
  GL.glFogfv(GL_FOG_COLOR, m_FogColor.ColorVector().data());
  GL.glFogf(GL_FOG_START, m_FogStart);
  GL.glFogf(GL_FOG_END, m_FogEnd);
  if (GL_NV_fog_distance)
    SendFogDistance(m_FogDistance);
  activation.Close();
}
