// Lines and polygons on Mesa: their geometry through the recording table in front of a real
// tessellator, and whole off-screen frames compared with small reference pictures.
//
// The references are in references/ (see tests/support/image_compare.h).
#include "objects/drawing_classes.h"
#include "objects/lines.h"
#include "objects/polygon.h"
#include "opengl/xopengl.h"
#include "scene/camera.h"
#include "scene/scene_classes.h"
#include "scene/stage.h"
#include "scene/stage_viewer.h"
#include "tests/support/image_compare.h"
#include "tests/support/offscreen_context.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;

template <class Nodes> void AddNodes(Nodes &nodes, std::initializer_list<TVector3> points) {
  for (const TVector3 &p : points) {
    auto &node = nodes.Add();
    node.SetX(p[0]);
    node.SetY(p[1]);
    node.SetZ(p[2]);
  }
}

// A square of side 1.4 with a square hole of side 0.6, as one outline: around the outside
// counter-clockwise, along a zero-width cut to the hole, around the hole clockwise, back
// along the cut.
void AddSquareWithHole(TGLNodes &nodes) {
  AddNodes(nodes, {{-0.7f, -0.7f, 0},
                   {0.7f, -0.7f, 0},
                   {0.7f, 0.7f, 0},
                   {-0.7f, 0.7f, 0},
                   {-0.7f, -0.7f, 0},
                   {-0.3f, -0.3f, 0},
                   {-0.3f, 0.3f, 0},
                   {0.3f, 0.3f, 0},
                   {0.3f, -0.3f, 0},
                   {-0.3f, -0.3f, 0}});
}

// An off-screen viewer looking down -z from 10 units away (about ±0.85 units in view) at a
// black background, with no light: what is drawn shows its own colours.
struct TDrawingScene {
  TDrawingScene() {
    RegisterSceneClasses();
    RegisterDrawingClasses();
    Scene.CamerasRoot().AttachChild(&Camera);
    Viewer.SetBackgroundColor(0x000000);
    Viewer.SetCamera(&Camera);
    Viewer.AttachOffscreen(kSize, kSize);
    Camera.Position().SetPointXYZ(0, 0, 10);
  }
  ~TDrawingScene() {
    if (::testing::Test::HasFailure() && !Last.empty())
      KeepPicture(TImage{kSize, kSize, Last}, "objects",
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  template <class T> T &Add() {
    T *node = Root->CreateComponent<T>();
    Scene.ObjectsRoot().AttachChild(node);
    return *node;
  }

  // RGB rows, top row first.
  std::vector<std::uint8_t> Frame() {
    Viewer.PaintFrame();
    std::vector<std::uint8_t> rgba;
    Viewer.ReadOffscreenPixels(rgba);
    Last.clear();
    for (int y = kSize - 1; y >= 0; --y)
      for (int x = 0; x < kSize; ++x)
        for (int c = 0; c < 3; ++c)
          Last.push_back(rgba[(static_cast<std::size_t>(y) * kSize + x) * 4 + c]);
    return Last;
  }

  static const std::uint8_t *At(const std::vector<std::uint8_t> &rgb, int x, int y) {
    return &rgb[(static_cast<std::size_t>(y) * kSize + x) * 3];
  }

  // Pixels whose channels differ by more than 48 from the reference are outliers; up to 1 in
  // 200 may be (edges of lines and polygons are where rasterisers round differently).
  void ExpectLooksLike(const std::string &reference) const {
    EXPECT_TRUE(MatchesReference(TImage{kSize, kSize, Last}, "objects", reference,
                                 {.Outlier = 48, .Outliers = kSize * kSize / 200}));
  }

  std::unique_ptr<TComponent> Root = std::make_unique<TComponent>(nullptr);
  TGLStage &Scene = *Root->CreateComponent<TGLStage>();
  TGLStageViewer &Viewer = *Root->CreateComponent<TGLStageViewer>();
  TGLCamera &Camera = *Root->CreateComponent<TGLCamera>();
  std::vector<std::uint8_t> Last;
};

using Polygon = OffscreenSuite<16>;

} // namespace

// Triangles in the recorded geometry, whichever primitives GLU grouped them in.
std::size_t Triangles(const RecordingGL &rec) {
  std::size_t triangles = 0, inPrimitive = 0;
  bool separate = false;
  for (const std::string &call : rec.Calls()) {
    if (call.starts_with("glBegin(")) {
      separate = call == "glBegin(GL_TRIANGLES)";
      inPrimitive = 0;
    } else if (call.starts_with("glVertex3fv(")) {
      ++inPrimitive;
      if (separate ? inPrimitive % 3 == 0 : inPrimitive >= 3)
        ++triangles;
    }
  }
  return triangles;
}

TEST_F(Polygon, EachPartIsTheOutlineTessellatedWithTextureCoordinates) {
  struct Case {
    TPolygonParts parts;
    TLineSplineMode mode;
    std::size_t tessellations;
    std::size_t triangles; // an outline of n points makes n − 2
  };
  using enum TPolygonPart;
  const Case cases[] = {
      {{ppTop}, TLineSplineMode::lsmLines, 1, 2},
      {{ppBottom}, TLineSplineMode::lsmLines, 1, 2},
      {{ppTop, ppBottom}, TLineSplineMode::lsmLines, 2, 4},
      {{ppTop}, TLineSplineMode::lsmCubicSpline, 1, 3 * 10 + 1 - 2},
  };
  TComponent root(nullptr);
  auto &polygon = *root.CreateComponent<TPolygon>();
  AddNodes(polygon.Nodes(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.parts.ToString() + (c.mode == TLineSplineMode::lsmLines ? " straight" : " spline"));
    polygon.SetParts(c.parts);
    polygon.SetSplineMode(c.mode);
    RecordingGL rec(RecordingGL::TMode::Forward);
    RouteTexCoordsPlain(); // the recording table's, while it lives
    TRenderContextInfo rci;
    polygon.EmitGeometry(rci);
    RouteTexCoordsNowhere();
    ASSERT_EQ(GL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(rec.Count("gluNewTess"), c.tessellations);
    EXPECT_EQ(rec.Count("glNormal3fv"), 0u) << "no normal is sent";
    EXPECT_EQ(Triangles(rec), c.triangles);
    const std::vector<std::string> texCoords = rec.CallsTo("glTexCoord2f");
    ASSERT_EQ(texCoords.size(), rec.Count("glVertex3fv"));
    if (c.mode == TLineSplineMode::lsmLines) {
      for (const char *corner :
           {"glTexCoord2f(0, 0)", "glTexCoord2f(1, 0)", "glTexCoord2f(1, 1)", "glTexCoord2f(0, 1)"})
        EXPECT_NE(std::find(texCoords.begin(), texCoords.end(), corner), texCoords.end()) << corner;
    }
  }
}

TEST(DrawingOnMesa, LinesWithSplinesNodeColoursAndMarkers) {
  TDrawingScene s;
  auto &curve = s.Add<TLines>();
  AddNodes(curve.Nodes(), {{-0.7f, -0.5f, 0}, {-0.2f, 0.5f, 0}, {0.2f, -0.5f, 0}, {0.7f, 0.5f, 0}});
  curve.Nodes().Items(0).Color().SetColorVector({1, 0, 0, 1});
  curve.Nodes().Items(1).Color().SetColorVector({0, 1, 0, 1});
  curve.Nodes().Items(3).Color().SetColorVector({1, 1, 0, 1});
  curve.SetSplineMode(TLineSplineMode::lsmCubicSpline);
  curve.SetOptions({TLinesOption::loUseNodeColorForLines});
  curve.SetLineWidth(2);
  curve.SetNodesAspect(TLineNodesAspect::lnaCube);
  curve.SetNodeSize(0.15f);
  auto &dashed = s.Add<TLines>();
  AddNodes(dashed.Nodes(), {{-0.75f, -0.75f, 0}, {0.75f, -0.75f, 0}});
  dashed.SetLinePattern(0xF0F0);
  dashed.SetNodesAspect(TLineNodesAspect::lnaInvisible);
  const auto frame = s.Frame();
  // The straight strip is white and dashed: along it both lit and dark pixels.
  int lit = 0, dark = 0;
  const int row = 32 + 28; // y = -0.75 lies 28 pixels below the centre
  for (int x = 8; x < 56; ++x)
    (TDrawingScene::At(frame, x, row)[0] > 128 || TDrawingScene::At(frame, x, row - 1)[0] > 128 ? lit : dark) += 1;
  EXPECT_GT(lit, 10);
  EXPECT_GT(dark, 10);
  s.ExpectLooksLike("lines");
}

TEST(DrawingOnMesa, APolygonWithAHoleShowsItsTopFaceOnly) {
  TDrawingScene s;
  auto &polygon = s.Add<TPolygon>();
  AddSquareWithHole(polygon.Nodes());
  polygon.Material().FrontProperties().Emission().SetColorVector({1, 0.5f, 0, 1});
  polygon.Material().FrontProperties().Diffuse().SetColorVector({0, 0, 0, 1});
  polygon.Material().FrontProperties().Ambient().SetColorVector({0, 0, 0, 1});
  const auto frame = s.Frame();
  EXPECT_EQ(TDrawingScene::At(frame, 32, 32)[0], 0) << "the hole";
  EXPECT_GT(TDrawingScene::At(frame, 32, 8)[0], 200) << "the ring";
  EXPECT_EQ(TDrawingScene::At(frame, 2, 2)[0], 0) << "outside";
  s.ExpectLooksLike("polygon_with_hole");

  // With face culling on (the viewer's default) the bottom face alone is not seen from the
  // top side.
  polygon.SetParts({TPolygonPart::ppBottom});
  const auto bottom = s.Frame();
  EXPECT_EQ(TDrawingScene::At(bottom, 32, 8)[0], 0);
  s.Camera.Position().SetPointXYZ(0, 0, -10);
  s.Camera.Direction().SetVectorXYZ(0, 0, 1);
  EXPECT_GT(TDrawingScene::At(s.Frame(), 32, 8)[0], 200) << "but from below";
}
