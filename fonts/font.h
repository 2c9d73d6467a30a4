// TFont: the description of a font as components keep it (face name, style, size, colour,
// character set, pitch), and the enumerations it is made of.
//
// A font is a value object owned by the component that shows it (a form, a text object). It
// draws nothing itself: whoever renders text reads the attributes it needs. Every change of an
// attribute raises OnChange once, after the new value is stored; setting an attribute to the
// value it already holds raises nothing.
#pragma once

#include "components/component.h"
#include "components/enumeration.h"
#include "components/integer_names.h"
#include "components/notify_event.h"
#include "components/set.h"
#include "components/system_colors.h"

#include <array>
#include <cstdint>
#include <string>

enum class TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
constexpr auto EnumNames(TFontStyle) { return MakeEnumNames("fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"); }
using TFontStyles = TSet<TFontStyle>;

enum class TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
constexpr auto EnumNames(TFontPitch) { return MakeEnumNames("fpDefault", "fpVariable", "fpFixed"); }

// The character set a font is asked for, numbered as the platform the descriptions come from
// numbers them; DEFAULT_CHARSET leaves the choice to the system.
using TFontCharset = uint8_t;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset SYMBOL_CHARSET = 2;
inline constexpr TFontCharset MAC_CHARSET = 77;
inline constexpr TFontCharset SHIFTJIS_CHARSET = 128;
inline constexpr TFontCharset HANGEUL_CHARSET = 129;
inline constexpr TFontCharset JOHAB_CHARSET = 130;
inline constexpr TFontCharset GB2312_CHARSET = 134;
inline constexpr TFontCharset CHINESEBIG5_CHARSET = 136;
inline constexpr TFontCharset GREEK_CHARSET = 161;
inline constexpr TFontCharset TURKISH_CHARSET = 162;
inline constexpr TFontCharset VIETNAMESE_CHARSET = 163;
inline constexpr TFontCharset HEBREW_CHARSET = 177;
inline constexpr TFontCharset ARABIC_CHARSET = 178;
inline constexpr TFontCharset BALTIC_CHARSET = 186;
inline constexpr TFontCharset RUSSIAN_CHARSET = 204;
inline constexpr TFontCharset THAI_CHARSET = 222;
inline constexpr TFontCharset EASTEUROPE_CHARSET = 238;
inline constexpr TFontCharset OEM_CHARSET = 255;

// The names by which descriptions write character sets.
inline constexpr std::array<TIntegerName, 19> FontCharsetNames = {{
    {"ANSI_CHARSET", ANSI_CHARSET},
    {"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {"SYMBOL_CHARSET", SYMBOL_CHARSET},
    {"MAC_CHARSET", MAC_CHARSET},
    {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET},
    {"HANGEUL_CHARSET", HANGEUL_CHARSET},
    {"JOHAB_CHARSET", JOHAB_CHARSET},
    {"GB2312_CHARSET", GB2312_CHARSET},
    {"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET},
    {"GREEK_CHARSET", GREEK_CHARSET},
    {"TURKISH_CHARSET", TURKISH_CHARSET},
    {"VIETNAMESE_CHARSET", VIETNAMESE_CHARSET},
    {"HEBREW_CHARSET", HEBREW_CHARSET},
    {"ARABIC_CHARSET", ARABIC_CHARSET},
    {"BALTIC_CHARSET", BALTIC_CHARSET},
    {"RUSSIAN_CHARSET", RUSSIAN_CHARSET},
    {"THAI_CHARSET", THAI_CHARSET},
    {"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET},
    {"OEM_CHARSET", OEM_CHARSET},
}};

class TFont : public TPersistent {
public:
  // The attributes a new font starts with.
  static constexpr const char *DefaultName = "MS Sans Serif";
  static constexpr int DefaultHeight = -11;
  static constexpr int DefaultPixelsPerInch = 96;

  TFont() = default;

  // Windows-1251 face name. An empty name is ignored: a font always names a face.
  const std::string &Name() const { return m_Name; }
  void SetName(const std::string &name);

  TFontStyles Style() const { return m_Style; }
  void SetStyle(TFontStyles style);

  TFontCharset Charset() const { return m_Charset; }
  void SetCharset(TFontCharset charset);

  TColor Color() const { return m_Color; }
  void SetColor(TColor color);

  // Height in pixels: negative for the character height, positive for the cell height
  // (character plus internal leading).
  int Height() const { return m_Height; }
  void SetHeight(int height);

  // Size in points, derived from Height through PixelsPerInch (a negative Height gives a
  // positive size), rounded to the nearest point.
  int Size() const;
  void SetSize(int size);

  TFontPitch Pitch() const { return m_Pitch; }
  void SetPitch(TFontPitch pitch);

  // The resolution that converts between Size and Height; changing it changes Size, not
  // Height, and raises nothing.
  int PixelsPerInch() const { return m_PixelsPerInch; }
  void SetPixelsPerInch(int pixelsPerInch) { m_PixelsPerInch = pixelsPerInch; }

  // Copies every attribute (PixelsPerInch included) from another TFont and raises OnChange
  // once when anything differed; other sources raise EConvertError.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;

  TNotifyEvent OnChange;

private:
  void Changed();

  std::string m_Name = DefaultName;
  TFontStyles m_Style;
  TFontCharset m_Charset = DEFAULT_CHARSET;
  TColor m_Color = clWindowText;
  int m_Height = DefaultHeight;
  TFontPitch m_Pitch = TFontPitch::fpDefault;
  int m_PixelsPerInch = DefaultPixelsPerInch;
};
