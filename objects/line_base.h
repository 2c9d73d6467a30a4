// The line styling shared by the objects drawn as lines: colour, stipple pattern, width and
// smoothing. The line colour is an owned colour whose changes rebuild the object's display
// list; every setter that changes a value marks the structure changed.
#pragma once

#include "components/enumeration.h"
#include "materials/color.h"
#include "scene/stage_object.h"

#include <cstdint>

// How a line or a polygon outline goes through its nodes: straight, or along a cubic spline.
enum class TLineSplineMode : std::uint8_t { lsmLines, lsmCubicSpline };
constexpr auto EnumNames(TLineSplineMode) { return MakeEnumNames("lsmLines", "lsmCubicSpline"); }

class TLineBase : public TGLImmaterialSceneObject {
public:
  explicit TLineBase(TComponent *owner);

  // From another line object: the line colour, pattern, width and smoothing, nothing else.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;

  bool AntiAliased() const { return m_AntiAliased; }
  void SetAntiAliased(bool antiAliased);
  TGLColor &LineColor() { return m_LineColor; }
  const TGLColor &LineColor() const { return m_LineColor; }
  // Copies the colour's value.
  void SetLineColor(const TGLColor &color);
  // 0xFFFF draws solid lines; any other pattern is stippled (factor 1) and blended.
  std::uint16_t LinePattern() const { return m_LinePattern; }
  void SetLinePattern(std::uint16_t pattern);
  float LineWidth() const { return m_LineWidth; }
  void SetLineWidth(float width);

protected:
  // Saves the attribute groups it changes, then sets the line state and the line colour.
  void ApplyLineStyle() const;
  void RestoreLineStyle() const;

private:
  bool m_AntiAliased = false;
  TGLColor m_LineColor;
  std::uint16_t m_LinePattern = 0xFFFF;
  float m_LineWidth = 1.0f;
};
