// Small picture files built byte by byte, so that the picture tests and the fuzz corpus do not
// depend on the writer they check. Every sample pixel differs from its neighbours, so a
// flipped row order, a swapped channel or a lost row padding shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using TBytes = std::vector<uint8_t>;

struct TSampleColor {
  uint8_t R, G, B, A;
  bool operator==(const TSampleColor &) const = default;
};

// The colour of pixel (x, y) of every sample picture, y = 0 being the top row.
TSampleColor SampleColor(int x, int y);

// A BMP with a 40-byte header; bitsPerPixel 8 (palette), 24 or 32 (alpha from SampleColor).
TBytes MakeBmp(int width, int height, int bitsPerPixel, bool topDown);
// An uncompressed true-colour TGA, 24 or 32 bits per pixel, rows top first.
TBytes MakeTga(int width, int height, int bitsPerPixel);
// A GIF whose palette holds the sample colours; width * height must stay below 256. With
// fewer palette bits the palette is cut short and the later pixels index past it.
TBytes MakeGif(int width, int height, int paletteBits = 8);
// A PNG of 8- or 16-bit samples, pixels given row by row with no filter bytes, written with
// Adam7 interlacing when asked; palette (R, G, B triples) goes into PLTE for colour type 3.
TBytes MakePng(int width, int height, int colorType, int bitDepth, const TBytes &pixels, bool interlaced,
               const TBytes &palette = {});

// Broken or odd files for the hostile-picture tests and the fuzz corpus.
// A progressive grey 8 x 8 JPEG whose scans each code its one block with the one code of its
// one Huffman table (a single 0 bit: the DC value does not change). Every pixel is 128.
TBytes MakeProgressiveJpeg(int scans);
// The offset of the first JPEG marker 0xFF <marker>.
size_t FindMarker(const TBytes &jpeg, uint8_t marker);
// The sample picture as 16-bit R, G, B, A: the high bytes are the sample, the low ones noise.
TBytes SampleRgba16(int width, int height);
// Pixel i of the sample picture as index i of a palette (R, G, B triples) of its colours.
TBytes SampleIndices(int width, int height);
TBytes SamplePalette(int width, int height);
// A BMP with the OS/2 12-byte header, 8 bits a pixel and no room for a palette.
TBytes MakeOs2BmpWithoutPalette();
// A run-length TGA of 2 x 1 pixels whose one packet repeats a colour 3 times.
TBytes MakeTgaRunPastTheEnd();
// A colour-mapped TGA of 2 x 1 pixels with a map of 2 colours, the second pixel naming a third.
TBytes MakeTgaIndexOutsideTheMap();

// The header fields at the offsets where BMP keeps them, for building broken files.
void PutLe16(TBytes &bytes, size_t at, uint32_t value);
void PutLe32(TBytes &bytes, size_t at, uint32_t value);
void PutBe32(TBytes &bytes, size_t at, uint32_t value);

void WriteBytes(const std::string &path, const TBytes &bytes);
TBytes ReadBytes(const std::string &path);
