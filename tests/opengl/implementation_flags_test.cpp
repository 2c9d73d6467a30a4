/*
 * Checks how ParseVersionString turns a version string into a major and minor number, and how
 * ReadImplementationFlags fills the global GL and GLU flags from the strings a RecordingGL hands
 * back. Each test builds its own RecordingGL and sets some of GL_VERSION, GL_EXTENSIONS,
 * GLU_VERSION and GLU_EXTENSIONS. It then calls ReadImplementationFlags and reads the global
 * flags. Several tests call ReadImplementationFlags twice, so the checks also show that each
 * reading overwrites every flag the previous one set.
 */
#include "opengl/implementation_flags.h"

#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseVersionString, ReadsTheFirstNumberPairAroundTheFirstDot) {
  struct Case {
    const char *text;
    TGLVersionNumber expected;
  };
  // A pair is read only when digits stand on both sides of the first dot, so ".5", "5.", "1.x" and
  // "a.1" all give {0, 0}. A number past 2147483647 on either side gives {0, 0} too, while
  // 2147483647 itself still parses.
  const Case cases[] = {
      {"1.1.0 Build 25", {1, 1}},
      {"Mesa 3.4", {3, 4}},
      {"4.6 (Compatibility Profile)", {4, 6}},
      {"12.34.5", {12, 34}},
      {"Version 2.10beta", {2, 10}},
      {"x1.2", {1, 2}},
      // The first dot decides, even when a good pair follows.
      {"v.1 1.2", {0, 0}},
      {"no version", {0, 0}},
      {"", {0, 0}},
      {".5", {0, 0}},
      {"5.", {0, 0}},
      {"1.x", {0, 0}},
      {"a.1", {0, 0}},
      {"99999999999.1", {0, 0}},
      {"1.99999999999", {0, 0}},
      {"2147483647.2147483647", {2147483647, 2147483647}},
  };
  for (const Case &c : cases) {
    // SCOPED_TRACE tags each failure with the input string, because every case goes through the
    // same two assertions.
    SCOPED_TRACE(c.text);
    const TGLVersionNumber version = ParseVersionString(c.text);
    EXPECT_EQ(version.Major, c.expected.Major);
    EXPECT_EQ(version.Minor, c.expected.Minor);
  }
}

TEST(ReadImplementationFlags, VersionFlagsCompareTheNumberPair) {
  struct Case {
    const char *version;
    bool gl11;
    bool gl12;
  };
  // "1.2.1" counts as 1.2 because only the pair around the first dot is read. An unparsable string
  // gives 0.0, which clears GL 1.1 and 1.2 but, as the loop checks, still leaves GLVersion10 set.
  const Case cases[] = {
      {"1.0", false, false}, {"1.1", true, false},          {"1.2.1", true, true},
      {"2.0", true, true},   {"3.0 Mesa 20.0", true, true}, {"unparsable", false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.version);
    RecordingGL rec;
    rec.SetString(GL_VERSION, c.version);
    ReadImplementationFlags();
    EXPECT_TRUE(GLVersion10);
    EXPECT_EQ(GLVersion11, c.gl11);
    EXPECT_EQ(GLVersion12, c.gl12);
  }
}

TEST(ReadImplementationFlags, ExtensionFlagsArePlainSubstringMatches) {
  RecordingGL rec;
  rec.SetString(GL_VERSION, "1.1");
  // The lower-case name tests the case rule. The WGL name shows that names outside the GL_ prefix
  // are matched the same way.
  rec.SetString(GL_EXTENSIONS, "GL_SGIX_async_histogram GL_ARB_multitexture gl_ext_texture3d WGL_EXT_swap_control");
  ReadImplementationFlags();
  EXPECT_TRUE(GL_SGIX_async_histogram);
  EXPECT_TRUE(GL_SGIX_async) << "a prefix of a reported name counts";
  EXPECT_FALSE(GL_SGIX_async_pixel);
  EXPECT_TRUE(GL_ARB_multitexture);
  EXPECT_FALSE(GL_EXT_texture3D) << "the search is case-sensitive";
  EXPECT_TRUE(WGL_EXT_swap_control);
  EXPECT_FALSE(GL_NV_fog_distance);

  // The same recorder now reports a different extension string, so the second reading must both
  // set the new flag and drop the old ones.
  rec.SetString(GL_EXTENSIONS, "GL_NV_fog_distance");
  ReadImplementationFlags();
  EXPECT_FALSE(GL_ARB_multitexture) << "a second reading clears what is no longer reported";
  EXPECT_TRUE(GL_NV_fog_distance);
}

TEST(ReadImplementationFlags, GLUFlagsLookOnlyAtTheMinorNumber) {
  struct Case {
    const char *version;
    bool glu12;
    bool glu13;
  };
  // "2.1" clears both flags because its minor number 1 is below 2, even though 2.1 is a later
  // version than 1.3. GLUVersion11 stays set in every case.
  const Case cases[] = {{"1.1", false, false}, {"1.2", true, false}, {"1.3", true, true}, {"2.1", false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.version);
    RecordingGL rec;
    rec.SetGLUString(GLU_VERSION, c.version);
    rec.SetGLUString(GLU_EXTENSIONS, "GLU_EXT_nurbs_tessellator GLU_EXT_object_space_tess");
    ReadImplementationFlags();
    EXPECT_TRUE(GLUVersion11);
    EXPECT_EQ(GLUVersion12, c.glu12);
    EXPECT_EQ(GLUVersion13, c.glu13);
    EXPECT_TRUE(GLU_EXT_nurbs_tessellator);
    EXPECT_TRUE(GLU_EXT_object_space_tess);
    EXPECT_FALSE(GLU_EXT_TEXTURE);
  }
}

TEST(ReadImplementationFlags, GLUWithoutGetStringClearsEveryGLUFlag) {
  {
    // The first reading sets GLUVersion13. The later checks therefore show that a reading without
    // gluGetString clears GLU flags, rather than just never setting them.
    RecordingGL rec;
    rec.SetGLUString(GLU_VERSION, "1.3");
    rec.SetGLUString(GLU_EXTENSIONS, "GLU_EXT_TEXTURE");
    ReadImplementationFlags();
    ASSERT_TRUE(GLUVersion13);
  }
  RecordingGL rec;
  // The entry point is nulled while the recorder lives, so the recorder's destructor puts the
  // table back for the tests that follow.
  GL.gluGetString = nullptr;
  rec.SetString(GL_VERSION, "1.1");
  ReadImplementationFlags();
  EXPECT_TRUE(GLVersion11);
  EXPECT_FALSE(GLUVersion11 || GLUVersion12 || GLUVersion13);
  EXPECT_FALSE(GLU_EXT_TEXTURE || GLU_EXT_object_space_tess || GLU_EXT_nurbs_tessellator);
}

TEST(ReadImplementationFlags, MissingStringsReadAsEmpty) {
  RecordingGL rec;
  ReadImplementationFlags();
  EXPECT_TRUE(GLVersion10);
  EXPECT_FALSE(GLVersion11);
  EXPECT_FALSE(GL_ARB_multitexture);
  // Only these two queries reach glGetString, in this order. No string is set, yet the reading
  // still sets GLVersion10 and nothing else.
  EXPECT_EQ(rec.CallsTo("glGetString"),
            (std::vector<std::string>{"glGetString(GL_VERSION)", "glGetString(GL_EXTENSIONS)"}));
}

} // namespace
