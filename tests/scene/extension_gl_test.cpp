// Direct drawing in whole frames of an off-screen viewer on Mesa: the application's code runs
// with the viewer's context current, once per frame, or once into the node's list.
#include "tests/support/scene_fixtures.h"

#include "opengl/rendering_context.h"
#include "scene/camera.h"
#include "scene/direct_opengl.h"
#include "scene/extension_classes.h"
#include "scene/stage_viewer.h"

#include <gtest/gtest.h>

#include <cstdint>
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
