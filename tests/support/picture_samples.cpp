#include "tests/support/picture_samples.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <zlib.h>

TSampleColor SampleColor(int x, int y) {
  return {static_cast<uint8_t>(x * 50 + 10), static_cast<uint8_t>(y * 60 + 20),
          static_cast<uint8_t>((x + y) * 15 + 100), static_cast<uint8_t>(255 - x - 10 * y)};
}

void PutLe16(TBytes &bytes, size_t at, uint32_t value) {
  bytes[at] = value & 0xFF;
  bytes[at + 1] = (value >> 8) & 0xFF;
}

void PutLe32(TBytes &bytes, size_t at, uint32_t value) {
  PutLe16(bytes, at, value & 0xFFFF);
  PutLe16(bytes, at + 2, value >> 16);
}

void PutBe32(TBytes &bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = (value >> (24 - 8 * i)) & 0xFF;
}

TBytes MakeBmp(int width, int height, int bitsPerPixel, bool topDown) {
  const int paletteSize = bitsPerPixel == 8 ? width * height : 0;
  const int rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
  const size_t offset = 14 + 40 + 4 * paletteSize;
  TBytes bytes(offset + size_t(rowBytes) * height, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutLe32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  PutLe32(bytes, 10, static_cast<uint32_t>(offset));
  PutLe32(bytes, 14, 40);
  PutLe32(bytes, 18, width);
  PutLe32(bytes, 22, static_cast<uint32_t>(topDown ? -height : height));
  PutLe16(bytes, 26, 1);
  PutLe16(bytes, 28, bitsPerPixel);
  PutLe32(bytes, 46, paletteSize);
  for (int y = 0; y < height; ++y) {
    const int fileRow = topDown ? y : height - 1 - y;
    uint8_t *row = &bytes[offset + size_t(fileRow) * rowBytes];
    for (int x = 0; x < width; ++x) {
      const TSampleColor c = SampleColor(x, y);
      if (bitsPerPixel == 8) {
        // Palette entry i holds pixel i's colour: B, G, R, reserved.
        const int index = y * width + x;
        uint8_t *entry = &bytes[14 + 40 + 4 * index];
        entry[0] = c.B, entry[1] = c.G, entry[2] = c.R;
        row[x] = static_cast<uint8_t>(index);
      } else {
        uint8_t *pixel = row + x * (bitsPerPixel / 8);
        pixel[0] = c.B, pixel[1] = c.G, pixel[2] = c.R;
        if (bitsPerPixel == 32)
          pixel[3] = c.A;
      }
    }
  }
  return bytes;
}

TBytes MakeTga(int width, int height, int bitsPerPixel) {
  TBytes bytes(18, 0);
  bytes[2] = 2; // uncompressed true colour
  PutLe16(bytes, 12, width);
  PutLe16(bytes, 14, height);
  bytes[16] = static_cast<uint8_t>(bitsPerPixel);
  bytes[17] = 0x20 | (bitsPerPixel == 32 ? 8 : 0); // rows top first; alpha bits
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const TSampleColor c = SampleColor(x, y);
      bytes.insert(bytes.end(), {c.B, c.G, c.R});
      if (bitsPerPixel == 32)
        bytes.push_back(c.A);
    }
  return bytes;
}

TBytes MakeGif(int width, int height, int paletteBits) {
  const int count = width * height;
  if (count >= 256)
    throw std::invalid_argument("MakeGif: too many pixels");
  TBytes bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, static_cast<uint8_t>(0xF0 | (paletteBits - 1)), 0, 0};
  PutLe16(bytes, 6, width);
  PutLe16(bytes, 8, height);
  // The global palette: entry i is pixel i's colour.
  for (int i = 0; i < (1 << paletteBits); ++i) {
    const TSampleColor c = i < count ? SampleColor(i % width, i / width) : TSampleColor{0, 0, 0, 0};
    bytes.insert(bytes.end(), {c.R, c.G, c.B});
  }
  bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  PutLe16(bytes, bytes.size() - 5, width);
  PutLe16(bytes, bytes.size() - 3, height);
  // LZW with 8-bit literals: a clear code before every pair of literals keeps every code 9
  // bits wide, so no string table is needed.
  const int minimumCodeSize = 8, clear = 256, end = 257;
  std::vector<int> codes;
  for (int i = 0; i < count; ++i) {
    if (i % 2 == 0)
      codes.push_back(clear);
    codes.push_back(i);
  }
  codes.push_back(end);
  TBytes data;
  uint32_t bits = 0;
  int bitCount = 0;
  for (const int code : codes) {
    bits |= static_cast<uint32_t>(code) << bitCount;
    bitCount += 9;
    while (bitCount >= 8) {
      data.push_back(bits & 0xFF);
      bits >>= 8;
      bitCount -= 8;
    }
  }
  if (bitCount > 0)
    data.push_back(bits & 0xFF);
  bytes.push_back(minimumCodeSize);
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t length = std::min<size_t>(255, data.size() - at);
    bytes.push_back(static_cast<uint8_t>(length));
    bytes.insert(bytes.end(), data.begin() + at, data.begin() + at + length);
  }
  bytes.insert(bytes.end(), {0x00, 0x3B});
  return bytes;
}

namespace {

void AppendPngChunk(TBytes &png, const char *type, const TBytes &data) {
  const size_t start = png.size();
  png.resize(start + 4);
  PutBe32(png, start, static_cast<uint32_t>(data.size()));
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  const uLong crc = crc32(crc32(0, nullptr, 0), &png[start + 4], static_cast<uInt>(data.size() + 4));
  png.resize(png.size() + 4);
  PutBe32(png, png.size() - 4, static_cast<uint32_t>(crc));
}

} // namespace

TBytes MakePng(int width, int height, int colorType, int bitDepth, const TBytes &pixels, bool interlaced,
               const TBytes &palette) {
  static constexpr int samplesOf[] = {1, 0, 3, 1, 2, 0, 4};
  const size_t pixelBytes = size_t(samplesOf[colorType]) * bitDepth / 8;
  // Adam7 passes (x0, y0, dx, dy); a plain picture is one pass over everything.
  static constexpr int adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static constexpr int plain[1][4] = {{0, 0, 1, 1}};
  TBytes raw;
  for (const auto &pass : interlaced ? std::span<const int[4]>(adam7) : std::span<const int[4]>(plain)) {
    if (pass[0] >= width || pass[1] >= height)
      continue; // an empty pass has no rows at all
    for (int y = pass[1]; y < height; y += pass[3]) {
      raw.push_back(0); // filter: none
      for (int x = pass[0]; x < width; x += pass[2])
        raw.insert(raw.end(), &pixels[(size_t(y) * width + x) * pixelBytes],
                   &pixels[(size_t(y) * width + x) * pixelBytes] + pixelBytes);
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  TBytes packed(packedSize);
  if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
    throw std::runtime_error("MakePng: compress failed");
  packed.resize(packedSize);

  TBytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  TBytes header(13, 0);
  PutBe32(header, 0, width);
  PutBe32(header, 4, height);
  header[8] = static_cast<uint8_t>(bitDepth);
  header[9] = static_cast<uint8_t>(colorType);
  header[12] = interlaced ? 1 : 0;
  AppendPngChunk(png, "IHDR", header);
  if (!palette.empty())
    AppendPngChunk(png, "PLTE", palette);
  AppendPngChunk(png, "IDAT", packed);
  AppendPngChunk(png, "IEND", {});
  return png;
}

// A progressive grey 8 x 8 JPEG whose scans each code its one block with the one code of its
// one Huffman table (a single 0 bit: the DC value does not change). Every pixel is 128.
TBytes MakeProgressiveJpeg(int scans) {
  TBytes jpeg{0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0}; // quantization table 0, all ones
  jpeg.insert(jpeg.end(), 64, 1);
  jpeg.insert(jpeg.end(), {0xFF, 0xC2, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0}); // frame: 1 component, table 0
  jpeg.insert(jpeg.end(), {0xFF, 0xC4, 0, 20, 0x00, 1});                      // DC table 0: one 1-bit code
  jpeg.insert(jpeg.end(), 15, 0);
  jpeg.push_back(0); // the code's value: no change
  for (int i = 0; i < scans; ++i)
    jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 0, 0x00, 0x7F});
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  return jpeg;
}

size_t FindMarker(const TBytes &jpeg, uint8_t marker) {
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == marker)
      return i;
  throw std::runtime_error("marker not found");
}

// The sample picture as 16-bit R, G, B, A: the high bytes are the sample, the low ones noise.
TBytes SampleRgba16(int width, int height) {
  TBytes pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const TSampleColor c = SampleColor(x, y);
      pixels.insert(pixels.end(), {c.R, 0x55, c.G, 0xAA, c.B, 0x0F, c.A, 0xF0});
    }
  return pixels;
}

// Pixel i of the sample picture as index i of a palette that holds its colour.
TBytes SampleIndices(int width, int height) {
  TBytes indices(size_t(width) * height);
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<uint8_t>(i);
  return indices;
}
TBytes SamplePalette(int width, int height) {
  TBytes palette;
  for (int i = 0; i < width * height; ++i) {
    const TSampleColor c = SampleColor(i % width, i / width);
    palette.insert(palette.end(), {c.R, c.G, c.B});
  }
  return palette;
}

// A BMP with the OS/2 12-byte header, 8 bits a pixel and no room for a palette.
TBytes MakeOs2BmpWithoutPalette() {
  TBytes bmp(14 + 12 + 4 * 2, 0);
  bmp[0] = 'B', bmp[1] = 'M';
  PutLe32(bmp, 10, 14 + 12);
  PutLe32(bmp, 14, 12);
  PutLe16(bmp, 18, 4);
  PutLe16(bmp, 20, 2);
  PutLe16(bmp, 22, 1);
  PutLe16(bmp, 24, 8);
  return bmp;
}

// A run-length TGA of 2 x 1 pixels whose one packet repeats a colour 3 times.
TBytes MakeTgaRunPastTheEnd() {
  TBytes tga(18, 0);
  tga[2] = 10;
  PutLe16(tga, 12, 2);
  PutLe16(tga, 14, 1);
  tga[16] = 24;
  tga.insert(tga.end(), {0x82, 1, 2, 3});
  return tga;
}

// A colour-mapped TGA of 2 x 1 pixels with a map of 2 colours, the second pixel naming a third.
TBytes MakeTgaIndexOutsideTheMap() {
  TBytes tga(18, 0);
  tga[1] = 1;
  tga[2] = 1;
  PutLe16(tga, 5, 2);
  tga[7] = 24;
  PutLe16(tga, 12, 2);
  PutLe16(tga, 14, 1);
  tga[16] = 8;
  tga.insert(tga.end(), {1, 2, 3, 4, 5, 6, 0, 2});
  return tga;
}

void WriteBytes(const std::string &path, const TBytes &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path);
}

TBytes ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
