// What one rendering pass sends to OpenGL, read through the recording entry-point table.
#include "tests/support/scene_fixtures.h"

#include "materials/lib_material.h"
#include "materials/material_library.h"
#include "scene/behaviours.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "scene/stage_viewer.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fixture for one rendering pass: the member initializers create the camera under the cameras root
// and the viewer as a root component before the body runs, and the body then makes that camera the
// viewer's and registers the viewer with the scene.
struct TPassFixture : TSceneFixture {
  TPassFixture() {
    Viewer.SetCamera(&Camera);
    Scene.AddViewer(Viewer);
  }
  // One frame: the camera is set up before the 100 by 100 pass so the pass draws with the current
  // camera; tests call this once per frame they want recorded.
  void Pass() {
    Scene.SetupCamera(Camera);
    Scene.RenderPass(Viewer, 100, 100);
  }
  TGLCamera &Camera = Add<TGLCamera>(&Scene.CamerasRoot());
  TGLStageViewer &Viewer = *Root->CreateComponent<TGLStageViewer>();
};

// Adds a quad under the objects root at depth z; a blended quad gets transparency so that sorting
// modes can tell it from the opaque ones.
TTestQuad &QuadAt(TPassFixture &f, float z, bool blended) {
  auto &quad = f.Add<TTestQuad>();
  quad.Position().SetPointXYZ(0, 0, z);
  if (blended)
    quad.Material().SetBlendingMode(TBlendingMode::bmTransparency);
  return quad;
}

// The z of each node's placement, in the order the nodes were drawn.
std::vector<std::string> DrawnDepths(const RecordingGL &rec) {
  std::vector<std::string> depths;
  // One recorded string per glMultMatrixf call, in call order, so depth order equals draw order.
  std::vector<std::string> calls = rec.CallsTo("glMultMatrixf");
  calls.erase(calls.begin()); // the objects root's own
  for (const std::string &call : calls) {
    // "[..., x, y, z, 1]": the translation row ends the matrix.
    const auto end = call.rfind(", 1]");
    // Worked case: for "glMultMatrixf([1, 0, ..., 0, 0, -5, 1])" end points at ", 1]", start at
    // the ", " just before -5, and the substring between them is "-5".
    const auto start = call.rfind(", ", end - 1);
    depths.push_back(call.substr(start + 2, end - start - 2));
  }
  return depths;
}

// Keeps what the pass record held when the after-effects ran.
class TRecordEffect : public TGLObjectAfterEffect {
public:
  using TGLObjectAfterEffect::TGLObjectAfterEffect;
  static std::string DisplayName() { return "Record"; }
  static const TXCollectionItemClass &StaticItemClass() {
    return XCollectionItemClassOf<TRecordEffect, TGLObjectAfterEffect>();
  }
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }
  // Copies the whole context record at the moment it runs, so the test can check what the pass had
  // restored by then; Runs shows how often it ran.
  void Render(TGLStageViewer *, TRenderContextInfo &rci) override {
    Seen = rci;
    ++Runs;
  }
  TRenderContextInfo Seen;
  int Runs = 0;
};

} // namespace

TEST(RenderPass, AListIsCompiledOnTheFirstFrameAndCalledAfterwards) {
  TPassFixture f;
  auto &quad = f.Add<TTestQuad>();
  RecordingGL rec;
  // Fixing the name glGenLists returns lets the test match the exact list id, 7, in later calls.
  rec.SetReturn("glGenLists", 7);
  f.Pass();
  EXPECT_EQ(rec.CallsTo("glGenLists"), (std::vector<std::string>{"glGenLists(1)"}));
  EXPECT_EQ(rec.CallsTo("glNewList"), (std::vector<std::string>{"glNewList(7, GL_COMPILE)"}));
  EXPECT_EQ(rec.CallsTo("glCallList"), (std::vector<std::string>{"glCallList(7)"}));
  EXPECT_EQ(quad.Emitted, 1);
  // The material frames the list and the transform frames both.
  const auto &calls = rec.Calls();
  // Position of the first matching recorded call, or the call count when it is absent, so the
  // comparisons below check order.
  const auto at = [&](const std::string &call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
  EXPECT_LT(at("glPushMatrix()"), at("glNewList(7, GL_COMPILE)"));
  EXPECT_LT(at("glCallList(7)"), at("glPopMatrix()"));
  EXPECT_GT(rec.Count("glMaterialfv"), 0u);

  // Cleared so the second frame's calls are counted on their own.
  rec.Clear();
  f.Pass();
  EXPECT_EQ(rec.Count("glNewList"), 0u);
  EXPECT_EQ(rec.CallsTo("glCallList"), (std::vector<std::string>{"glCallList(7)"}));
  EXPECT_EQ(quad.Emitted, 1);

  // Two structure changes before a frame compile the list once.
  quad.MarkStructureChanged();
  quad.Material().FrontProperties().Diffuse().SetRed(0.5f);
  f.Pass();
  f.Pass();
  // Two changes and two frames raise Emitted from 1 to 2, so only the first of these frames
  // compiled again.
  EXPECT_EQ(quad.Emitted, 2);

  // Releasing a subtree marks every node for a new list, and the next frame asks for new names.
  TGLBaseSceneObject::ReleaseHandlesDeep(f.Scene.ObjectsRoot(), true);
  EXPECT_EQ(quad.ListId(), 0u);
  EXPECT_TRUE(f.Scene.ObjectsRoot().Changes().Contains(TChange::chStructure));
  rec.Clear();
  f.Pass();
  // The released list name was reset to 0, so the next frame must ask glGenLists for a new one.
  EXPECT_EQ(rec.Count("glGenLists"), 1u);
}

TEST(RenderPass, InvisibleNodesDrawNothingNotEvenTheirChildren) {
  TPassFixture f;
  auto &parent = QuadAt(f, -1, false);
  auto &child = f.Add<TTestQuad>(&parent);
  parent.SetVisible(false);
  RecordingGL rec;
  rec.SetReturn("glGenLists", 1);
  f.Pass();
  // No node placement beyond the root's means neither the hidden parent nor its child was
  // transformed or drawn.
  EXPECT_EQ(rec.Count("glMultMatrixf"), 1u); // the objects root's only
  EXPECT_EQ(child.Emitted, 0);
}

TEST(RenderPass, SortingOrders) {
  struct Case {
    TGLObjectsSorting sorting;
    std::vector<std::string> order;
  };
  // Quads are added as -1 opaque, -5 blended, -3 blended, -2 opaque: osNone keeps that order,
  // osRenderBlendedLast moves the two blended ones after the opaque ones without reordering them,
  // and osRenderFarthestFirst sorts by depth.
  const Case cases[] = {
      {TGLObjectsSorting::osNone, {"-1", "-5", "-3", "-2"}},
      {TGLObjectsSorting::osRenderBlendedLast, {"-1", "-2", "-5", "-3"}},
      {TGLObjectsSorting::osRenderFarthestFirst, {"-5", "-3", "-2", "-1"}},
  };
  for (const Case &c : cases) {
    // Labels each failure with the sorting mode it came from.
    SCOPED_TRACE(EnumName(c.sorting));
    TPassFixture f;
    QuadAt(f, -1, false);
    QuadAt(f, -5, true);
    QuadAt(f, -3, true);
    QuadAt(f, -2, false);
    f.Scene.SetObjectsSorting(c.sorting);
    RecordingGL rec;
    rec.SetReturn("glGenLists", 1);
    f.Pass();
    EXPECT_EQ(DrawnDepths(rec), c.order);
  }
}

TEST(RenderPass, ABlendingChangeReordersTheChildrenFromTheNextFrame) {
  TPassFixture f;
  QuadAt(f, -1, false);
  auto &middle = QuadAt(f, -5, false);
  QuadAt(f, -3, false);
  RecordingGL rec;
  rec.SetReturn("glGenLists", 1);
  // Free-standing materials with no owner, used only as sources: one additive, hence blended, and
  // one left at its defaults.
  TGLMaterial additive(nullptr);
  additive.SetBlendingMode(TBlendingMode::bmAdditive);
  TGLMaterial opaque(nullptr);
  struct Step {
    const char *name;
    std::function<void()> change;
    std::vector<std::string> order;
  };
  // Each step changes only the middle quad at -5 and expects it last exactly while its material
  // blends, whether the mode is set directly, copied in by SetMaterial or overwritten by Assign.
  const Step steps[] = {
      {"all opaque", [] {}, {"-1", "-5", "-3"}},
      {"blending mode", [&] { middle.Material().SetBlendingMode(TBlendingMode::bmTransparency); }, {"-1", "-3", "-5"}},
      {"opaque again", [&] { middle.Material().SetBlendingMode(TBlendingMode::bmOpaque); }, {"-1", "-5", "-3"}},
      {"assigned material", [&] { middle.SetMaterial(additive); }, {"-1", "-3", "-5"}},
      {"assigned opaque material", [&] { middle.Material().Assign(&opaque); }, {"-1", "-5", "-3"}},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    rec.Clear();
    f.Pass();
    EXPECT_EQ(DrawnDepths(rec), step.order);
  }
}

TEST(RenderPass, ObjectsSharingOneTexturedMaterialBindItOncePerFrame) {
  TPassFixture f;
  auto &library = *f.Root->CreateComponent<TGLMaterialLibrary>();
  TGLLibMaterial &entry = library.Materials().Add();
  // Enabling the entry's texture makes every frame bind it.
  entry.Material().Texture().SetDisabled(false);
  for (float z : {-1.0f, -2.0f, -3.0f}) {
    TGLMaterial &material = QuadAt(f, z, false).Material();
    material.SetMaterialLibrary(&library);
    material.SetLibMaterialName(entry.Name());
  }
  RecordingGL rec;
  rec.SetReturn("glGenLists", 1);
  // Each generated texture name is 5, so the bind call can be matched exactly.
  GL.glGenTextures = [](GLsizei, GLuint *names) { names[0] = 5; };
  f.Pass();
  // The first frame uploads the texture (binding it for that) and binds it once for drawing.
  EXPECT_EQ(rec.Count("glBindTexture"), 2u);
  EXPECT_EQ(rec.Count("glTexEnvi"), 1u);
  rec.Clear();
  f.Pass();
  EXPECT_EQ(rec.CallsTo("glBindTexture"), (std::vector<std::string>{"glBindTexture(GL_TEXTURE_2D, 5)"}));
  EXPECT_EQ(rec.CallsTo("glTexEnvi"),
            (std::vector<std::string>{"glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL)"}));
  EXPECT_EQ(rec.Count("glEnable"), 1u) << "texturing switched on once";
  // One list call per quad, while the texture bind and texture environment above are sent once for
  // all three.
  EXPECT_EQ(rec.Count("glCallList"), 3u);
}

TEST(RenderPass, TwoChildrenAtEqualDistancesAreDrawnSecondFirst) {
  TPassFixture f;
  auto &group = f.Add<TTestQuad>();
  // The group sorts its own two children, both at z -4 and differing only in x, so the sort sees
  // equal distances.
  group.SetObjectsSorting(TGLObjectsSorting::osRenderFarthestFirst);
  f.Add<TTestQuad>(&group).Position().SetPointXYZ(1, 0, -4);
  f.Add<TTestQuad>(&group).Position().SetPointXYZ(-1, 0, -4);
  RecordingGL rec;
  rec.SetReturn("glGenLists", 1);
  f.Pass();
  const std::vector<std::string> matrices = rec.CallsTo("glMultMatrixf");
  ASSERT_EQ(matrices.size(), 4u); // root, group, children
  // Index 2 is the first child drawn; its x of -1 marks the second child added.
  EXPECT_NE(matrices[2].find("-1, 0, -4, 1]"), std::string::npos) << matrices[2];
}

TEST(RenderPass, TheRecordEndsAsItStartedAndCapabilitiesReachTheViewer) {
  TPassFixture f;
  auto &group = QuadAt(f, -2, true);
  // The group overrides the pass's sorting and its material suspends fog, both changes the record
  // must undo before later nodes run.
  group.SetObjectsSorting(TGLObjectsSorting::osNone);
  group.Material().SetMaterialOptions(TMaterialOptions{TMaterialOption::moIgnoreFog});
  QuadAt(f, -3, false).Effects().Add<TRecordEffect>();
  // Child 1 is the second quad added, the one carrying the recording effect.
  auto &last = f.Scene.ObjectsRoot().Child(1)->Effects();
  f.Viewer.SetRenderStates(TRenderStates{TRenderState::rsFog});
  RecordingGL rec;
  rec.SetReturn("glGenLists", 1);
  f.Pass();
  auto &effect = static_cast<TRecordEffect &>(last.Items(0));
  ASSERT_EQ(effect.Runs, 1);
  EXPECT_EQ(effect.Seen.FogDisableCount, 0);
  // Zero fog suspensions and the pass's sorting back in place show that the group's overrides were
  // undone once its drawing ended.
  EXPECT_EQ(effect.Seen.ObjectsSorting, TGLObjectsSorting::osRenderBlendedLast);
  // The blending turned on for the transparent group is expected to stay in the viewer's render
  // states.
  EXPECT_TRUE(f.Viewer.RenderStates().Contains(TRenderState::rsBlend));
  // After-effects run once every node has been drawn.
  EXPECT_EQ(rec.Calls().back().rfind("glPopMatrix", 0), 0u);
}

TEST(SetupLights, LightsAreSentInSlotOrderWithinTheContextsLimit) {
  TPassFixture f;
  auto &omni = f.Add<TGLLightSource>();
  omni.SetLightStyle(TLightStyle::lsOmni);
  // Set only to show that the omni style overrides it.
  omni.SetSpotCutOff(30); // an omni light still sends 180
  omni.Position().SetPointXYZ(1, 2, 3);
  auto &off = f.Add<TGLLightSource>();
  off.SetShining(false);
  auto &spot = f.Add<TGLLightSource>();
  spot.Diffuse().SetGreen(0.5f);
  // Computes the light matrices directly, since no rendering pass runs before SetupLights.
  f.Scene.ObjectsRoot().ValidateTransforms();
  RecordingGL rec;
  // Lights take slots in the order they were added: the switched-off one keeps slot 1 and is only
  // disabled, and slots past the last light up to the limit of 8 are disabled too.
  f.Scene.SetupLights(8);
  const std::vector<std::string> expected = {
      "glPushMatrix()",
      "glEnable(GL_LIGHT0)",
      "glPopMatrix()",
      "glPushMatrix()",
      "glMultMatrixf([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])",
      "glLightfv(GL_LIGHT0, GL_POSITION, [1, 2, 3, 1])",
      "glLightfv(GL_LIGHT0, GL_AMBIENT, [0, 0, 0, 1])",
      "glLightfv(GL_LIGHT0, GL_DIFFUSE, [1, 1, 1, 1])",
      "glLightfv(GL_LIGHT0, GL_SPECULAR, [0, 0, 0, 1])",
      "glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180)",
      "glLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, [1])",
      "glLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, [0])",
      "glLightfv(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, [0])",
      "glDisable(GL_LIGHT1)",
      "glEnable(GL_LIGHT2)",
      "glPopMatrix()",
      "glPushMatrix()",
      "glMultMatrixf([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])",
      "glLightfv(GL_LIGHT2, GL_POSITION, [0, 0, 0, 1])",
      "glLightfv(GL_LIGHT2, GL_AMBIENT, [0, 0, 0, 1])",
      "glLightfv(GL_LIGHT2, GL_DIFFUSE, [1, 0.5, 1, 1])",
      "glLightfv(GL_LIGHT2, GL_SPECULAR, [0, 0, 0, 1])",
      "glLightfv(GL_LIGHT2, GL_SPOT_CUTOFF, [180])",
      "glLightfv(GL_LIGHT2, GL_CONSTANT_ATTENUATION, [1])",
      "glLightfv(GL_LIGHT2, GL_LINEAR_ATTENUATION, [0])",
      "glLightfv(GL_LIGHT2, GL_QUADRATIC_ATTENUATION, [0])",
      "glDisable(GL_LIGHT3)",
      "glDisable(GL_LIGHT4)",
      "glDisable(GL_LIGHT5)",
      "glDisable(GL_LIGHT6)",
      "glDisable(GL_LIGHT7)",
      "glPopMatrix()",
  };
  EXPECT_EQ(rec.Calls(), expected);

  // A context with fewer lights: later slots are not touched; a spot with a cone sends its axis.
  spot.SetSpotCutOff(40);
  rec.Clear();
  f.Scene.SetupLights(3);
  // With a limit of 3 only the off light's slot 1 is disabled; slots 3 to 7 are no longer touched.
  EXPECT_EQ(rec.Count("glDisable"), 1u);
  // Light 0 sends seven vector parameters (position, ambient, diffuse, specular and three
  // attenuations); the spot with a 40-degree cone now accounts for ten.
  EXPECT_EQ(rec.CallsTo("glLightfv").size(), 7u + 10u);
  EXPECT_EQ(rec.Count("glEnable"), 2u);
}
