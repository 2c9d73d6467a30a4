// Cube and mesh in whole viewer frames on Mesa: a lit textured cube shows each quarter of its
// picture where the texture coordinates put it and goes dark with inward normals; a mesh shows
// its vertex colours through colour material, or its material without it.
#include "objects/cube.h"
#include "objects/mesh.h"
#include "objects/solid_classes.h"

#include "materials/picture_image.h"
#include "pictures/bitmap.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "scene/stage_viewer.h"
#include "tests/support/scene_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;
using TPixel = std::array<int, 3>;
constexpr TPixel kBackground{128, 128, 128};

// A 64 x 64 view from (0, 0, 10) down -z, a point light behind the eye, a grey background.
struct TSolidView : TSceneFixture {
  TSolidView() {
    RegisterSolidClasses();
    Viewer.SetBackgroundColor(0x808080);
    Viewer.SetCamera(&Camera);
    Viewer.AttachOffscreen(kSize, kSize);
    Camera.Position().SetPointXYZ(0, 0, 10);
    Light.SetLightStyle(TLightStyle::lsOmni);
    Light.Position().SetPointXYZ(0, 0, 20);
  }

  // Pixel (x, y) of the last frame, y counted from the bottom.
  TPixel At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * kSize + x) * 4;
    return {m_Frame[i], m_Frame[i + 1], m_Frame[i + 2]};
  }

  void Frame() {
    Viewer.PaintFrame();
    Viewer.ReadOffscreenPixels(m_Frame);
  }

  // Leaves the last frame in the build folder when a test fails, to be looked at.
  ~TSolidView() {
    if (!testing::Test::HasFailure() || m_Frame.empty())
      return;
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::ofstream out(name + "-" + std::to_string(++s_Written) + ".ppm", std::ios::binary);
    out << "P6 " << kSize << " " << kSize << " 255\n";
    for (int y = kSize - 1; y >= 0; --y)
      for (int x = 0; x < kSize; ++x)
        for (int c = 0; c < 3; ++c)
          out.put(static_cast<char>(m_Frame[(static_cast<std::size_t>(y) * kSize + x) * 4 + c]));
  }

  TGLStageViewer &Viewer = *Root->CreateComponent<TGLStageViewer>();
  TGLCamera &Camera = Add<TGLCamera>(&Scene.CamerasRoot());
  TGLLightSource &Light = Add<TGLLightSource>();
  std::vector<std::uint8_t> m_Frame;
  static inline int s_Written = 0;
};

// Four quarters: red top left, green top right, blue bottom left, white bottom right.
void PaintQuarters(TBitmap &bitmap) {
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(2, 2);
  const std::uint8_t top[] = {0, 0, 255, 0, 255, 0}; // B, G, R
  const std::uint8_t bottom[] = {255, 0, 0, 255, 255, 255};
  std::copy(std::begin(top), std::end(top), bitmap.ScanLine(0));
  std::copy(std::begin(bottom), std::end(bottom), bitmap.ScanLine(1));
}

bool Bright(int v) { return v > 200; }
bool Dark(int v) { return v < 40; }

} // namespace

TEST(SolidsOnMesa, ALitTexturedCubeShowsEachQuarterOfItsPictureOnItsFrontFace) {
  for (TNormalDirection normals : {TNormalDirection::ndOutside, TNormalDirection::ndInside}) {
    SCOPED_TRACE(EnumName(normals));
    TSolidView view;
    auto &cube = view.Add<TCube>();
    cube.SetNormalDirection(normals);
    TGLMaterial &material = cube.Material();
    material.FrontProperties().Ambient().SetColorVector({0, 0, 0, 1});
    material.FrontProperties().Diffuse().SetColorVector({1, 1, 1, 1});
    TBitmap picture;
    PaintQuarters(picture);
    material.Texture().Image().Assign(&picture);
    material.Texture().SetMagFilter(TGLMagFilter::maNearest);
    material.Texture().SetTextureMode(TGLTextureMode::tmModulate);
    material.Texture().SetDisabled(false);
    view.Frame();

    // The front face spans about 40 pixels round the centre; each quarter's middle is 10
    // pixels off it.
    const TPixel topLeft = view.At(22, 42), topRight = view.At(42, 42);
    const TPixel bottomLeft = view.At(22, 22), bottomRight = view.At(42, 22);
    EXPECT_EQ(view.At(2, 2), kBackground) << "the background";
    if (normals == TNormalDirection::ndOutside) {
      EXPECT_TRUE(Bright(topLeft[0]) && Dark(topLeft[1]) && Dark(topLeft[2])) << testing::PrintToString(topLeft);
      EXPECT_TRUE(Dark(topRight[0]) && Bright(topRight[1]) && Dark(topRight[2])) << testing::PrintToString(topRight);
      EXPECT_TRUE(Dark(bottomLeft[0]) && Dark(bottomLeft[1]) && Bright(bottomLeft[2]))
          << testing::PrintToString(bottomLeft);
      EXPECT_TRUE(Bright(bottomRight[0]) && Bright(bottomRight[1]) && Bright(bottomRight[2]))
          << testing::PrintToString(bottomRight);
    } else {
      // Normals turned away from the light: the lit colour is black, and so is the picture
      // modulated by it.
      for (const TPixel &p : {topLeft, topRight, bottomLeft, bottomRight})
        EXPECT_TRUE(Dark(p[0]) && Dark(p[1]) && Dark(p[2])) << testing::PrintToString(p);
    }
  }
}

TEST(SolidsOnMesa, AMeshShowsVertexColoursThroughColourMaterialOrItsMaterialWithout) {
  enum class TSeen { Black, Material, Background };
  struct Case {
    const char *name;
    TMeshMode mode;
    TVertexMode vertexMode;
    TSeen seen;
  };
  const Case cases[] = {
      // The default vertices' colour (0, 0, 0, 0) takes the place of ambient and diffuse, and
      // the emission is reset: black.
      {"vertex colours", TMeshMode::mmTriangleStrip, TVertexMode::vmVNCT, TSeen::Black},
      {"material colours", TMeshMode::mmTriangleStrip, TVertexMode::vmVN, TSeen::Material},
      {"an incomplete quad", TMeshMode::mmQuads, TVertexMode::vmVN, TSeen::Background},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TSolidView view;
    auto &mesh = view.Add<TMesh>();
    mesh.SetMode(c.mode);
    mesh.SetVertexMode(c.vertexMode);
    mesh.Material().FrontProperties().Ambient().SetColorVector({0, 0, 0, 1});
    mesh.Material().FrontProperties().Diffuse().SetColorVector({1, 0, 0, 1});
    mesh.Material().FrontProperties().Emission().SetColorVector({0, 0.2f, 0, 1});
    view.Frame();
    // (1/3, 1/3, 1/3), the middle of the triangle, is 13 pixels right of and above the centre.
    const TPixel inside = view.At(45, 45);
    switch (c.seen) {
    case TSeen::Black:
      EXPECT_TRUE(Dark(inside[0]) && Dark(inside[1]) && Dark(inside[2])) << testing::PrintToString(inside);
      break;
    case TSeen::Material: // red diffuse plus the green emission
      EXPECT_TRUE(Bright(inside[0]) && inside[1] > 30 && inside[1] < 80 && Dark(inside[2]))
          << testing::PrintToString(inside);
      break;
    case TSeen::Background: EXPECT_EQ(inside, kBackground); break;
    }
    EXPECT_EQ(view.At(20, 20), kBackground) << "outside the triangle";
  }
}

// The mesh's list resets OpenGL's material for its colour material; once it replays, the next
// object with the same colours must send them again rather than trust the cache.
TEST(SolidsOnMesa, AnObjectAfterAColouredMeshKeepsItsMaterialFrameAfterFrame) {
  TSolidView view;
  auto &mesh = view.Add<TMesh>();
  auto &cube = view.Add<TCube>();
  cube.Position().SetPointXYZ(-0.5f, -0.5f, 0);
  for (TGLStageObject *node : {static_cast<TGLStageObject *>(&mesh), static_cast<TGLStageObject *>(&cube)}) {
    node->Material().FrontProperties().Ambient().SetColorVector({0, 0, 0, 1});
    node->Material().FrontProperties().Diffuse().SetColorVector({1, 0, 0, 1});
  }
  for (int frame = 1; frame <= 3; ++frame) {
    SCOPED_TRACE(frame);
    view.Frame();
    const TPixel onCube = view.At(12, 12);
    EXPECT_TRUE(Bright(onCube[0]) && Dark(onCube[1]) && Dark(onCube[2])) << testing::PrintToString(onCube);
  }
}
