// Every scene object class of the engine drawn off-screen on Mesa, each alone in front of a
// camera with a light: the frame raises no OpenGL error and the classes with geometry colour
// some of its pixels.
#include "scene_object_table.h"

#include "components/description.h"
#include "objects/engine_classes.h"
#include "opengl/entry_points.h"
#include "opengl/rendering_context.h"
#include "scene/camera.h"
#include "scene/stage_viewer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 64;

// The pixels that differ from the blue background, and the error state after the frame.
struct TFrameResult {
  int Coloured = 0;
  GLenum Error = GL_NO_ERROR;
};

TFrameResult DrawAlone(const TSceneObjectRow &row) {
  const std::unique_ptr<TComponent> stage = CreateFromDescription(SceneObjectDescription(row));
  TComponent viewerOwner(nullptr);
  auto &viewer = *viewerOwner.CreateComponent<TGLStageViewer>();
  viewer.SetBackgroundColor(0xFF0000); // blue, as 0x00BBGGRR
  viewer.SetCamera(dynamic_cast<TGLCamera *>(stage->FindComponent("Camera")));
  viewer.AttachOffscreen(kSize, kSize);
  viewer.PaintFrame();
  TFrameResult result;
  ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
  result.Error = GL.glGetError();
  DeactivateRenderingContext();
  std::vector<std::uint8_t> rgba;
  viewer.ReadOffscreenPixels(rgba);
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    if (rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 255)
      ++result.Coloured;
  return result;
}

} // namespace

TEST(EverySceneObjectClassOnMesa, IsDrawnWithoutErrorAndShowsItsGeometry) {
  RegisterEngineClasses();
  for (const TSceneObjectRow &row : kSceneObjectRows) {
    SCOPED_TRACE(row.ClassName);
    const TFrameResult frame = DrawAlone(row);
    EXPECT_EQ(frame.Error, static_cast<GLenum>(GL_NO_ERROR));
    if (row.Draws)
      EXPECT_GT(frame.Coloured, 20);
    else
      EXPECT_EQ(frame.Coloured, 0);
  }
}
