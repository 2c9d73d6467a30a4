/*
 * Applies the curved solids' normal smoothing and normal direction to a GLU quadric. TGLUQuadric
 * owns one quadric for the span of a drawing. The setters go through SetShapeValue, so any change
 * rebuilds the geometry. SetupQuadricParams must run on a live quadric before it draws.
 */
#include "objects/quadric_object.h"

#include "components/properties.h"
#include "objects/shape_value.h"
#include "opengl/entry_points.h"

TGLUQuadric::TGLUQuadric() : m_Handle(GL.gluNewQuadric()) {}

TGLUQuadric::~TGLUQuadric() {
  // gluNewQuadric returns null when it cannot allocate, and then there is nothing to delete.
  if (m_Handle)
    GL.gluDeleteQuadric(m_Handle);
}

void TQuadricObject::Assign(const TPersistent *source) {
  // Assigning an object to itself skips the field copy, but the stage object's Assign still runs
  // for every source.
  if (const auto *other = dynamic_cast<const TQuadricObject *>(source); other && other != this) {
    m_Normals = other->m_Normals;
    m_NormalDirection = other->m_NormalDirection;
  }
  TGLStageObject::Assign(source);
}

void TQuadricObject::PublishProperties(TPropertyPublisher &publisher) {
  TGLStageObject::PublishProperties(publisher);
  using T = TQuadricObject;
  publisher.Property("Normals", this, &T::Normals, &T::SetNormals).Default(TNormalSmoothing::nsSmooth);
  publisher.Property("NormalDirection", this, &T::NormalDirection, &T::SetNormalDirection)
      .Default(TNormalDirection::ndOutside);
}

void TQuadricObject::SetNormals(TNormalSmoothing value) { SetShapeValue(*this, m_Normals, value); }
void TQuadricObject::SetNormalDirection(TNormalDirection value) { SetShapeValue(*this, m_NormalDirection, value); }

void TQuadricObject::SetupQuadricParams(GLUquadric *quadric) const {
  GL.gluQuadricDrawStyle(quadric, GLU_FILL);
  // Indexed by the enum's value: nsFlat 0 gives GLU_FLAT, nsSmooth 1 gives GLU_SMOOTH, nsNone 2
  // gives GLU_NONE. This table must follow the enum's order.
  static constexpr GLenum normals[] = {GLU_FLAT, GLU_SMOOTH, GLU_NONE};
  GL.gluQuadricNormals(quadric, normals[static_cast<int>(m_Normals)]);
  SetNormalQuadricOrientation(quadric);
  GL.gluQuadricTexture(quadric, GL_TRUE);
}

void TQuadricObject::SetNormalQuadricOrientation(GLUquadric *quadric) const {
  GL.gluQuadricOrientation(quadric, m_NormalDirection == TNormalDirection::ndOutside ? GLU_OUTSIDE : GLU_INSIDE);
}

void TQuadricObject::SetInvertedQuadricOrientation(GLUquadric *quadric) const {
  GL.gluQuadricOrientation(quadric, m_NormalDirection == TNormalDirection::ndOutside ? GLU_INSIDE : GLU_OUTSIDE);
}
