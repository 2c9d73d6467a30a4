// Whole frames of a viewer drawing off-screen on Mesa: what the lit scene, its lights and its
// fog put into the pixels.
#include "tests/support/scene_fixtures.h"

#include "components/description.h"
#include "geometry/vector_math.h"
#include "materials/lib_material.h"
#include "materials/material_library.h"
#include "materials/picture_image.h"
#include "opengl/opengl_error.h"
#include "opengl/rendering_context.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "scene/stage_viewer.h"
#include "tests/support/warning_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;

using TPixel = std::array<int, 3>;

// A red square filling the middle of the view, a point light in front of it, a blue
// background: the scene every test below varies.
struct TLitScene : TSceneFixture {
  TLitScene() {
    Viewer.SetBackgroundColor(0xFF0000); // blue, as 0x00BBGGRR
    Viewer.SetCamera(&Camera);
    Viewer.AttachOffscreen(kSize, kSize);
    // At 64 pixels a 50 mm lens puts the near plane 5.9 units ahead.
    Camera.Position().SetPointXYZ(0, 0, 10);
    Light.SetLightStyle(TLightStyle::lsOmni);
    Light.Position().SetPointXYZ(0, 0, 20);
    Quad.Material().FrontProperties().Diffuse().SetColorVector({1, 0, 0, 1});
    Quad.Material().FrontProperties().Ambient().SetColorVector({0, 0, 0, 1});
  }

  std::vector<std::uint8_t> Frame() {
    Viewer.PaintFrame();
    std::vector<std::uint8_t> rgba;
    Viewer.ReadOffscreenPixels(rgba);
    Last = rgba;
    return rgba;
  }

  static TPixel At(const std::vector<std::uint8_t> &rgba, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * kSize + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }

  // Leaves the last frame in the build folder when a test fails, to be looked at.
  ~TLitScene() {
    if (!::testing::Test::HasFailure() || Last.empty())
      return;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::ofstream out(name + ".ppm", std::ios::binary);
    out << "P6 " << kSize << " " << kSize << " 255\n";
    for (int y = kSize - 1; y >= 0; --y)
      for (int x = 0; x < kSize; ++x)
        for (int c = 0; c < 3; ++c)
          out.put(static_cast<char>(Last[(static_cast<std::size_t>(y) * kSize + x) * 4 + c]));
  }

  TGLStageViewer &Viewer = *Root->CreateComponent<TGLStageViewer>();
  TGLCamera &Camera = Add<TGLCamera>(&Scene.CamerasRoot());
  TGLLightSource &Light = Add<TGLLightSource>();
  TTestQuad &Quad = Add<TTestQuad>();
  std::vector<std::uint8_t> Last;
};

} // namespace

TEST(SceneOnMesa, ALitObjectColoursItsPixelsAndTheBackgroundKeepsTheClearColour) {
  TLitScene s;
  const auto frame = s.Frame();
  const TPixel centre = TLitScene::At(frame, kSize / 2, kSize / 2);
  EXPECT_GT(centre[0], 200);
  EXPECT_LT(centre[1], 20);
  EXPECT_LT(centre[2], 20);
  EXPECT_EQ(TLitScene::At(frame, 1, 1), (TPixel{0, 0, 255}));
  // The near plane's half width of 0.5 lies 5.9 units ahead, so at distance 10 the view is
  // 0.85 units either side and the unit square covers about 19 of the 32 pixels.
  EXPECT_EQ(TLitScene::At(frame, kSize / 2 + 16, kSize / 2), centre);
  EXPECT_EQ(TLitScene::At(frame, kSize / 2 + 22, kSize / 2), (TPixel{0, 0, 255}));
  EXPECT_EQ(s.Quad.Emitted, 1);
}

// More samples than OpenGL offers fail; allowed fewer, the surface takes as many as OpenGL
// offers, and the edges of a turned square show them as colours between red and blue.
TEST(SceneOnMesa, OffscreenSamplesPastWhatOpenGLOffersFailOrTakeTheMost) {
  TLitScene s;
  s.Quad.SetRollAngle(20);
  const int offered = s.Viewer.MaxOffscreenSamples();
  ASSERT_GT(offered, 1);
  EXPECT_THROW(s.Viewer.AttachOffscreen(kSize, kSize, {offered + 1}), EOpenGLError);
  const auto mixedPixels = [&s] {
    const auto frame = s.Frame();
    int mixed = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const TPixel p = TLitScene::At(frame, x, y);
        mixed += p[0] > 30 && p[0] < 170 && p[2] > 30 && p[2] < 170;
      }
    return mixed;
  };
  s.Viewer.AttachOffscreen(kSize, kSize, {1});
  EXPECT_EQ(mixedPixels(), 0);
  s.Viewer.AttachOffscreen(kSize, kSize, {offered + 1, false, true});
  EXPECT_GT(mixedPixels(), 40);
}

TEST(SceneOnMesa, ALightMovedBehindTheObjectDarkensIt) {
  TLitScene s;
  const int lit = TLitScene::At(s.Frame(), kSize / 2, kSize / 2)[0];
  s.Light.Position().SetZ(-20);
  const int dark = TLitScene::At(s.Frame(), kSize / 2, kSize / 2)[0];
  EXPECT_GT(lit, 200);
  EXPECT_LT(dark, 60);
  // Switched off, the light gives nothing either.
  s.Light.Position().SetZ(20);
  s.Light.SetShining(false);
  EXPECT_LT(TLitScene::At(s.Frame(), kSize / 2, kSize / 2)[0], 60);
}

TEST(SceneOnMesa, FogTurnsAFarObjectTowardsTheFogColour) {
  TLitScene s;
  s.Quad.Position().SetZ(-4); // 14 units from the eye
  const TPixel clear = TLitScene::At(s.Frame(), kSize / 2, kSize / 2);
  s.Viewer.FogEnvironment().FogColor().SetColorVector({0, 1, 0, 1});
  s.Viewer.FogEnvironment().SetFogStart(1);
  s.Viewer.FogEnvironment().SetFogEnd(15);
  s.Viewer.SetFogEnable(true);
  const TPixel fogged = TLitScene::At(s.Frame(), kSize / 2, kSize / 2);
  EXPECT_GT(clear[0], 100);
  EXPECT_LT(fogged[0], clear[0] / 3);
  EXPECT_GT(fogged[1], 180);
  EXPECT_FALSE(s.Viewer.FogEnvironment().Changed());
}

bool Red(const TPixel &p) { return p[0] > 200 && p[1] < 20 && p[2] < 20; }

// Without the settings OpenGL's own fog (exponential, density 1) would swallow the quad.
TEST(SceneOnMesa, FogSettingsReachTheFirstAndEveryNewContext) {
  TLitScene s;
  s.Quad.Position().SetZ(-4); // 14 units from the eye, in linear fog from 10 to 1000
  s.Viewer.SetFogEnable(true);
  EXPECT_TRUE(Red(TLitScene::At(s.Frame(), kSize / 2, kSize / 2)));
  s.Viewer.AttachOffscreen(kSize, kSize);
  EXPECT_TRUE(Red(TLitScene::At(s.Frame(), kSize / 2, kSize / 2))) << "a new context";
}

// The colour's binary value is read without a change report; it is sent all the same.
TEST(SceneOnMesa, AFogColourReadFromADescriptionIsSent) {
  TLitScene s;
  s.Quad.Position().SetZ(-4);
  s.Viewer.FogEnvironment().SetFogStart(1);
  s.Viewer.FogEnvironment().SetFogEnd(15);
  s.Viewer.SetFogEnable(true);
  const TPixel black = TLitScene::At(s.Frame(), kSize / 2, kSize / 2);
  EXPECT_LT(black[1], 20);
  ReadDescription("object Viewer: TGLStageViewer\n"
                  "  FogEnvironment.FogColor.Color = {000000000000803F000000000000803F}\n"
                  "end\n",
                  s.Viewer);
  EXPECT_GT(TLitScene::At(s.Frame(), kSize / 2, kSize / 2)[1], 180);
}

// A material that ignores fog, drawn before a plain one, each on one half of the view. The
// viewer's render states must follow FogEnable switched after its context was made, or the
// material suspends fog that is not there (and leaves it on for the next object), or does not
// suspend fog that is.
TEST(SceneOnMesa, AMaterialIgnoringFogFollowsFogEnableSwitchedAtRunTime) {
  for (const bool fogAtCreation : {false, true}) {
    SCOPED_TRACE(fogAtCreation ? "fog on when the context was made" : "fog off when the context was made");
    TLitScene s;
    auto &plain = s.Add<TTestQuad>();
    s.Quad.Position().SetX(-0.5f);
    plain.Position().SetX(0.5f);
    plain.Material().Assign(&s.Quad.Material());
    s.Quad.Material().SetMaterialOptions({TMaterialOption::moIgnoreFog});
    s.Viewer.FogEnvironment().FogColor().SetColorVector({0, 1, 0, 1});
    s.Viewer.FogEnvironment().SetFogStart(0);
    s.Viewer.FogEnvironment().SetFogEnd(1);
    s.Viewer.SetFogEnable(fogAtCreation);
    s.Viewer.AttachOffscreen(kSize, kSize);
    s.Viewer.SetFogEnable(!fogAtCreation);
    const auto frame = s.Frame();
    const TPixel ignoring = TLitScene::At(frame, kSize / 2 - 8, kSize / 2);
    const TPixel other = TLitScene::At(frame, kSize / 2 + 8, kSize / 2);
    EXPECT_TRUE(Red(ignoring));
    if (fogAtCreation) {
      EXPECT_TRUE(Red(other)) << "fog stays off after the material";
    } else {
      EXPECT_GT(other[1], 200) << "the plain object is fogged";
    }
  }
}

// A red plane half see-through in front of a green one, listed first. Its blending comes from
// the library entry it names, so it must be drawn after the green plane for the green to show
// through; drawn first, its depth would hide the green.
TEST(SceneOnMesa, AnObjectDrawingWithABlendedLibraryEntryIsDrawnAfterTheOpaqueOnes) {
  enum class TWhen { linkedToBlendedEntry, entryTurnedBlendedAfterLinking };
  for (const TWhen when : {TWhen::linkedToBlendedEntry, TWhen::entryTurnedBlendedAfterLinking}) {
    SCOPED_TRACE(when == TWhen::linkedToBlendedEntry ? "linked to a blended entry" : "entry blended after linking");
    TLitScene s;
    s.Viewer.SetBackgroundColor(0x000000);
    auto &green = s.Add<TTestQuad>();
    green.Position().SetZ(-1);
    green.Material().FrontProperties().Diffuse().SetColorVector({0, 1, 0, 1});
    green.Material().FrontProperties().Ambient().SetColorVector({0, 0, 0, 1});
    auto &library = *s.Root->CreateComponent<TGLMaterialLibrary>();
    TGLLibMaterial &glass = library.Materials().Add();
    glass.SetName("Glass");
    glass.Material().FrontProperties().Diffuse().SetColorVector({1, 0, 0, 0.5f});
    glass.Material().FrontProperties().Ambient().SetColorVector({0, 0, 0, 1});
    if (when == TWhen::linkedToBlendedEntry)
      glass.Material().SetBlendingMode(TBlendingMode::bmTransparency);
    s.Quad.Material().SetMaterialLibrary(&library);
    s.Quad.Material().SetLibMaterialName("Glass");
    if (when == TWhen::entryTurnedBlendedAfterLinking)
      glass.Material().SetBlendingMode(TBlendingMode::bmTransparency);
    ASSERT_EQ(s.Quad.Material().BlendingMode(), TBlendingMode::bmOpaque) << "the object's own material";
    EXPECT_TRUE(s.Quad.IsBlended());
    const TPixel centre = TLitScene::At(s.Frame(), kSize / 2, kSize / 2);
    EXPECT_NEAR(centre[0], 128, 8);
    EXPECT_NEAR(centre[1], 127, 8) << "the green plane shows through";
    EXPECT_LT(centre[2], 8);
    // Unlinked, the object's own opaque material counts again.
    s.Quad.Material().SetLibMaterialName("");
    EXPECT_FALSE(s.Quad.IsBlended());
  }
}

// Freed with its parent's children, a light is destroyed inside its scene: only its own
// destructor can still reach its release, which switches the OpenGL light off.
TEST(SceneOnMesa, AFreedLightSwitchesItsOpenGLLightOff) {
  TLitScene s;
  auto &holder = s.Add<TTestQuad>();
  auto &light = s.Add<TGLLightSource>(&holder);
  s.Frame();
  auto lightOn = [&] {
    ActivateRenderingContext(s.Viewer.DC(), s.Viewer.RenderingContext());
    const bool on = GL.glIsEnabled(GL_LIGHT1);
    DeactivateRenderingContext();
    return on;
  };
  ASSERT_EQ(light.LightId(), static_cast<unsigned>(GL_LIGHT1));
  ASSERT_TRUE(lightOn());
  holder.FreeAllChildren();
  EXPECT_FALSE(lightOn());
}

TEST(SceneOnMesa, AViewerWithoutACameraClearsOnly) {
  TLitScene s;
  s.Viewer.SetCamera(nullptr);
  const auto frame = s.Frame();
  EXPECT_EQ(TLitScene::At(frame, kSize / 2, kSize / 2), (TPixel{0, 0, 255}));
  EXPECT_EQ(s.Quad.Emitted, 0);
}

// Settings that draw less than they seem to ask for say so, once an object, however many
// frames are drawn.
TEST(SceneOnMesa, SlipsThatDrawNothingAreWarnedOnceAnObject) {
  TLitScene s;
  s.Quad.SetName("Sign");
  TPicture picture;
  picture.Bitmap().SetSize(2, 2);
  dynamic_cast<TGLPersistentImage &>(s.Quad.Material().Texture().Image()).SetPicture(picture);
  auto &library = *s.Root->CreateComponent<TGLMaterialLibrary>();
  library.SetName("Library");
  auto &linked = s.Add<TTestQuad>();
  linked.SetName("Linked");
  linked.Material().SetMaterialLibrary(&library);
  linked.Material().SetLibMaterialName("Brass");
  auto &unlinked = s.Add<TTestQuad>();
  unlinked.SetName("Unlinked");
  unlinked.Material().SetLibMaterialName("Brass");
  TWarningCapture capture;
  s.Frame();
  s.Frame();
  s.Viewer.SetName("View");
  s.Viewer.SetCamera(nullptr);
  s.Frame();
  s.Frame();
  EXPECT_EQ(capture.Lines,
            (std::vector<std::string>{
                "Sign: the texture has a picture but is disabled, so it is not drawn (set Disabled to False)",
                "Linked: the material library entry \"Brass\" is not in Library, so the material's own settings "
                "are drawn",
                "Unlinked: the material library entry \"Brass\" has no library to come from (MaterialLibrary is "
                "not set), so the material's own settings are drawn",
                "View: it has no camera, so it draws only its background"}));
}

TEST(SceneOnMesa, TheContextHasItsFixedState) {
  TLitScene s;
  ActivateRenderingContext(s.Viewer.DC(), s.Viewer.RenderingContext());
  EXPECT_TRUE(GL.glIsEnabled(GL_NORMALIZE));
  EXPECT_TRUE(GL.glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(GL.glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(GL.glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(GL.glIsEnabled(GL_FOG));
  GLint depthFunc = 0;
  GL.glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LEQUAL);
  EXPECT_EQ(s.Viewer.QueryLimit(2), s.Viewer.MaxLights());
  EXPECT_GE(s.Viewer.MaxLights(), 8);
  EXPECT_GE(s.Viewer.QueryLimit(10), kSize);
  EXPECT_EQ(s.Viewer.QueryLimit(26), 0);
  DeactivateRenderingContext();
  EXPECT_TRUE(s.Viewer.RenderStates().Contains(TRenderState::rsNormalize));
}

TEST(SceneOnMesa, MonitorMeasuresFromTheSecondFrame) {
  TLitScene s;
  s.Viewer.SetMonitor(true);
  s.Frame();
  EXPECT_EQ(s.Viewer.MeasuredFrameRate(), 0);
  s.Frame();
  EXPECT_GT(s.Viewer.MeasuredFrameRate(), 0);
  EXPECT_EQ(s.Viewer.FrameCount(), 2);
}
