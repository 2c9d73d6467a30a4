/*
 * Implements TBitmap's storage, format conversion, file input and output and scaled drawing over
 * one byte vector of Width x Height x BytesPerPixel bytes. Loading goes from file name to format,
 * then to bytes, then to DecodePicture, and swaps red and blue into B, G, R order. Saving copies
 * the pixels, swaps them back and hands them to EncodePicture. Draw and StretchDraw dispatch
 * through the source graphic's DrawOnto, and TBitmap's own DrawOnto scales by nearest pixel with
 * clipping to the target. Methods that change size, format or pixels end by calling Changed().
 */
#include "pictures/bitmap.h"

#include <algorithm>
#include <cassert>

#include "pictures/picture_codec.h"
#include "platform/file_path.h"

namespace {

// action is "read" or "save", for the message.
TGraphicFormat FormatOfFileName(const std::string &fileName, const char *action) {
  const auto format = GraphicFormatFromFileName(fileName);
  if (!format) {
    // The extension in the message is the text from the last dot, but only when that dot follows
    // the last separator; so "dir.v2/file" reports an empty extension rather than ".v2/file".
    const auto dot = fileName.find_last_of('.');
    const auto separator = fileName.find_last_of("/\\");
    const bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    throw EInvalidGraphic(std::string("Cannot ") + action + " picture \"" + NativePath(fileName) +
                          "\": unknown picture file extension (" + (hasExtension ? fileName.substr(dot) : "") + ")");
  }
  return *format;
}

} // namespace

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == m_PixelFormat)
    return;
  // The first three bytes of each pixel are copied into a freshly sized vector. Going 4 to 3 drops
  // the fourth byte, and going 3 to 4 sets it to 255; for example, a 2x1 pf24bit bitmap of 6 bytes
  // becomes 8 bytes.
  const int from = BytesPerPixel();
  const int to = format == TPixelFormat::pf32bit ? 4 : 3;
  const size_t count = size_t(m_Width) * size_t(m_Height);
  std::vector<uint8_t> pixels(count * to);
  for (size_t i = 0; i < count; ++i) {
    std::copy_n(&m_Pixels[i * from], 3, &pixels[i * to]);
    if (to == 4)
      pixels[i * 4 + 3] = 255;
  }
  m_Pixels = std::move(pixels);
  m_PixelFormat = format;
  Changed();
}

void TBitmap::SetSize(int width, int height) {
  // The product is taken in 64 bits, so width x height cannot overflow int before the limit check.
  // A rejected size leaves the bitmap untouched.
  if (width < 0 || height < 0 || int64_t(width) * height > MaxPicturePixels)
    throw EInvalidGraphic("Invalid bitmap size " + std::to_string(width) + " x " + std::to_string(height));
  m_Width = width;
  m_Height = height;
  // The current pixel format is used. Zero-filling discards every old pixel, even when the size is
  // unchanged.
  m_Pixels.assign(size_t(width) * size_t(height) * BytesPerPixel(), 0);
  Changed();
}

uint8_t *TBitmap::ScanLine(int row) {
  assert(row >= 0 && row < m_Height);
  // Rows have no padding, so row r starts at r x Width x BytesPerPixel; for example, row 2 of a
  // 10-pixel-wide pf24bit bitmap starts at byte 60.
  return m_Pixels.data() + size_t(row) * size_t(m_Width) * BytesPerPixel();
}

const uint8_t *TBitmap::ScanLine(int row) const {
  assert(row >= 0 && row < m_Height);
  return m_Pixels.data() + size_t(row) * size_t(m_Width) * BytesPerPixel();
}

void TBitmap::LoadFromFile(const std::string &fileName) {
  const TGraphicFormat format = FormatOfFileName(fileName, "read");
  // The extension check runs first, so an unknown extension fails before the file is read. The
  // read is capped at MaxPictureFileSize.
  const std::vector<uint8_t> bytes = ReadFileBytes(fileName, MaxPictureFileSize);
  LoadFromMemory(bytes.data(), bytes.size(), format, NativePath(fileName));
}

void TBitmap::LoadFromMemory(const uint8_t *data, size_t size, TGraphicFormat format, const std::string &fileName) {
  // Every field is assigned only after DecodePicture has returned and the swap is done, so nothing
  // about the bitmap changes before then.
  TDecodedPicture decoded = DecodePicture(data, size, format, fileName);
  // Decoded pixels are R, G, B(, A); ours are B, G, R(, A).
  const size_t count = size_t(decoded.Width) * size_t(decoded.Height);
  for (size_t i = 0; i < count; ++i)
    std::swap(decoded.Pixels[i * decoded.Channels], decoded.Pixels[i * decoded.Channels + 2]);
  m_Width = decoded.Width;
  m_Height = decoded.Height;
  m_PixelFormat = decoded.Channels == 4 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
  m_Pixels = std::move(decoded.Pixels);
  Changed();
}

std::vector<uint8_t> TBitmap::SaveToMemory(TGraphicFormat format, const std::string &fileName) const {
  if (Empty())
    throw EInvalidGraphic("Cannot save picture \"" + fileName + "\": the bitmap is empty");
  // The swap is done on a copy, so the method stays const and the stored B, G, R order is left
  // intact.
  std::vector<uint8_t> pixels = m_Pixels;
  const int channels = BytesPerPixel();
  const size_t count = size_t(m_Width) * size_t(m_Height);
  for (size_t i = 0; i < count; ++i)
    std::swap(pixels[i * channels], pixels[i * channels + 2]);
  return EncodePicture(pixels.data(), m_Width, m_Height, channels, format, fileName);
}

void TBitmap::SaveToFile(const std::string &fileName) const {
  const TGraphicFormat format = FormatOfFileName(fileName, "save");
  WriteFileBytes(fileName, SaveToMemory(format, NativePath(fileName)));
}

// Size, format and pixels are copied field by field. Building the copy raises no OnChange.
std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto copy = std::make_unique<TBitmap>();
  copy->m_Width = m_Width;
  copy->m_Height = m_Height;
  copy->m_PixelFormat = m_PixelFormat;
  copy->m_Pixels = m_Pixels;
  return copy;
}

void TBitmap::Assign(const TPersistent *source) {
  if (!source) {
    m_Width = m_Height = 0;
    m_Pixels.clear();
    Changed();
    return;
  }
  if (const auto *bitmap = dynamic_cast<const TBitmap *>(source)) {
    // Assigning a bitmap to itself skips the copy but still calls Changed().
    if (bitmap != this) {
      m_Width = bitmap->m_Width;
      m_Height = bitmap->m_Height;
      m_PixelFormat = bitmap->m_PixelFormat;
      m_Pixels = bitmap->m_Pixels;
    }
    Changed();
    return;
  }
  // Graphics of any other kind are left to TGraphic::Assign.
  TGraphic::Assign(source);
}

void TBitmap::Draw(int x, int y, const TGraphic &graphic) {
  // The graphic's own size is passed as the target rectangle, so DrawOnto maps pixel for pixel
  // without scaling.
  graphic.DrawOnto(*this, x, y, graphic.Width(), graphic.Height());
  Changed();
}

void TBitmap::StretchDraw(int x, int y, int width, int height, const TGraphic &graphic) {
  graphic.DrawOnto(*this, x, y, width, height);
  Changed();
}

void TBitmap::DrawOnto(TBitmap &target, int x, int y, int width, int height) const {
  // An empty source or a rectangle with no area draws nothing. A rectangle that lies partly off
  // the target is clipped below.
  if (Empty() || width <= 0 || height <= 0)
    return;
  // A bitmap drawn onto itself reads from a copy, as the rows it reads may already be written.
  if (&target == this) {
    TBitmap copy;
    copy.Assign(this);
    copy.DrawOnto(target, x, y, width, height);
    return;
  }
  const int fromBytes = BytesPerPixel();
  const int toBytes = target.BytesPerPixel();
  // Clipping is done in 64 bits, so x + width and y + height cannot overflow. Target rows and
  // columns outside the bitmap are skipped.
  const int firstRow = std::max(y, 0), lastRow = std::min<int64_t>(int64_t(y) + height, target.Height());
  const int firstColumn = std::max(x, 0), lastColumn = std::min<int64_t>(int64_t(x) + width, target.Width());
  for (int row = firstRow; row < lastRow; ++row) {
    // The source pixel under the centre of target pixel i is floor((i + 1/2) * size / extent).
    const int64_t sourceRow = ((int64_t(row - y) * 2 + 1) * m_Height) / (int64_t(height) * 2);
    const uint8_t *from = ScanLine(static_cast<int>(sourceRow));
    uint8_t *to = target.ScanLine(row);
    for (int column = firstColumn; column < lastColumn; ++column) {
      const int64_t sourceColumn = ((int64_t(column - x) * 2 + 1) * m_Width) / (int64_t(width) * 2);
      const uint8_t *pixel = from + sourceColumn * fromBytes;
      uint8_t *out = to + size_t(column) * toBytes;
      out[0] = pixel[0];
      out[1] = pixel[1];
      out[2] = pixel[2];
      if (toBytes == 4)
        out[3] = fromBytes == 4 ? pixel[3] : 255;
    }
  }
}
