// Glyph display lists on Mesa: the GLU fill of outlines, the closed solids, and the pictures
// that the lists draw into a small off-screen surface.
#include "objects/glyph_lists.h"
#include "tests/support/image_compare.h"
#include "tests/support/offscreen_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSize = 64;
constexpr unsigned char CyrillicTse = 0xD6; // Ц
constexpr unsigned char CyrillicO = 0xCE;   // О
constexpr unsigned char CyrillicZhe = 0xC6; // Ж
constexpr unsigned char NoCharacter = 0x98;

double TriangleArea(const TVector2 &a, const TVector2 &b, const TVector2 &c) {
  return ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2.0;
}

// Non-zero or odd winding of the outline around (x, y).
bool Inside(const TGlyphOutline &outline, double x, double y) {
  int winding = 0;
  for (const TGlyphContour &contour : outline.Contours)
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const TGlyphPoint &a = contour[i], &b = contour[(i + 1) % contour.size()];
      if ((a.Y <= y) != (b.Y <= y)) {
        const double cross = a.X + (y - a.Y) / (b.Y - a.Y) * (b.X - a.X);
        if (cross > x)
          winding += b.Y > a.Y ? 1 : -1;
      }
    }
  return outline.FillRule == TGlyphFillRule::gfrEvenOdd ? (winding & 1) != 0 : winding != 0;
}

double DistanceToOutline(const TGlyphOutline &outline, double x, double y) {
  double best = 1e9;
  for (const TGlyphContour &contour : outline.Contours)
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const TGlyphPoint &a = contour[i], &b = contour[(i + 1) % contour.size()];
      const double dx = b.X - a.X, dy = b.Y - a.Y;
      const double t = std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      best = std::min(best, std::hypot(x - (a.X + t * dx), y - (a.Y + t * dy)));
    }
  return best;
}

TEST(GlyphTessellator, FillsBySquareWithAHoleUnderEachRule) {
  ASSERT_TRUE(EnsureOpenGLLoaded());
  struct Case {
    TGlyphFillRule rule;
    bool holeReversed;
    double area;
  };
  const Case cases[] = {
      {TGlyphFillRule::gfrNonZero, true, 0.75},  // the hole winds back to zero
      {TGlyphFillRule::gfrNonZero, false, 1.0},  // the hole winds to two: still filled
      {TGlyphFillRule::gfrEvenOdd, false, 0.75}, // two windings is outside
      {TGlyphFillRule::gfrEvenOdd, true, 0.75},
  };
  TGlyphTessellator tessellator;
  for (const Case &c : cases) {
    SCOPED_TRACE(EnumName(c.rule) + (c.holeReversed ? " clockwise hole" : " counter-clockwise hole"));
    TGlyphOutline outline;
    outline.FillRule = c.rule;
    outline.Contours.push_back({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    TGlyphContour hole{{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}};
    if (c.holeReversed)
      std::reverse(hole.begin(), hole.end());
    outline.Contours.push_back(hole);
    const std::optional<std::vector<TVector2>> triangles = tessellator.Triangulate(outline);
    ASSERT_TRUE(triangles);
    ASSERT_EQ(triangles->size() % 3, 0u);
    double area = 0;
    for (std::size_t i = 0; i < triangles->size(); i += 3) {
      const double a = TriangleArea((*triangles)[i], (*triangles)[i + 1], (*triangles)[i + 2]);
      EXPECT_GT(a, 0) << "triangle " << i / 3 << " is not counter-clockwise";
      area += a;
    }
    EXPECT_NEAR(area, c.area, 1e-6);
  }
}

// Every edge of the face's rim is the top of exactly one wall, and every wall's top is an
// edge of the rim: the solid closes with no gap.
TEST(GlyphSolid, FacesAndWallsMeetWithoutAGap) {
  ASSERT_TRUE(EnsureOpenGLLoaded());
  auto font = TOutlineFont::Create("Arial", {TFontStyle::fsBold});
  ASSERT_TRUE(font);
  TGlyphTessellator tessellator;
  using Point = std::pair<float, float>;
  using Edge = std::pair<Point, Point>;
  for (unsigned char code : {CyrillicTse, CyrillicO, CyrillicZhe, static_cast<unsigned char>('B')}) {
    SCOPED_TRACE(static_cast<int>(code));
    const std::optional<TGlyphSolid> solid = BuildGlyphSolid(*font, tessellator, code, 0, 0.2f);
    ASSERT_TRUE(solid);
    // Rim edges of the face: those that only one triangle has, kept in the direction that
    // triangle runs them (counter-clockwise, so with the filled side on the left).
    std::map<Edge, int> uses;
    for (std::size_t i = 0; i < solid->Face.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        const TVector2 &a = solid->Face[i + k], &b = solid->Face[i + (k + 1) % 3];
        ++uses[{{a[0], a[1]}, {b[0], b[1]}}];
      }
    std::map<Edge, int> rim;
    for (const auto &[edge, count] : uses)
      if (!uses.contains({edge.second, edge.first}))
        rim[edge] = count;
    std::map<Edge, int> tops;
    for (std::size_t i = 0; i < solid->Walls.size(); i += 4) {
      const TVector3 &a = solid->Walls[i].Position, &b = solid->Walls[i + 3].Position;
      ++tops[{{a[0], a[1]}, {b[0], b[1]}}];
    }
    EXPECT_EQ(rim, tops);
    EXPECT_GT(solid->TriangleCount(), 0);
  }
}

class GlyphListsOnMesa : public OffscreenSuite<kSize> {
protected:
  static constexpr GLsizei Block = 256;

  static void SetUpTestSuite() {
    OffscreenSuite::SetUpTestSuite();
    font = TOutlineFont::Create("Arial", {TFontStyle::fsBold});
    ASSERT_TRUE(font);
  }
  static void TearDownTestSuite() {
    font.reset();
    OffscreenSuite::TearDownTestSuite();
  }

  void SetUp() override {
    ASSERT_EQ(ActivationCount(), 1);
    m_Base = GL.glGenLists(Block);
    ASSERT_NE(m_Base, 0u);
    context->ResetView();
    GL.glClearColor(0, 0, 0, 1);
    GL.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GL.glEnable(GL_DEPTH_TEST);
    GL.glDepthFunc(GL_LESS);
    // One white light from the viewer, so a face towards it is bright and one at an angle dim.
    GL.glEnable(GL_LIGHTING);
    GL.glEnable(GL_LIGHT0);
    const GLfloat towardsViewer[4] = {0, 0, 1, 0};
    GL.glLightfv(GL_LIGHT0, GL_POSITION, towardsViewer);
    GL.glEnable(GL_NORMALIZE);
  }
  void TearDown() override {
    GL.glDeleteLists(m_Base, Block);
    GL.glDisable(GL_LIGHTING);
    GL.glDisable(GL_CULL_FACE);
    GL.glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(GL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  // The em box from (left, bottom) to (left + span, bottom + span) fills the surface.
  static void ViewEm(double left, double bottom, double span) {
    GL.glMatrixMode(GL_PROJECTION);
    GL.glLoadIdentity();
    GL.glOrtho(left, left + span, bottom, bottom + span, -2, 2);
    GL.glMatrixMode(GL_MODELVIEW);
    GL.glLoadIdentity();
  }

  static int Lit(const std::vector<std::uint8_t> &rgba, int x, int y) { return rgba[(y * kSize + x) * 4 + 1]; }

  static int LitPixels(const std::vector<std::uint8_t> &rgba) {
    int count = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        count += Lit(rgba, x, y) > 0;
    return count;
  }

  // Kept in the build folder when a picture check fails, for a look.
  static void Keep(const std::vector<std::uint8_t> &rgba, const std::string &name) {
    KeepPicture(ImageFromGLPixels(rgba, kSize, kSize), "objects", name);
  }

  static inline std::unique_ptr<TOutlineFont> font;
  GLuint m_Base = 0;
};

TEST_F(GlyphListsOnMesa, TheLetterIsDrawnWhereItsOutlineIs) {
  ASSERT_TRUE(GenerateGlyphLists(*font, 0, Block, m_Base, 0, 0.2f));
  const double left = -0.1, bottom = -0.3, span = 1.0;
  ViewEm(left, bottom, span);
  GL.glCallList(m_Base + CyrillicTse);
  const std::vector<std::uint8_t> rgba = context->ReadPixels();

  const TGlyphOutline outline = font->Glyph(CyrillicTse, 0);
  const double pixel = span / kSize;
  int wrong = 0, inside = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double ex = left + (x + 0.5) * pixel, ey = bottom + (y + 0.5) * pixel;
      if (DistanceToOutline(outline, ex, ey) < 1.5 * pixel)
        continue;
      const bool expected = Inside(outline, ex, ey);
      inside += expected;
      // The front face looks straight at the light: full diffuse white.
      wrong += expected ? Lit(rgba, x, y) < 200 : Lit(rgba, x, y) != 0;
    }
  EXPECT_GT(inside, 300);
  EXPECT_EQ(wrong, 0);
  if (HasFailure())
    Keep(rgba, "glyph_tse");
}

TEST_F(GlyphListsOnMesa, EachListAdvancesByItsGlyphAndAMissingGlyphByNothing) {
  ASSERT_TRUE(GenerateGlyphLists(*font, 0, Block, m_Base, 0, 0.2f));
  ViewEm(-2, -2, 4);
  GL.glListBase(m_Base);
  const unsigned char text[] = {CyrillicO, 'B', NoCharacter};
  GLfloat matrix[16];
  double expected = 0;
  for (unsigned char code : text) {
    SCOPED_TRACE(static_cast<int>(code));
    GL.glCallLists(1, GL_UNSIGNED_BYTE, &code);
    expected += font->Glyph(code, 0).Advance;
    GL.glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    EXPECT_NEAR(matrix[12], expected, 1e-6);
    EXPECT_EQ(matrix[13], 0);
  }
  GL.glListBase(0);

  // The empty list draws nothing.
  GL.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ViewEm(-0.5, -0.5, 2);
  GL.glCallList(m_Base + NoCharacter);
  EXPECT_EQ(LitPixels(context->ReadPixels()), 0);
}

// Seen from the side, an extruded letter shows its walls; seen from behind with back faces
// culled, it shows its back face, and a flat letter shows nothing at all.
TEST_F(GlyphListsOnMesa, ExtrusionBuildsWallsAndABackFace) {
  const GLuint flat = m_Base, deep = m_Base + 1;
  ASSERT_TRUE(GenerateGlyphLists(*font, 'I', 1, flat, 0, 0));
  ASSERT_TRUE(GenerateGlyphLists(*font, 'I', 1, deep, 0, 0.5f));
  GL.glEnable(GL_CULL_FACE);
  auto draw = [&](GLuint list, float degrees) {
    GL.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ViewEm(-0.5, -0.2, 1.0);
    GL.glRotatef(degrees, 0, 1, 0);
    GL.glTranslatef(-0.14f, 0, 0.25f); // the middle of the bar on the axis
    GL.glCallList(list);
    return context->ReadPixels();
  };
  const int flatFront = LitPixels(draw(flat, 0));
  const int deepFront = LitPixels(draw(deep, 0));
  EXPECT_GT(flatFront, 100);
  EXPECT_EQ(deepFront, flatFront);

  const std::vector<std::uint8_t> side = draw(deep, 60);
  EXPECT_GT(LitPixels(side), 2 * LitPixels(draw(flat, 60)));
  // The wall turned towards the light shades differently from the front face.
  int shades[256] = {};
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      ++shades[Lit(side, x, y)];
  const int distinct =
      static_cast<int>(std::count_if(std::begin(shades) + 1, std::end(shades), [](int n) { return n > 20; }));
  EXPECT_GE(distinct, 2);
  if (HasFailure())
    Keep(side, "glyph_side");

  EXPECT_EQ(LitPixels(draw(flat, 180)), 0);
  EXPECT_EQ(LitPixels(draw(deep, 180)), flatFront);
}

TEST_F(GlyphListsOnMesa, RequestsThatCannotBeCompiledAreRefused) {
  EXPECT_FALSE(GenerateGlyphLists(*font, 0, 1, 0, 0, 0.2f));
  EXPECT_FALSE(GenerateGlyphLists(*font, 200, 57, m_Base, 0, 0.2f));
  EXPECT_FALSE(GenerateGlyphLists(*font, -1, 1, m_Base, 0, 0.2f));
  EXPECT_FALSE(GenerateGlyphLists(*font, 0, 1, m_Base, 0, -0.1f));
  GL.glNewList(m_Base + 10, GL_COMPILE);
  EXPECT_FALSE(GenerateGlyphLists(*font, 'A', 1, m_Base, 0, 0.2f));
  GL.glEndList();
  EXPECT_TRUE(GenerateGlyphLists(*font, 'A', 1, m_Base, 0, 0.2f));
}

} // namespace
