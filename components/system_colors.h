// Colour values as the components of windows and fonts hold them, and their resolution to RGB.
//
// A TColor is either a plain colour, 0x00BBGGRR (red in the low byte), or a system colour,
// 0x80000000 | index, which names an entry of the desktop's colour scheme (clBtnFace is the
// face of buttons and dialogs, clWindowText the text of windows). The program runs with one
// fixed scheme: the classic Windows Standard scheme of Windows 2000, the colours the title
// scene was designed against (a grey clBtnFace of RGB 212, 208, 200, black window text on
// white). Linux desktops have no such table that every user shares, so none is looked up.
// Nothing here owns state or reports anything.
#pragma once

#include "components/integer_names.h"

#include <array>
#include <cstdint>

using TColor = std::int32_t;

constexpr TColor SystemColor(std::uint8_t index) { return static_cast<TColor>(0x80000000u | index); }

inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);
inline constexpr TColor clHotLight = SystemColor(26);
inline constexpr TColor clGradientActiveCaption = SystemColor(27);
inline constexpr TColor clGradientInactiveCaption = SystemColor(28);

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;

// The names by which descriptions write colours.
inline constexpr std::array<TIntegerName, 44> ColorNames = {{
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
    {"clHotLight", clHotLight},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
}};

constexpr std::uint32_t RGBValue(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return r | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

// A plain colour as it is; a system colour as its entry of the Windows Standard scheme,
// 0x00BBGGRR. Index 25 has no colour and, like the platform, any index without one reads as
// black.
constexpr std::uint32_t ColorToRGB(TColor color) {
  if (color >= 0)
    return static_cast<std::uint32_t>(color);
  constexpr std::array<std::uint32_t, 29> standardScheme = {
      RGBValue(212, 208, 200), // clScrollBar
      RGBValue(58, 110, 165),  // clBackground (the desktop)
      RGBValue(10, 36, 106),   // clActiveCaption
      RGBValue(128, 128, 128), // clInactiveCaption
      RGBValue(212, 208, 200), // clMenu
      RGBValue(255, 255, 255), // clWindow
      RGBValue(0, 0, 0),       // clWindowFrame
      RGBValue(0, 0, 0),       // clMenuText
      RGBValue(0, 0, 0),       // clWindowText
      RGBValue(255, 255, 255), // clCaptionText
      RGBValue(212, 208, 200), // clActiveBorder
      RGBValue(212, 208, 200), // clInactiveBorder
      RGBValue(128, 128, 128), // clAppWorkSpace
      RGBValue(10, 36, 106),   // clHighlight
      RGBValue(255, 255, 255), // clHighlightText
      RGBValue(212, 208, 200), // clBtnFace
      RGBValue(128, 128, 128), // clBtnShadow
      RGBValue(128, 128, 128), // clGrayText
      RGBValue(0, 0, 0),       // clBtnText
      RGBValue(212, 208, 200), // clInactiveCaptionText
      RGBValue(255, 255, 255), // clBtnHighlight
      RGBValue(64, 64, 64),    // cl3DDkShadow
      RGBValue(212, 208, 200), // cl3DLight
      RGBValue(0, 0, 0),       // clInfoText
      RGBValue(255, 255, 225), // clInfoBk
      RGBValue(0, 0, 0),       // (no colour)
      RGBValue(0, 0, 128),     // clHotLight
      RGBValue(166, 202, 240), // clGradientActiveCaption
      RGBValue(192, 192, 192), // clGradientInactiveCaption
  };
  const std::uint32_t index = static_cast<std::uint32_t>(color) & 0xFF;
  return index < standardScheme.size() ? standardScheme[index] : 0;
}
