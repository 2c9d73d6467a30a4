/*
 * Holds the line style of line objects and sends it to OpenGL. The setters store a value and mark
 * the structure changed, so the display list is rebuilt. Drawing code brackets its lines with
 * ApplyLineStyle and then RestoreLineStyle, in that order.
 */
#include "objects/line_base.h"

#include "components/properties.h"
#include "components/store_and_report.h"
#include "opengl/entry_points.h"

TLineBase::TLineBase(TComponent *owner) : TGLImmaterialSceneObject(owner), m_LineColor(this) {
  m_LineColor.InitializeColor(ColorWhite);
}

void TLineBase::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TLineBase *>(source);
  if (!other) {
    TGLImmaterialSceneObject::Assign(source);
    return;
  }
  // Goes through the setters, so each copied value rebuilds the display list; the colour is copied
  // by value, not shared.
  SetLineColor(other->m_LineColor);
  SetLinePattern(other->m_LinePattern);
  SetLineWidth(other->m_LineWidth);
  SetAntiAliased(other->m_AntiAliased);
}

void TLineBase::PublishProperties(TPropertyPublisher &publisher) {
  TGLImmaterialSceneObject::PublishProperties(publisher);
  using T = TLineBase;
  publisher.Property("AntiAliased", this, &T::AntiAliased, &T::SetAntiAliased).Default(false);
  publisher.Object("LineColor", m_LineColor);
  publisher.Property("LinePattern", this, &T::LinePattern, &T::SetLinePattern).Default(0xFFFF);
  publisher.Property("LineWidth", this, &T::LineWidth, &T::SetLineWidth).Default(1.0f);
}

void TLineBase::SetAntiAliased(bool antiAliased) {
  StoreAndReport(m_AntiAliased, antiAliased, [this] { MarkStructureChanged(); });
}

void TLineBase::SetLineColor(const TGLColor &color) {
  m_LineColor.SetColorVector(color.ColorVector());
  MarkStructureChanged();
}

void TLineBase::SetLinePattern(std::uint16_t pattern) {
  StoreAndReport(m_LinePattern, pattern, [this] { MarkStructureChanged(); });
}

void TLineBase::SetLineWidth(float width) {
  StoreAndReport(m_LineWidth, width, [this] { MarkStructureChanged(); });
}

void TLineBase::ApplyLineStyle() const {
  // The pushed groups cover every state set below (enables, blend function, lighting, line stipple
  // and width, current colour), so the single pop in RestoreLineStyle undoes all of it.
  GL.glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
  GL.glDisable(GL_LIGHTING);
  if (m_LinePattern != 0xFFFF) {
    GL.glEnable(GL_LINE_STIPPLE);
    GL.glEnable(GL_BLEND);
    GL.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL.glLineStipple(1, m_LinePattern);
  }
  // Disabled explicitly when off, so smoothing left on by earlier drawing does not carry into
  // these lines.
  if (m_AntiAliased)
    GL.glEnable(GL_LINE_SMOOTH);
  else
    GL.glDisable(GL_LINE_SMOOTH);
  GL.glLineWidth(m_LineWidth);
  GL.glColor3fv(m_LineColor.ColorVector().data());
}

void TLineBase::RestoreLineStyle() const { GL.glPopAttrib(); }
