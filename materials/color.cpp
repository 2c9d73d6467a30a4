/*
 * Stores a TGLColor as one 16-byte binary "Color" value and reports every change through
 * ReportChange, which first marks the owning node's structure changed. The value is streamed only
 * when it differs from the initial colour set by InitializeColor, so the per-channel properties
 * are published but not stored.
 */
#include "materials/color.h"

#include "components/binary_singles.h"
#include "components/filer.h"
#include "components/properties.h"
#include "components/store_and_report.h"

#include <bit>
#include <cstdint>
#include <string>

namespace {

// Four floats of 4 bytes each.
constexpr std::size_t kBinarySize = 16;

// Compares with ==, so -0 equals +0, and a not-a-number component never matches, which makes such
// a colour always stored.
bool SameColor(const TVector4 &a, const TVector4 &b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

} // namespace

TGLColor::TGLColor(TPersistent *owner)
    : TGLUpdateAbleObject(owner), m_ColorVector(ColorBlack), m_InitialColor(ColorBlack) {}

void TGLColor::DefineProperties(TFiler &filer) {
  TGLUpdateAbleObject::DefineProperties(filer);
  // The stored flag is evaluated when DefineProperties runs, against the initial colour.
  filer.DefineBinaryProperty(
      "Color",
      [this](std::span<const std::uint8_t> data) {
        // Checked before any component is written, so a value of the wrong size leaves the colour
        // unchanged.
        if (data.size() != kBinarySize)
          throw EFilerError("A \"Color\" value has " + std::to_string(kBinarySize) + " bytes, not " +
                            std::to_string(data.size()));
        // Read as stored, without a report: the reader is building the owner.
        for (int i = 0; i < 4; ++i)
          m_ColorVector[i] = ReadSingle(&data[4 * static_cast<std::size_t>(i)]);
      },
      [this](std::vector<std::uint8_t> &data) {
        for (float value : m_ColorVector)
          AppendSingle(data, value);
      },
      !SameColor(m_ColorVector, m_InitialColor));
}

void TGLColor::Assign(const TPersistent *source) {
  if (const auto *color = dynamic_cast<const TGLColor *>(source)) {
    m_ColorVector = color->m_ColorVector;
    ReportChange(this);
  } else {
    TGLUpdateAbleObject::Assign(source);
  }
}

void TGLColor::ReportChange(TPersistent *sender) {
  if (TGLNodeOwner *node = NodeOwner())
    node->MarkStructureChanged();
  TGLUpdateAbleObject::ReportChange(sender);
}

void TGLColor::PublishProperties(TPropertyPublisher &publisher) {
  TGLUpdateAbleObject::PublishProperties(publisher);
  // The binary "Color" value carries all four.
  publisher.Property("Red", this, &TGLColor::Red, &TGLColor::SetRed).Stored(false);
  publisher.Property("Green", this, &TGLColor::Green, &TGLColor::SetGreen).Stored(false);
  publisher.Property("Blue", this, &TGLColor::Blue, &TGLColor::SetBlue).Stored(false);
  publisher.Property("Alpha", this, &TGLColor::Alpha, &TGLColor::SetAlpha).Stored(false);
}

void TGLColor::SetColorVector(const TVector4 &color) {
  m_ColorVector = color;
  ReportChange(this);
}

// Setting both values and skipping the report keeps a default colour out of the stream and out of
// change notifications.
void TGLColor::InitializeColor(const TVector4 &color) {
  m_ColorVector = color;
  m_InitialColor = color;
}

void TGLColor::SetComponent(int index, float value) {
  StoreAndReport(m_ColorVector[index], value, [this] { ReportChange(this); });
}

TVector4 SystemColorToVector(TColor color, float alpha) {
  // Each byte is divided by 255, so a red byte of 128 gives about 0.502.
  const std::uint32_t rgb = ColorToRGB(color);
  return {static_cast<float>(rgb & 0xFF) / 255, static_cast<float>((rgb >> 8) & 0xFF) / 255,
          static_cast<float>((rgb >> 16) & 0xFF) / 255, alpha};
}
