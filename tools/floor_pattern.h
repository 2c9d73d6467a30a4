// The floor picture of the title scene: square stone tiles in two tones, laid as a
// checkerboard with dark joints and bevelled edges, each tile a little different.
//
// The picture is painted with integer arithmetic only, so it comes out byte for byte the same
// with every compiler; make_floor writes it to files/1.bmp and a test checks that the file in
// the repository is what this code paints. It repeats seamlessly.
#pragma once

class TBitmap;

inline constexpr int FloorPictureSize = 256;

// Makes bitmap a FloorPictureSize square pf24bit picture of the floor.
void PaintFloorPicture(TBitmap &bitmap);
