/*
 * Keeps a font's attributes and converts between pixel height and point size. Each setter goes
 * through Store, so OnChange fires only when a stored value really changes, and Assign copies
 * everything and fires it at most once. PublishProperties exposes the attributes to descriptions,
 * with Size derived from Height and left unstored.
 */
#include "fonts/font.h"

#include "components/properties.h"

#include <cstdint>
#include <utility>

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
  const int64_t product = static_cast<int64_t>(a) * b;
  const int64_t half = c / 2;
  // Adds half the divisor when the quotient is positive and subtracts it when negative, then
  // truncates: MulDiv(-11, 72, 96) is (-792 - 48) / 96 = -8, the nearest integer to -8.25.
  const int64_t rounded = (product < 0) == (c < 0) ? (product + half) / c : (product - half) / c;
  return static_cast<int>(rounded);
}

// Stores value into field when it differs; tells whether it did.
template <class T> bool Store(T &field, const T &value) {
  if (field == value)
    return false;
  field = value;
  return true;
}

} // namespace

void TFont::SetName(const std::string &name) {
  // The empty check comes first, so Store is never reached for an empty name.
  if (!name.empty() && Store(m_Name, name))
    Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (Store(m_Style, style))
    Changed();
}

void TFont::SetCharset(TFontCharset charset) {
  if (Store(m_Charset, charset))
    Changed();
}

void TFont::SetColor(TColor color) {
  if (Store(m_Color, color))
    Changed();
}

void TFont::SetHeight(int height) {
  if (Store(m_Height, height))
    Changed();
}

// At the default 96 pixels per inch, Height -11 gives Size 8; a zero resolution gives 0 instead of
// dividing by it.
int TFont::Size() const { return m_PixelsPerInch == 0 ? 0 : -MulDiv(m_Height, 72, m_PixelsPerInch); }

// Size 8 at 96 pixels per inch gives MulDiv(8, 96, 72) = (768 + 36) / 72 = 11, so Height becomes
// -11; Changed fires only through SetHeight.
void TFont::SetSize(int size) { SetHeight(-MulDiv(size, m_PixelsPerInch, 72)); }

void TFont::SetPitch(TFontPitch pitch) {
  if (Store(m_Pitch, pitch))
    Changed();
}

void TFont::Assign(const TPersistent *source) {
  const auto *font = dynamic_cast<const TFont *>(source);
  if (!font) {
    TPersistent::Assign(source);
    return;
  }
  // The |= operator is used instead of || so that every Store runs even after an earlier one has
  // reported a change.
  bool changed = Store(m_Name, font->m_Name);
  changed |= Store(m_Style, font->m_Style);
  changed |= Store(m_Charset, font->m_Charset);
  changed |= Store(m_Color, font->m_Color);
  changed |= Store(m_Height, font->m_Height);
  changed |= Store(m_Pitch, font->m_Pitch);
  // PixelsPerInch is copied outside the change test, so a differing resolution alone raises
  // nothing.
  m_PixelsPerInch = font->m_PixelsPerInch;
  if (changed)
    Changed();
}

void TFont::PublishProperties(TPropertyPublisher &p) {
  TPersistent::PublishProperties(p);
  p.Property("Charset", this, &TFont::Charset, &TFont::SetCharset).Default(DEFAULT_CHARSET).Names(FontCharsetNames);
  p.Property("Color", this, &TFont::Color, &TFont::SetColor).Default(clWindowText).Names(ColorNames);
  p.Property("Height", this, &TFont::Height, &TFont::SetHeight).Default(DefaultHeight);
  p.Property("Name", this, &TFont::Name, &TFont::SetName).Default(DefaultName);
  p.Property("Pitch", this, &TFont::Pitch, &TFont::SetPitch).Default(TFontPitch::fpDefault);
  // Height carries the size; Size is read for descriptions that give it instead.
  p.Property("Size", this, &TFont::Size, &TFont::SetSize).Stored(false);
  p.Property("Style", this, &TFont::Style, &TFont::SetStyle).Default(TFontStyles{});
}

void TFont::Changed() {
  // OnChange may be unset; a change is then stored without notice.
  if (OnChange)
    OnChange(this);
}
