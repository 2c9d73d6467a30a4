/*
 * DecodePicture checks the file's size, hands the bytes to the decoder for the format and turns
 * running out of memory into EInvalidGraphic; the shared checks here let decoders refuse declared
 * sizes before they allocate. EncodePicture gathers stb_image_write's output, chunk by chunk, into
 * one byte vector.
 */
#include "pictures/picture_codec.h"

// Writing goes through stb_image_write, compiled here privately without stdio: the pixels
// it encodes are our own, never a file's.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <new>

#include "pictures/picture_decoders.h"

void FailPicture(const std::string &fileName, const std::string &reason) {
  throw EInvalidGraphic("Cannot read picture \"" + fileName + "\": " + reason);
}

void CheckPictureSize(const std::string &fileName, int64_t width, int64_t height) {
  const std::string dimensions = std::to_string(width) + " x " + std::to_string(height);
  if (width < 0 || height < 0)
    FailPicture(fileName, "the header gives a negative size (" + dimensions + ")");
  if (width == 0 || height == 0)
    FailPicture(fileName, "the picture has no pixels (" + dimensions + ")");
  if (width > MaxPictureSide || height > MaxPictureSide || width * height > MaxPicturePixels)
    FailPicture(fileName, dimensions + " pixels is more than the limit of " + std::to_string(MaxPictureSide) +
                              " pixels a side and " + std::to_string(MaxPicturePixels) + " pixels in all");
  // A texture widens its rows to a multiple of 4 pixels; a picture that loads must also fit
  // the limit as a texture.
  const int64_t textureWidth = (width + 3) / 4 * 4;
  // Example: 6710 x 10000 is 67,100,000 pixels, within 2^26 = 67,108,864, but its rows widen to
  // 6712, and 6712 x 10000 = 67,120,000 is refused here.
  if (textureWidth * height > MaxPicturePixels)
    FailPicture(fileName, dimensions + " pixels is more than the limit of " + std::to_string(MaxPicturePixels) +
                              " pixels once its rows are widened to " + std::to_string(textureWidth) +
                              " pixels for a texture");
}

void CheckPixelsPerByte(const std::string &fileName, int64_t width, int64_t height, size_t size,
                        int64_t maxPixelsPerByte) {
  // Example: with maxPixelsPerByte 2048, a 100-byte file may declare at most 204,800 pixels.
  if (width * height > static_cast<int64_t>(size) * maxPixelsPerByte)
    FailPicture(fileName, "the file is too small for the " + std::to_string(width * height) + " pixels it declares");
}

namespace {

void AppendBytes(void *context, void *data, int size) {
  auto *bytes = static_cast<std::vector<uint8_t> *>(context);
  const auto *first = static_cast<const uint8_t *>(data);
  // stb may call this several times per picture; each chunk is appended after the last, so the
  // vector ends up holding the whole file in order.
  bytes->insert(bytes->end(), first, first + size);
}

} // namespace

TDecodedPicture DecodePicture(const uint8_t *data, size_t size, TGraphicFormat format, const std::string &fileName) {
  if (size == 0)
    FailPicture(fileName, "the file is empty");
  // Both limits are checked before any decoder sees the bytes, so every decoder gets at least one
  // byte and no more than MaxPictureFileSize.
  if (size > MaxPictureFileSize)
    FailPicture(fileName, "the file is larger than " + std::to_string(MaxPictureFileSize) + " bytes");
  const std::span<const uint8_t> file(data, size);
  try {
    using enum TGraphicFormat;
    switch (format) {
    case gfBmp: return DecodeBmp(file, fileName);
    case gfTga: return DecodeTga(file, fileName);
    case gfPng: return DecodePng(file, fileName);
    case gfJpeg: return DecodeJpeg(file, fileName);
    case gfGif: return DecodeGif(file, fileName);
    }
  } catch (const std::bad_alloc &) {
    // Decoders report library allocation failures as bad_alloc, which ends up here as a picture
    // error naming the file; other exceptions pass through.
    FailPicture(fileName, "there is not enough memory to read it");
  }
  // Reached only when format holds a value outside the enum, since every case returns.
  FailPicture(fileName, "unknown picture format");
}

std::vector<uint8_t> EncodePicture(const uint8_t *pixels, int width, int height, int channels, TGraphicFormat format,
                                   const std::string &fileName) {
  std::vector<uint8_t> bytes;
  int written = 0;
  using enum TGraphicFormat;
  switch (format) {
  case gfBmp: written = stbi_write_bmp_to_func(AppendBytes, &bytes, width, height, channels, pixels); break;
  case gfPng:
    // The row stride is width * channels because decoded rows carry no padding.
    written = stbi_write_png_to_func(AppendBytes, &bytes, width, height, channels, pixels, width * channels);
    break;
  case gfJpeg: written = stbi_write_jpg_to_func(AppendBytes, &bytes, width, height, channels, pixels, 95); break;
  case gfTga: written = stbi_write_tga_to_func(AppendBytes, &bytes, width, height, channels, pixels); break;
  // Thrown before the written check, so no encoder runs for GIF.
  case gfGif: throw EInvalidGraphic("Cannot save picture \"" + fileName + "\": GIF files cannot be written");
  }
  // stb returns 0 when encoding fails.
  if (!written)
    throw EInvalidGraphic("Cannot save picture \"" + fileName + "\": the " + GraphicFormatName(format) +
                          " encoder failed");
  return bytes;
}
