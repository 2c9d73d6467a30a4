// The fog settings of one viewer, sent to OpenGL when they differ from what its context last
// received: at the first Apply into each new context, and after every change.
//
// Owned by its viewer (the Viewer it reports to); owns its colour, whose alpha is also the
// density of the exponential modes. A change marks the settings for sending and invalidates
// the viewer directly; a value read without a report (the colour's binary value) is found by
// comparing with what was sent. Whether fog is used at all is the viewer's FogEnable.
#pragma once

#include "components/enumeration.h"
#include "geometry/update_able.h"
#include "materials/color.h"

#include <optional>

enum class TFogMode : std::uint8_t { fmLinear, fmExp, fmExp2 };
constexpr auto EnumNames(TFogMode) { return MakeEnumNames("fmLinear", "fmExp", "fmExp2"); }

enum class TFogDistance : std::uint8_t { fdDefault, fdEyeRadial, fdEyePlane };
constexpr auto EnumNames(TFogDistance) { return MakeEnumNames("fdDefault", "fdEyeRadial", "fdEyePlane"); }

class TGLStageViewer;

class TGLFogEnvironment : public TGLUpdateAbleObject {
public:
  explicit TGLFogEnvironment(TGLStageViewer *viewer);

  void ReportChange(TPersistent *sender) override;
  // Copies every setting of another environment and marks them for sending, without a report.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;

  TGLColor &FogColor() { return m_FogColor; }
  const TGLColor &FogColor() const { return m_FogColor; }
  void SetFogColor(const TGLColor *color);
  float FogStart() const { return m_FogStart; }
  void SetFogStart(float value);
  float FogEnd() const { return m_FogEnd; }
  void SetFogEnd(float value);
  TFogMode FogMode() const { return m_FogMode; }
  void SetFogMode(TFogMode mode);
  TFogDistance FogDistance() const { return m_FogDistance; }
  void SetFogDistance(TFogDistance distance);
  bool Changed() const { return m_Changed; }

  // Sends the settings into the viewer's context when they changed; keeps them marked while
  // the viewer has no context.
  void Apply();
  // The viewer made a new context, which has OpenGL's own fog settings until the next Apply.
  void ContextCreated() { m_Sent.reset(); }

private:
  struct TSettings {
    TVector4 Color;
    float Start, End;
    TFogMode Mode;
    TFogDistance Distance;
    bool operator==(const TSettings &) const = default;
  };
  TSettings Settings() const { return {m_FogColor.ColorVector(), m_FogStart, m_FogEnd, m_FogMode, m_FogDistance}; }

  TGLStageViewer *m_Viewer;
  TGLColor m_FogColor;
  float m_FogStart = 10;
  float m_FogEnd = 1000;
  TFogMode m_FogMode = TFogMode::fmLinear;
  TFogDistance m_FogDistance = TFogDistance::fdDefault;
  bool m_Changed = false;
  // What the viewer's current context last received; nothing before the first Apply into it.
  std::optional<TSettings> m_Sent;
};
