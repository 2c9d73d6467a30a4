// Writes the floor picture of the title scene: make_floor <output.bmp>.
#include <cstdio>

#include "pictures/bitmap.h"
#include "tools/floor_pattern.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_floor <output.bmp>\n");
    return 2;
  }
  try {
    TBitmap floor;
    PaintFloorPicture(floor);
    floor.SaveToFile(argv[1]);
  } catch (const Exception &e) {
    std::fprintf(stderr, "make_floor: %s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
