/*
 * Checks the routed texture-coordinate routines: global function pointers that the three routing
 * modes aim at different targets. In nowhere mode calls are dropped; in plain mode each routine is
 * the table's own entry point; in dual mode each call also reaches texture unit 1 through the ARB
 * multitexture entry points. The modes read back as 0, 1 and 2. The fixture's RecordingGL has
 * replaced the table before any switch, so routines taken in plain or dual mode are the
 * recorder's, and their calls show in m_Rec.
 */
#include "opengl/texture_coordinate_routing.h"

#include "opengl/implementation_flags.h"
#include "platform/exception.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Read before any test switches the routing.
const std::uint8_t InitialMode = TexCoordRoutingMode();
// The routine the process starts with, kept so a test can call it after the fixture has switched
// modes.
const auto InitialTexCoord2f = RoutedTexCoord2f;

using Calls = std::vector<std::string>;

// Each test starts and ends in nowhere routing, so no routine outlives the recording table it
// was taken from.
class TexCoordRouting : public testing::Test {
protected:
  // GL_ARB_multitexture is set because switching to dual mode asserts it. m_Rec is built before
  // SetUp runs, so the table already records when routines are taken.
  void SetUp() override {
    RouteTexCoordsNowhere();
    GL_ARB_multitexture = true;
  }
  void TearDown() override { RouteTexCoordsNowhere(); }
  RecordingGL m_Rec;
};

TEST_F(TexCoordRouting, StartsNowhereSoCoordinatesBeforeAnyViewerAreDropped) {
  EXPECT_EQ(InitialMode, 0);
  InitialTexCoord2f(0.25f, 0.5f);
  const GLfloat v[4] = {1, 2, 3, 4};
  RoutedTexCoord4fv(v);
  RoutedEnable(GL_TEXTURE_GEN_S);
  EXPECT_TRUE(m_Rec.Calls().empty());
}

TEST_F(TexCoordRouting, PlainRoutesToTheTablesEntryPoints) {
  RouteTexCoordsPlain();
  EXPECT_EQ(TexCoordRoutingMode(), 1);
  // Plain routing copies the entry point from the table at switch time, so it equals the
  // recorder's glTexCoord2f.
  EXPECT_EQ(RoutedTexCoord2f, GL.glTexCoord2f) << "a plain routed call is the entry point itself";
  const GLint mode[1] = {GL_SPHERE_MAP};
  RoutedTexCoord2f(0.25f, 0.5f);
  RoutedTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, mode);
  RoutedDisable(GL_TEXTURE_GEN_T);
  EXPECT_EQ(m_Rec.Calls(), (Calls{"glTexCoord2f(0.25, 0.5)", "glTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, [9218])",
                                  "glDisable(GL_TEXTURE_GEN_T)"}));
}

TEST_F(TexCoordRouting, SwitchingToTheSameModeChangesNothing) {
  RouteTexCoordsPlain();
  const auto before = RoutedTexCoord2f;
  // The table entry is replaced after switching. If a repeated switch read the table again, the
  // routine would change.
  GL.glTexCoord2f = [](GLfloat, GLfloat) {};
  RouteTexCoordsPlain();
  EXPECT_EQ(RoutedTexCoord2f, before) << "the second call must not read the table again";
}

TEST_F(TexCoordRouting, DualSendsEveryRoutineToBothUnitsAndLeavesUnitZeroActive) {
  const GLfloat v[4] = {0.5f, 1.5f, 2.5f, 3.5f};
  const GLint iv[1] = {GL_OBJECT_LINEAR};
  const GLubyte data[8] = {};
  struct Case {
    const char *name;
    std::function<void()> call;
    Calls expected;
  };
  // Coordinate calls go once to the current unit and once to unit 1 through glMultiTexCoord*ARB.
  // Texture generation and enable calls are repeated on unit 1 by switching the active unit there
  // and back to unit 0. The array pointer does the same with the client active unit.
  const Case cases[] = {
      {"TexCoord2f",
       [] { RoutedTexCoord2f(1, 2); },
       {"glTexCoord2f(1, 2)", "glMultiTexCoord2fARB(GL_TEXTURE1_ARB, 1, 2)"}},
      {"TexCoord2fv",
       [&] { RoutedTexCoord2fv(v); },
       {"glTexCoord2fv([0.5, 1.5])", "glMultiTexCoord2fvARB(GL_TEXTURE1_ARB, [0.5, 1.5])"}},
      {"TexCoord3f",
       [] { RoutedTexCoord3f(1, 2, 3); },
       {"glTexCoord3f(1, 2, 3)", "glMultiTexCoord3fARB(GL_TEXTURE1_ARB, 1, 2, 3)"}},
      {"TexCoord3fv",
       [&] { RoutedTexCoord3fv(v); },
       {"glTexCoord3fv([0.5, 1.5, 2.5])", "glMultiTexCoord3fvARB(GL_TEXTURE1_ARB, [0.5, 1.5, 2.5])"}},
      {"TexCoord4f",
       [] { RoutedTexCoord4f(1, 2, 3, 4); },
       {"glTexCoord4f(1, 2, 3, 4)", "glMultiTexCoord4fARB(GL_TEXTURE1_ARB, 1, 2, 3, 4)"}},
      {"TexCoord4fv",
       [&] { RoutedTexCoord4fv(v); },
       {"glTexCoord4fv([0.5, 1.5, 2.5, 3.5])", "glMultiTexCoord4fvARB(GL_TEXTURE1_ARB, [0.5, 1.5, 2.5, 3.5])"}},
      {"TexGenf",
       [] { RoutedTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR); },
       {"glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR)", "glActiveTextureARB(GL_TEXTURE1_ARB)",
        "glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR)", "glActiveTextureARB(GL_TEXTURE0_ARB)"}},
      {"TexGenfv",
       [&] { RoutedTexGenfv(GL_T, GL_OBJECT_PLANE, v); },
       {"glTexGenfv(GL_T, GL_OBJECT_PLANE, [0.5, 1.5, 2.5, 3.5])", "glActiveTextureARB(GL_TEXTURE1_ARB)",
        "glTexGenfv(GL_T, GL_OBJECT_PLANE, [0.5, 1.5, 2.5, 3.5])", "glActiveTextureARB(GL_TEXTURE0_ARB)"}},
      {"TexGeni",
       [] { RoutedTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP); },
       {"glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP)", "glActiveTextureARB(GL_TEXTURE1_ARB)",
        "glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP)", "glActiveTextureARB(GL_TEXTURE0_ARB)"}},
      {"TexGeniv",
       [&] { RoutedTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, iv); },
       {"glTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, [9217])", "glActiveTextureARB(GL_TEXTURE1_ARB)",
        "glTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, [9217])", "glActiveTextureARB(GL_TEXTURE0_ARB)"}},
      {"TexCoordPointer",
       [&] { RoutedTexCoordPointer(2, GL_FLOAT, 8, data); },
       {"glTexCoordPointer(2, GL_FLOAT, 8, <ptr>)", "glClientActiveTextureARB(GL_TEXTURE1_ARB)",
        "glTexCoordPointer(2, GL_FLOAT, 8, <ptr>)", "glClientActiveTextureARB(GL_TEXTURE0_ARB)"}},
      {"Enable",
       [] { RoutedEnable(GL_TEXTURE_GEN_S); },
       {"glEnable(GL_TEXTURE_GEN_S)", "glActiveTextureARB(GL_TEXTURE1_ARB)", "glEnable(GL_TEXTURE_GEN_S)",
        "glActiveTextureARB(GL_TEXTURE0_ARB)"}},
      {"Disable",
       [] { RoutedDisable(GL_TEXTURE_GEN_T); },
       {"glDisable(GL_TEXTURE_GEN_T)", "glActiveTextureARB(GL_TEXTURE1_ARB)", "glDisable(GL_TEXTURE_GEN_T)",
        "glActiveTextureARB(GL_TEXTURE0_ARB)"}},
  };
  RouteTexCoordsDual();
  EXPECT_EQ(TexCoordRoutingMode(), 2);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty record.
    m_Rec.Clear();
    c.call();
    EXPECT_EQ(m_Rec.Calls(), c.expected);
  }
}

TEST_F(TexCoordRouting, DualWithoutMultitextureFailsAndKeepsTheRoutines) {
  RouteTexCoordsPlain();
  // Without the extension, the dual switch asserts.
  GL_ARB_multitexture = false;
  try {
    RouteTexCoordsDual();
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed &e) {
    EXPECT_EQ(e.Message(), "Assertion failure (XOpenGL, line 268)");
  }
  // The mode already reads 2 when the assertion is raised, while the routines stay the plain ones.
  // A second dual switch therefore sees the same mode and returns without asserting.
  EXPECT_EQ(TexCoordRoutingMode(), 2);
  EXPECT_EQ(RoutedTexCoord2f, GL.glTexCoord2f) << "the plain routines stay";
  EXPECT_NO_THROW(RouteTexCoordsDual()) << "the mode is already dual";
  RoutedTexCoord2f(1, 2);
  // The plain routine is still in place, so a coordinate goes to unit 0 only.
  EXPECT_EQ(m_Rec.Calls(), (Calls{"glTexCoord2f(1, 2)"}));
}

TEST_F(TexCoordRouting, BackToPlainAfterDual) {
  RouteTexCoordsDual();
  // Plain mode after dual replaces the dual routines, so enable is sent once.
  RouteTexCoordsPlain();
  RoutedEnable(GL_TEXTURE_GEN_S);
  EXPECT_EQ(m_Rec.Calls(), (Calls{"glEnable(GL_TEXTURE_GEN_S)"}));
}

} // namespace
