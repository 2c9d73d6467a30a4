// Rendering contexts on Mesa's off-screen EGL surfaces: what a viewer and the engine's rendering
// tests do with them, and the nesting rules checked against a real driver.
#include "opengl/binding.h"

#include "platform/gl_context.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace {

class OffscreenContext : public testing::Test {
protected:
  // Every test here needs the real libraries. ASSERT in SetUp stops the test body from running if
  // they fail to load.
  void SetUp() override { ASSERT_TRUE(EnsureOpenGLLoaded()); }

  // The order matters. Open activations are closed first, because destroying a context while an
  // activation is open raises an assertion. Contexts are destroyed before the device contexts they
  // were made on are released.
  void TearDown() override {
    while (ActivationCount() > 0)
      DeactivateRenderingContext();
    for (HGLRC rc : m_Contexts)
      DestroyRenderingContext(rc);
    for (HDC dc : m_DeviceContexts)
      ReleaseDC(dc);
  }

  // Each device context is 64 x 64 pixels and is kept so TearDown can release it.
  HDC NewDC() {
    const HDC dc = CreateOffscreenDC(64, 64);
    m_DeviceContexts.push_back(dc);
    return dc;
  }

  HGLRC NewContext(HDC dc) {
    const HGLRC rc = MakeRenderingContext(dc, {}, 32, 8, 0, 0, 0);
    m_Contexts.push_back(rc);
    return rc;
  }

  // Removes a context the test destroyed itself, so TearDown does not destroy it a second time.
  // std::erase drops every equal handle.
  void Forget(HGLRC rc) { std::erase(m_Contexts, rc); }

  std::vector<HDC> m_DeviceContexts;
  std::vector<HGLRC> m_Contexts;
};

TEST_F(OffscreenContext, ClearsToAColourAndReadsItBack) {
  const HDC dc = NewDC();
  // An off-screen device context reports itself as a memory DC.
  EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
  const HGLRC rc = NewContext(dc);
  ASSERT_NE(rc, HGLRC{});

  ActivateRenderingContext(dc, rc);
  EXPECT_EQ(ActiveDC(), dc);
  EXPECT_EQ(ActiveRC(), rc);
  EXPECT_TRUE(GLVersion11);
  EXPECT_TRUE(GL_ARB_multitexture);
  EXPECT_NE(GL.glActiveTextureARB, nullptr) << "extension entry points are resolved on activation";
  GL.glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  GL.glClear(GL_COLOR_BUFFER_BIT);
  std::array<GLubyte, 4> pixel{};
  // Reads one pixel at (10, 20). The clear covers the whole surface, so any position inside it
  // would do. Green 0.5 becomes 127.5 before rounding, so 127 or 128 are both accepted.
  GL.glReadPixels(10, 20, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  EXPECT_EQ(GL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  DeactivateRenderingContext();

  EXPECT_EQ(pixel[0], 255);
  EXPECT_NEAR(pixel[1], 128, 1);
  EXPECT_EQ(pixel[2], 0);
  EXPECT_EQ(ActiveDC(), HDC{});
  EXPECT_EQ(ActiveRC(), HGLRC{});
}

TEST_F(OffscreenContext, DescribedFormatDrawsToABitmapWithTheDeepestDepthThatExists) {
  const HDC dc = NewDC();
  NewContext(dc);
  TPixelFormatDescriptor described{};
  // DescribePixelFormat returns 0 on failure. A non-zero result means the descriptor was filled
  // for the format that context creation chose on this DC.
  ASSERT_NE(DescribePixelFormat(dc, GetPixelFormat(dc), sizeof described, described), 0);
  EXPECT_TRUE(described.dwFlags & PFD_DRAW_TO_BITMAP);
  EXPECT_TRUE(described.dwFlags & PFD_SUPPORT_OPENGL);
  EXPECT_GE(described.cDepthBits, 16);
  EXPECT_EQ(described.cStencilBits, 8);
  EXPECT_EQ(described.cRedBits, 8);
}

TEST_F(OffscreenContext, NestedActivationsMakeCurrentOnceAndReleaseOnce) {
  const HDC dc = NewDC();
  const HGLRC rc = NewContext(dc);
  // Forward mode records each call and passes it on to the driver, so the real context is made
  // current.
  RecordingGL rec(RecordingGL::TMode::Forward);
  ActivateRenderingContext(dc, rc);
  // A second activation of the same pair only raises the count. The recording checked below shows
  // no second eglMakeCurrent.
  ActivateRenderingContext(dc, rc);
  EXPECT_EQ(ActivationCount(), 2);
  DeactivateRenderingContext();
  EXPECT_EQ(ActiveDC(), dc) << "the inner release keeps the pair";
  DeactivateRenderingContext();
  EXPECT_EQ(ActivationCount(), 0);
  EXPECT_EQ(ActiveDC(), HDC{});
  // There are exactly two calls. The first binds the surfaces and context; the last passes null
  // for all three to release them. The display is printed as <ptr>.
  const auto makeCurrent = rec.CallsTo("eglMakeCurrent");
  ASSERT_EQ(makeCurrent.size(), 2u);
  EXPECT_NE(makeCurrent[0], "eglMakeCurrent(<ptr>, nullptr, nullptr, nullptr)");
  EXPECT_EQ(makeCurrent[1], "eglMakeCurrent(<ptr>, nullptr, nullptr, nullptr)");
}

TEST_F(OffscreenContext, ActivatingAnotherPairWhileActiveIsAnAssertion) {
  const HDC dc1 = NewDC();
  const HGLRC rc1 = NewContext(dc1);
  const HDC dc2 = NewDC();
  const HGLRC rc2 = NewContext(dc2);
  ActivateRenderingContext(dc1, rc1);
  // The recorder starts after the first activation, so any eglMakeCurrent it saw would have come
  // from the refused activations.
  RecordingGL rec(RecordingGL::TMode::Forward);
  // Each pair differs from the active one in the DC, the RC, or both.
  for (auto [dc, rc] : {std::pair{dc2, rc2}, std::pair{dc1, rc2}, std::pair{dc2, rc1}}) {
    try {
      ActivateRenderingContext(dc, rc);
      ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed &e) {
      EXPECT_EQ(e.Message(), "ActivateRenderingContext: incoherent DC/RC pair (OpenGL12, line 4985)");
    }
  }
  EXPECT_EQ(ActivationCount(), 1);
  EXPECT_EQ(ActiveDC(), dc1);
  EXPECT_EQ(ActiveRC(), rc1);
  EXPECT_EQ(rec.Count("eglMakeCurrent"), 0u) << "the first pair stays current";
}

TEST_F(OffscreenContext, DestroyingWhileAnActivationIsOpenIsAnAssertionAndTheContextSurvives) {
  const HDC dc = NewDC();
  const HGLRC rc = NewContext(dc);
  ActivateRenderingContext(dc, rc);
  try {
    DestroyRenderingContext(rc);
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed &e) {
    EXPECT_EQ(e.Message(), "DestroyRenderingContext: unbalanced activations (OpenGL12, line 5014)");
  }
  // The refused destroy left the context current and usable, so these calls reach it without
  // error.
  GL.glClearColor(0, 0, 1, 1);
  GL.glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(GL.glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the context still works";
  DeactivateRenderingContext();
  // With the activations balanced, destroying succeeds. Forget keeps TearDown from destroying the
  // context again.
  DestroyRenderingContext(rc);
  Forget(rc);
}

TEST_F(OffscreenContext, ContextsOfOneFormatReadTheFlagsOnceUntilANewContextIsMade) {
  const HDC dc1 = NewDC();
  const HGLRC rc1 = NewContext(dc1);
  const HDC dc2 = NewDC();
  const HGLRC rc2 = NewContext(dc2);
  // The flags are cached per pixel format, and both DCs share one here.
  ASSERT_EQ(GetPixelFormat(dc1), GetPixelFormat(dc2));

  RecordingGL rec(RecordingGL::TMode::Forward);
  auto activateAndRelease = [](HDC dc, HGLRC rc) {
    ActivateRenderingContext(dc, rc);
    DeactivateRenderingContext();
  };
  activateAndRelease(dc1, rc1);
  activateAndRelease(dc2, rc2);
  activateAndRelease(dc1, rc1);
  // Three activations over two contexts of one format make glGetString calls only for the first
  // one.
  EXPECT_EQ(rec.Count("glGetString"), 2u) << "version and extensions, read once";
  EXPECT_EQ(FlagsPixelFormat, GetPixelFormat(dc1));

  const HDC dc3 = NewDC();
  // Making any new context resets FlagsPixelFormat to 0. The next activation then reads the
  // strings again, even for a pair that was read before.
  NewContext(dc3);
  EXPECT_EQ(FlagsPixelFormat, 0);
  activateAndRelease(dc1, rc1);
  EXPECT_EQ(rec.CallsTo("glGetString"),
            (std::vector<std::string>{"glGetString(GL_VERSION)", "glGetString(GL_EXTENSIONS)",
                                      "glGetString(GL_VERSION)", "glGetString(GL_EXTENSIONS)"}));
}

TEST_F(OffscreenContext, ExtensionCallsStayRecordedAfterTheFlagsAreRead) {
  const HDC dc = NewDC();
  const HGLRC rc = NewContext(dc);
  RecordingGL rec(RecordingGL::TMode::Forward);
  ActivateRenderingContext(dc, rc);
  // Drops the calls made during activation, so the count below holds only the test's own calls.
  rec.Clear();
  GL.glActiveTextureARB(GL_TEXTURE1_ARB);
  GLint active = 0;
  // GL_ACTIVE_TEXTURE_ARB reports the unit set just before, which shows the recorded call was
  // forwarded.
  GL.glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  // Returns to unit 0 so the context is left as it was found.
  GL.glActiveTextureARB(GL_TEXTURE0_ARB);
  DeactivateRenderingContext();
  EXPECT_EQ(active, GL_TEXTURE1_ARB) << "the call reached the driver";
  EXPECT_EQ(rec.Count("glActiveTextureARB"), 2u);
}

TEST_F(OffscreenContext, ContextsShareDisplayListsWithTheFirstLiveContext) {
  const HDC dc1 = NewDC();
  const HGLRC rc1 = NewContext(dc1);
  const HDC dc2 = NewDC();
  const HGLRC rc2 = NewContext(dc2);
  EXPECT_TRUE(ShareLists(rc1, rc2));
  // ShareLists fails for a handle that names no context.
  EXPECT_FALSE(ShareLists(rc1, HGLRC{9999}));

  ActivateRenderingContext(dc2, rc2);
  // A list compiled in the second context must be visible from the first once the two share lists.
  const GLuint list = GL.glGenLists(1);
  GL.glNewList(list, GL_COMPILE);
  GL.glClearColor(0, 1, 0, 1);
  GL.glEndList();
  DeactivateRenderingContext();

  ActivateRenderingContext(dc1, rc1);
  EXPECT_EQ(GL.glIsList(list), GL_TRUE);
  GL.glDeleteLists(list, 1);
  DeactivateRenderingContext();
}

TEST_F(OffscreenContext, AFailedMakeCurrentNamesBothHandles) {
  const HDC dc = NewDC();
  const HGLRC rc = NewContext(dc);
  // The context is destroyed before activation, so making the stale handle current fails.
  DestroyRenderingContext(rc);
  Forget(rc);
  try {
    ActivateRenderingContext(dc, rc);
    ADD_FAILURE() << "no exception";
  } catch (const EMakeCurrentFaileException &e) {
    EXPECT_EQ(e.Message(), "wglMakeCurrent failed: DC=" + std::to_string(HandleValue(dc)) +
                               ", RC=" + std::to_string(HandleValue(rc)));
  }
  // The failed activation leaves no count and no active pair behind.
  EXPECT_EQ(ActivationCount(), 0);
  EXPECT_EQ(ActiveDC(), HDC{});
}

TEST_F(OffscreenContext, AnOverlayLayerRaisesTheSystemError) {
  const HDC dc = NewDC();
  // Setting the last argument to 1 asks for an overlay layer. The off-screen path refuses that
  // with a system error.
  EXPECT_THROW(MakeRenderingContext(dc, {}, 32, 0, 0, 0, 1), EOSError);
}

// The release of a scoped activation fails: Close() raises it, and a scope left by an exception
// hands that exception on instead of ending the program with a second one.
TEST_F(OffscreenContext, AScopedActivationRaisesAFailedReleaseOnlyFromClose) {
  const HDC dc = NewDC();
  const HGLRC rc = NewContext(dc);
  // The real release routine is kept so restore can put it back.
  const auto release = GL.eglMakeCurrent;
  // The replacement returns 0, so every later eglMakeCurrent, the release included, reports
  // failure.
  auto failRelease = [&] { GL.eglMakeCurrent = [](void *, void *, void *, void *) -> unsigned { return 0; }; };
  auto restore = [&] {
    GL.eglMakeCurrent = release;
    // The failed release left the context current: release it for the tests that follow.
    ActivateRenderingContext(dc, rc);
    DeactivateRenderingContext();
  };

  try {
    // The failing release happens in the destructor while the runtime_error is in flight. The
    // catch below must still receive that runtime_error.
    TContextActivation activation(dc, rc);
    failRelease();
    throw std::runtime_error("the work failed");
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "the work failed");
  }
  // The count drops to 0 even though the release failed.
  EXPECT_EQ(ActivationCount(), 0);
  restore();

  {
    TContextActivation activation(dc, rc);
    failRelease();
    EXPECT_THROW(
        {
          try {
            // Close makes the release now and raises its failure. The inner catch checks the
            // message and rethrows so EXPECT_THROW sees the exception.
            activation.Close();
          } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), "DeactivateRenderingContext: wglMakeCurrent failed");
            throw;
          }
        },
        Exception);
  }
  EXPECT_EQ(ActivationCount(), 0) << "closed once, the destructor does not release again";
  restore();
  EXPECT_EQ(ActiveDC(), HDC{});
}

} // namespace
