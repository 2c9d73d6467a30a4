/*
 * Checks loading and unloading of the GL and GLU shared libraries that back the GL entry-point
 * table, and the floating-point trap state at start. A failed load leaves no handles and records
 * an error that names the library, and a later EnsureOpenGLLoaded still loads the real libraries.
 * Unloading drops the handles but leaves the table's pointers in place.
 */
#include "opengl/opengl_library.h"

#include "opengl/entry_points.h"
#include "platform/gl_context.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

namespace {

TEST(LoadOpenGLLibraries, AMissingLibraryGivesFalseAndNoHandles) {
  struct Case {
    const char *gl;
    const char *glu;
  };
  // Each case has at least one library that cannot be found. The last case leaves both missing,
  // and its error is the one checked after the loop.
  const Case cases[] = {{"libnope.so", "libGLU.so.1"}, {"libGL.so.1", "libnope.so"}, {"libnope.so", "libnope.so"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.gl << " + " << c.glu);
    EXPECT_FALSE(LoadOpenGLLibraries(c.gl, c.glu));
    EXPECT_EQ(GLLibraryHandle(), nullptr);
    EXPECT_EQ(GLULibraryHandle(), nullptr);
    EXPECT_FALSE(OpenGLLibraryLoaded());
  }
  EXPECT_NE(LastGLPlatformError().Message().find("libnope.so"), std::string::npos);
  EXPECT_TRUE(EnsureOpenGLLoaded()) << "the real libraries load afterwards";
}

TEST(LoadOpenGLLibraries, ResolvesCoreGLXGLUAndEGLEntryPoints) {
  ASSERT_TRUE(EnsureOpenGLLoaded());
  EXPECT_NE(GL.glAccum, nullptr);
  EXPECT_NE(GL.glViewport, nullptr);
  EXPECT_NE(GL.glDrawRangeElements, nullptr);
  EXPECT_NE(GL.glXGetProcAddressARB, nullptr);
  EXPECT_NE(GL.glXMakeCurrent, nullptr);
  EXPECT_NE(GL.gluNewTess, nullptr);
  EXPECT_NE(GL.gluUnProject, nullptr);
  EXPECT_NE(GL.eglGetPlatformDisplay, nullptr);
  EXPECT_TRUE(EnsureOpenGLLoaded()) << "a second call returns at once";
}

TEST(UnloadOpenGLLibraries, ForgetsTheHandlesButKeepsTheTable) {
  ASSERT_TRUE(EnsureOpenGLLoaded());
  // The glClear pointer is kept to show that unloading and loading again leave the table entry
  // unchanged.
  const auto clear = GL.glClear;
  UnloadOpenGLLibraries();
  EXPECT_FALSE(OpenGLLibraryLoaded());
  EXPECT_EQ(GLULibraryHandle(), nullptr);
  EXPECT_EQ(GL.glClear, clear);
  EXPECT_TRUE(EnsureOpenGLLoaded());
  EXPECT_EQ(GL.glClear, clear);
}

TEST(FloatingPoint, EveryExceptionIsMaskedAtStart) {
  // fegetexcept returns the set of enabled floating-point traps, and 0 means none trap. Dividing
  // by zero therefore gives infinity instead of a signal. volatile makes the division happen when
  // the test runs.
  EXPECT_EQ(fegetexcept(), 0);
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isinf(1.0 / zero));
}

} // namespace
