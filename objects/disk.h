// TDisk: a flat disc or ring in the node's xy plane, facing +z, optionally only a sector of
// it: one GLU partial disk, compiled into the node's display list.
#pragma once

#include "geometry/engine_warnings.h"
#include "objects/quadric_object.h"

#include <cstdint>

class TDisk : public TQuadricObject {
public:
  using TQuadricObject::TQuadricObject;

  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  TVector4 HalfExtents() override;
  void EmitGeometry(TRenderContextInfo &rci) override;

  // Degrees, as GLU measures them: from +y, clockwise seen from +z.
  float StartAngle() const { return m_StartAngle; }
  void SetStartAngle(float value);
  float SweepAngle() const { return m_SweepAngle; }
  void SetSweepAngle(float value);
  float OuterRadius() const { return m_OuterRadius; }
  void SetOuterRadius(float value);
  float InnerRadius() const { return m_InnerRadius; }
  void SetInnerRadius(float value);
  std::int32_t Slices() const { return m_Slices; }
  void SetSlices(std::int32_t value);
  std::int32_t Loops() const { return m_Loops; }
  void SetLoops(std::int32_t value);

private:
  float m_StartAngle = 0;
  float m_SweepAngle = 360;
  float m_OuterRadius = 0.5f;
  float m_InnerRadius = 0;
  std::int32_t m_Slices = 16;
  std::int32_t m_Loops = 2;
  TWarnOnce m_BudgetCut;
};
