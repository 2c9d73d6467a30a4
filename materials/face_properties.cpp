/*
 * Implements the material of one face side: the constructor gives each owned colour its default,
 * the setters change it and report to the owner, and Apply sends it to OpenGL. The four colours
 * are constructed with this object as owner, so a change made through a colour's own setters
 * reaches the material through this object's ReportChange.
 */
#include "materials/face_properties.h"

#include "components/properties.h"
#include "components/store_and_report.h"
#include "geometry/gl_state_cache.h"

#include <algorithm>

using enum TPolygonMode;

TGLFaceProperties::TGLFaceProperties(TPersistent *owner)
    : TGLUpdateAbleObject(owner), m_Ambient(this), m_Diffuse(this), m_Specular(this), m_Emission(this) {
  // InitializeColor sets both value and initial colour without reporting, so building a face sends
  // nothing up to an owner that may still be under construction.
  m_Ambient.InitializeColor(ColorGray20);
  m_Diffuse.InitializeColor(ColorGray80);
  m_Specular.InitializeColor(ColorBlack);
  m_Emission.InitializeColor(ColorBlack);
}

void TGLFaceProperties::Assign(const TPersistent *source) {
  const auto *face = dynamic_cast<const TGLFaceProperties *>(source);
  if (!face)
    return;
  // Writes through DirectColorVector skip the colours' own reports, so one copy of four colours
  // and two settings ends in the single ReportChange below rather than five.
  m_Ambient.DirectColorVector() = face->m_Ambient.ColorVector();
  m_Diffuse.DirectColorVector() = face->m_Diffuse.ColorVector();
  m_Specular.DirectColorVector() = face->m_Specular.ColorVector();
  m_Emission.DirectColorVector() = face->m_Emission.ColorVector();
  m_Shininess = face->m_Shininess;
  m_PolygonMode = face->m_PolygonMode;
  ReportChange(this);
}

void TGLFaceProperties::PublishProperties(TPropertyPublisher &publisher) {
  TGLUpdateAbleObject::PublishProperties(publisher);
  publisher.Object("Ambient", m_Ambient);
  publisher.Object("Diffuse", m_Diffuse);
  publisher.Object("Emission", m_Emission);
  publisher.Property("Shininess", this, &TGLFaceProperties::Shininess, &TGLFaceProperties::SetShininess).Default(0);
  publisher.Property("PolygonMode", this, &TGLFaceProperties::PolygonMode, &TGLFaceProperties::SetPolygonMode)
      .Default(pmFill);
  publisher.Object("Specular", m_Specular);
}

void TGLFaceProperties::SetPolygonMode(TPolygonMode mode) {
  StoreAndReport(m_PolygonMode, mode, [this] { ReportChange(this); });
}

void TGLFaceProperties::SetShininess(TShininess shininess) {
  // For example 200 is stored as 128, while 64 is kept as it is.
  shininess = std::min(shininess, MaxShininess);
  StoreAndReport(m_Shininess, shininess, [this] { ReportChange(this); });
}

void TGLFaceProperties::Apply(GLenum face) const {
  SetMaterialColorsCached(face, m_Emission.ColorVector(), m_Ambient.ColorVector(), m_Diffuse.ColorVector(),
                          m_Specular.ColorVector(), m_Shininess);
  // Indexed by the enum's underlying value, so this order must follow pmFill, pmLines, pmPoints.
  static constexpr GLenum modes[] = {GL_FILL, GL_LINE, GL_POINT};
  SetPolygonModeCached(face, modes[static_cast<int>(m_PolygonMode)]);
}

void TGLFaceProperties::SetColor(TGLColor &target, const TGLColor &source) {
  // The direct write keeps the target colour from reporting on its own; the ReportChange that
  // follows is the only report.
  target.DirectColorVector() = source.ColorVector();
  ReportChange(this);
}
