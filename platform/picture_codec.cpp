#include "platform/picture_codec.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

// The decoders are compiled here, privately, with only the formats we read; no stdio, because
// files are read by the picture layer. stb's own dimension limit stays as a backstop: ours is
// applied to what stbi_info reports, before any pixel buffer exists.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace {

// Compressed formats cannot hold more pixels per byte than this (a 1-bit PNG at deflate's
// best ratio is just above 8000); a tiny file claiming a vast picture is refused early.
constexpr int64_t MaxCompressedPixelsPerByte = 16384;
// A run-length TGA packet of at least two bytes stands for at most 128 pixels.
constexpr int64_t MaxTgaRlePixelsPerByte = 64;

[[noreturn]] void Fail(const std::string &fileName, const std::string &reason) {
  throw EInvalidGraphic("Cannot read picture \"" + fileName + "\": " + reason);
}

uint32_t Read16(const uint8_t *p) { return p[0] | (p[1] << 8); }
uint32_t Read32(const uint8_t *p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool HasSignature(const uint8_t *data, size_t size, const char *signature, size_t length) {
  return size >= length && std::memcmp(data, signature, length) == 0;
}

struct TDeclaredSize {
  int64_t Width;
  int64_t Height;
};

void CheckDeclaredSize(const std::string &fileName, TDeclaredSize declared) {
  const std::string dimensions = std::to_string(declared.Width) + " x " + std::to_string(declared.Height);
  if (declared.Width < 0 || declared.Height < 0)
    Fail(fileName, "the header gives a negative size (" + dimensions + ")");
  if (declared.Width == 0 || declared.Height == 0)
    Fail(fileName, "the picture has no pixels (" + dimensions + ")");
  if (declared.Width > MaxPictureSide || declared.Height > MaxPictureSide ||
      declared.Width * declared.Height > MaxPicturePixels)
    Fail(fileName, dimensions + " pixels is more than the limit of " + std::to_string(MaxPictureSide) +
                       " pixels a side and " + std::to_string(MaxPicturePixels) + " pixels in all");
}

void CheckPixelsFit(const std::string &fileName, int64_t needed, size_t size) {
  if (needed > static_cast<int64_t>(size))
    Fail(fileName, "the file is truncated: its pixels need " + std::to_string(needed) +
                       " bytes and it has " + std::to_string(size));
}

// The BMP header, read far enough to know the picture's size and where its pixels end.
TDeclaredSize CheckBmp(const uint8_t *data, size_t size, const std::string &fileName) {
  if (!HasSignature(data, size, "BM", 2))
    Fail(fileName, "the file is not a BMP picture");
  if (size < 18)
    Fail(fileName, "the BMP header is truncated");
  const uint32_t offset = Read32(data + 10);
  const uint32_t headerSize = Read32(data + 14);
  if (headerSize != 12 && headerSize != 40 && headerSize != 56 && headerSize != 108 && headerSize != 124)
    Fail(fileName, "unknown BMP header size " + std::to_string(headerSize));
  if (size < 14 + headerSize)
    Fail(fileName, "the BMP header is truncated");
  TDeclaredSize declared{};
  uint32_t bitsPerPixel = 0;
  uint32_t compression = 0;
  if (headerSize == 12) {
    declared = {Read16(data + 18), Read16(data + 20)};
    bitsPerPixel = Read16(data + 24);
  } else {
    declared = {static_cast<int32_t>(Read32(data + 18)), static_cast<int32_t>(Read32(data + 22))};
    bitsPerPixel = Read16(data + 28);
    compression = Read32(data + 30);
  }
  // A negative height marks rows stored top first.
  if (declared.Height < 0)
    declared.Height = -declared.Height;
  CheckDeclaredSize(fileName, declared);
  if (compression == 1 || compression == 2)
    Fail(fileName, "run-length compressed BMP files are not supported");
  if (compression != 0 && compression != 3)
    Fail(fileName, "unsupported BMP compression " + std::to_string(compression));
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
      bitsPerPixel != 24 && bitsPerPixel != 32)
    Fail(fileName, "unsupported BMP pixel size of " + std::to_string(bitsPerPixel) + " bits");
  const int64_t rowBytes = (declared.Width * bitsPerPixel + 31) / 32 * 4;
  CheckPixelsFit(fileName, int64_t(offset) + rowBytes * declared.Height, size);
  return declared;
}

TDeclaredSize CheckTga(const uint8_t *data, size_t size, const std::string &fileName) {
  if (size < 18)
    Fail(fileName, "the file is not a TGA picture");
  const uint32_t idLength = data[0];
  const uint32_t imageType = data[2];
  const uint32_t mapLength = Read16(data + 5);
  const uint32_t mapEntryBits = data[7];
  const TDeclaredSize declared{Read16(data + 12), Read16(data + 14)};
  const uint32_t bitsPerPixel = data[16];
  CheckDeclaredSize(fileName, declared);
  const int64_t pixels = declared.Width * declared.Height;
  const int64_t header = 18 + idLength + int64_t(mapLength) * ((mapEntryBits + 7) / 8);
  const int64_t pixelBytes = (bitsPerPixel + 7) / 8;
  if (imageType >= 1 && imageType <= 3) {
    CheckPixelsFit(fileName, header + pixels * pixelBytes, size);
  } else if (imageType >= 9 && imageType <= 11) {
    if (pixels > static_cast<int64_t>(size) * MaxTgaRlePixelsPerByte)
      Fail(fileName, "the file is too small for the " + std::to_string(pixels) + " pixels it declares");
    // The decoder reads missing bytes as zeros, so a cut file would pass as black pixels.
    int64_t at = header, covered = 0;
    while (covered < pixels) {
      if (at >= static_cast<int64_t>(size))
        Fail(fileName, "the file is truncated: its run-length data ends after " + std::to_string(covered) +
                           " of " + std::to_string(pixels) + " pixels");
      const int64_t count = (data[at] & 0x7F) + 1;
      at += 1 + ((data[at] & 0x80) ? pixelBytes : count * pixelBytes);
      covered += count;
    }
    if (at > static_cast<int64_t>(size))
      Fail(fileName, "the file is truncated: its last run-length packet is cut");
  }
  return declared;
}

uint32_t ReadBe16(const uint8_t *p) { return (p[0] << 8) | p[1]; }
uint32_t ReadBe32(const uint8_t *p) { return (ReadBe16(p) << 16) | ReadBe16(p + 2); }

TDeclaredSize CheckPng(const uint8_t *data, size_t size, const std::string &fileName) {
  if (!HasSignature(data, size, "\x89PNG\r\n\x1A\n", 8))
    Fail(fileName, "the file is not a PNG picture");
  // The header chunk comes first: length, "IHDR", width, height (big-endian).
  if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0)
    Fail(fileName, "the PNG header is missing");
  const TDeclaredSize declared{ReadBe32(data + 16), ReadBe32(data + 20)};
  CheckDeclaredSize(fileName, declared);
  // The decoder sizes its buffer for compressed data by the chunk lengths the file states,
  // so every chunk must lie inside the file, up to the closing IEND.
  size_t at = 8;
  while (true) {
    if (at + 12 > size)
      Fail(fileName, "the PNG file is truncated");
    const uint64_t length = ReadBe32(data + at);
    if (length > size - at - 12)
      Fail(fileName, "the PNG file is truncated: a chunk of " + std::to_string(length) +
                         " bytes runs past its end");
    if (std::memcmp(data + at + 4, "IEND", 4) == 0)
      return declared;
    at += 12 + length;
  }
}

// The offset after a chain of data sub-blocks (length byte, bytes, ..., zero), or size when
// the chain runs past the end.
size_t SkipGifSubBlocks(const uint8_t *data, size_t size, size_t at) {
  while (at < size && data[at] != 0)
    at += 1 + data[at];
  return at < size ? at + 1 : size + 1;
}

TDeclaredSize CheckGif(const uint8_t *data, size_t size, const std::string &fileName) {
  if (!HasSignature(data, size, "GIF87a", 6) && !HasSignature(data, size, "GIF89a", 6))
    Fail(fileName, "the file is not a GIF picture");
  if (size < 13)
    Fail(fileName, "the GIF header is truncated");
  // The decoder allocates by the logical screen, whatever the frames' own sizes are.
  const TDeclaredSize declared{Read16(data + 6), Read16(data + 8)};
  CheckDeclaredSize(fileName, declared);
  // The first frame is the picture. The decoder takes a cut file's missing bytes as the end of
  // the frame, so the frame's blocks must be complete, up to their closing zero.
  auto colorTable = [](uint8_t flags) { return (flags & 0x80) ? size_t(3) << ((flags & 7) + 1) : 0; };
  size_t at = 13 + colorTable(data[10]);
  while (at < size) {
    if (data[at] == 0x21 && at + 2 <= size) { // extension: label, sub-blocks
      at = SkipGifSubBlocks(data, size, at + 2);
    } else if (data[at] == 0x2C) { // frame: descriptor, colour table, code size, sub-blocks
      if (at + 10 > size)
        break;
      at = SkipGifSubBlocks(data, size, at + 10 + colorTable(data[at + 9]) + 1);
      if (at > size)
        break;
      return declared;
    } else {
      Fail(fileName, data[at] == 0x3B ? "the GIF file holds no picture" : "the GIF blocks are damaged");
    }
  }
  Fail(fileName, "the GIF file is truncated");
}

// Walks the JPEG markers up to the frame header, which holds the size.
TDeclaredSize CheckJpeg(const uint8_t *data, size_t size, const std::string &fileName) {
  if (!HasSignature(data, size, "\xFF\xD8\xFF", 3))
    Fail(fileName, "the file is not a JPEG picture");
  size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF)
      Fail(fileName, "the JPEG markers are damaged");
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) { // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // markers without a length
      at += 2;
      continue;
    }
    const size_t length = ReadBe16(data + at + 2);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > size)
        break;
      const TDeclaredSize declared{ReadBe16(data + at + 7), ReadBe16(data + at + 5)};
      CheckDeclaredSize(fileName, declared);
      // Entropy-coded data never holds 0xFF 0xD9, so a file without the end marker was cut.
      for (size_t i = at; i + 1 < size; ++i)
        if (data[i] == 0xFF && data[i + 1] == 0xD9)
          return declared;
      Fail(fileName, "the JPEG data is truncated (no end-of-image marker)");
    }
    if (marker == 0xDA || marker == 0xD9 || length < 2)
      break;
    at += 2 + length;
  }
  Fail(fileName, "the JPEG frame header is missing");
}

// Everything that can be refused without decoding: a wrong signature, a size beyond the
// limits, a file too short for what it declares. Only then may stb look at the data.
void CheckHeader(const uint8_t *data, size_t size, TGraphicFormat format, const std::string &fileName) {
  using enum TGraphicFormat;
  TDeclaredSize declared{};
  switch (format) {
  case gfBmp:
    declared = CheckBmp(data, size, fileName);
    break;
  case gfTga:
    declared = CheckTga(data, size, fileName);
    break;
  case gfPng:
    declared = CheckPng(data, size, fileName);
    break;
  case gfJpeg:
    declared = CheckJpeg(data, size, fileName);
    break;
  case gfGif:
    declared = CheckGif(data, size, fileName);
    break;
  }
  if ((format == gfPng || format == gfJpeg || format == gfGif) &&
      declared.Width * declared.Height > static_cast<int64_t>(size) * MaxCompressedPixelsPerByte)
    Fail(fileName, "the file is too small for the " + std::to_string(declared.Width * declared.Height) +
                       " pixels it declares");

  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels))
    Fail(fileName, std::string("the file is not a valid ") + GraphicFormatName(format) + " picture (" +
                       stbi_failure_reason() + ")");
  // stb reports a top-down BMP's height as negative.
  if (width != declared.Width || std::abs(height) != declared.Height)
    Fail(fileName, "the header is inconsistent");
}

void AppendBytes(void *context, void *data, int size) {
  auto *bytes = static_cast<std::vector<uint8_t> *>(context);
  const auto *first = static_cast<const uint8_t *>(data);
  bytes->insert(bytes->end(), first, first + size);
}

} // namespace

TDecodedPicture DecodePicture(const uint8_t *data, size_t size, TGraphicFormat format,
                              const std::string &fileName) {
  if (size == 0)
    Fail(fileName, "the file is empty");
  if (size > MaxPictureFileSize)
    Fail(fileName, "the file is larger than " + std::to_string(MaxPictureFileSize) + " bytes");
  CheckHeader(data, size, format, fileName);

  int width = 0, height = 0, channels = 0;
  stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels);
  const int wanted = (channels == 2 || channels == 4) ? 4 : 3;
  int fileChannels = 0;
  stbi_uc *pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &fileChannels, wanted);
  if (!pixels)
    Fail(fileName, std::string("the ") + GraphicFormatName(format) + " data is damaged (" +
                       stbi_failure_reason() + ")");
  TDecodedPicture picture;
  picture.Width = width;
  picture.Height = height;
  picture.Channels = wanted;
  picture.Pixels.assign(pixels, pixels + size_t(width) * size_t(height) * size_t(wanted));
  stbi_image_free(pixels);
  return picture;
}

std::vector<uint8_t> EncodePicture(const uint8_t *pixels, int width, int height, int channels,
                                   TGraphicFormat format, const std::string &fileName) {
  std::vector<uint8_t> bytes;
  int written = 0;
  using enum TGraphicFormat;
  switch (format) {
  case gfBmp:
    written = stbi_write_bmp_to_func(AppendBytes, &bytes, width, height, channels, pixels);
    break;
  case gfPng:
    written = stbi_write_png_to_func(AppendBytes, &bytes, width, height, channels, pixels, width * channels);
    break;
  case gfJpeg:
    written = stbi_write_jpg_to_func(AppendBytes, &bytes, width, height, channels, pixels, 95);
    break;
  case gfTga:
    written = stbi_write_tga_to_func(AppendBytes, &bytes, width, height, channels, pixels);
    break;
  case gfGif:
    throw EInvalidGraphic("Cannot save picture \"" + fileName + "\": GIF files cannot be written");
  }
  if (!written)
    throw EInvalidGraphic("Cannot save picture \"" + fileName + "\": the " + GraphicFormatName(format) +
                          " encoder failed");
  return bytes;
}
