// The OpenGL lighting material of one side of a surface: four colours, a polygon mode and a
// shininess.
//
// A TGLFaceProperties is a value object owned by a material (its FrontProperties or
// BackProperties) and lives as long as the material. It owns its four colours; a change to a
// colour or a setting reports to the material, which passes it on to its scene object. Apply
// sends the values through the state caches, so a face equal to the last one sent costs no
// OpenGL call.
#pragma once

#include "components/enumeration.h"
#include "geometry/update_able.h"
#include "materials/color.h"
#include "opengl/entry_points.h"

#include <cstdint>

// Drawn as GL_FILL, GL_LINE and GL_POINT respectively.
enum class TPolygonMode : std::uint8_t { pmFill, pmLines, pmPoints };
constexpr auto EnumNames(TPolygonMode) { return MakeEnumNames("pmFill", "pmLines", "pmPoints"); }

// The OpenGL specular exponent, 0 to MaxShininess.
using TShininess = std::uint8_t;
inline constexpr TShininess MaxShininess = 128;

class TGLFaceProperties : public TGLUpdateAbleObject {
public:
  // Ambient ColorGray20, diffuse ColorGray80, specular and emission ColorBlack, all as their
  // initial colours; shininess 0, pmFill.
  explicit TGLFaceProperties(TPersistent *owner);

  // Copies the colours and settings of other face properties, then reports; any other source,
  // nullptr included, is ignored.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;

  TGLColor &Ambient() { return m_Ambient; }
  const TGLColor &Ambient() const { return m_Ambient; }
  TGLColor &Diffuse() { return m_Diffuse; }
  const TGLColor &Diffuse() const { return m_Diffuse; }
  TGLColor &Specular() { return m_Specular; }
  const TGLColor &Specular() const { return m_Specular; }
  TGLColor &Emission() { return m_Emission; }
  const TGLColor &Emission() const { return m_Emission; }
  // Each copies the given colour's value (the owned colour itself does not report), then
  // reports once.
  void SetAmbient(const TGLColor &color) { SetColor(m_Ambient, color); }
  void SetDiffuse(const TGLColor &color) { SetColor(m_Diffuse, color); }
  void SetSpecular(const TGLColor &color) { SetColor(m_Specular, color); }
  void SetEmission(const TGLColor &color) { SetColor(m_Emission, color); }

  TPolygonMode PolygonMode() const { return m_PolygonMode; }
  void SetPolygonMode(TPolygonMode mode);
  TShininess Shininess() const { return m_Shininess; }
  // A value above MaxShininess is taken as MaxShininess: OpenGL refuses larger exponents and
  // would keep the previous one while the state cache believed the new one sent.
  void SetShininess(TShininess shininess);

  // face GL_FRONT or GL_BACK: the colours and shininess, then the polygon mode, each through
  // its cache.
  void Apply(GLenum face) const;

private:
  void SetColor(TGLColor &target, const TGLColor &source);

  TGLColor m_Ambient;
  TGLColor m_Diffuse;
  TGLColor m_Specular;
  TGLColor m_Emission;
  TPolygonMode m_PolygonMode = TPolygonMode::pmFill;
  TShininess m_Shininess = 0;
};
