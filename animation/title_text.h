// TTitleText: an extruded text for titles that places itself. A space text starts at its
// origin and runs along +X at one unit an em; a title's text is usually centred, and a text
// from a field must fit a width whatever its length. Alignment puts the origin at the text's
// left end (on the baseline), its centre (half way along, half way up its ink) or its right
// end (on the baseline); FitWidth, when above 0, scales the text (evenly, em height
// and extrusion too) so that its advance spans that many units, before the object's own Scale.
//
//   object Title1: TTitleText
//     Text = ${text}
//     Alignment = taCenter
//     FitWidth = 8
//   end
#pragma once

#include "components/enumeration.h"
#include "objects/space_text.h"

#include <cstdint>
#include <string>

enum class TTitleTextAlignment : std::uint8_t { taLeftJustify, taCenter, taRightJustify };
constexpr auto EnumNames(TTitleTextAlignment) { return MakeEnumNames("taLeftJustify", "taCenter", "taRightJustify"); }

class TTitleText : public TSpaceText {
public:
  using TSpaceText::TSpaceText;

  TTitleTextAlignment Alignment() const { return m_Alignment; }
  void SetAlignment(TTitleTextAlignment alignment);
  float FitWidth() const { return m_FitWidth; }
  // Values below 0 become 0 (no fitting).
  void SetFitWidth(float width);

  // The advance of the text in em units, from the font's outlines (0 without a font).
  double TextWidth();

  void PublishProperties(TPropertyPublisher &publisher) override;
  void EmitGeometry(TRenderContextInfo &rci) override;

private:
  TTitleTextAlignment m_Alignment = TTitleTextAlignment::taLeftJustify;
  float m_FitWidth = 0;
  // The width measured last, and what it was measured for.
  std::string m_MeasuredKey;
  double m_MeasuredWidth = 0;
  double m_MeasuredMiddle = 0; // half way up the ink
};
