/*
 * Implements TDisk's copying, published properties, bounds and drawing; drawing makes one GLU
 * partial disk per call from the six shape fields, with the base class's quadric settings applied
 * first.
 */
#include "objects/disk.h"

#include "components/properties.h"
#include "objects/shape_value.h"
#include "opengl/entry_points.h"

#include <cmath>

void TDisk::Assign(const TPersistent *source) {
  // Fields are copied only from another TDisk that is not this one; the base part is assigned in
  // every case.
  if (const auto *other = dynamic_cast<const TDisk *>(source); other && other != this) {
    m_StartAngle = other->m_StartAngle;
    m_SweepAngle = other->m_SweepAngle;
    m_OuterRadius = other->m_OuterRadius;
    m_InnerRadius = other->m_InnerRadius;
    m_Slices = other->m_Slices;
    m_Loops = other->m_Loops;
  }
  TQuadricObject::Assign(source);
}

void TDisk::PublishProperties(TPropertyPublisher &publisher) {
  TQuadricObject::PublishProperties(publisher);
  using T = TDisk;
  // Each default equals the field's initializer in the header.
  publisher.Property("StartAngle", this, &T::StartAngle, &T::SetStartAngle).Default(0.0f);
  publisher.Property("SweepAngle", this, &T::SweepAngle, &T::SetSweepAngle).Default(360.0f);
  publisher.Property("OuterRadius", this, &T::OuterRadius, &T::SetOuterRadius).Default(0.5f);
  publisher.Property("InnerRadius", this, &T::InnerRadius, &T::SetInnerRadius).Default(0.0f);
  publisher.Property("Slices", this, &T::Slices, &T::SetSlices).Default(16);
  publisher.Property("Loops", this, &T::Loops, &T::SetLoops).Default(2);
}

TVector4 TDisk::HalfExtents() {
  // Only the outer radius bounds the disk: its magnitude in x and y, and 0 in z because the disk
  // is flat. A radius of -0.8 gives (0.8, 0.8, 0, 0).
  const float r = std::fabs(m_OuterRadius);
  return {r, r, 0, 0};
}

void TDisk::EmitGeometry(TRenderContextInfo &) {
  // The quadric lives only for this call; when it could not be made, nothing is emitted.
  const TGLUQuadric quadric;
  if (!quadric)
    return;
  SetupQuadricParams(quadric.Handle());
  GL.gluPartialDisk(quadric.Handle(), m_InnerRadius, m_OuterRadius, m_Slices, m_Loops, m_StartAngle, m_SweepAngle);
}

void TDisk::SetStartAngle(float value) { SetShapeValue(*this, m_StartAngle, value); }
void TDisk::SetSweepAngle(float value) { SetShapeValue(*this, m_SweepAngle, value); }
void TDisk::SetOuterRadius(float value) { SetShapeValue(*this, m_OuterRadius, value); }
void TDisk::SetInnerRadius(float value) { SetShapeValue(*this, m_InnerRadius, value); }
void TDisk::SetSlices(std::int32_t value) { SetShapeValue(*this, m_Slices, value); }
void TDisk::SetLoops(std::int32_t value) { SetShapeValue(*this, m_Loops, value); }
