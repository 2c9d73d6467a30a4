/*
 * Checks the RecordingGL test double. While one exists, the global GL table's entry points print
 * each call as text and answer queries from values set beforehand. The previous table comes back
 * when the recorder is destroyed, including any entries changed in the meantime.
 */
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingGL, PrintsCallsReadably) {
  RecordingGL rec;
  const GLfloat position[4] = {0, 0, 1, 0};
  const GLfloat matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Enums print by name and pointer arguments of known length print as bracketed arrays. A null
  // pointer prints as nullptr and plain integers print as numbers.
  GL.glBegin(GL_QUADS);
  GL.glLightfv(GL_LIGHT0, GL_POSITION, position);
  GL.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GL.glBlendFunc(GL_ONE, GL_ZERO);
  GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  GL.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  GL.glDepthMask(GL_FALSE);
  GL.glLoadMatrixf(matrix);
  GL.glCallList(7);
  // The expected mask text puts GL_DEPTH_BUFFER_BIT first, although the call names
  // GL_COLOR_BUFFER_BIT first.
  EXPECT_EQ(rec.Calls(), (std::vector<std::string>{
                             "glBegin(GL_QUADS)",
                             "glLightfv(GL_LIGHT0, GL_POSITION, [0, 0, 1, 0])",
                             "glClear(GL_DEPTH_BUFFER_BIT|GL_COLOR_BUFFER_BIT)",
                             "glBlendFunc(GL_ONE, GL_ZERO)",
                             "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR)",
                             "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr)",
                             "glDepthMask(GL_FALSE)",
                             "glLoadMatrixf([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])",
                             "glCallList(7)",
                         }));
}

TEST(RecordingGL, AnswersQueriesAsTold) {
  RecordingGL rec;
  rec.SetQueryValues(GL_VIEWPORT, {0, 0, 64, 48});
  rec.SetEnabled(GL_LIGHTING, true);
  // A queued error is returned by one glGetError call, and the next call gives GL_NO_ERROR.
  rec.QueueError(GL_INVALID_ENUM);
  rec.SetReturn("glGenLists", 5);
  GLint viewport[4] = {};
  GL.glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(GL.glIsEnabled(GL_LIGHTING), GL_TRUE);
  // A capability that was never set reads as GL_FALSE.
  EXPECT_EQ(GL.glIsEnabled(GL_FOG), GL_FALSE);
  EXPECT_EQ(GL.glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
  EXPECT_EQ(GL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(GL.glGenLists(1), 5u);
  // Both glIsEnabled calls count, whatever their argument.
  EXPECT_EQ(rec.Count("glIsEnabled"), 2u);
}

TEST(RecordingGL, RestoresTheTable) {
  const TGLEntryPoints before = GL;
  {
    RecordingGL rec;
    EXPECT_NE(GL.glEnable, before.glEnable);
    // Changes made to the table while the recorder lives are undone when it goes out of scope.
    GL.glDisable = nullptr;
  }
  EXPECT_EQ(GL.glEnable, before.glEnable);
  EXPECT_EQ(GL.glDisable, before.glDisable);
}

} // namespace
