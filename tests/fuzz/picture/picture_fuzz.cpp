// Fuzz entry for picture loading: the first byte picks the file format, the rest is the file.
// A file that loads must also survive what the texture code does with it (stretching onto a
// 24-bit bitmap whose width is widened to a multiple of 4) and, when small, a BMP round trip;
// any exception there is a finding.
#include <cstdint>
#include <cstdlib>

#include "pictures/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  const auto format = static_cast<TGraphicFormat>(data[0] % 5);
  TBitmap bitmap;
  try {
    bitmap.LoadFromMemory(data + 1, size - 1, format, "fuzz");
  } catch (const EInvalidGraphic &) {
    return 0;
  }
  if (bitmap.Empty())
    std::abort(); // a load that succeeds always gives pixels

  TBitmap target;
  const int width = bitmap.Width();
  target.SetSize(width % 4 == 0 ? width : width / 4 * 4 + 4, bitmap.Height());
  target.StretchDraw(0, 0, target.Width(), target.Height(), bitmap);

  if (int64_t(bitmap.Width()) * bitmap.Height() <= 4096) {
    const auto bytes = bitmap.SaveToMemory(TGraphicFormat::gfBmp, "fuzz.bmp");
    TBitmap again;
    again.LoadFromMemory(bytes.data(), bytes.size(), TGraphicFormat::gfBmp, "fuzz.bmp");
    if (again.Width() != bitmap.Width() || again.Height() != bitmap.Height() ||
        again.PixelFormat() != bitmap.PixelFormat())
      std::abort();
  }
  return 0;
}
