// TBitmap: a raster picture in memory with 24 or 32 bits per pixel, the one graphic that the
// picture layer decodes every file format into.
//
// Pixels are stored row by row, rows without padding, each pixel as B, G, R (pf24bit) or
// B, G, R, A (pf32bit), the byte order of a Windows device-independent bitmap. ScanLine(0) is
// the TOP row of the picture and ScanLine(Height() - 1) the bottom one; a reader that wants
// rows bottom first walks the scan lines backwards. Size, format, loading and drawing raise
// OnChange; writes through ScanLine do not (call Changed() when done).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pictures/graphic.h"

enum class TPixelFormat : uint8_t { pf24bit, pf32bit };

class TBitmap : public TGraphic {
public:
  TBitmap() = default;

  int Width() const override { return m_Width; }
  int Height() const override { return m_Height; }
  TPixelFormat PixelFormat() const { return m_PixelFormat; }
  int BytesPerPixel() const { return m_PixelFormat == TPixelFormat::pf32bit ? 4 : 3; }

  // Converts the pixels already there: to pf32bit with alpha 255, to pf24bit dropping alpha.
  void SetPixelFormat(TPixelFormat format);
  // A new size discards the old pixels; the new ones are black (alpha 0).
  void SetSize(int width, int height);

  // row 0 is the top row; row must lie in [0, Height()).
  uint8_t *ScanLine(int row);
  const uint8_t *ScanLine(int row) const;

  // Any format GraphicFormatFromFileName knows, chosen by the file's extension; the file's
  // content must be of that format. A picture with an alpha channel becomes pf32bit, any
  // other pf24bit. Raises EFOpenError for a file that cannot be read and EInvalidGraphic for
  // one that is not a valid picture; the bitmap is unchanged then.
  void LoadFromFile(const std::string &fileName) override;
  // The format is chosen by the extension; BMP is written with 24 or 32 bits per pixel after
  // the pixel format.
  void SaveToFile(const std::string &fileName) const override;
  // The same through memory; fileName only names the source in messages.
  void LoadFromMemory(const uint8_t *data, size_t size, TGraphicFormat format, const std::string &fileName);
  std::vector<uint8_t> SaveToMemory(TGraphicFormat format, const std::string &fileName) const;

  std::unique_ptr<TGraphic> Clone() const override;
  // From another bitmap (pixels and format) or nullptr (empty); anything else raises
  // EConvertError.
  void Assign(const TPersistent *source) override;

  // Paints graphic with its top-left corner at (x, y), unscaled.
  void Draw(int x, int y, const TGraphic &graphic);
  // Paints graphic scaled to the rectangle (x, y, width, height), each target pixel taking
  // the source pixel under its centre.
  void StretchDraw(int x, int y, int width, int height, const TGraphic &graphic);

  void DrawOnto(TBitmap &target, int x, int y, int width, int height) const override;

private:
  int m_Width = 0;
  int m_Height = 0;
  TPixelFormat m_PixelFormat = TPixelFormat::pf24bit;
  std::vector<uint8_t> m_Pixels;
};
