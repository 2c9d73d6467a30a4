// Textures on Mesa's off-screen context: the floor picture drawn over a 64 x 64 view shows its
// own pixels, uploads have the sizes OpenGL reports, and the texture name is deleted in its own
// context whether or not one is current.
#include "materials/texture.h"

#include "geometry/gl_state_cache.h"
#include "materials/picture_image.h"
#include "opengl/binding.h"
#include "pictures/bitmap.h"
#include "tests/materials/texture_fixtures.h"
#include "tests/support/image_compare.h"
#include "tests/support/offscreen_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// This is a 256 x 256 picture from the source tree's files folder.
const std::string FloorPicture = std::string(TITLEFLY_SOURCE_DIR) + "/files/1.bmp";
constexpr int ViewSize = 64;

class TextureGLTest : public testing::Test {
protected:
  OffscreenContext m_Context{ViewSize, 8};

  // The value starts at -1, so a query that writes nothing shows as -1.
  GLint LevelParameter(GLint level, GLenum name) {
    GLint value = -1;
    GL.glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
  }
};

TEST_F(TextureGLTest, FloorPictureCoversTheViewWithItsOwnPixels) {
  TBitmap floor;
  floor.LoadFromFile(FloorPicture);
  ASSERT_EQ(floor.Width(), 256);
  ASSERT_EQ(floor.Height(), 256);
  // Both modes are compared with the same expected image, built from the picture's own texels.
  for (TGLTextureMode mode : {TGLTextureMode::tmReplace, TGLTextureMode::tmDecal}) {
    SCOPED_TRACE(EnumName(mode));
    TGLTexture texture(nullptr);
    texture.Image().LoadImageFromFile(FloorPicture);
    // Textures start disabled, and Apply would only switch texturing off.
    texture.SetDisabled(false);
    texture.SetTextureMode(mode);

    GL.glViewport(0, 0, ViewSize, ViewSize);
    GL.glClearColor(0, 0, 0, 1);
    GL.glClear(GL_COLOR_BUFFER_BIT);
    TRenderStates states;
    texture.Apply(states);
    // Each view pixel is 4 texels wide; the half-texel shift puts every pixel centre on the
    // centre of texel 4 i + 2, away from the texel borders where rounding could pick either.
    const float s0 = 0.5f / 256, s1 = 1.0f + s0;
    // The quad spans the whole view, from -1 to 1 on each axis, with the half-texel shift on every
    // corner.
    GL.glBegin(GL_QUADS);
    GL.glTexCoord2f(s0, s0);
    GL.glVertex2f(-1, -1);
    GL.glTexCoord2f(s1, s0);
    GL.glVertex2f(1, -1);
    GL.glTexCoord2f(s1, s1);
    GL.glVertex2f(1, 1);
    GL.glTexCoord2f(s0, s1);
    GL.glVertex2f(-1, 1);
    GL.glEnd();
    // Texturing is switched off through the state cache, so the cached states stay in step with
    // OpenGL.
    DisableStateCached(states, TRenderState::rsTexture2D);
    const std::vector<std::uint8_t> view = m_Context.ReadPixels();
    ASSERT_EQ(GL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // View row y from the bottom shows picture row 255 - (4 y + 2): top-first row Y shows
    // picture row 4 Y + 1. Every channel within 1 of the texel's.
    TImage expected{ViewSize, ViewSize, {}};
    // For example, y = 0 and x = 0 read picture row 1, texel 2, at bytes 6 to 8. These bytes are
    // stored B, G, R, and counting c down pushes them as R, G, B.
    for (int y = 0; y < ViewSize; ++y)
      for (int x = 0; x < ViewSize; ++x)
        for (int c = 2; c >= 0; --c)
          expected.Rgb.push_back(floor.ScanLine(4 * y + 1)[(4 * x + 2) * 3 + c]); // B, G, R
    // The tolerances allow a difference of 1 per channel. The name passed selects a stored result
    // per mode.
    EXPECT_TRUE(MatchesImage(ImageFromGLPixels(view, ViewSize, ViewSize), expected, "materials",
                             "floor_" + EnumName(mode), {.Maximum = 1, .Outlier = 1}));
  }
}

// Sizes that are not powers of two are raised to the next power of two: 100 x 60 becomes 128 x 64
// and 30 x 30 becomes 32 x 32. A mipmap filter also builds the chain down to 1 x 1, which from 32
// ends at level 5.
TEST_F(TextureGLTest, UploadedLevelsHaveThePowerOfTwoSizes) {
  TScratchFolder folder;
  struct Case {
    int Width, Height;
    TGLMinFilter Filter;
    int Level0Width, Level0Height, LastLevel;
  };
  const Case cases[] = {
      {256, 128, TGLMinFilter::miNearest, 256, 128, 0},
      {100, 60, TGLMinFilter::miLinear, 128, 64, 0},
      {30, 30, TGLMinFilter::miLinearMipmapLinear, 32, 32, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
    const std::string file = folder.File("p" + std::to_string(c.Width) + ".bmp");
    PatternBitmap(c.Width, c.Height)->SaveToFile(file);
    TGLTexture texture(nullptr);
    texture.Image().LoadImageFromFile(file);
    texture.SetMinFilter(c.Filter);
    // The handle request uploads the picture, and binding it lets the level queries read that
    // texture.
    GL.glBindTexture(GL_TEXTURE_2D, texture.TextureHandle());
    EXPECT_EQ(LevelParameter(0, GL_TEXTURE_WIDTH), c.Level0Width);
    EXPECT_EQ(LevelParameter(0, GL_TEXTURE_HEIGHT), c.Level0Height);
    if (c.LastLevel > 0) {
      EXPECT_EQ(LevelParameter(c.LastLevel, GL_TEXTURE_WIDTH), 1) << "GLU built every level";
    }
    EXPECT_EQ(GL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

// When a context is current, releasing a texture whose context was not lost deletes the name
// directly. It changes nothing about the activation.
TEST_F(TextureGLTest, ReleaseInsideAFrameDeletesInTheCurrentContext) {
  TGLTexture texture(nullptr);
  const GLuint name = texture.TextureHandle();
  ASSERT_NE(name, 0u);
  EXPECT_EQ(texture.OwnerDC(), m_Context.DC());
  EXPECT_EQ(texture.OwnerRC(), m_Context.RC());
  {
    // Forward mode records the calls and still lets them reach the context, which is why
    // glIsTexture can confirm the deletion afterwards.
    RecordingGL recording(RecordingGL::TMode::Forward);
    texture.ReleaseHandles(false);
    EXPECT_EQ(recording.Calls(), std::vector<std::string>{"glDeleteTextures(1, <ptr>)"});
  }
  EXPECT_EQ(ActivationCount(), 1);
  EXPECT_EQ(GL.glIsTexture(name), GL_FALSE);
  EXPECT_EQ(texture.TextureId(), 0u);
}

// With no context current, the release makes the texture's own context current, deletes the name,
// and then restores the previous state. It also resets the pending parts so that a later use
// re-creates and re-uploads the texture.
TEST_F(TextureGLTest, ReleaseOutsideAFrameActivatesItsOwnContextForTheDeletion) {
  TGLTexture texture(nullptr);
  const GLuint name = texture.TextureHandle();
  DeactivateRenderingContext();
  {
    RecordingGL recording(RecordingGL::TMode::Forward);
    texture.ReleaseHandles(false);
    std::vector<std::string> names;
    for (const std::string &call : recording.Calls())
      names.push_back(call.substr(0, call.find('(')));
    EXPECT_EQ(names, (std::vector<std::string>{"eglBindAPI", "eglMakeCurrent", "glDeleteTextures", "eglBindAPI",
                                               "eglMakeCurrent"}));
  }
  EXPECT_EQ(ActivationCount(), 0) << "no activation left open";
  EXPECT_EQ(texture.TextureId(), 0u);
  EXPECT_EQ(texture.PendingUpdates(), (TTexturePendings{TTexturePending::tpImage, TTexturePending::tpParams}));
  // glIsTexture needs a current context, so the context is made current again before the check.
  ActivateRenderingContext(m_Context.DC(), m_Context.RC());
  EXPECT_EQ(GL.glIsTexture(name), GL_FALSE);
}

TEST_F(TextureGLTest, DestroyingATextureOutsideAFrameDeletesItsName) {
  GLuint name = 0;
  {
    TGLTexture texture(nullptr);
    name = texture.TextureHandle();
    // Deactivating before the scope ends makes the destructor run with no current context.
    DeactivateRenderingContext();
  }
  EXPECT_EQ(ActivationCount(), 0);
  ActivateRenderingContext(m_Context.DC(), m_Context.RC());
  EXPECT_EQ(GL.glIsTexture(name), GL_FALSE);
}

} // namespace
