// A light source: the node that stands for one OpenGL light. It is registered with its scene
// when attached under one of the scene's nodes, which gives it a light number, and the scene
// sends its parameters before every frame. It is never drawn, nor anything below it.
//
// It owns its spot direction and its three colours; their changes repaint the scene.
#pragma once

#include "components/store_and_report.h"
#include "materials/color.h"
#include "scene/base_scene_object.h"

enum class TLightStyle : std::uint8_t { lsSpot, lsOmni, lsParallel };
constexpr auto EnumNames(TLightStyle) { return MakeEnumNames("lsSpot", "lsOmni", "lsParallel"); }

class TGLLightSource : public TGLBaseSceneObject {
public:
  explicit TGLLightSource(TComponent *owner);
  // A light freed inside its scene (with its parent's children) gives its slot back.
  ~TGLLightSource() override;

  void PublishProperties(TPropertyPublisher &publisher) override;
  // A light has no display list.
  unsigned ListHandle(TRenderContextInfo &rci) override;
  // Switches the OpenGL light off while a context is current.
  void ReleaseHandles(bool glContextLost) override;
  void DrawContents(TRenderContextInfo &rci) override;
  void EnteringScene(TGLStage &scene) override;
  void LeavingScene(TGLStage &scene) override;

  // GL_LIGHT0 + slot, given by the scene at registration.
  unsigned LightId() const { return m_LightId; }

  TGLCoordinates &SpotDirection() { return m_SpotDirection; }
  const TGLCoordinates &SpotDirection() const { return m_SpotDirection; }
  void SetSpotDirection(const TGLCoordinates &value);
  float SpotExponent() const { return m_SpotExponent; }
  void SetSpotExponent(float value) {
    StoreAndReport(m_SpotExponent, value, [this] { SignalChange(this); });
  }
  float SpotCutOff() const { return m_SpotCutOff; }
  void SetSpotCutOff(float value) {
    StoreAndReport(m_SpotCutOff, value, [this] { SignalChange(this); });
  }
  float ConstAttenuation() const { return m_ConstAttenuation; }
  void SetConstAttenuation(float value) {
    StoreAndReport(m_ConstAttenuation, value, [this] { SignalChange(this); });
  }
  float LinearAttenuation() const { return m_LinearAttenuation; }
  void SetLinearAttenuation(float value) {
    StoreAndReport(m_LinearAttenuation, value, [this] { SignalChange(this); });
  }
  float QuadraticAttenuation() const { return m_QuadraticAttenuation; }
  void SetQuadraticAttenuation(float value) {
    StoreAndReport(m_QuadraticAttenuation, value, [this] { SignalChange(this); });
  }
  bool Shining() const { return m_Shining; }
  void SetShining(bool shining);
  TLightStyle LightStyle() const { return m_LightStyle; }
  void SetLightStyle(TLightStyle style);
  TGLColor &Ambient() { return m_Ambient; }
  const TGLColor &Ambient() const { return m_Ambient; }
  void SetAmbient(const TGLColor &color) { SetColor(m_Ambient, color); }
  TGLColor &Diffuse() { return m_Diffuse; }
  const TGLColor &Diffuse() const { return m_Diffuse; }
  void SetDiffuse(const TGLColor &color) { SetColor(m_Diffuse, color); }
  TGLColor &Specular() { return m_Specular; }
  const TGLColor &Specular() const { return m_Specular; }
  void SetSpecular(const TGLColor &color) { SetColor(m_Specular, color); }

  // Sends position, colours, spot and attenuation to the light (the scene's SetupLights);
  // the modelview matrix holds the camera's view.
  void SendToOpenGL();

private:
  friend class TGLStage;
  void SetColor(TGLColor &field, const TGLColor &color);

  unsigned m_LightId = 0;
  TGLCoordinates m_SpotDirection;
  float m_SpotExponent = 0;
  float m_SpotCutOff = 180;
  float m_ConstAttenuation = 1;
  float m_LinearAttenuation = 0;
  float m_QuadraticAttenuation = 0;
  bool m_Shining = true;
  TGLColor m_Ambient;
  TGLColor m_Diffuse;
  TGLColor m_Specular;
  TLightStyle m_LightStyle = TLightStyle::lsSpot;
};
