// Direct drawing in whole frames of an off-screen viewer on Mesa: the application's code runs
// with the viewer's context current, once per frame, or once into the node's list.
#include "tests/support/scene_fixtures.h"

#include "materials/lib_material.h"
#include "materials/material_library.h"
#include "opengl/rendering_context.h"
#include "pictures/bitmap.h"
#include "scene/behaviours.h"
#include "scene/camera.h"
#include "scene/direct_opengl.h"
#include "scene/extension_classes.h"
#include "scene/proxy_object.h"
#include "scene/stage_viewer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;

// An unlit green square drawn by application code over a black background.
struct TDirectScene : TSceneFixture {
  TDirectScene() {
    RegisterExtensionClasses();
    Viewer.SetBackgroundColor(0x000000);
    Viewer.SetCamera(&Camera);
    Viewer.AttachOffscreen(kSize, kSize);
    Camera.Position().SetPointXYZ(0, 0, 10);
    Direct.OnRender = [this](TRenderContextInfo &rci) {
      ++Runs;
      ContextWasCurrent = ContextWasCurrent && ActiveDC() == Viewer.DC() && GL.glGetString(GL_VERSION) != nullptr;
      SeenWidth = rci.ViewWidth;
      GL.glDisable(GL_LIGHTING);
      GL.glColor3f(0, 1, 0);
      GL.glBegin(GL_QUADS);
      GL.glVertex3f(-1, -1, 0);
      GL.glVertex3f(1, -1, 0);
      GL.glVertex3f(1, 1, 0);
      GL.glVertex3f(-1, 1, 0);
      GL.glEnd();
      GL.glEnable(GL_LIGHTING);
    };
  }

  // The green of the centre pixel of a new frame.
  int CentreGreen() {
    Viewer.PaintFrame();
    std::uint8_t rgba[4] = {};
    ActivateRenderingContext(Viewer.DC(), Viewer.RenderingContext());
    GL.glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    DeactivateRenderingContext();
    return rgba[1];
  }

  TGLStageViewer &Viewer = *Root->CreateComponent<TGLStageViewer>();
  TGLCamera &Camera = Add<TGLCamera>(&Scene.CamerasRoot());
  TDirectOpenGL &Direct = Add<TDirectOpenGL>();
  int Runs = 0;
  bool ContextWasCurrent = true;
  int SeenWidth = 0;
};

} // namespace

TEST(DirectOpenGLOnMesa, TheHandlerRunsOncePerFrameWithTheContextCurrent) {
  TDirectScene s;
  EXPECT_EQ(s.CentreGreen(), 255);
  EXPECT_EQ(s.CentreGreen(), 255);
  EXPECT_EQ(s.Runs, 2);
  EXPECT_TRUE(s.ContextWasCurrent);
  EXPECT_EQ(s.SeenWidth, kSize);
  EXPECT_EQ(ActiveDC(), HDC{}) << "no context stays current after a frame";
}

TEST(DirectOpenGLOnMesa, WithABuildListTheHandlerRunsOnceUntilTheStructureChanges) {
  TDirectScene s;
  s.Direct.SetUseBuildList(true);
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_EQ(s.CentreGreen(), 255) << "frame " << frame; // replayed from the list
  EXPECT_EQ(s.Runs, 1);
  s.Direct.MarkStructureChanged();
  EXPECT_EQ(s.CentreGreen(), 255);
  EXPECT_EQ(s.Runs, 2);
  EXPECT_TRUE(s.ContextWasCurrent);
}

namespace {

// Application code that binds a texture of its own and leaves GL_MODULATE behind, as code that
// knows nothing of the material caches may.
std::function<void()> g_Intrude;

template <class Base> class TIntrudingEffect : public Base {
public:
  using Base::Base;
  static const TXCollectionItemClass &StaticItemClass() { return XCollectionItemClassOf<TIntrudingEffect, Base>(); }
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }
  void Render(TGLStageViewer *, TRenderContextInfo &) override { g_Intrude(); }
};

// Squares drawing with one library entry whose green texture is decaled on a black material:
// one on the left, added first; each case adds its application code, then one on the right.
struct TIntrudedScene : TSceneFixture {
  TIntrudedScene() {
    RegisterExtensionClasses();
    Viewer.SetBackgroundColor(0xFF0000);
    Viewer.SetCamera(&Camera);
    Viewer.AttachOffscreen(kSize, kSize);
    Camera.Position().SetPointXYZ(0, 0, 10);
    TGLLibMaterial &entry = Library.Materials().Add();
    entry.SetName("Green");
    TBitmap green;
    green.SetSize(2, 2);
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 2; ++column) {
        std::uint8_t *pixel = green.ScanLine(row) + column * 3;
        pixel[0] = 0;
        pixel[1] = 255;
        pixel[2] = 0;
      }
    entry.Material().Texture().Image().Assign(&green);
    entry.Material().Texture().SetDisabled(false);
    for (TGLFaceProperties *face : {&entry.Material().FrontProperties(), &entry.Material().BackProperties()}) {
      face->Ambient().SetColorVector({0, 0, 0, 1});
      face->Diffuse().SetColorVector({0, 0, 0, 1});
    }
    DrawingGreen(Left).Position().SetX(-0.5f);
    g_Intrude = [this] {
      if (Red == 0) {
        const std::array<std::uint8_t, 4> red = {255, 0, 0, 255};
        GL.glGenTextures(1, &Red);
        GL.glBindTexture(GL_TEXTURE_2D, Red);
        GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GL.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red.data());
      }
      GL.glBindTexture(GL_TEXTURE_2D, Red);
      GL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      ++Intrusions;
    };
  }
  ~TIntrudedScene() { g_Intrude = nullptr; }

  TTestQuad &DrawingGreen(TTestQuad &quad) {
    quad.Material().SetMaterialLibrary(&Library);
    quad.Material().SetLibMaterialName("Green");
    return quad;
  }

  // The centre pixels of the left and the right square in a new frame.
  std::array<std::array<int, 3>, 2> Frame() {
    Viewer.PaintFrame();
    std::vector<std::uint8_t> rgba;
    Viewer.ReadOffscreenPixels(rgba);
    std::array<std::array<int, 3>, 2> pixels{};
    for (int side = 0; side < 2; ++side) {
      const std::size_t i = (static_cast<std::size_t>(kSize / 2) * kSize + kSize / 2 + (side ? 10 : -10)) * 4;
      pixels[side] = {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    return pixels;
  }

  TGLStageViewer &Viewer = *Root->CreateComponent<TGLStageViewer>();
  TGLCamera &Camera = Add<TGLCamera>(&Scene.CamerasRoot());
  TGLMaterialLibrary &Library = *Root->CreateComponent<TGLMaterialLibrary>();
  TTestQuad &Left = Add<TTestQuad>();
  GLuint Red = 0;
  int Intrusions = 0;
};

} // namespace

// Whatever application code leaves bound, the next object draws with its own texture and mode.
TEST(ApplicationDrawingOnMesa, LeavesNoTextureOrEnvironmentModeToTheNextObject) {
  enum class THost { proxyOfDirectDrawing, preEffect, postEffect };
  for (const THost host : {THost::proxyOfDirectDrawing, THost::preEffect, THost::postEffect}) {
    SCOPED_TRACE(host == THost::proxyOfDirectDrawing ? "a proxy of direct drawing"
                 : host == THost::preEffect          ? "a pre-effect"
                                                     : "a post-effect");
    TIntrudedScene s;
    if (host == THost::proxyOfDirectDrawing) {
      auto &direct = s.Add<TDirectOpenGL>();
      direct.SetVisible(false);
      direct.OnRender = [](TRenderContextInfo &) { g_Intrude(); };
      s.Add<TGLProxyObject>().SetMasterObject(&direct);
    } else {
      // Behind the camera: only its effect shows.
      auto &holder = s.Add<TTestQuad>();
      holder.Position().SetZ(50);
      if (host == THost::preEffect)
        new TIntrudingEffect<TGLObjectPreEffect>(&holder.Effects());
      else
        new TIntrudingEffect<TGLObjectPostEffect>(&holder.Effects());
    }
    s.DrawingGreen(s.Add<TTestQuad>()).Position().SetX(0.5f);
    for (int frame = 1; frame <= 2; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      const auto pixels = s.Frame();
      EXPECT_EQ(pixels[0], (std::array<int, 3>{0, 255, 0})) << "left";
      EXPECT_EQ(pixels[1], (std::array<int, 3>{0, 255, 0})) << "right, after the application code";
    }
    EXPECT_EQ(s.Intrusions, 2);
  }
}
