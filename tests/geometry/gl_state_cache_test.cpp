// The OpenGL state shadows send a call only when the request differs from what was sent.
#include "geometry/gl_state_cache.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using enum TRenderState;
using TCalls = std::vector<std::string>;

namespace {

// Starts every test from the state a rendering pass starts from, with an empty log.
struct StateCache : ::testing::Test {
  // The resets below themselves send GL calls, so the log is emptied only after them.
  RecordingGL gl;
  void SetUp() override {
    ResetPolygonModeCache();
    ResetMaterialCache();
    ResetTextureMatrix();
    gl.Clear();
  }
};

constexpr TVector4 kBlack{0, 0, 0, 1};
constexpr TVector4 kGray20{0.2f, 0.2f, 0.2f, 1};
constexpr TVector4 kGray80{0.8f, 0.8f, 0.8f, 1};

TEST_F(StateCache, CapabilitiesFollowTheCallersSet) {
  TRenderStates states;
  // The set starts empty: the second enable of lighting and the disabling of fog send nothing,
  // because the set already agrees.
  EnableStateCached(states, rsLighting);
  EnableStateCached(states, rsLighting);
  DisableStateCached(states, rsFog);
  EnableStateCached(states, rsTexture2D);
  DisableStateCached(states, rsLighting);
  DisableStateCached(states, rsLighting);
  EXPECT_EQ(gl.Calls(), (TCalls{"glEnable(GL_LIGHTING)", "glEnable(GL_TEXTURE_2D)", "glDisable(GL_LIGHTING)"}));
  EXPECT_EQ(states, (TRenderStates{rsTexture2D}));
  // Each state sits at the bit of its enum position; rsTexture2D is the 20th, so its bit is 19.
  EXPECT_EQ(states.Bits(), 1u << 19);
}

TEST(RenderState, EveryStateNamesItsCapability) {
  const GLenum expected[] = {GL_ALPHA_TEST,      GL_AUTO_NORMAL,  GL_BLEND,        GL_COLOR_MATERIAL, GL_CULL_FACE,
                             GL_DEPTH_TEST,      GL_DITHER,       GL_FOG,          GL_LIGHTING,       GL_LINE_SMOOTH,
                             GL_LINE_STIPPLE,    GL_LOGIC_OP,     GL_NORMALIZE,    GL_POINT_SMOOTH,   GL_POLYGON_SMOOTH,
                             GL_POLYGON_STIPPLE, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_TEXTURE_1D,     GL_TEXTURE_2D};
  // One capability per enum value, in declaration order.
  ASSERT_EQ(std::size(expected), EnumCount<TRenderState>());
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(EnumNameTable<TRenderState>[i]);
    EXPECT_EQ(RenderStateCapability(static_cast<TRenderState>(i)), expected[i]);
  }
}

TEST_F(StateCache, PolygonModeSendsOnlyChanges) {
  struct Step {
    GLenum face, mode;
    TCalls calls;
  };
  // Setting front-and-back also sets the front, so GL_FRONT fill then sends nothing; after the
  // back is set to line, front-and-back fill is sent because the back differs. A GL_LEFT request
  // sends nothing.
  const Step steps[] = {
      {GL_FRONT_AND_BACK, GL_FILL, {"glPolygonMode(GL_FRONT_AND_BACK, GL_FILL)"}},
      {GL_FRONT_AND_BACK, GL_FILL, {}},
      {GL_FRONT, GL_FILL, {}},
      {GL_BACK, GL_LINE, {"glPolygonMode(GL_BACK, GL_LINE)"}},
      {GL_FRONT, GL_FILL, {}},
      {GL_FRONT_AND_BACK, GL_FILL, {"glPolygonMode(GL_FRONT_AND_BACK, GL_FILL)"}},
      {GL_FRONT, GL_POINT, {"glPolygonMode(GL_FRONT, GL_POINT)"}},
      {GL_LEFT, GL_LINE, {}},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    gl.Clear();
    SetPolygonModeCached(steps[i].face, steps[i].mode);
    EXPECT_EQ(gl.Calls(), steps[i].calls);
  }
  gl.Clear();
  // After a reset the shadow forgets, so a mode that was just sent goes out again.
  ResetPolygonModeCache();
  SetPolygonModeCached(GL_FRONT, GL_POINT);
  EXPECT_EQ(gl.Calls(), (TCalls{"glPolygonMode(GL_FRONT, GL_POINT)"}));
}

TEST(MaterialCache, ResetSendsTheDefaultMaterialInOrder) {
  RecordingGL gl;
  ResetMaterialCache();
  // The defaults go to both faces in the order ambient, diffuse, specular, emission, shininess.
  EXPECT_EQ(gl.Calls(), (TCalls{"glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, [0.2, 0.2, 0.2, 1])",
                                "glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, [0.8, 0.8, 0.8, 1])",
                                "glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, [0, 0, 0, 1])",
                                "glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, [0, 0, 0, 1])",
                                "glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 0)"}));
}

TEST_F(StateCache, AfterAResetEveryColourButNotTheShininessIsSentOnce) {
  // After a reset each colour is sent, in the order emission, ambient, diffuse, specular, even
  // though it equals the default; shininess 0 is not sent, while 64 on the back face is.
  SetMaterialColorsCached(GL_FRONT, kBlack, kGray20, kGray80, kBlack, 0);
  EXPECT_EQ(gl.Calls(), (TCalls{"glMaterialfv(GL_FRONT, GL_EMISSION, [0, 0, 0, 1])",
                                "glMaterialfv(GL_FRONT, GL_AMBIENT, [0.2, 0.2, 0.2, 1])",
                                "glMaterialfv(GL_FRONT, GL_DIFFUSE, [0.8, 0.8, 0.8, 1])",
                                "glMaterialfv(GL_FRONT, GL_SPECULAR, [0, 0, 0, 1])"}));
  gl.Clear();
  SetMaterialColorsCached(GL_FRONT, kBlack, kGray20, kGray80, kBlack, 0);
  EXPECT_TRUE(gl.Calls().empty());
  // The back face has its own shadow.
  SetMaterialColorsCached(GL_BACK, kBlack, kGray20, kGray80, kBlack, 64);
  EXPECT_EQ(gl.Count("glMaterialfv"), 4u);
  EXPECT_EQ(gl.CallsTo("glMateriali"), (TCalls{"glMateriali(GL_BACK, GL_SHININESS, 64)"}));
}

TEST_F(StateCache, OnlyTheDiffuseAlphaCountsAsAColourChange) {
  SetMaterialColorsCached(GL_FRONT, kBlack, kGray20, kGray80, kBlack, 10);
  gl.Clear();
  struct Case {
    const char *name;
    TVector4 emission, ambient, diffuse, specular;
    TCalls calls;
  };
  // Emission, ambient and specular alpha are ignored, but diffuse alpha is compared. The
  // comparison is by bits, so −0 in ambient red is resent; in the last case the diffuse with alpha
  // 0.5 already matches the shadow and is not sent again.
  const Case cases[] = {
      {"ambient alpha", kBlack, {0.2f, 0.2f, 0.2f, 0.5f}, kGray80, kBlack, {}},
      {"emission and specular alpha", {0, 0, 0, 0}, kGray20, kGray80, {0, 0, 0, 0.3f}, {}},
      {"diffuse alpha",
       kBlack,
       kGray20,
       {0.8f, 0.8f, 0.8f, 0.5f},
       kBlack,
       {"glMaterialfv(GL_FRONT, GL_DIFFUSE, [0.8, 0.8, 0.8, 0.5])"}},
      {"ambient red as -0",
       kBlack,
       {-0.0f, 0.2f, 0.2f, 1},
       {0.8f, 0.8f, 0.8f, 0.5f},
       kBlack,
       {"glMaterialfv(GL_FRONT, GL_AMBIENT, [-0, 0.2, 0.2, 1])"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    gl.Clear();
    SetMaterialColorsCached(GL_FRONT, c.emission, c.ambient, c.diffuse, c.specular, 10);
    EXPECT_EQ(gl.Calls(), c.calls);
  }
}

TEST_F(StateCache, DiffuseAlphaResendsTheShadowedDiffuse) {
  SetMaterialColorsCached(GL_BACK, kBlack, kGray20, {0.1f, 0.2f, 0.3f, 1}, kBlack, 0);
  gl.Clear();
  // An alpha equal to the shadowed 1 sends nothing; a new alpha resends the whole diffuse with the
  // shadowed RGB.
  SetMaterialDiffuseAlphaCached(GL_BACK, 1);
  EXPECT_TRUE(gl.Calls().empty());
  SetMaterialDiffuseAlphaCached(GL_BACK, 0.25f);
  EXPECT_EQ(gl.Calls(), (TCalls{"glMaterialfv(GL_BACK, GL_DIFFUSE, [0.1, 0.2, 0.3, 0.25])"}));
  gl.Clear();
  // The shadow took the new alpha: the same colour with that alpha is not sent again.
  SetMaterialColorsCached(GL_BACK, kBlack, kGray20, {0.1f, 0.2f, 0.3f, 0.25f}, kBlack, 0);
  EXPECT_TRUE(gl.Calls().empty());
}

TEST_F(StateCache, TextureMatrixIsReloadedOnlyWhenNotIdentity) {
  // Scale 2 and offset 0.5 make the matrix differ from identity.
  TMatrix4 m{};
  m[0] = {2, 0, 0, 0};
  m[1] = {0, 2, 0, 0};
  m[2] = {0, 0, 1, 0};
  m[3] = {0.5f, 0, 0, 1};
  // The shadow starts at identity, so this reset sends nothing; after the load the first reset
  // sends its calls and the second sends none. Both paths switch back to GL_MODELVIEW afterwards.
  ResetTextureMatrix();
  EXPECT_TRUE(gl.Calls().empty());
  LoadTextureMatrix(m);
  ResetTextureMatrix();
  ResetTextureMatrix();
  const TCalls calls = gl.Calls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0], "glMatrixMode(GL_TEXTURE)");
  // rfind from position 0 checks only the prefix.
  EXPECT_EQ(calls[1].rfind("glLoadMatrixf(", 0), 0u);
  EXPECT_NE(calls[1].find("0.5"), std::string::npos) << calls[1];
  EXPECT_EQ((TCalls{calls.begin() + 2, calls.end()}), (TCalls{"glMatrixMode(GL_MODELVIEW)", "glMatrixMode(GL_TEXTURE)",
                                                              "glLoadIdentity()", "glMatrixMode(GL_MODELVIEW)"}));
}

TEST(SqrtAlphaTable, HoldsTheTruncatedScaledRoot) {
  // Entry i holds the truncated √(i·255): √255 ≈ 15.97 gives 15, and √(64·255) ≈ 127.75 gives 127.
  const auto &table = SqrtAlphaTable();
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[1], 15);
  EXPECT_EQ(table[64], 127);
  EXPECT_EQ(table[255], 255);
  // Every call returns the same table object.
  EXPECT_EQ(&SqrtAlphaTable(), &table);
}

TEST(NextPowerOfTwo, RoundsUp) {
  struct Case {
    std::int32_t n;
    std::int64_t expected;
  };
  // Inputs of zero or below give 1; the 64-bit result lets values above 2^30 round up to 2^31
  // without overflowing.
  for (const Case &c : {Case{-5, 1}, Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{64, 64}, Case{65, 128},
                        Case{(1 << 30) + 1, std::int64_t{1} << 31}, Case{INT32_MAX, std::int64_t{1} << 31}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(NextPowerOfTwo(c.n), c.expected);
  }
}

} // namespace
