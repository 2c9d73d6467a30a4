#include "tools/floor_pattern.h"

#include <algorithm>
#include <cstdint>

#include "pictures/bitmap.h"

namespace {

constexpr int TileSize = 16;
constexpr int Mask = FloorPictureSize - 1;

// A well-mixed byte for each grid point and seed.
int Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
               static_cast<uint32_t>(seed) * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return static_cast<int>(h & 0xFF);
}

// Value noise in [0, 255] on a grid of the given cell size, smoothly interpolated and
// periodic over the picture.
int Noise(int x, int y, int cell, int seed) {
  const int cells = FloorPictureSize / cell;
  const int cx = x / cell, cy = y / cell;
  // Weights in 1/256, eased with 3t^2 - 2t^3 so that cell borders do not show.
  auto ease = [cell](int offset) {
    const int t = offset * 256 / cell;
    return (t * t * (768 - 2 * t)) >> 16;
  };
  const int wx = ease(x % cell), wy = ease(y % cell);
  auto at = [&](int gx, int gy) { return Hash(gx % cells, gy % cells, seed); };
  const int top = at(cx, cy) * (256 - wx) + at(cx + 1, cy) * wx;
  const int bottom = at(cx, cy + 1) * (256 - wx) + at(cx + 1, cy + 1) * wx;
  return (top * (256 - wy) + bottom * wy) >> 16;
}

struct TRgb {
  int R, G, B;
};

TRgb Shade(TRgb c, int delta) { return {c.R + delta, c.G + delta, c.B + delta}; }

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

TRgb FloorColor(int x, int y) {
  const TRgb light{206, 194, 170}, dark{104, 94, 88}, joint{44, 40, 38};
  const int tx = x / TileSize, ty = y / TileSize;
  const int u = x % TileSize, v = y % TileSize;
  if (u == 0 || v == 0)
    return Shade(joint, (Noise(x, y, 4, 7) - 128) / 16);
  TRgb color = (tx + ty) % 2 == 0 ? light : dark;
  // Each tile its own tone, cloudy veins inside it, and a fine grain on top.
  color = Shade(color, (Hash(tx, ty, 1) - 128) / 10);
  color = Shade(color, (Noise(x, y, 32, 2) - 128) / 8 + (Noise(x, y, 8, 3) - 128) / 14 + (Hash(x, y, 4) - 128) / 40);
  // Lit from the upper left: bright top and left edges, shaded bottom and right ones.
  if (u == 1 || v == 1)
    color = Shade(color, 22);
  else if (u == TileSize - 1 || v == TileSize - 1)
    color = Shade(color, -26);
  return color;
}

} // namespace

void PaintFloorPicture(TBitmap &bitmap) {
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(FloorPictureSize, FloorPictureSize);
  for (int y = 0; y < FloorPictureSize; ++y) {
    uint8_t *row = bitmap.ScanLine(y);
    for (int x = 0; x < FloorPictureSize; ++x) {
      const TRgb c = FloorColor(x & Mask, y & Mask);
      row[3 * x] = Clamp(c.B);
      row[3 * x + 1] = Clamp(c.G);
      row[3 * x + 2] = Clamp(c.R);
    }
  }
  bitmap.Changed();
}
