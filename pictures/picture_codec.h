// Reading and writing picture files in memory: the file formats' side of TBitmap.
//
// DecodePicture reads pictures from files that nobody vouches for (see picture_decoders.h):
// a file is either read whole, every pixel from its own data, or refused with
// EInvalidGraphic naming the file and the reason; the work and memory it takes are bounded
// by the limits below. EncodePicture writes with stb_image_write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/graphic.h"

// Limits on what a file may ask us to allocate: a side longer than any OpenGL texture we
// could upload, or more pixels than a 256 MB RGBA buffer holds (counted with rows widened
// to a multiple of 4 pixels, as a texture holds them), is refused.
inline constexpr int MaxPictureSide = 16384;
inline constexpr int64_t MaxPicturePixels = int64_t(1) << 26;
// Files above this size are not read at all.
inline constexpr uint64_t MaxPictureFileSize = uint64_t(1) << 28;

// Interleaved 8-bit pixels, top row first, rows without padding; 3 channels (R, G, B) or 4
// (R, G, B, A).
struct TDecodedPicture {
  int Width = 0;
  int Height = 0;
  int Channels = 0;
  std::vector<uint8_t> Pixels;
};

// fileName is used in messages only. Pictures that carry an alpha channel come back with 4
// channels, all others with 3.
TDecodedPicture DecodePicture(const uint8_t *data, size_t size, TGraphicFormat format, const std::string &fileName);

// pixels as in TDecodedPicture. JPEG is written at quality 95 without its alpha channel; GIF
// cannot be written.
std::vector<uint8_t> EncodePicture(const uint8_t *pixels, int width, int height, int channels, TGraphicFormat format,
                                   const std::string &fileName);
