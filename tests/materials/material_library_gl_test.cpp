// A material linked to a library entry on Mesa: the entry's texture offset and scale move and
// repeat its 2 x 2 checker across a quad drawn into a 64 x 64 off-screen surface.
#include "geometry/gl_state_cache.h"
#include "geometry/render_context_info.h"
#include "materials/lib_material.h"
#include "materials/material_library.h"
#include "pictures/bitmap.h"
#include "tests/support/image_compare.h"
#include "tests/support/offscreen_context.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;
using TRGB = std::array<int, 3>;
// Texel (column, row), row 0 at the bottom.
constexpr TRGB kTexels[2][2] = {{{255, 0, 0}, {0, 0, 255}}, {{0, 255, 0}, {255, 255, 255}}};

std::unique_ptr<TBitmap> Checker() {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(2, 2);
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column) {
      // Scan line 0 is the top row, pixels as B, G, R.
      std::uint8_t *pixel = bitmap->ScanLine(1 - row) + column * 3;
      const TRGB &rgb = kTexels[column][row];
      pixel[0] = static_cast<std::uint8_t>(rgb[2]);
      pixel[1] = static_cast<std::uint8_t>(rgb[1]);
      pixel[2] = static_cast<std::uint8_t>(rgb[0]);
    }
  return bitmap;
}

// The frame kept in the build folder, for a look at what went wrong.
void SaveFrame(const std::vector<std::uint8_t> &rgba, const std::string &name) {
  KeepPicture(ImageFromGLPixels(rgba, kSize, kSize), "materials", name);
}

struct LinkedMaterialOnMesa : OffscreenSuite<kSize> {
  void SetUp() override {
    ASSERT_EQ(ActivationCount(), 1);
    context->ResetView();
    GL.glDisable(GL_DEPTH_TEST);
    GL.glClearColor(0, 0, 0, 1);
    ResetMaterialCache();
    ResetPolygonModeCache();
  }

  // The quad covers the view with texture coordinates 0 to 1.
  void DrawQuad(TGLMaterial &material) {
    material.Apply(rci);
    GL.glBegin(GL_QUADS);
    GL.glTexCoord2f(0, 0);
    GL.glVertex2f(-1, -1);
    GL.glTexCoord2f(1, 0);
    GL.glVertex2f(1, -1);
    GL.glTexCoord2f(1, 1);
    GL.glVertex2f(1, 1);
    GL.glTexCoord2f(0, 1);
    GL.glVertex2f(-1, 1);
    GL.glEnd();
    material.Revert(rci);
  }

  TRenderContextInfo rci;
};

TEST_F(LinkedMaterialOnMesa, TheEntrysOffsetAndScaleMoveTheTexture) {
  TGLMaterialLibrary library(nullptr);
  TGLLibMaterial &entry = library.Materials().Add();
  entry.SetName("Checker");
  TGLTexture &texture = entry.Material().Texture();
  texture.Image().Assign(Checker().get());
  texture.SetTextureMode(TGLTextureMode::tmReplace);
  texture.SetDisabled(false);
  TGLMaterial material(nullptr);
  material.SetMaterialLibrary(&library);
  material.SetLibMaterialName("Checker");
  ASSERT_EQ(material.LibMaterial(), &entry);

  struct Case {
    const char *name;
    float scaleS, scaleT, offsetS, offsetT;
  };
  const Case cases[] = {
      {"plain", 1, 1, 0, 0},
      {"scaled 2 x 3", 2, 3, 0, 0},
      {"offset by one texel", 1, 1, 0.5f, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    entry.TextureScale().SetVectorXYZW(c.scaleS, c.scaleT, 1, 0);
    entry.TextureOffset().SetVectorXYZW(c.offsetS, c.offsetT, 0, 0);
    GL.glClear(GL_COLOR_BUFFER_BIT);
    DrawQuad(material);
    ASSERT_EQ(GL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<std::uint8_t> pixels = context->ReadPixels();

    int worst = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Texel coordinates of the pixel's centre after the texture matrix, repeated.
        const double s = ((x + 0.5) / kSize * c.scaleS + c.offsetS) * 2;
        const double t = ((y + 0.5) / kSize * c.scaleT + c.offsetT) * 2;
        const TRGB &expected = kTexels[static_cast<int>(std::floor(s)) % 2][static_cast<int>(std::floor(t)) % 2];
        for (int channel = 0; channel < 3; ++channel)
          worst = std::max(worst, std::abs(pixels[(y * kSize + x) * 4 + channel] - expected[channel]));
      }
    EXPECT_LE(worst, 2);
    if (worst > 2)
      SaveFrame(pixels, "linked_material_" + std::to_string(&c - cases));
  }
  material.ReleaseHandles(false);
  EXPECT_EQ(texture.TextureId(), 0u);
}

} // namespace
