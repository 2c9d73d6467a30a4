// TArrowLine: a shaft along the node's z axis, centred on the origin, with a cone-shaped head
// at either end or both, built from GLU cylinders and disks and compiled into the node's
// display list.
#pragma once

#include "objects/cylinders.h"

#include <cstdint>

enum class TArrowLinePart : std::uint8_t { alLine, alTopArrow, alBottomArrow };
constexpr auto EnumNames(TArrowLinePart) { return MakeEnumNames("alLine", "alTopArrow", "alBottomArrow"); }
using TArrowLineParts = TSet<TArrowLinePart>;

// Where the heads sit against the shaft's ends: beyond them, overlapping by half their height,
// or within them.
enum class TArrowHeadStackingStyle : std::uint8_t { ahssStacked, ahssCentered, ahssIncluded };
constexpr auto EnumNames(TArrowHeadStackingStyle) {
  return MakeEnumNames("ahssStacked", "ahssCentered", "ahssIncluded");
}

// The arrow along z: the shaft from ShaftStart over ShaftLength (drawn only when the length
// is positive and alLine is in the parts); each head's base at its z (the bottom head points
// down), reaching its height further out.
struct TArrowLayout {
  float ShaftStart;
  float ShaftLength;
  float TopHeadBase;
  float BottomHeadBase;
};

TArrowLayout ArrowLayout(float height, TArrowHeadStackingStyle style, TArrowLineParts parts, float topHeadHeight,
                         float bottomHeadHeight);

class TArrowLine : public TCylinderPartSet<TArrowLinePart,
                                           TArrowLineParts{TArrowLinePart::alLine, TArrowLinePart::alTopArrow}.Bits()> {
public:
  // BottomRadius starts at 0.1.
  explicit TArrowLine(TComponent *owner);

  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  void EmitGeometry(TRenderContextInfo &rci) override;

  float TopRadius() const { return m_TopRadius; }
  void SetTopRadius(float value);
  TArrowHeadStackingStyle HeadStackingStyle() const { return m_HeadStackingStyle; }
  void SetHeadStackingStyle(TArrowHeadStackingStyle value);
  float TopArrowHeadHeight() const { return m_TopArrowHeadHeight; }
  void SetTopArrowHeadHeight(float value);
  float TopArrowHeadRadius() const { return m_TopArrowHeadRadius; }
  void SetTopArrowHeadRadius(float value);
  float BottomArrowHeadHeight() const { return m_BottomArrowHeadHeight; }
  void SetBottomArrowHeadHeight(float value);
  float BottomArrowHeadRadius() const { return m_BottomArrowHeadRadius; }
  void SetBottomArrowHeadRadius(float value);

private:
  float m_TopRadius = 0.1f;
  TArrowHeadStackingStyle m_HeadStackingStyle = TArrowHeadStackingStyle::ahssStacked;
  float m_TopArrowHeadHeight = 0.5f;
  float m_TopArrowHeadRadius = 0.2f;
  float m_BottomArrowHeadHeight = 0.5f;
  float m_BottomArrowHeadRadius = 0.2f;
};
