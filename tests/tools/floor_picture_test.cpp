#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "pictures/bitmap.h"
#include "tools/floor_pattern.h"

namespace {

std::vector<char> FileBytes(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// files/1.bmp is generated; a hand edit or a change of the generator that was not run shows
// here. Rerun `make_floor files/1.bmp` after changing the pattern.
TEST(FloorPicture, CommittedFileIsWhatTheGeneratorWrites) {
  TBitmap floor;
  PaintFloorPicture(floor);
  floor.SaveToFile(TITLEFLY_FLOOR_OUTPUT);
  const std::vector<char> committed = FileBytes(TITLEFLY_FLOOR_FILE);
  ASSERT_FALSE(committed.empty()) << TITLEFLY_FLOOR_FILE;
  EXPECT_TRUE(FileBytes(TITLEFLY_FLOOR_OUTPUT) == committed)
      << "regenerated picture written to " << TITLEFLY_FLOOR_OUTPUT;
}

// What the texture needs of it: 24 bits, a power-of-two square, so it is uploaded unscaled.
TEST(FloorPicture, CommittedFileIsA256Square24BitBmp) {
  TBitmap floor;
  floor.LoadFromFile(TITLEFLY_FLOOR_FILE);
  EXPECT_EQ(floor.Width(), 256);
  EXPECT_EQ(floor.Height(), 256);
  EXPECT_EQ(floor.PixelFormat(), TPixelFormat::pf24bit);
}
