// A material on Mesa: the floor picture on a quad, modulated by the lit colour of a grey
// material, drawn into a 64 x 64 off-screen surface.
#include "geometry/gl_state_cache.h"
#include "geometry/render_context_info.h"
#include "materials/material.h"
#include "pictures/bitmap.h"
#include "tests/support/offscreen_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;
const std::string kFloorPicture = std::string(TITLEFLY_SOURCE_DIR) + "/files/1.bmp";

struct MaterialOnMesa : OffscreenSuite<kSize> {
  void SetUp() override {
    ASSERT_EQ(ActivationCount(), 1);
    context->ResetView();
    GL.glDisable(GL_DEPTH_TEST);
    GL.glClearColor(0, 0, 0, 1);
    GL.glClear(GL_COLOR_BUFFER_BIT);
    // Lighting on and no light: a face shows its emission (plus the scene ambient times its
    // ambient, which the materials below keep black).
    EnableStateCached(rci.RenderStates, TRenderState::rsLighting);
    ResetMaterialCache();
    ResetPolygonModeCache();
  }

  // One texel per pixel: the quad covers the view and its texture coordinates the picture's
  // bottom-left 64 x 64 texels, so pixel (x, y) samples texel (x, y) at its centre.
  void DrawQuad(TGLMaterial &material, int texelsAcross) {
    material.Apply(rci);
    const float extent = static_cast<float>(kSize) / texelsAcross;
    GL.glBegin(GL_QUADS);
    GL.glNormal3f(0, 0, 1);
    GL.glTexCoord2f(0, 0);
    GL.glVertex2f(-1, -1);
    GL.glTexCoord2f(extent, 0);
    GL.glVertex2f(1, -1);
    GL.glTexCoord2f(extent, extent);
    GL.glVertex2f(1, 1);
    GL.glTexCoord2f(0, extent);
    GL.glVertex2f(-1, 1);
    GL.glEnd();
    material.Revert(rci);
  }

  TRenderContextInfo rci;
};

TEST_F(MaterialOnMesa, ModulatedTextureIsDarkenedByTheMaterial) {
  TBitmap picture;
  picture.LoadFromFile(kFloorPicture);
  ASSERT_EQ(picture.Width(), picture.Height());
  ASSERT_GE(picture.Width(), kSize);

  for (float grey : {0.5f, 0.25f}) {
    SCOPED_TRACE(testing::Message() << "grey " << grey);
    TGLMaterial material(nullptr);
    material.FrontProperties().Ambient().SetColorVector(ColorBlack);
    material.FrontProperties().Emission().SetColorVector({grey, grey, grey, 1});
    TGLTexture &texture = material.Texture();
    texture.Image().LoadImageFromFile(kFloorPicture);
    texture.SetMinFilter(TGLMinFilter::miNearest);
    texture.SetTextureMode(TGLTextureMode::tmModulate);
    texture.SetDisabled(false);

    GL.glClear(GL_COLOR_BUFFER_BIT);
    DrawQuad(material, picture.Width());
    ASSERT_EQ(GL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<std::uint8_t> pixels = context->ReadPixels();

    int worst = 0;
    int brightest = 0;
    for (int y = 0; y < kSize; ++y) {
      // Texture rows run bottom up; the picture's scan lines top down, as B, G, R.
      const std::uint8_t *line = picture.ScanLine(picture.Height() - 1 - y);
      for (int x = 0; x < kSize; ++x)
        for (int channel = 0; channel < 3; ++channel) {
          const int texel = line[x * picture.BytesPerPixel() + 2 - channel];
          const int pixel = pixels[(y * kSize + x) * 4 + channel];
          worst = std::max(worst, std::abs(pixel - static_cast<int>(std::lround(texel * grey))));
          brightest = std::max(brightest, texel);
        }
    }
    EXPECT_LE(worst, 2);
    // A picture this bright would stand out from its darkened copy by far more than that.
    EXPECT_GE(brightest, 100);
    material.ReleaseHandles(false);
    EXPECT_EQ(texture.TextureId(), 0u);
  }
}

} // namespace
