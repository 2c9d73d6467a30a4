// TQuadricObject: the base of the curved solids, holding how their normals are generated and
// which way they point. The solids other than the sphere draw through GLU quadrics, made and
// deleted within one EmitGeometry through TGLUQuadric.
#pragma once

#include "objects/normal_direction.h"
#include "scene/stage_object.h"

#include <cstdint>

enum class TNormalSmoothing : std::uint8_t { nsFlat, nsSmooth, nsNone };
constexpr auto EnumNames(TNormalSmoothing) { return MakeEnumNames("nsFlat", "nsSmooth", "nsNone"); }

// A GLU quadric for the time of one drawing; null when GLU could not make one.
class TGLUQuadric {
public:
  TGLUQuadric();
  ~TGLUQuadric();
  TGLUQuadric(const TGLUQuadric &) = delete;
  TGLUQuadric &operator=(const TGLUQuadric &) = delete;

  GLUquadric *Handle() const { return m_Handle; }
  explicit operator bool() const { return m_Handle != nullptr; }

private:
  GLUquadric *m_Handle;
};

class TQuadricObject : public TGLStageObject {
public:
  using TGLStageObject::TGLStageObject;

  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;

  TNormalSmoothing Normals() const { return m_Normals; }
  void SetNormals(TNormalSmoothing value);
  TNormalDirection NormalDirection() const { return m_NormalDirection; }
  void SetNormalDirection(TNormalDirection value);

protected:
  // Filled drawing, normals as Normals asks, the normal orientation, texture coordinates on.
  void SetupQuadricParams(GLUquadric *quadric) const;
  // GLU's outside for ndOutside, inside for ndInside; the inverted orientation is the other.
  void SetNormalQuadricOrientation(GLUquadric *quadric) const;
  void SetInvertedQuadricOrientation(GLUquadric *quadric) const;

private:
  TNormalSmoothing m_Normals = TNormalSmoothing::nsSmooth;
  TNormalDirection m_NormalDirection = TNormalDirection::ndOutside;
};
