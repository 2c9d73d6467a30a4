// The ready-made objects drawn by a whole viewer frame on Mesa, one picture per family, each
// compared with its reference in references/ (see tests/support/image_compare.h).
#include "objects/arrow_line.h"
#include "objects/cylinders.h"
#include "objects/disk.h"
#include "objects/dodecahedron.h"
#include "objects/dummy_cube.h"
#include "objects/frustum.h"
#include "objects/plane.h"
#include "objects/primitive_classes.h"
#include "objects/sphere.h"
#include "objects/sprite.h"
#include "objects/teapot.h"
#include "objects/torus.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "scene/stage_viewer.h"
#include "tests/support/image_compare.h"
#include "tests/support/scene_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;
// A pixel differs when one of its channels is further off than 40; a picture may have a few
// such pixels along its edges, where rasterisers are free to differ.
constexpr TImageThresholds kLimits{.Outlier = 40, .Outliers = 48};

// Four cells of a 2 x 2 grid, each about one unit across, seen from 14 units away; one white
// light above and to the right of the camera; a dark blue background.
struct TFamilyScene : TSceneFixture {
  TFamilyScene() {
    RegisterPrimitiveClasses();
    Viewer.SetBackgroundColor(0x401010);
    Viewer.SetCamera(&Camera);
    Viewer.AttachOffscreen(kSize, kSize);
    Camera.Position().SetPointXYZ(0, 0, 14);
    Light.SetLightStyle(TLightStyle::lsOmni);
    Light.Position().SetPointXYZ(8, 10, 20);
  }

  // Placed in cell 0..3 (top left, top right, bottom left, bottom right), in a colour, turned
  // a little so that its depth shows.
  template <class T> T &Place(int cell, const TVector4 &colour) {
    T &node = Add<T>();
    node.Position().SetPointXYZ(cell % 2 ? 0.6f : -0.6f, cell < 2 ? 0.6f : -0.6f, 0);
    node.SetPitchAngle(20);
    node.SetTurnAngle(-30);
    node.Material().FrontProperties().Diffuse().SetColorVector(colour);
    return node;
  }

  // RGB, top row first.
  std::vector<std::uint8_t> Frame() {
    Viewer.PaintFrame();
    std::vector<std::uint8_t> rgba;
    Viewer.ReadOffscreenPixels(rgba);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(kSize * kSize * 3);
    for (int y = kSize - 1; y >= 0; --y)
      for (int x = 0; x < kSize; ++x)
        for (int c = 0; c < 3; ++c)
          rgb.push_back(rgba[(static_cast<std::size_t>(y) * kSize + x) * 4 + c]);
    return rgb;
  }

  TGLStageViewer &Viewer = *Root->CreateComponent<TGLStageViewer>();
  TGLCamera &Camera = Add<TGLCamera>(&Scene.CamerasRoot());
  TGLLightSource &Light = Add<TGLLightSource>();
};

constexpr TVector4 kRed{0.9f, 0.2f, 0.2f, 1};
constexpr TVector4 kGreen{0.2f, 0.9f, 0.2f, 1};
constexpr TVector4 kYellow{0.9f, 0.9f, 0.2f, 1};
constexpr TVector4 kCyan{0.2f, 0.8f, 0.9f, 1};

void ExpectLikeReference(const std::vector<std::uint8_t> &rgb, const std::string &family) {
  EXPECT_TRUE(MatchesReference(TImage{kSize, kSize, rgb}, "objects", family, kLimits));
}

} // namespace

TEST(PrimitivesOnMesa, FlatObjects) {
  TFamilyScene s;
  auto &plane = s.Place<TPlane>(0, kRed);
  plane.SetWidth(0.9f);
  plane.SetHeight(0.6f);
  auto &sprite = s.Place<TSprite>(1, kGreen);
  sprite.SetWidth(0.8f);
  sprite.SetHeight(0.4f);
  sprite.SetRotation(45);
  auto &cube = s.Place<TDummyCube>(2, kYellow);
  cube.SetVisibleAtRunTime(true);
  cube.SetCubeSize(0.7f);
  cube.EdgeColor().SetColorVector({1, 1, 0, 1});
  // A hidden dummy cube draws nothing of its own, only its child.
  auto &group = s.Place<TDummyCube>(3, kCyan);
  s.Add<TPlane>(&group).Material().FrontProperties().Diffuse().SetColorVector(kCyan);
  ExpectLikeReference(s.Frame(), "flat_objects");
}

TEST(PrimitivesOnMesa, Polyhedra) {
  TFamilyScene s;
  auto &frustum = s.Place<TFrustrum>(0, kRed);
  frustum.Position().SetY(0.3f);
  frustum.Scale().SetVectorXYZ(0.8f, 0.8f, 0.8f);
  frustum.SetPitchAngle(-25);
  s.Place<TDodecahedron>(1, kGreen);
  auto &torus = s.Place<TTorus>(2, kYellow);
  torus.SetPitchAngle(-50);
  s.Place<TTeapot>(3, kCyan);
  ExpectLikeReference(s.Frame(), "polyhedra");
}

TEST(PrimitivesOnMesa, SpheresAndDisks) {
  TFamilyScene s;
  s.Place<TSphere>(0, kRed).SetRadius(0.45f);
  // A quarter cut away, its top closed flat and its bottom by a cone to the centre.
  auto &cut = s.Place<TSphere>(1, kGreen);
  cut.SetRadius(0.45f);
  cut.SetStop(270);
  cut.SetTop(50);
  cut.SetBottom(-40);
  cut.SetTopCap(TCapType::ctFlat);
  cut.SetBottomCap(TCapType::ctCenter);
  s.Place<TDisk>(2, kYellow).SetInnerRadius(0.2f);
  auto &sector = s.Place<TDisk>(3, kCyan);
  sector.SetStartAngle(30);
  sector.SetSweepAngle(240);
  ExpectLikeReference(s.Frame(), "spheres_and_disks");
}

TEST(PrimitivesOnMesa, CylindersConesAndArrows) {
  TFamilyScene s;
  auto &cone = s.Place<TCone>(0, kRed);
  cone.SetHeight(0.8f);
  cone.SetBottomRadius(0.35f);
  auto &cylinder = s.Place<TCylinder>(1, kGreen);
  cylinder.SetHeight(0.8f);
  cylinder.SetTopRadius(0.2f);
  cylinder.SetBottomRadius(0.35f);
  auto &annulus = s.Place<TAnnulus>(2, kYellow);
  annulus.SetHeight(0.6f);
  annulus.SetTopRadius(0.4f);
  annulus.SetBottomRadius(0.4f);
  annulus.SetPitchAngle(50);
  auto &arrow = s.Place<TArrowLine>(3, kCyan);
  arrow.SetHeight(0.6f);
  arrow.SetParts(TArrowLineParts::All());
  arrow.SetTopArrowHeadHeight(0.2f);
  arrow.SetBottomArrowHeadHeight(0.2f);
  arrow.SetTurnAngle(-70);
  ExpectLikeReference(s.Frame(), "cylinders_cones_and_arrows");
}
