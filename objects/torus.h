// TTorus: a ring around the node's z axis, in its xy plane, with object-linear texture
// coordinates. Compiled into the node's display list.
#pragma once

#include "geometry/engine_warnings.h"
#include "objects/primitive_vertex.h"
#include "scene/stage_object.h"

#include <cstdint>
#include <vector>

// One quad strip per ring, Sides + 1 vertex pairs each (the tube closed on itself); angles
// accumulate in single precision. Nothing without rings or sides; rings x sides fitted to the
// geometry budget (objects/geometry_budget.h).
std::vector<std::vector<TLitVertex>> TorusStrips(float majorRadius, float minorRadius, std::uint32_t rings,
                                                 std::uint32_t sides);

class TTorus : public TGLStageObject {
public:
  using TGLStageObject::TGLStageObject;

  void PublishProperties(TPropertyPublisher &publisher) override;
  // The box around the ring: |MajorRadius| + |MinorRadius| across the xy plane, |MinorRadius|
  // along z, so that ContainsPoint and RayHit see all of it.
  TVector4 HalfExtents() override;
  void EmitGeometry(TRenderContextInfo &rci) override;

  float MajorRadius() const { return m_MajorRadius; }
  void SetMajorRadius(float value);
  float MinorRadius() const { return m_MinorRadius; }
  void SetMinorRadius(float value);
  std::uint32_t Rings() const { return m_Rings; }
  void SetRings(std::uint32_t value);
  std::uint32_t Sides() const { return m_Sides; }
  void SetSides(std::uint32_t value);

private:
  float m_MajorRadius = 0.4f;
  float m_MinorRadius = 0.1f;
  std::uint32_t m_Rings = 25;
  std::uint32_t m_Sides = 15;
  TWarnOnce m_BudgetCut;
};
