/*
 * Implements the GLU-drawn solids built on TCylinderBase: the cone, the cylinder and the annulus.
 * The base holds the bottom radius, the height and GLU's slice, stack and loop counts, and
 * publishes them. Each EmitGeometry creates a quadric, applies the shared quadric settings and
 * enters the frame set by EnterSolidFrame. It then draws the chosen parts and pops that frame's
 * matrix. HalfExtents reports the largest absolute radius on x and z and half the height on y,
 * matching that y-up frame.
 */
#include "objects/cylinders.h"

#include "components/properties.h"
#include "objects/shape_value.h"
#include "opengl/entry_points.h"

#include <algorithm>
#include <cmath>

// ---- TCylinderBase ------------------------------------------------------------------------

void TCylinderBase::Assign(const TPersistent *source) {
  // Self-assignment skips the field copy; TQuadricObject::Assign runs for every source.
  if (const auto *other = dynamic_cast<const TCylinderBase *>(source); other && other != this) {
    m_BottomRadius = other->m_BottomRadius;
    m_Slices = other->m_Slices;
    m_Stacks = other->m_Stacks;
    m_Loops = other->m_Loops;
    m_Height = other->m_Height;
  }
  TQuadricObject::Assign(source);
}

void TCylinderBase::PublishProperties(TPropertyPublisher &publisher) {
  TQuadricObject::PublishProperties(publisher);
  using T = TCylinderBase;
  // The default is whatever InitializeBottomRadius last set, so a subclass that starts at 0.1,
  // like TArrowLine, publishes 0.1 as its default.
  publisher.Property("BottomRadius", this, &T::BottomRadius, &T::SetBottomRadius).Default(m_DefaultBottomRadius);
  publisher.Property("Slices", this, &T::Slices, &T::SetSlices).Default(16);
  publisher.Property("Stacks", this, &T::Stacks, &T::SetStacks).Default(8);
  publisher.Property("Loops", this, &T::Loops, &T::SetLoops).Default(1);
  publisher.Property("Height", this, &T::Height, &T::SetHeight).Default(1.0f);
}

void TCylinderBase::SetBottomRadius(float value) { SetShapeValue(*this, m_BottomRadius, value); }
void TCylinderBase::SetSlices(std::int32_t value) { SetShapeValue(*this, m_Slices, value); }
void TCylinderBase::SetStacks(std::int32_t value) { SetShapeValue(*this, m_Stacks, value); }

void TCylinderBase::SetLoops(std::int32_t value) {
  // Zero or negative values are ignored and the old count stays. Slices and Stacks have no such
  // check.
  if (value > 0)
    SetShapeValue(*this, m_Loops, value);
}

void TCylinderBase::SetHeight(float value) { SetShapeValue(*this, m_Height, value); }

// Sets the value and its published default together, bypassing SetShapeValue, for use while
// constructing; TArrowLine passes 0.1.
void TCylinderBase::InitializeBottomRadius(float value) {
  m_BottomRadius = value;
  m_DefaultBottomRadius = value;
}

void TCylinderBase::EnterSolidFrame() const {
  GL.glPushMatrix();
  // Turning −90 degrees about x maps GLU's +z axis onto the node's +y. The translation then
  // applies in the turned frame, moving the base to y = −Height/2, so a height of 2 spans y from
  // −1 to 1. The caller must pop this matrix.
  GL.glRotatef(-90, 1, 0, 0);
  GL.glTranslatef(0, 0, -m_Height * 0.5f);
}

// ---- TCone --------------------------------------------------------------------------------

void TCone::PublishProperties(TPropertyPublisher &publisher) {
  TCylinderBase::PublishProperties(publisher);
  PublishParts(publisher);
}

TVector4 TCone::HalfExtents() {
  const float r = std::fabs(BottomRadius());
  // The radius covers x and z, and half the height covers y, because the solid stands along y
  // after EnterSolidFrame.
  return {r, Height() * 0.5f, r, 0};
}

void TCone::EmitGeometry(TRenderContextInfo &) {
  const TGLUQuadric quadric;
  if (!quadric)
    return;
  GLUquadric *q = quadric.Handle();
  SetupQuadricParams(q);
  EnterSolidFrame();
  // The side narrows from BottomRadius at z 0 to a point at z Height.
  if (Parts().Contains(TConePart::coSides))
    GL.gluCylinder(q, BottomRadius(), 0, Height(), Slices(), Stacks());
  if (Parts().Contains(TConePart::coBottom)) {
    // The bottom disk at z 0 must face −z, which is down in the node; the inversion stays on the
    // quadric afterwards.
    SetInvertedQuadricOrientation(q);
    GL.gluDisk(q, 0, BottomRadius(), Slices(), Loops());
  }
  GL.glPopMatrix();
}

// ---- TCylinder ----------------------------------------------------------------------------

void TCylinder::Assign(const TPersistent *source) {
  // Only the top radius is the cylinder's own; everything else comes from the part-set base.
  if (const auto *other = dynamic_cast<const TCylinder *>(source); other && other != this)
    m_TopRadius = other->m_TopRadius;
  TCylinderPartSet::Assign(source);
}

void TCylinder::PublishProperties(TPropertyPublisher &publisher) {
  TCylinderBase::PublishProperties(publisher);
  using T = TCylinder;
  publisher.Property("TopRadius", this, &T::TopRadius, &T::SetTopRadius).Default(0.5f);
  PublishParts(publisher);
}

TVector4 TCylinder::HalfExtents() {
  // The larger absolute radius bounds a tapered cylinder in either direction.
  const float r = std::max(std::fabs(TopRadius()), std::fabs(BottomRadius()));
  return {r, Height() * 0.5f, r, 0};
}

void TCylinder::EmitGeometry(TRenderContextInfo &) {
  const TGLUQuadric quadric;
  if (!quadric)
    return;
  GLUquadric *q = quadric.Handle();
  SetupQuadricParams(q);
  EnterSolidFrame();
  if (Parts().Contains(TCylinderPart::cySides))
    GL.gluCylinder(q, BottomRadius(), m_TopRadius, Height(), Slices(), Stacks());
  if (Parts().Contains(TCylinderPart::cyTop)) {
    GL.glPushMatrix();
    // The top disk is lifted to z Height, and its default orientation already faces +z, which is
    // up.
    GL.glTranslatef(0, 0, Height());
    GL.gluDisk(q, 0, m_TopRadius, Slices(), Loops());
    GL.glPopMatrix();
  }
  // The bottom is drawn last because inverting the orientation changes the quadric for any later
  // call.
  if (Parts().Contains(TCylinderPart::cyBottom)) {
    SetInvertedQuadricOrientation(q);
    GL.gluDisk(q, 0, BottomRadius(), Slices(), Loops());
  }
  GL.glPopMatrix();
}

void TCylinder::SetTopRadius(float value) { SetShapeValue(*this, m_TopRadius, value); }

// ---- TAnnulus -----------------------------------------------------------------------------

void TAnnulus::Assign(const TPersistent *source) {
  if (const auto *other = dynamic_cast<const TAnnulus *>(source); other && other != this) {
    m_BottomInnerRadius = other->m_BottomInnerRadius;
    m_TopInnerRadius = other->m_TopInnerRadius;
    m_TopRadius = other->m_TopRadius;
  }
  TCylinderPartSet::Assign(source);
}

void TAnnulus::PublishProperties(TPropertyPublisher &publisher) {
  TCylinderBase::PublishProperties(publisher);
  using T = TAnnulus;
  publisher.Property("BottomInnerRadius", this, &T::BottomInnerRadius, &T::SetBottomInnerRadius).Default(0.3f);
  publisher.Property("TopInnerRadius", this, &T::TopInnerRadius, &T::SetTopInnerRadius).Default(0.3f);
  publisher.Property("TopRadius", this, &T::TopRadius, &T::SetTopRadius).Default(0.5f);
  PublishParts(publisher);
}

TVector4 TAnnulus::HalfExtents() {
  // The outer radii bound the annulus; the inner radii never exceed them in the box.
  const float r = std::max(std::fabs(m_TopRadius), std::fabs(BottomRadius()));
  return {r, Height() * 0.5f, r, 0};
}

void TAnnulus::EmitGeometry(TRenderContextInfo &) {
  using enum TAnnulusPart;
  const TGLUQuadric quadric;
  if (!quadric)
    return;
  GLUquadric *q = quadric.Handle();
  SetupQuadricParams(q);
  EnterSolidFrame();
  if (Parts().Contains(anOuterSides))
    GL.gluCylinder(q, BottomRadius(), m_TopRadius, Height(), Slices(), Stacks());
  if (Parts().Contains(anTop)) {
    GL.glPushMatrix();
    GL.glTranslatef(0, 0, Height());
    // The top is a ring from the top inner radius to the top outer radius, lifted to z Height.
    GL.gluDisk(q, m_TopInnerRadius, m_TopRadius, Slices(), Loops());
    GL.glPopMatrix();
  }
  // The bottom ring and the inner wall both need inverted orientation, so it is set once for both.
  // On the inner cylinder this turns the normals toward the axis.
  if (Parts().Contains(anBottom) || Parts().Contains(anInnerSides)) {
    // The bottom ring faces down and the inner wall into the hole.
    SetInvertedQuadricOrientation(q);
    if (Parts().Contains(anBottom))
      GL.gluDisk(q, m_BottomInnerRadius, BottomRadius(), Slices(), Loops());
    if (Parts().Contains(anInnerSides))
      GL.gluCylinder(q, m_BottomInnerRadius, m_TopInnerRadius, Height(), Slices(), Stacks());
  }
  // Pops the matrix that EnterSolidFrame pushed, including the case where no part was drawn.
  GL.glPopMatrix();
}

// Each of these setters goes through SetShapeValue, like the other shape properties.
void TAnnulus::SetBottomInnerRadius(float value) { SetShapeValue(*this, m_BottomInnerRadius, value); }
void TAnnulus::SetTopInnerRadius(float value) { SetShapeValue(*this, m_TopInnerRadius, value); }
void TAnnulus::SetTopRadius(float value) { SetShapeValue(*this, m_TopRadius, value); }
