/*
 * Computes the arrow's layout along z and draws TArrowLine from GLU cylinders and disks.
 * ArrowLayout turns the height, stacking style and chosen parts into the shaft's start and length
 * and each head's base. EmitGeometry then draws each part inside its own pushed matrix, and draws
 * the bottom head in a frame turned 180 degrees about x so it points down. Every shape setter goes
 * through SetShapeValue, and Assign copies the arrow's own fields before the base copies the rest.
 */
#include "objects/arrow_line.h"

#include "components/properties.h"
#include "objects/shape_value.h"
#include "opengl/entry_points.h"

using enum TArrowLinePart;

TArrowLayout ArrowLayout(float height, TArrowHeadStackingStyle style, TArrowLineParts parts, float topHeadHeight,
                         float bottomHeadHeight) {
  // Indexed by the style's ordinal, this is the fraction of a head's height pulled back into the
  // shaft: 0 for stacked, 0.5 for centred, 1 for included.
  static constexpr float offsets[] = {0, 0.5f, 1};
  const float b = offsets[static_cast<int>(style)];
  // Example: height 1, centred, both heads 0.5 high, so b is 0.5 and both head bases sit at 0.25.
  // With both heads present the shaft loses 0.25 at each end, giving start −0.25 and length 0.5.
  TArrowLayout layout{-height / 2, height, height / 2 - topHeadHeight * b, height / 2 - bottomHeadHeight * b};
  // A head that is not drawn leaves its end of the shaft full length, although its base is still
  // computed.
  if (parts.Contains(alTopArrow))
    layout.ShaftLength -= topHeadHeight * b;
  if (parts.Contains(alBottomArrow)) {
    layout.ShaftLength -= bottomHeadHeight * b;
    // Only the bottom head moves the shaft's start; the top head shortens it from the far end.
    layout.ShaftStart += bottomHeadHeight * b;
  }
  return layout;
}

TArrowLine::TArrowLine(TComponent *owner) : TCylinderPartSet(owner) { InitializeBottomRadius(0.1f); }

void TArrowLine::Assign(const TPersistent *source) {
  // Self-assignment skips the copy, and the base Assign still runs for every source, so a
  // non-arrow source reaches the base's copy.
  if (const auto *other = dynamic_cast<const TArrowLine *>(source); other && other != this) {
    m_TopRadius = other->m_TopRadius;
    m_TopArrowHeadHeight = other->m_TopArrowHeadHeight;
    m_TopArrowHeadRadius = other->m_TopArrowHeadRadius;
    m_BottomArrowHeadHeight = other->m_BottomArrowHeadHeight;
    m_BottomArrowHeadRadius = other->m_BottomArrowHeadRadius;
    m_HeadStackingStyle = other->m_HeadStackingStyle;
  }
  TCylinderPartSet::Assign(source);
}

void TArrowLine::PublishProperties(TPropertyPublisher &publisher) {
  TCylinderBase::PublishProperties(publisher);
  using T = TArrowLine;
  publisher.Property("TopRadius", this, &T::TopRadius, &T::SetTopRadius).Default(0.1f);
  publisher.Property("HeadStackingStyle", this, &T::HeadStackingStyle, &T::SetHeadStackingStyle)
      .Default(TArrowHeadStackingStyle::ahssStacked);
  // The parts property sits between the shaft settings and the head settings in the published
  // order.
  PublishParts(publisher);
  publisher.Property("TopArrowHeadHeight", this, &T::TopArrowHeadHeight, &T::SetTopArrowHeadHeight).Default(0.5f);
  publisher.Property("TopArrowHeadRadius", this, &T::TopArrowHeadRadius, &T::SetTopArrowHeadRadius).Default(0.2f);
  publisher.Property("BottomArrowHeadHeight", this, &T::BottomArrowHeadHeight, &T::SetBottomArrowHeadHeight)
      .Default(0.5f);
  publisher.Property("BottomArrowHeadRadius", this, &T::BottomArrowHeadRadius, &T::SetBottomArrowHeadRadius)
      .Default(0.2f);
}

void TArrowLine::EmitGeometry(TRenderContextInfo &) {
  // When the quadric cannot be created, nothing is drawn at all.
  const TGLUQuadric quadric;
  if (!quadric)
    return;
  GLUquadric *q = quadric.Handle();
  SetupQuadricParams(q);
  const bool line = Parts().Contains(alLine);
  const TArrowLayout layout =
      ArrowLayout(Height(), m_HeadStackingStyle, Parts(), m_TopArrowHeadHeight, m_BottomArrowHeadHeight);
  if (Parts().Contains(alTopArrow)) {
    GL.glPushMatrix();
    GL.glTranslatef(0, 0, layout.TopHeadBase);
    GL.gluCylinder(q, m_TopArrowHeadRadius, 0, m_TopArrowHeadHeight, Slices(), Stacks());
    // The head's base disk faces back along −z. When the shaft is drawn, the disk is a ring whose
    // hole matches the shaft's top radius; otherwise it is a full disk.
    SetInvertedQuadricOrientation(q);
    GL.gluDisk(q, line ? m_TopRadius : 0, m_TopArrowHeadRadius, Slices(), Loops());
    GL.glPopMatrix();
  }
  if (Parts().Contains(alBottomArrow)) {
    GL.glPushMatrix();
    // Turning 180 degrees about x maps z to −z. In this frame the translation to BottomHeadBase
    // and the cone along +z therefore go downward in the node; for example, a base of 0.25 lands
    // at z −0.25.
    GL.glRotatef(180, 1, 0, 0);
    GL.glTranslatef(0, 0, layout.BottomHeadBase);
    // Resets the orientation that the top head's disk may have left inverted on the shared
    // quadric.
    SetNormalQuadricOrientation(q);
    GL.gluCylinder(q, m_BottomArrowHeadRadius, 0, m_BottomArrowHeadHeight, Slices(), Stacks());
    SetInvertedQuadricOrientation(q);
    // The ring's inner radius is BottomRadius, which matches the shaft's lower end.
    GL.gluDisk(q, line ? BottomRadius() : 0, m_BottomArrowHeadRadius, Slices(), Loops());
    GL.glPopMatrix();
  }
  // The shaft tapers from BottomRadius at ShaftStart to m_TopRadius at its far end. A zero or
  // negative length, or no alLine, skips it together with its caps.
  if (layout.ShaftLength > 0 && line) {
    GL.glPushMatrix();
    GL.glTranslatef(0, 0, layout.ShaftStart);
    SetNormalQuadricOrientation(q);
    GL.gluCylinder(q, BottomRadius(), m_TopRadius, layout.ShaftLength, Slices(), Stacks());
    // An end cap is drawn only where no head covers that end of the shaft.
    if (!Parts().Contains(alTopArrow)) {
      GL.glPushMatrix();
      GL.glTranslatef(0, 0, layout.ShaftLength);
      GL.gluDisk(q, 0, m_TopRadius, Slices(), Loops());
      GL.glPopMatrix();
    }
    if (!Parts().Contains(alBottomArrow)) {
      // The bottom cap lies at ShaftStart and must face −z, hence the inverted orientation.
      SetInvertedQuadricOrientation(q);
      GL.gluDisk(q, 0, BottomRadius(), Slices(), Loops());
    }
    GL.glPopMatrix();
  }
}

void TArrowLine::SetTopRadius(float value) { SetShapeValue(*this, m_TopRadius, value); }
void TArrowLine::SetHeadStackingStyle(TArrowHeadStackingStyle value) {
  SetShapeValue(*this, m_HeadStackingStyle, value);
}
void TArrowLine::SetTopArrowHeadHeight(float value) { SetShapeValue(*this, m_TopArrowHeadHeight, value); }
void TArrowLine::SetTopArrowHeadRadius(float value) { SetShapeValue(*this, m_TopArrowHeadRadius, value); }
void TArrowLine::SetBottomArrowHeadHeight(float value) { SetShapeValue(*this, m_BottomArrowHeadHeight, value); }
void TArrowLine::SetBottomArrowHeadRadius(float value) { SetShapeValue(*this, m_BottomArrowHeadRadius, value); }
