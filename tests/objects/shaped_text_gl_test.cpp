// Shaped Unicode text as a scene object on a real Mesa context: glyph meshes built once and
// shared, bevelled glyphs that are closed solids without overlaps, and the text drawn.
#include "tests/support/offscreen_context.h"
#include "tests/support/scene_fixtures.h"

#include "objects/glyph_bevel.h"
#include "objects/shaped_glyph_cache.h"
#include "objects/shaped_text.h"
#include "pictures/bitmap.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "scene/stage_viewer.h"
#include "tests/support/image_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

class ShapedTextOnMesa : public OffscreenSuite<16> {
protected:
  void TearDown() override { DiscardShapedGlyphCache(); }

  static void Draw(std::initializer_list<TGLShapedText *> texts) {
    TRenderContextInfo rci;
    for (TGLShapedText *text : texts) {
      text->EnterTransform(rci);
      text->LeaveTransform(rci);
    }
  }
};

TEST_F(ShapedTextOnMesa, EachGlyphIsBuiltOnceForEveryTextAndFrame) {
  // 300 distinct ideographs, each twice in each text.
  std::string ideographs;
  for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c)
    ideographs += Utf8(c);
  TSceneFixture f;
  auto &a = f.Add<TGLShapedText>();
  auto &b = f.Add<TGLShapedText>();
  a.SetText(ideographs + ideographs);
  b.SetText(ideographs);
  a.SetExtrusion(0.1f);
  b.SetExtrusion(0.1f);
  Draw({&a, &b});
  Draw({&a, &b});
  TShapedGlyphCache &cache = SharedShapedGlyphCache();
  EXPECT_EQ(a.Layout().Glyphs.size(), 600u);
  EXPECT_EQ(cache.BuildCount(), 300);
  EXPECT_EQ(cache.Count(), 300);

  // Another size is another mesh; a text change keeps the glyphs both texts still use.
  b.SetHeight(2);
  Draw({&a, &b});
  EXPECT_EQ(cache.Count(), 600);
  a.SetText(ideographs + "!");
  Draw({&a, &b});
  EXPECT_EQ(cache.BuildCount(), 601);
  f.Root->DestroyComponent(&a);
  EXPECT_EQ(cache.Count(), 300);
  b.ReleaseHandles(false);
  b.ReleaseHandles(false);
  EXPECT_EQ(cache.Count(), 0);
}

// Every directed edge of the triangles has its reverse exactly once: the surface is closed and
// consistently turned, with no crack and no T-junction.
::testing::AssertionResult IsClosed(const TGlyphSolid &solid) {
  using TPoint = std::tuple<float, float, float>;
  std::vector<TPoint> triangles;
  auto point = [](const TVector3 &v) { return TPoint{v[0], v[1], v[2]}; };
  for (const TGlyphBevelVertex &v : solid.Bevel)
    triangles.push_back(point(v.Position));
  for (std::size_t i = 0; i + 3 < solid.Walls.size() + 1; i += 4) {
    const TPoint q[4] = {point(solid.Walls[i].Position), point(solid.Walls[i + 1].Position),
                         point(solid.Walls[i + 2].Position), point(solid.Walls[i + 3].Position)};
    triangles.insert(triangles.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  }
  std::map<std::pair<TPoint, TPoint>, int> edges;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
    for (int k = 0; k < 3; ++k)
      ++edges[{triangles[i + k], triangles[i + (k + 1) % 3]}];
  for (const auto &[edge, count] : edges) {
    auto reverse = edges.find({edge.second, edge.first});
    if (count != 1 || reverse == edges.end() || reverse->second != 1) {
      const auto &[x, y, z] = edge.first;
      return ::testing::AssertionFailure() << "edge from (" << x << ", " << y << ", " << z << ") used " << count
                                           << " times, its reverse " << (reverse == edges.end() ? 0 : reverse->second);
    }
  }
  return ::testing::AssertionSuccess() << triangles.size() / 3 << " triangles";
}

// The area the front half covers, seen from +z: each point of the glyph once, nothing twice.
double FrontArea(const TGlyphSolid &solid) {
  double area = 0;
  for (std::size_t i = 0; i + 2 < solid.Bevel.size(); i += 3) {
    if (solid.Bevel[i].Position[2] < -solid.Extrusion / 2 || solid.Bevel[i + 1].Position[2] < -solid.Extrusion / 2 ||
        solid.Bevel[i + 2].Position[2] < -solid.Extrusion / 2)
      continue;
    const TVector3 &a = solid.Bevel[i].Position, &b = solid.Bevel[i + 1].Position, &c = solid.Bevel[i + 2].Position;
    area += ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
  }
  return area;
}

double FaceArea(const TGlyphSolid &solid) {
  double area = 0;
  for (std::size_t i = 0; i + 2 < solid.Face.size(); i += 3) {
    const TVector2 &a = solid.Face[i], &b = solid.Face[i + 1], &c = solid.Face[i + 2];
    area += ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
  }
  return area;
}

TEST_F(ShapedTextOnMesa, BevelledGlyphsAreClosedWithoutOverlapsAtAnySize) {
  struct TCase {
    const char *Family;
    const char *Text;
  };
  // Counters ('8', 'Ф', 'ש' in Hebrew, 'B'), thin strokes ('i', '/' in a light face), an
  // ideograph with many strokes.
  const TCase glyphs[] = {{"DejaVu Sans", "8"},          {"DejaVu Sans", "Ф"},     {"DejaVu Sans", "ש"},
                          {"DejaVu Serif", "B"},         {"DejaVu Sans", "i"},     {"DejaVu Sans Light", "/"},
                          {"Droid Sans Fallback", "鬱"}, {"Noto Sans Arabic", "ج"}};
  struct TBevel {
    float Scale, Depth;
    int Segments;
  };
  // A chamfer, a round, and a bevel deeper than the thin strokes are wide.
  const TBevel bevels[] = {{1, 0.02f, 1}, {1, 0.03f, 4}, {0.05f, 0.01f, 3}};
  TTextShaper &shaper = SharedTextShaper();
  TGlyphTessellator tessellator;
  for (const TCase &c : glyphs) {
    TTextLayoutOptions options;
    options.Face.Family = c.Family;
    const TTextLayout layout = shaper.Layout(c.Text, options);
    ASSERT_EQ(layout.Glyphs.size(), 1u) << c.Text;
    for (const TBevel &bevel : bevels) {
      SCOPED_TRACE(std::string(c.Family) + " " + c.Text + " depth " + std::to_string(bevel.Depth) + " segments " +
                   std::to_string(bevel.Segments) + " scale " + std::to_string(bevel.Scale));
      TShapedGlyphKey key{layout.Glyphs[0].Face, layout.Glyphs[0].Glyph,    bevel.Scale,   1.0f / 512,
                          0.2f * bevel.Scale,    bevel.Depth * bevel.Scale, bevel.Segments};
      const std::optional<TGlyphSolid> solid = BuildShapedGlyphSolid(shaper, tessellator, key);
      ASSERT_TRUE(solid);
      ASSERT_FALSE(solid->Bevel.empty());
      EXPECT_TRUE(IsClosed(*solid));
      key.BevelDepth = 0;
      const std::optional<TGlyphSolid> flat = BuildShapedGlyphSolid(shaper, tessellator, key);
      ASSERT_TRUE(flat);
      EXPECT_NEAR(FrontArea(*solid), FaceArea(*flat), 2e-3 * FaceArea(*flat));
      // The bevel lights like the face it turns from: every front normal leans towards +z.
      for (const TGlyphBevelVertex &v : solid->Bevel) {
        if (v.Position[2] > -solid->Extrusion / 2) {
          ASSERT_GE(v.Normal[2], 0.0f);
        }
      }
    }
  }
}

TEST(ShapedTextScene, SeveralScriptsDrawLitAndBevelled) {
  TSceneFixture f;
  auto &viewer = *f.Root->CreateComponent<TGLStageViewer>();
  auto &camera = f.Add<TGLCamera>(&f.Scene.CamerasRoot());
  viewer.SetCamera(&camera);
  viewer.SetBackgroundColor(clBlack);
  viewer.AttachOffscreen(128, 128);
  camera.Position().SetPointXYZ(0, -0.5f, 9);
  f.Add<TGLLightSource>().Position().SetPointXYZ(2, 2, 10);
  auto &text = f.Add<TGLShapedText>();
  text.SetText("Aa Жж\nשלום 12\n漢字");
  text.SetHeight(0.6f);
  text.SetExtrusion(0.2f);
  text.SetBevelDepth(0.04f);
  text.SetBevelSegments(3);
  text.Material().FrontProperties().Diffuse().SetColorVector({0.9f, 0.8f, 0.2f, 1});
  viewer.PaintFrame();
  std::vector<std::uint8_t> rgba;
  viewer.ReadOffscreenPixels(rgba);
  int lit = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    lit += rgba[i] > 100 && rgba[i + 1] > 80 && rgba[i + 2] < 90;
  EXPECT_GT(lit, 600);
  EXPECT_LT(lit, 128 * 128 / 2);
  EXPECT_EQ(text.Layout().LineCount, 3u);
  EXPECT_TRUE(text.Layout().Warnings.empty());
  f.Root.reset();
  EXPECT_EQ(SharedShapedGlyphCache().Count(), 0);
  DiscardShapedGlyphCache();
}

// Glyph states on a lit scene: a text coloured glyph by glyph leaves the material as it found
// it for the next text, and a text changed while its glyphs were away from rest is drawn as
// changed once they come back to it.
TEST(ShapedTextScene, GlyphStatesLeaveTheMaterialAndTheListTrue) {
  TSceneFixture f;
  auto &viewer = *f.Root->CreateComponent<TGLStageViewer>();
  auto &camera = f.Add<TGLCamera>(&f.Scene.CamerasRoot());
  viewer.SetCamera(&camera);
  viewer.SetBackgroundColor(clBlack);
  viewer.AttachOffscreen(128, 128);
  camera.Position().SetPointXYZ(0, 0, 9);
  f.Add<TGLLightSource>().Position().SetPointXYZ(0, 0, 20);
  auto &top = f.Add<TGLShapedText>();
  auto &bottom = f.Add<TGLShapedText>();
  top.SetText("HH");
  bottom.SetText("HH");
  top.Position().SetPointXYZ(0, 0.3f, 0);
  bottom.Position().SetPointXYZ(0, -1.3f, 0);
  // Counts lit pixels of the upper and the lower half that are red, and all lit ones.
  struct TCount {
    int Red = 0, Lit = 0;
  };
  auto count = [&](bool upper) {
    viewer.PaintFrame();
    std::vector<std::uint8_t> rgba;
    viewer.ReadOffscreenPixels(rgba);
    TCount c;
    for (int y = upper ? 64 : 0; y < (upper ? 128 : 64); ++y)
      for (int x = 0; x < 128; ++x) {
        const std::uint8_t *p = &rgba[(static_cast<std::size_t>(y) * 128 + x) * 4];
        if (p[0] + p[1] + p[2] < 90)
          continue;
        ++c.Lit;
        c.Red += p[0] > 2 * p[1] + 20;
      }
    return c;
  };
  const int atRest = count(true).Lit;
  ASSERT_GT(atRest, 100);
  top.BeginGlyphStates();
  for (TGlyphState &state : top.GlyphStates(TGlyphUnit::guGlyph)) {
    state.Color = {1, 0, 0, 1};
    state.HasColor = true;
  }
  top.EndGlyphStates();
  EXPECT_GT(count(true).Red, atRest * 9 / 10);
  EXPECT_EQ(count(false).Red, 0) << "the lower text keeps its own material";

  top.SetText("HHHH");
  EXPECT_GT(count(true).Lit, atRest * 3 / 2);
  top.BeginGlyphStates();
  top.EndGlyphStates();
  const TCount back = count(true);
  EXPECT_EQ(back.Red, 0);
  EXPECT_GT(back.Lit, atRest * 3 / 2) << "four glyphs from the list, not the two it held before";
  f.Root.reset();
  DiscardShapedGlyphCache();
}

} // namespace

namespace {

// The ink of a picture, cut to its bounding box and resampled to a fixed grid, so that two
// drawings of one line at different scales can be laid on each other.
constexpr int MaskWidth = 240, MaskHeight = 40;
using TMask = std::vector<bool>;

TMask InkMask(const TImage &image, bool inkIsDark) {
  auto ink = [&](int x, int y) {
    const std::uint8_t *p = image.At(x, y);
    const int light = (p[0] + p[1] + p[2]) / 3;
    return inkIsDark ? light < 128 : light >= 128;
  };
  int left = image.Width, right = -1, top = image.Height, bottom = -1;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      if (ink(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  TMask mask(static_cast<std::size_t>(MaskWidth) * MaskHeight, false);
  if (right < left)
    return mask;
  EXPECT_TRUE(left > 0 && top > 0 && right < image.Width - 1 && bottom < image.Height - 1) << "ink at the border";
  for (int my = 0; my < MaskHeight; ++my)
    for (int mx = 0; mx < MaskWidth; ++mx) {
      const int x = left + (2 * mx + 1) * (right - left + 1) / (2 * MaskWidth);
      const int y = top + (2 * my + 1) * (bottom - top + 1) / (2 * MaskHeight);
      mask[static_cast<std::size_t>(my) * MaskWidth + mx] = ink(x, y);
    }
  return mask;
}

// Shared ink over all ink: 1 for the same silhouette.
double Overlap(const TMask &a, const TMask &b) {
  int both = 0, either = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    both += a[i] && b[i];
    either += a[i] || b[i];
  }
  return either == 0 ? 0 : static_cast<double>(both) / either;
}

// hb-view's picture of text in the face file, black on white.
TImage HbView(const TFaceInfo &face, const TShapedRun &run, const std::string &text) {
  char textFile[] = "/tmp/titlefly_hbview_XXXXXX";
  const int fd = mkstemp(textFile);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  const std::string picture = std::string(textFile) + ".png";
  const std::string command = "hb-view --font-funcs=ot --language=und --font-size=96 --margin=16 --direction=" +
                              std::string(run.RightToLeft ? "rtl" : "ltr") +
                              " --face-index=" + std::to_string(face.Match.Index) + " --text-file=" + textFile +
                              " --output-format=png --output-file=" + picture + " '" + face.Match.File + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  TBitmap bitmap;
  bitmap.LoadFromFile(picture);
  unlink(textFile);
  unlink(picture.c_str());
  return ImageFromBitmap(bitmap);
}

// A line drawn front-on in white on black, without perspective, against hb-view's drawing of
// the same text in the same face file: the same glyphs in the same places give the same
// silhouette (reordered, unjoined or unshaped text would not).
TEST(ShapedTextScene, AShapedLineHasTheSilhouetteHbViewDraws) {
  const struct {
    const char *Name, *Family, *Text;
  } cases[] = {
      {"kerned Latin", "DejaVu Sans", "AVATAR Type"},
      {"joined Arabic", "Noto Sans Arabic",
       "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"},
      {"Devanagari", "Noto Sans Devanagari",
       "\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E"},
      {"Thai", "Noto Sans Thai", "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TSceneFixture f;
    auto &viewer = *f.Root->CreateComponent<TGLStageViewer>();
    auto &camera = f.Add<TGLCamera>(&f.Scene.CamerasRoot());
    camera.SetCameraStyle(TGLCameraStyle::csOrthogonal);
    camera.SetFocalLength(12); // a view 8.3 units across
    camera.Position().SetPointXYZ(0, 0, 10);
    viewer.SetCamera(&camera);
    viewer.SetBackgroundColor(clBlack);
    viewer.AttachOffscreen(960, 240);
    auto &text = f.Add<TGLShapedText>();
    text.SetFontFamily(c.Family);
    text.SetText(c.Text);
    text.SetExtrusion(0.01f);
    text.Material().FrontProperties().Diffuse().SetColorVector({0, 0, 0, 1});
    text.Material().FrontProperties().Ambient().SetColorVector({0, 0, 0, 1});
    text.Material().FrontProperties().Emission().SetColorVector({1, 1, 1, 1});
    text.Position().SetY(-0.3f);
    viewer.PaintFrame();
    TBitmap drawn;
    viewer.ReadOffscreenPicture(drawn);
    const TTextLayout &layout = text.Layout();
    ASSERT_EQ(layout.Runs.size(), 1u);
    const TFaceInfo &face = SharedTextShaper().Face(layout.Runs[0].Face);
    EXPECT_EQ(face.Match.Family, c.Family);
    const TMask ours = InkMask(ImageFromBitmap(drawn), false);
    const TMask theirs = InkMask(HbView(face, layout.Runs[0], c.Text), true);
    // Antialiased and hinted against aliased: the same line overlaps by 0.82-0.89 here.
    EXPECT_GT(Overlap(ours, theirs), 0.75);
    // The measure tells lines apart: the same glyphs laid out in the other direction overlap
    // by 0.18-0.43.
    TShapedRun flipped = layout.Runs[0];
    flipped.RightToLeft = !flipped.RightToLeft;
    EXPECT_LT(Overlap(ours, InkMask(HbView(face, flipped, c.Text), true)), 0.6);
  }
  DiscardShapedGlyphCache();
}

} // namespace
