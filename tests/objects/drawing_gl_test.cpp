// Lines and polygons on Mesa: their geometry through the recording table in front of a real
// tessellator, and whole off-screen frames compared with small reference pictures.
//
// The references are in references/ (see tests/support/image_compare.h).
#include "objects/drawing_classes.h"
#include "objects/lines.h"
#include "objects/polygon.h"
#include "opengl/texture_coordinate_routing.h"
#include "scene/camera.h"
#include "scene/direct_opengl.h"
#include "scene/light_source.h"
#include "scene/scene_classes.h"
#include "scene/stage.h"
#include "scene/stage_viewer.h"
#include "tests/support/image_compare.h"
#include "tests/support/offscreen_context.h"
#include "tests/support/recording_gl.h"
#include "tests/support/scene_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
    // The nodes run counter-clockwise about +z: the top faces +z, the bottom -z.
    std::vector<std::string> normals;
    if (c.parts.Contains(ppTop))
      normals.push_back("glNormal3fv([0, 0, 1])");
    if (c.parts.Contains(ppBottom))
      normals.push_back("glNormal3fv([-0, -0, -1])");
    EXPECT_EQ(rec.CallsTo("glNormal3fv"), normals);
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

// The markers' colour is compiled into the lines' list; once the list replays, the grey square
// drawn next must send its own colours again rather than trust the cache.
TEST(DrawingOnMesa, AnObjectAfterDodecahedronMarkersKeepsItsMaterialFrameAfterFrame) {
  TDrawingScene s;
  auto &light = s.Add<TGLLightSource>();
  light.SetLightStyle(TLightStyle::lsOmni);
  light.Position().SetPointXYZ(0, 0, 20);
  auto &lines = s.Add<TLines>();
  AddNodes(lines.Nodes(), {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}});
  lines.NodeColor().SetColorVector({1, 0, 0, 1});
  lines.SetNodesAspect(TLineNodesAspect::lnaDodecahedron);
  lines.SetNodeSize(0.2f);
  auto &grey = s.Add<TTestQuad>();
  grey.Position().SetY(-0.4f);
  for (int frame = 1; frame <= 3; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const auto rgb = s.Frame();
    const std::uint8_t *marker = TDrawingScene::At(rgb, 32 - 19, 32 - 19);
    EXPECT_GT(marker[0], 100) << "the marker is red";
    EXPECT_LT(marker[1], 20);
    const std::uint8_t *at = TDrawingScene::At(rgb, 32, 32 + 15);
    const int square[3] = {at[0], at[1], at[2]};
    EXPECT_GT(square[0], 150);
    EXPECT_EQ(square[1], square[0]) << "the square stays grey";
    EXPECT_EQ(square[2], square[0]);
  }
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

// A polygon is lit by its own plane's normal, whatever normal the object drawn before it left:
// its top face (counter-clockwise nodes, seen from the camera) towards the camera, its bottom
// face the other way.
TEST(DrawingOnMesa, APolygonIsLitByItsOwnNormalWhateverWasDrawnBeforeIt) {
  struct View {
    const char *name;
    float eye, light; // z of the camera and of the light, on either side of the polygon
    bool lit;
  };
  const View views[] = {
      {"top face, light in front", 10, 20, true},
      {"top face, light behind", 10, -20, false},
      {"bottom face, light on its side", -10, -20, true},
  };
  const std::array<float, 3> leftNormals[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}};
  for (const View &v : views) {
    SCOPED_TRACE(v.name);
    std::array<int, 3> first{};
    for (const auto &left : leftNormals) {
      SCOPED_TRACE(testing::PrintToString(left) + " left behind");
      TDrawingScene s;
      auto &light = s.Add<TGLLightSource>();
      light.SetLightStyle(TLightStyle::lsOmni);
      light.Position().SetPointXYZ(0, 0, v.light);
      auto &before = s.Add<TDirectOpenGL>();
      before.OnRender = [&left](TRenderContextInfo &) { GL.glNormal3f(left[0], left[1], left[2]); };
      auto &polygon = s.Add<TPolygon>();
      AddNodes(polygon.Nodes(), {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
      for (TGLFaceProperties *face : {&polygon.Material().FrontProperties(), &polygon.Material().BackProperties()})
        face->Diffuse().SetColorVector({0.2f, 0.7f, 0.9f, 1});
      s.Camera.Position().SetPointXYZ(0, 0, v.eye);
      s.Camera.Direction().SetVectorXYZ(0, 0, v.eye > 0 ? -1 : 1);
      const auto frame = s.Frame();
      const std::uint8_t *at = TDrawingScene::At(frame, 32, 32);
      const std::array<int, 3> pixel = {at[0], at[1], at[2]};
      if (v.lit) {
        EXPECT_GT(pixel[2], 200) << testing::PrintToString(pixel);
        EXPECT_GT(pixel[1], 150) << testing::PrintToString(pixel);
      } else {
        EXPECT_LT(pixel[2], 40) << testing::PrintToString(pixel);
      }
      if (&left == &leftNormals[0])
        first = pixel;
      EXPECT_EQ(pixel, first) << "the same as after the first normal";
    }
  }
}
