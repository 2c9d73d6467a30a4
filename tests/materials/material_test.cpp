// Materials: the OpenGL calls of Apply and Revert (through the call recorder), and the link to
// a shared library entry.
#include "material_fixtures.h"

#include "geometry/gl_state_cache.h"
#include "materials/material.h"
#include "platform/exception.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using enum TRenderState;
using enum TBlendingMode;
using TCalls = std::vector<std::string>;

// Fixture for the Apply and Revert tests: each test gets its own call recorder and render context,
// and SetUp puts the shared caches back to a known start.
class MaterialApply : public ::testing::Test {
protected:
  void SetUp() override {
    // A pass starts with forgotten shadows.
    ResetMaterialCache();
    ResetPolygonModeCache();
    // Clearing the recorder after the resets means each test sees only the calls made by its own
    // steps.
    m_GL.Clear();
  }

  // The calls that mention any of the words, in order.
  TCalls CallsWith(std::initializer_list<std::string_view> words) const {
    TCalls calls;
    // A call is kept if it contains any of the words as a substring, so {"GL_BLEND",
    // "glBlendFunc"} keeps both glEnable(GL_BLEND) and glBlendFunc(...); an empty word list keeps
    // nothing, because any_of over no words is false.
    std::ranges::copy_if(m_GL.Calls(), std::back_inserter(calls), [&](const std::string &call) {
      return std::ranges::any_of(words, [&](std::string_view word) { return call.find(word) != std::string::npos; });
    });
    return calls;
  }

  // Holds each OpenGL call as text such as "glDisable(GL_BLEND)", and the tests compare these
  // strings exactly.
  RecordingGL m_GL;
  // Passed to Apply and Revert; tests set RenderStates and FogDisableCount beforehand and read
  // them back, because Apply updates them to match what it switched on or off.
  TRenderContextInfo m_RCI;
};

// Calling the FrontProperties, BackProperties and Texture getters must not change what is sent:
// the asked material's calls must equal the fresh one's, call for call.
TEST_F(MaterialApply, PartsNeverAskedForApplyAsTheDefaults) {
  TLoggingSceneObject fresh, asked;
  asked.Material.FrontProperties();
  asked.Material.BackProperties();
  asked.Material.Texture();
  // Texturing and blending start marked on, so a default material has to switch both off, which
  // gives the two glDisable calls.
  TRenderStates states{rsTexture2D, rsBlend};
  m_RCI.RenderStates = states;
  fresh.Material.Apply(m_RCI);
  const TCalls freshCalls = m_GL.Calls();
  EXPECT_EQ(m_GL.Count("glDisable"), 2u) << "blending and texturing off";
  // The second Apply starts from the same caches, render states and empty recorder as the first,
  // so the two call lists can be compared.
  ResetMaterialCache();
  ResetPolygonModeCache();
  m_GL.Clear();
  m_RCI.RenderStates = states;
  asked.Material.Apply(m_RCI);
  EXPECT_EQ(m_GL.Calls(), freshCalls);
}

TEST_F(MaterialApply, ASecondIdenticalMaterialSendsNothingAtAll) {
  TLoggingSceneObject first, second;
  for (TLoggingSceneObject *object : {&first, &second}) {
    object->Material.FrontProperties().Diffuse().SetColorVector({0.859f, 0.788f, 0.157f, 1});
    object->Material.FrontProperties().SetShininess(16);
    object->Material.BackProperties().SetPolygonMode(TPolygonMode::pmLines);
  }

  // The first Apply sends every value for both faces. The front face sends shininess, then
  // emission, ambient, diffuse and specular, then its polygon mode. The back face does the same
  // without shininess, so untouched values go out as defaults, e.g. back diffuse [0.8, 0.8, 0.8,
  // 1].
  first.Material.Apply(m_RCI);
  EXPECT_EQ(m_GL.Calls(),
            (TCalls{"glMateriali(GL_FRONT, GL_SHININESS, 16)", "glMaterialfv(GL_FRONT, GL_EMISSION, [0, 0, 0, 1])",
                    "glMaterialfv(GL_FRONT, GL_AMBIENT, [0.2, 0.2, 0.2, 1])",
                    "glMaterialfv(GL_FRONT, GL_DIFFUSE, [0.859, 0.788, 0.157, 1])",
                    "glMaterialfv(GL_FRONT, GL_SPECULAR, [0, 0, 0, 1])", "glPolygonMode(GL_FRONT, GL_FILL)",
                    "glMaterialfv(GL_BACK, GL_EMISSION, [0, 0, 0, 1])",
                    "glMaterialfv(GL_BACK, GL_AMBIENT, [0.2, 0.2, 0.2, 1])",
                    "glMaterialfv(GL_BACK, GL_DIFFUSE, [0.8, 0.8, 0.8, 1])",
                    "glMaterialfv(GL_BACK, GL_SPECULAR, [0, 0, 0, 1])", "glPolygonMode(GL_BACK, GL_LINE)"}));
  // After Revert, the identical second material finds every value already in the caches, so
  // neither its Apply nor its Revert sends anything.
  first.Material.Revert(m_RCI);
  m_GL.Clear();
  second.Material.Apply(m_RCI);
  second.Material.Revert(m_RCI);
  EXPECT_EQ(m_GL.Calls(), TCalls{});
}

TEST_F(MaterialApply, PolygonModesReachOpenGL) {
  const std::pair<TPolygonMode, const char *> cases[] = {
      {TPolygonMode::pmPoints, "GL_POINT"}, {TPolygonMode::pmLines, "GL_LINE"}, {TPolygonMode::pmFill, "GL_FILL"}};
  for (const auto &[mode, name] : cases) {
    SCOPED_TRACE(name);
    // A face with a null owner is applied on its own; only its glPolygonMode call is checked, and
    // the face argument passes through as GL_BACK.
    TGLFaceProperties face(nullptr);
    face.SetPolygonMode(mode);
    m_GL.Clear();
    face.Apply(GL_BACK);
    EXPECT_EQ(CallsWith({"glPolygonMode"}), TCalls{std::string("glPolygonMode(GL_BACK, ") + name + ")"});
  }
}

TEST_F(MaterialApply, CulledBackFacesAreNeverSent) {
  TGLMaterial material(nullptr);
  material.BackProperties().Emission().SetColorVector({1, 0, 0, 1});
  material.BackProperties().SetPolygonMode(TPolygonMode::pmPoints);
  // With rsCullFace on, the back settings produce no GL_BACK call even though they were changed.
  // The four glMaterialfv calls are front emission, ambient, diffuse and specular.
  m_RCI.RenderStates = {rsCullFace};
  material.Apply(m_RCI);
  EXPECT_EQ(CallsWith({"GL_BACK"}), TCalls{});
  EXPECT_EQ(m_GL.Count("glMaterialfv"), 4u); // the front face
}

TEST_F(MaterialApply, BlendingFollowsTheMode) {
  struct Case {
    TBlendingMode mode;
    bool blending; // GL_BLEND known to be on before
    TCalls calls;
  };
  // Opaque sends glDisable only when blending was on. The blending modes send glEnable only when
  // it was off, but always send glBlendFunc. Afterwards rsBlend is present exactly when the mode
  // is not bmOpaque.
  const Case cases[] = {
      {bmOpaque, false, {}},
      {bmOpaque, true, {"glDisable(GL_BLEND)"}},
      {bmTransparency, false, {"glEnable(GL_BLEND)", "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)"}},
      {bmTransparency, true, {"glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)"}},
      {bmAdditive, false, {"glEnable(GL_BLEND)", "glBlendFunc(GL_SRC_ALPHA, GL_ONE)"}},
      {bmAdditive, true, {"glBlendFunc(GL_SRC_ALPHA, GL_ONE)"}},
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(testing::Message() << test.mode << (test.blending ? " over blending" : " over opaque"));
    TGLMaterial material(nullptr);
    material.SetBlendingMode(test.mode);
    // RenderStates stands for what is already on in OpenGL, and Apply compares the mode against
    // it.
    m_RCI.RenderStates = test.blending ? TRenderStates{rsBlend} : TRenderStates{};
    m_GL.Clear();
    material.Apply(m_RCI);
    EXPECT_EQ(CallsWith({"GL_BLEND", "glBlendFunc"}), test.calls);
    EXPECT_EQ(m_RCI.RenderStates.Contains(rsBlend), test.mode != bmOpaque);
  }
}

TEST_F(MaterialApply, TransparentThenOpaqueSwitchesBlendingOnceEachWay) {
  TGLMaterial transparent(nullptr), opaque(nullptr);
  transparent.SetBlendingMode(bmTransparency);
  // GL_BLEND is enabled once, by the first transparent Apply, and disabled once, by the first
  // opaque one. Revert therefore leaves blending as it is; otherwise the second transparent Apply
  // would enable it again.
  for (TGLMaterial *material : {&transparent, &transparent, &opaque, &opaque}) {
    material->Apply(m_RCI);
    material->Revert(m_RCI);
  }
  // The blend function is not cached: every apply of a blending material sends it.
  EXPECT_EQ(CallsWith({"GL_BLEND", "glBlendFunc"}),
            (TCalls{"glEnable(GL_BLEND)", "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)",
                    "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)", "glDisable(GL_BLEND)"}));
}

TEST_F(MaterialApply, AnUnknownBlendingModeIsAFailedAssertion) {
  TGLMaterial material(nullptr);
  // The cast gives a mode the test treats as unknown. Apply must throw EAssertionFailed, and
  // reaching FAIL means it did not.
  material.SetBlendingMode(static_cast<TBlendingMode>(3));
  try {
    material.Apply(m_RCI);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed &e) {
    // The whole message, its tag and line included, is compared exactly.
    EXPECT_EQ(e.Message(), "Assertion failure (GLTexture, line 2381)");
  }
}

TEST_F(MaterialApply, IgnoringFogSuspendsItForTheObjectOnly) {
  struct Case {
    const char *name;
    bool fogged;
    bool ignoreFog;
    TCalls applyCalls;
    int countAfterApply;
    TCalls revertCalls;
  };
  // Only the first case touches fog: moIgnoreFog disables GL_FOG while the scene has it on, counts
  // that in FogDisableCount, and Revert enables it again. Without fog or without the option,
  // nothing is sent.
  const Case cases[] = {
      {"fogged scene, moIgnoreFog", true, true, {"glDisable(GL_FOG)"}, 1, {"glEnable(GL_FOG)"}},
      {"scene without fog, moIgnoreFog", false, true, {}, 0, {}},
      {"fogged scene, no option", true, false, {}, 0, {}},
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(test.name);
    TGLMaterial material(nullptr);
    if (test.ignoreFog)
      material.SetMaterialOptions({TMaterialOption::moIgnoreFog});
    m_RCI.RenderStates = test.fogged ? TRenderStates{rsFog} : TRenderStates{};
    // The count is reset for each case because Apply adds one and Revert must bring it back to
    // zero.
    m_RCI.FogDisableCount = 0;
    m_GL.Clear();
    material.Apply(m_RCI);
    EXPECT_EQ(CallsWith({"GL_FOG"}), test.applyCalls);
    EXPECT_EQ(m_RCI.FogDisableCount, test.countAfterApply);
    m_GL.Clear();
    material.Revert(m_RCI);
    EXPECT_EQ(CallsWith({"GL_FOG"}), test.revertCalls);
    EXPECT_EQ(m_RCI.FogDisableCount, 0);
    // The object's children are drawn as the scene is.
    EXPECT_EQ(m_RCI.RenderStates.Contains(rsFog), test.fogged);
  }
}

TEST_F(MaterialApply, TheTextureComesLast) {
  TGLMaterial material(nullptr);
  // With the default texture and texturing marked on, the texture is handled after every material
  // and face call.
  m_RCI.RenderStates = {rsTexture2D};
  material.Apply(m_RCI);
  ASSERT_FALSE(m_GL.Calls().empty());
  // A disabled texture switches texturing off.
  EXPECT_EQ(m_GL.Calls().back(), "glDisable(GL_TEXTURE_2D)");
  EXPECT_FALSE(m_RCI.RenderStates.Contains(rsTexture2D));
}

// The link to a library entry.
class MaterialLink : public MaterialApply {
protected:
  // Members are initialised in declaration order, so the library exists before Brick and Stone are
  // added to it, and m_Object exists before m_Material binds to its material.
  TLoggingMaterialLibrary m_Library;
  TLoggingLibMaterial &m_Brick = m_Library.Add("Brick");
  TLoggingLibMaterial &m_Stone = m_Library.Add("Stone");
  TLoggingSceneObject m_Object;
  TGLMaterial &m_Material = m_Object.Material;
};

TEST_F(MaterialLink, ANameIsStoredWhetherOrNotItIsFound) {
  // With no library the name cannot be resolved, yet it is kept, and the owner gets no change
  // signal.
  m_Material.SetLibMaterialName("Brick"); // no library yet
  EXPECT_EQ(m_Material.LibMaterialName(), "Brick");
  EXPECT_EQ(m_Material.LibMaterial(), nullptr);
  EXPECT_EQ(m_Object.Log, std::vector<std::string>{});

  // Setting the library resolves the stored name.
  m_Material.SetMaterialLibrary(&m_Library);
  EXPECT_EQ(m_Material.LibMaterial(), &m_Brick);
  EXPECT_EQ(m_Library.Log, std::vector<std::string>{"Brick.AddUser"});
  EXPECT_EQ(m_Object.Log, std::vector<std::string>{"SignalChange from TGLMaterial"});

  // Names are matched exactly; a name not found unlinks and reports once.
  m_Material.SetLibMaterialName("Brick");
  m_Material.SetLibMaterialName("brick");
  EXPECT_EQ(m_Material.LibMaterialName(), "brick");
  EXPECT_EQ(m_Material.LibMaterial(), nullptr);
  EXPECT_EQ(m_Library.Log, (std::vector<std::string>{"Brick.AddUser", "Brick.RemoveUser"}));
  EXPECT_EQ(m_Object.Log.size(), 2u);

  // Unlinked, another missing name changes nothing but the name.
  m_Material.SetLibMaterialName("Marble");
  EXPECT_EQ(m_Object.Log.size(), 2u);
  EXPECT_EQ(m_Library.Log.size(), 2u);
}

TEST_F(MaterialLink, ALinkedMaterialDrawsWithTheEntry) {
  m_Material.SetMaterialLibrary(&m_Library);
  m_Material.SetLibMaterialName("Stone");
  // For an unlinked material, moIgnoreFog with fog on would disable GL_FOG. While linked, the
  // calls go to the entry instead, so FogDisableCount stays 0.
  m_Material.SetMaterialOptions({TMaterialOption::moIgnoreFog});
  m_RCI.RenderStates = {rsFog};
  m_Library.Log.clear();
  m_Material.Apply(m_RCI);
  m_Material.Revert(m_RCI);
  // The flag is forwarded to the entry, whose log shows false as "kept".
  m_Material.ReleaseHandles(false);
  EXPECT_EQ(m_Library.Log, (std::vector<std::string>{"Stone.Apply", "Stone.Revert", "Stone.ReleaseHandles(kept)"}));
  // The material's own settings are not sent at all.
  EXPECT_EQ(m_GL.Calls(), TCalls{});
  EXPECT_EQ(m_RCI.FogDisableCount, 0);
}

TEST_F(MaterialLink, OwnSettingsAreStoredOnlyWhileUnlinked) {
  auto stored = [&] {
    TPropertyPublisher publisher;
    m_Material.PublishProperties(publisher);
    std::vector<std::string> names;
    // A property counts as stored when it has no predicate or its predicate returns true.
    for (const TPropertyInfo &info : publisher.Properties())
      if (!info.StoredPredicate || info.StoredPredicate())
        names.push_back(info.Name);
    return names;
  };
  const std::vector<std::string> all{"BackProperties", "FrontProperties", "BlendingMode",   "MaterialOptions",
                                     "Texture",        "MaterialLibrary", "LibMaterialName"};
  EXPECT_EQ(stored(), all);
  m_Material.SetMaterialLibrary(&m_Library);
  m_Material.SetLibMaterialName("Brick");
  // While linked, only the options, library and name are stored. Setting an empty name unlinks and
  // brings back all seven.
  EXPECT_EQ(stored(), (std::vector<std::string>{"MaterialOptions", "MaterialLibrary", "LibMaterialName"}));
  m_Material.SetLibMaterialName("");
  EXPECT_EQ(stored(), all);
}

TEST_F(MaterialLink, AssignLinksToTheSameEntryAndDestructionLeavesIt) {
  m_Material.SetMaterialLibrary(&m_Library);
  m_Material.SetLibMaterialName("Brick");
  {
    TGLMaterial copy(nullptr);
    // Assign copies the library and name, so the copy resolves to the same entry and becomes its
    // second user. Leaving the block destroys the copy, which removes it from Users.
    copy.Assign(&m_Material);
    EXPECT_EQ(copy.MaterialLibrary(), &m_Library);
    EXPECT_EQ(copy.LibMaterial(), &m_Brick);
    EXPECT_EQ(m_Brick.Users, (std::vector<TGLMaterial *>{&m_Material, &copy}));
  }
  EXPECT_EQ(m_Brick.Users, std::vector<TGLMaterial *>{&m_Material});
}

TEST_F(MaterialLink, AnEntryGoingAwayIsForgottenSilently) {
  m_Material.SetMaterialLibrary(&m_Library);
  m_Material.SetLibMaterialName("Brick");
  m_Object.Log.clear();
  // ForgetLibMaterial clears the entry, the library and the name together. Unlike unlinking by
  // name, it sends no SignalChange to the owner.
  m_Material.ForgetLibMaterial();
  EXPECT_EQ(m_Material.LibMaterial(), nullptr);
  EXPECT_EQ(m_Material.MaterialLibrary(), nullptr);
  EXPECT_EQ(m_Material.LibMaterialName(), "");
  EXPECT_EQ(m_Object.Log, std::vector<std::string>{});
}

TEST_F(MaterialLink, AChangeInsideAnEntrysMaterialIsToldToItsUsers) {
  m_Library.Log.clear();
  // Each change inside the entry's material, whether a face colour or the blending mode, logs one
  // NotifyUsers, even though no material links to Brick here.
  m_Brick.Material.FrontProperties().Ambient().SetGreen(0.5f);
  m_Brick.Material.SetBlendingMode(bmAdditive);
  EXPECT_EQ(m_Library.Log, (std::vector<std::string>{"Brick.NotifyUsers", "Brick.NotifyUsers"}));
}

TEST(Material, AssignCopiesEverySetting) {
  TLoggingSceneObject object;
  TGLMaterial source(nullptr);
  source.FrontProperties().SetShininess(10);
  source.BackProperties().SetPolygonMode(TPolygonMode::pmPoints);
  source.SetBlendingMode(bmAdditive);
  source.SetMaterialOptions({TMaterialOption::moIgnoreFog});
  source.Texture().SetTextureMode(TGLTextureMode::tmModulate);
  // No library is set, so the name is only copied, not resolved.
  source.SetLibMaterialName("Marble");

  object.Material.Assign(&source);
  const TGLMaterial &copy = object.Material;
  EXPECT_EQ(copy.FrontProperties().Shininess(), 10);
  EXPECT_EQ(copy.BackProperties().PolygonMode(), TPolygonMode::pmPoints);
  EXPECT_EQ(copy.BlendingMode(), bmAdditive);
  EXPECT_EQ(copy.MaterialOptions(), TMaterialOptions{TMaterialOption::moIgnoreFog});
  EXPECT_EQ(copy.Texture().TextureMode(), TGLTextureMode::tmModulate);
  EXPECT_EQ(copy.LibMaterialName(), "Marble");
  // Assign ends by signalling the owning object.
  EXPECT_EQ(object.Log.back(), "SignalChange from TGLMaterial");

  TGLColor unrelated(nullptr);
  // Assigning from a colour rather than a material throws EConvertError.
  EXPECT_THROW(object.Material.Assign(&unrelated), EConvertError);
}

} // namespace
