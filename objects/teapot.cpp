/*
 * Builds and draws a teapot from bicubic Bézier patches evaluated by OpenGL. Each row of kPatches
 * picks sixteen control points for a 4×4 net. TeapotNets makes every net, mirroring the table's
 * half in y and, for the first six patches, in x as well, so the control points need only cover
 * part of the pot. EmitGeometry loads one fixed texture map, then loads each net in turn as the
 * vertex map and evaluates it over an m_Grid × m_Grid grid.
 */
#include "objects/teapot.h"

#include "opengl/entry_points.h"

namespace {

// The ten patches as rows of 16 indices into the control points: rim, body (two), lid (two),
// bottom, handle (two), spout (two).
constexpr int kPatches[10][16] = {{102, 103, 104, 105, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                  {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
                                  {24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40},
                                  {96, 96, 96, 96, 97, 98, 99, 100, 101, 101, 101, 101, 0, 1, 2, 3},
                                  {0, 1, 2, 3, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117},
                                  {118, 118, 118, 118, 124, 122, 119, 121, 123, 126, 125, 120, 40, 39, 38, 37},
                                  {41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56},
                                  {53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 28, 65, 66, 67},
                                  {68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83},
                                  {80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95}};

// The patches that are a quarter of the pot and are drawn four times round.
constexpr int kQuarterPatches = 6;

// Each point is (x, y, z) with z as height, from 0 at the bottom to 3.15 at the top. Every y is 0
// or negative, so the table holds one side and mirroring in y gives the other. The points used by
// the first six patches also have x of 0 or more, one quarter of the pot. Rows of kPatches that
// repeat one index four times, as 96, 118 and 101 do, collapse a net's edge to one point.
constexpr float kControlPoints[127][3] = {{0.2, 0, 2.7},
                                          {0.2, -0.112, 2.7},
                                          {0.112, -0.2, 2.7},
                                          {0, -0.2, 2.7},
                                          {1.3375, 0, 2.53125},
                                          {1.3375, -0.749, 2.53125},
                                          {0.749, -1.3375, 2.53125},
                                          {0, -1.3375, 2.53125},
                                          {1.4375, 0, 2.53125},
                                          {1.4375, -0.805, 2.53125},
                                          {0.805, -1.4375, 2.53125},
                                          {0, -1.4375, 2.53125},
                                          {1.5, 0, 2.4},
                                          {1.5, -0.84, 2.4},
                                          {0.84, -1.5, 2.4},
                                          {0, -1.5, 2.4},
                                          {1.75, 0, 1.875},
                                          {1.75, -0.98, 1.875},
                                          {0.98, -1.75, 1.875},
                                          {0, -1.75, 1.875},
                                          {2, 0, 1.35},
                                          {2, -1.12, 1.35},
                                          {1.12, -2, 1.35},
                                          {0, -2, 1.35},
                                          {2, 0, 0.9},
                                          {2, -1.12, 0.9},
                                          {1.12, -2, 0.9},
                                          {0, -2, 0.9},
                                          {-2, 0, 0.9},
                                          {2, 0, 0.45},
                                          {2, -1.12, 0.45},
                                          {1.12, -2, 0.45},
                                          {0, -2, 0.45},
                                          {1.5, 0, 0.225},
                                          {1.5, -0.84, 0.225},
                                          {0.84, -1.5, 0.225},
                                          {0, -1.5, 0.225},
                                          {1.5, 0, 0.15},
                                          {1.5, -0.84, 0.15},
                                          {0.84, -1.5, 0.15},
                                          {0, -1.5, 0.15},
                                          {-1.6, 0, 2.025},
                                          {-1.6, -0.3, 2.025},
                                          {-1.5, -0.3, 2.25},
                                          {-1.5, 0, 2.25},
                                          {-2.3, 0, 2.025},
                                          {-2.3, -0.3, 2.025},
                                          {-2.5, -0.3, 2.25},
                                          {-2.5, 0, 2.25},
                                          {-2.7, 0, 2.025},
                                          {-2.7, -0.3, 2.025},
                                          {-3, -0.3, 2.25},
                                          {-3, 0, 2.25},
                                          {-2.7, 0, 1.8},
                                          {-2.7, -0.3, 1.8},
                                          {-3, -0.3, 1.8},
                                          {-3, 0, 1.8},
                                          {-2.7, 0, 1.575},
                                          {-2.7, -0.3, 1.575},
                                          {-3, -0.3, 1.35},
                                          {-3, 0, 1.35},
                                          {-2.5, 0, 1.125},
                                          {-2.5, -0.3, 1.125},
                                          {-2.65, -0.3, 0.9375},
                                          {-2.65, 0, 0.9375},
                                          {-2, -0.3, 0.9},
                                          {-1.9, -0.3, 0.6},
                                          {-1.9, 0, 0.6},
                                          {1.7, 0, 1.425},
                                          {1.7, -0.66, 1.425},
                                          {1.7, -0.66, 0.6},
                                          {1.7, 0, 0.6},
                                          {2.6, 0, 1.425},
                                          {2.6, -0.66, 1.425},
                                          {3.1, -0.66, 0.825},
                                          {3.1, 0, 0.825},
                                          {2.3, 0, 2.1},
                                          {2.3, -0.25, 2.1},
                                          {2.4, -0.25, 2.025},
                                          {2.4, 0, 2.025},
                                          {2.7, 0, 2.4},
                                          {2.7, -0.25, 2.4},
                                          {3.3, -0.25, 2.4},
                                          {3.3, 0, 2.4},
                                          {2.8, 0, 2.475},
                                          {2.8, -0.25, 2.475},
                                          {3.525, -0.25, 2.49375},
                                          {3.525, 0, 2.49375},
                                          {2.9, 0, 2.475},
                                          {2.9, -0.15, 2.475},
                                          {3.45, -0.15, 2.5125},
                                          {3.45, 0, 2.5125},
                                          {2.8, 0, 2.4},
                                          {2.8, -0.15, 2.4},
                                          {3.2, -0.15, 2.4},
                                          {3.2, 0, 2.4},
                                          {0, 0, 3.15},
                                          {0.8, 0, 3.15},
                                          {0.8, -0.45, 3.15},
                                          {0.45, -0.8, 3.15},
                                          {0, -0.8, 3.15},
                                          {0, 0, 2.85},
                                          {1.4, 0, 2.4},
                                          {1.4, -0.784, 2.4},
                                          {0.784, -1.4, 2.4},
                                          {0, -1.4, 2.4},
                                          {0.4, 0, 2.55},
                                          {0.4, -0.224, 2.55},
                                          {0.224, -0.4, 2.55},
                                          {0, -0.4, 2.55},
                                          {1.3, 0, 2.55},
                                          {1.3, -0.728, 2.55},
                                          {0.728, -1.3, 2.55},
                                          {0, -1.3, 2.55},
                                          {1.3, 0, 2.4},
                                          {1.3, -0.728, 2.4},
                                          {0.728, -1.3, 2.4},
                                          {0, -1.3, 2.4},
                                          {0, 0, 0},
                                          {1.425, -0.798, 0},
                                          {1.5, 0, 0.075},
                                          {1.425, 0, 0},
                                          {0.798, -1.425, 0},
                                          {0, -1.5, 0.075},
                                          {0, -1.425, 0},
                                          {1.5, -0.84, 0.075},
                                          {0.84, -1.5, 0.075}};

// The texture map: one copy of the texture over each patch.
constexpr float kTextureNet[2][2][2] = {{{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}};

// Net point (j, k) of patch `patch`, taken from index column `column(k)` and mirrored by
// (sx, sy).
template <class Column> TTeapotNet MakeNet(int patch, Column column, float sx, float sy) {
  TTeapotNet net{};
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) {
      // column(k) either keeps or reverses the order of the four points in row j of the patch's
      // indices.
      const float *c = kControlPoints[kPatches[patch][4 * j + column(k)]];
      // A net holds 4 rows of 4 points of 3 floats, row j starting at float 12j, the layout
      // glMap2f is given with strides 3 and 12.
      float *out = net.data() + 12 * j + 3 * k;
      // Only x and y are mirrored; height is never flipped.
      out[0] = c[0] * sx;
      out[1] = c[1] * sy;
      out[2] = c[2];
    }
  return net;
}

} // namespace

std::vector<TTeapotNet> TeapotNets() {
  // same keeps column k; reversed takes 3 − k, so point 0 swaps with 3 and 1 with 2.
  const auto same = [](int k) { return k; };
  // A mirror image reverses the columns too, so that its faces keep their winding.
  const auto reversed = [](int k) { return 3 - k; };
  std::vector<TTeapotNet> nets;
  // Ten patches give 6 × 4 + 4 × 2 = 32 nets.
  for (int patch = 0; patch < 10; ++patch) {
    nets.push_back(MakeNet(patch, same, 1, 1));
    // One mirror flips the facing of a patch, so its columns are reversed; two mirrors, as in the
    // last copy, are a half turn about the height axis and keep the order.
    nets.push_back(MakeNet(patch, reversed, 1, -1));
    // Patches 6 to 9 are only mirrored in y, so each appears twice.
    if (patch < kQuarterPatches) {
      nets.push_back(MakeNet(patch, reversed, -1, 1));
      nets.push_back(MakeNet(patch, same, -1, -1));
    }
  }
  return nets;
}

void TTeapot::EmitGeometry(TRenderContextInfo &) {
  GL.glPushMatrix();
  GL.glTranslatef(0, -0.25f, 0);
  // The transforms apply to the points in reverse order: scale by 0.15, turn the height axis z
  // onto y, then move down 0.25, so the pot spans y from -0.25 to 0.15 × 3.15 − 0.25 ≈ 0.22.
  GL.glRotatef(-90, 1, 0, 0);
  GL.glScalef(0.15f, 0.15f, 0.15f);
  // Saves the evaluator, enable and polygon state changed below, so the caller's front face and
  // maps come back afterwards.
  GL.glPushAttrib(GL_EVAL_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT);
  // Clockwise faces count as front while the patches are drawn.
  GL.glFrontFace(GL_CW);
  // Evaluated surfaces get normals from their derivatives, since the nets carry none.
  GL.glEnable(GL_AUTO_NORMAL);
  GL.glEnable(GL_MAP2_VERTEX_3);
  GL.glEnable(GL_MAP2_TEXTURE_COORD_2);
  // m_Grid equal steps from 0 to 1 in both directions; the full range 0..m_Grid below covers each
  // patch with m_Grid² quads, so a grid of 8 gives 32 × 64 = 2048 quads.
  GL.glMapGrid2f(m_Grid, 0, 1, m_Grid, 0, 1);
  // A bilinear map of order 2 both ways: u steps 2 floats and v steps 4, so s follows u and t
  // follows v, and each patch gets the whole texture from (0, 0) to (1, 1).
  GL.glMap2f(GL_MAP2_TEXTURE_COORD_2, 0, 1, 2, 2, 0, 1, 4, 2, &kTextureNet[0][0][0]);
  // The texture map stays loaded while only the vertex map changes per net; the nets are rebuilt
  // on each call.
  for (const TTeapotNet &net : TeapotNets()) {
    // u runs along a net's row with stride 3 and order 4, v across rows with stride 12.
    GL.glMap2f(GL_MAP2_VERTEX_3, 0, 1, 3, 4, 0, 1, 12, 4, net.data());
    GL.glEvalMesh2(GL_FILL, 0, m_Grid, 0, m_Grid);
  }
  GL.glPopAttrib();
  GL.glPopMatrix();
}
