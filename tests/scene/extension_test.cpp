// Behaviours and effects in descriptions, the proxy object and direct drawing, read through
// the recording entry-point table.
#include "tests/support/scene_fixtures.h"

#include "components/description.h"
#include "scene/behaviours.h"
#include "scene/camera.h"
#include "scene/direct_opengl.h"
#include "scene/extension_classes.h"
#include "scene/proxy_object.h"
#include "scene/stage_viewer.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Effects that leave a mark in the recorded calls: glPassThrough(1) before, 2 after the
// node's contents, 3 at the end of the pass.
template <class Base, int Mark> class TMarkEffect : public Base {
public:
  using Base::Base;
  // The mark is written where the effect ran, so its place among the recorded calls shows the
  // order.
  void Render(TGLStageViewer *, TRenderContextInfo &) override { GL.glPassThrough(Mark); }
};

// Each effect class returns its own item class, built against the effect base it derives from, so
// ItemClass identifies the derived class; the after-effect's class is registered before use.
class TMarkPreEffect : public TMarkEffect<TGLObjectPreEffect, 1> {
public:
  using TMarkEffect::TMarkEffect;
  static std::string DisplayName() { return "Mark before"; }
  static const TXCollectionItemClass &StaticItemClass() {
    return XCollectionItemClassOf<TMarkPreEffect, TGLObjectPreEffect>();
  }
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }
};

class TMarkPostEffect : public TMarkEffect<TGLObjectPostEffect, 2> {
public:
  using TMarkEffect::TMarkEffect;
  static std::string DisplayName() { return "Mark after"; }
  static const TXCollectionItemClass &StaticItemClass() {
    return XCollectionItemClassOf<TMarkPostEffect, TGLObjectPostEffect>();
  }
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }
};

class TMarkAfterEffect : public TMarkEffect<TGLObjectAfterEffect, 3> {
public:
  using TMarkEffect::TMarkEffect;
  static std::string DisplayName() { return "Mark at the end"; }
  static const TXCollectionItemClass &StaticItemClass() {
    return XCollectionItemClassOf<TMarkAfterEffect, TGLObjectAfterEffect>();
  }
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }
};

// Names the camera and viewer, gives the viewer the camera and adds it to the stage; Pass sets the
// camera up before each 100 by 100 render pass.
struct TExtensionFixture : TSceneFixture {
  TExtensionFixture() {
    RegisterExtensionClasses();
    Camera.SetName("GLCamera1");
    Viewer.SetName("Viewer1");
    Viewer.SetCamera(&Camera);
    Scene.AddViewer(Viewer);
  }
  void Pass() {
    Scene.SetupCamera(Camera);
    Scene.RenderPass(Viewer, 100, 100);
  }
  // Members are initialised in declaration order before the constructor body runs, so both exist
  // when the constructor names them.
  TGLCamera &Camera = Add<TGLCamera>(&Scene.CamerasRoot());
  TGLStageViewer &Viewer = *Root->CreateComponent<TGLStageViewer>();
};

// The calls that tell what was drawn: lists called or compiled, geometry, effect marks.
std::vector<std::string> Drawn(const RecordingGL &rec) {
  // Keeps only calls that show drawing; a glMultMatrixf is shortened to "matrix " plus its text
  // from the last '[', so a matrix can be matched by its values.
  std::vector<std::string> drawn;
  for (const std::string &call : rec.Calls())
    for (const char *name : {"glCallList(", "glBegin(", "glPassThrough(", "glMultMatrixf("})
      if (call.starts_with(name))
        drawn.push_back(call.starts_with("glMultMatrixf(") ? "matrix " + call.substr(call.rfind('[')) : call);
  return drawn;
}

// Reads into a fresh Form1 and returns the EReadError message, or "no error" when reading
// succeeds; other exceptions propagate.
std::string ReadError(const std::string &text) {
  try {
    TComponent form(nullptr);
    form.SetName("Form1");
    ReadDescription(text, form);
  } catch (const EReadError &e) {
    return e.Message();
  }
  return "no error";
}

} // namespace

TEST(BehavioursAndEffects, TravelThroughADescriptionByClassAndName) {
  TSceneFixture f; // no viewer: one read back would open a window
  f.Root->SetName("Form1");
  f.Scene.SetName("GLStage1");
  auto &quad = f.Add<TTestQuad>();
  quad.SetName("Quad1");
  // Items added through Add get a display name ('Behaviour', 'Pre-effect' and so on in the
  // expected text); constructed ones keep whatever name is set.
  quad.Behaviours().Add<TGLBehaviour>();
  (new TGLBehaviour(&quad.Behaviours()))->SetName("Spin");
  new TGLObjectPreEffect(&quad.Effects()); // constructed directly: named after its class
  new TGLObjectPostEffect(&quad.Effects());
  quad.Effects().Add<TGLObjectAfterEffect>();
  quad.Effects().Add<TGLObjectPreEffect>().SetName("Glow");

  const std::string text = WriteDescription(*f.Root);
  // The expected texts are checked exactly, so the order of items and each item's fields are fixed
  // by these strings.
  EXPECT_NE(text.find("BehavioursData = (2 'TGLBehaviour' 0 'Behaviour' 0 0 0 'Spin' 0)"), std::string::npos) << text;
  EXPECT_NE(text.find("EffectsData = (4 'TGLObjectPreEffect' 0 'Pre-effect' 0 'TGLObjectPostEffect' 0 'Post-effect' 0 "
                      "'TGLObjectAfterEffect' 0 'After-effect' 0 0 0 'Glow' 0)"),
            std::string::npos)
      << text;

  TComponent form(nullptr);
  form.SetName("Form1");
  ReadDescription(text, form);
  // Reading the written text and writing it again must give the same text, and item classes, order
  // and names survive the read.
  EXPECT_EQ(WriteDescription(form), text);
  auto &read = dynamic_cast<TTestQuad &>(*form.FindComponent("Quad1"));
  ASSERT_EQ(read.Effects().Count(), 4);
  EXPECT_NE(dynamic_cast<TGLObjectAfterEffect *>(&read.Effects().Items(2)), nullptr);
  EXPECT_EQ(read.Effects().Items(3).Name(), "Glow");
  EXPECT_EQ(read.Behaviours().Items(1).Name(), "Spin");
}

TEST(BehavioursAndEffects, MalformedDataIsRefusedNamingTheLine) {
  RegisterTestClasses();
  struct Case {
    const char *data;
    const char *message;
  };
  const Case cases[] = {
      {"BehavioursData = (1 'TNoSuchBehaviour' 0 'x' 0)",
       "Line 4: cannot read BehavioursData: Class TNoSuchBehaviour unknown. Add the relevant unit to your \"uses\"."},
      {"EffectsData = (1 'TGLObjectPostEffect' 1 'x' 0)", "Line 4: cannot read EffectsData: Assertion failure"},
      {"EffectsData = (1 'TGLObjectPostEffect' 0 'x' 7)", "Line 4: cannot read EffectsData: Assertion failure"},
      {"EffectsData = (1 'TGLBehaviour' 0 'x' 0)",
       "Line 4: cannot read EffectsData: Class TGLBehaviour is not accepted by TGLObjectEffects"},
      {"BehavioursData = (1 'TGLObjectPreEffect' 0 'x' 0)",
       "Line 4: cannot read BehavioursData: Class TGLObjectPreEffect is not accepted by TGLBehaviours"},
      {"BehavioursData = (2 'TGLBehaviour' 0 'x' 0 1 0 'y' 0)",
       "Line 4: cannot read BehavioursData: Assertion failure"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.data);
    const std::string text = std::string("object Form1: TComponent\n  object GLStage1: TGLStage\n"
                                         "    object Quad1: TTestQuad\n      ") +
                             c.data + "\n    end\n  end\nend\n";
    EXPECT_TRUE(ReadError(text).starts_with(c.message)) << ReadError(text);
  }
}

// The first quad carries a post-effect and an after-effect, the second none; glGenLists is made to
// return 4.
TEST(BehavioursAndEffects, AfterEffectsAreCollectedIntoTheViewerAndRunLast) {
  RegisterXCollectionItemClass(TMarkAfterEffect::StaticItemClass());
  TExtensionFixture f;
  auto &first = f.Add<TTestQuad>();
  first.Effects().Add<TMarkAfterEffect>();
  first.Effects().Add<TMarkPostEffect>();
  f.Add<TTestQuad>();
  RecordingGL rec;
  rec.SetReturn("glGenLists", 4);
  f.Pass();
  const std::vector<std::string> drawn = Drawn(rec);
  ASSERT_FALSE(drawn.empty());
  // The after-effect mark is the last drawing call and appears once, run by the viewer after all
  // nodes rather than with its node.
  EXPECT_EQ(drawn.back(), "glPassThrough(3)");
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "glPassThrough(3)"), 1);
  // The post-effect runs right after its node's contents, before the second node.
  const auto post = std::find(drawn.begin(), drawn.end(), "glPassThrough(2)");
  ASSERT_NE(post, drawn.end());
  // The post-effect's mark follows the call of the display list, glCallList(4) here.
  EXPECT_EQ(*std::prev(post), "glCallList(4)");
  // The viewer holds the one after-effect it collected during the pass.
  EXPECT_EQ(f.Viewer.AfterEffects().size(), 1u);
}

// Direct drawing that leaves glPassThrough(mark) in the recorded calls.
TDirectOpenGL &MarkingNode(TExtensionFixture &f, TGLBaseSceneObject *parent, int mark) {
  // The handler only writes its mark, converted to GLfloat for glPassThrough.
  auto &node = f.Add<TDirectOpenGL>(parent);
  node.OnRender = [mark](TRenderContextInfo &) { GL.glPassThrough(static_cast<GLfloat>(mark)); };
  return node;
}

// The marks left after the proxy's own matrix (its position is (5, 0, 0)).
std::vector<std::string> MarksAfterProxy(const RecordingGL &rec) {
  // Finds the first matrix ending in the proxy's translation (5, 0, 0, 1), drops it and everything
  // before, then keeps only marks; with no such matrix a single sentinel string makes the
  // comparison fail readably.
  std::vector<std::string> drawn = Drawn(rec);
  const auto proxyMatrix =
      std::find_if(drawn.begin(), drawn.end(), [](const std::string &d) { return d.ends_with("5, 0, 0, 1])"); });
  if (proxyMatrix == drawn.end())
    return {"the proxy was not drawn"};
  drawn.erase(drawn.begin(), proxyMatrix + 1);
  std::erase_if(drawn, [](const std::string &d) { return !d.starts_with("glPassThrough"); });
  return drawn;
}

// The hidden master marks 10 and carries a pre-effect (1) and post-effect (2); the proxy sits at
// (5, 0, 0) with its own child marking 20. Declaration order matters: the child's initialiser uses
// the proxy already made.
struct TProxyScene : TExtensionFixture {
  TProxyScene() {
    Master.SetVisible(false); // drawn only through the proxy
    Master.Effects().Add<TMarkPreEffect>();
    Master.Effects().Add<TMarkPostEffect>();
    Proxy.Position().SetPointXYZ(5, 0, 0);
  }
  TDirectOpenGL &Master = MarkingNode(*this, nullptr, 10);
  TGLProxyObject &Proxy = Add<TGLProxyObject>();
  TDirectOpenGL &ProxyChild = MarkingNode(*this, &Proxy, 20);
};

TEST(ProxyObject, DrawsItsMasterAtItsOwnPlaceAsItsOptionsSay) {
  struct Case {
    const char *name;
    bool master;
    TGLProxyObjectOptions options;
    std::vector<std::string> marks;
  };
  using enum TGLProxyObjectOption;
  // Marks after the proxy matrix for each case: with a master and pooObjects, 10 before the
  // proxy's child 20; with pooEffects, 2 last; 1 never appears.
  const Case cases[] = {
      {"no master: only its own children", false, {pooEffects, pooObjects}, {"glPassThrough(20)"}},
      {"objects and effects",
       true,
       {pooEffects, pooObjects},
       {"glPassThrough(10)", "glPassThrough(20)", "glPassThrough(2)"}},
      {"objects only", true, {pooObjects}, {"glPassThrough(10)", "glPassThrough(20)"}},
      // Only the post-effects, never the pre-effects.
      {"effects only", true, {pooEffects}, {"glPassThrough(20)", "glPassThrough(2)"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TProxyScene f;
    f.Proxy.SetProxyOptions(c.options);
    if (c.master)
      f.Proxy.SetMasterObject(&f.Master);
    RecordingGL rec;
    f.Pass();
    EXPECT_EQ(MarksAfterProxy(rec), c.marks);
  }
}

TEST(ProxyObject, AFreedMasterIsForgottenAndRepaints) {
  TProxyScene f;
  f.Proxy.SetMasterObject(&f.Master);
  {
    RecordingGL rec;
    f.Pass();
  }
  // One pass clears the proxy's structure change before the master goes.
  ASSERT_FALSE(f.Proxy.Changes().Contains(TChange::chStructure));
  // Destroying the master clears the proxy's reference and marks it changed, so the next pass
  // draws only the proxy's own child.
  f.Root->DestroyComponent(&f.Master);
  EXPECT_EQ(f.Proxy.MasterObject(), nullptr);
  EXPECT_TRUE(f.Proxy.Changes().Contains(TChange::chStructure));
  RecordingGL rec;
  f.Pass();
  EXPECT_EQ(MarksAfterProxy(rec), std::vector<std::string>{"glPassThrough(20)"});
}

// A hidden master is never rendered itself, so only the proxy's drawing can clear its mark:
// otherwise it recompiles every frame and its changes stop reaching the viewer.
TEST(ProxyObject, AHiddenMasterCompilesOnceAndStillRepaintsOnChange) {
  // Two passes must compile the master's list once: one emission and one glNewList, with
  // glGenLists answering 6.
  TExtensionFixture f;
  auto &master = f.Add<TTestQuad>();
  master.SetVisible(false);
  auto &proxy = f.Add<TGLProxyObject>();
  proxy.SetMasterObject(&master);
  RecordingGL rec;
  rec.SetReturn("glGenLists", 6);
  f.Pass();
  f.Pass();
  EXPECT_EQ(master.Emitted, 1);
  EXPECT_EQ(rec.Count("glNewList"), 1u);
  EXPECT_FALSE(master.Changes().Contains(TChange::chStructure));
  // Painting clears the pending invalidation, so the next check sees only what the master's change
  // causes.
  f.Viewer.Paint();
  ASSERT_FALSE(f.Viewer.InvalidatePending());
  master.MarkStructureChanged();
  // A change to the hidden master must still reach the viewer, and the next pass emits it again.
  EXPECT_TRUE(f.Viewer.InvalidatePending());
  f.Pass();
  EXPECT_EQ(master.Emitted, 2);
}

TEST(ProxyObject, AProxyInsideItsOwnMasterDrawsTheMasterOnce) {
  TProxyScene f;
  // The master is made visible and its effects cleared so only mark 10 counts.
  f.Proxy.SetMasterObject(&f.Master);
  f.Master.SetVisible(true);
  f.Master.Effects().Clear();
  auto &inner = f.Add<TGLProxyObject>(&f.Master);
  inner.SetMasterObject(&f.Master);
  RecordingGL rec;
  f.Pass(); // without the guard this would not come back
  const std::vector<std::string> calls = rec.CallsTo("glPassThrough");
  // The master itself (with the inner proxy drawing it once more), and the outer proxy
  // drawing the master with the inner proxy inside, plus the proxy's own child.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "glPassThrough(10)"), 4);
}

// Checks that the proxy's master travels as a name, its options as a set and UseBuildList as True,
// and that reading restores the same references.
TEST(ProxyObject, WrittenAndReadBackWithItsMasterAndOptions) {
  TSceneFixture f; // no viewer: one read back would open a window
  RegisterExtensionClasses();
  f.Root->SetName("Form1");
  f.Scene.SetName("GLStage1");
  auto &master = f.Add<TTestQuad>();
  master.SetName("Master1");
  auto &proxy = f.Add<TGLProxyObject>();
  proxy.SetName("Proxy1");
  proxy.SetMasterObject(&master);
  proxy.SetProxyOptions({TGLProxyObjectOption::pooEffects});
  proxy.Position().SetPointXYZ(1, 2, 3);
  auto &direct = f.Add<TDirectOpenGL>(&proxy);
  direct.SetName("Direct1");
  direct.SetUseBuildList(true);

  const std::string text = WriteDescription(*f.Root);
  EXPECT_NE(text.find("MasterObject = Master1"), std::string::npos) << text;
  EXPECT_NE(text.find("ProxyOptions = [pooEffects]"), std::string::npos) << text;
  EXPECT_NE(text.find("UseBuildList = True"), std::string::npos) << text;
  TComponent form(nullptr);
  form.SetName("Form1");
  ReadDescription(text, form);
  EXPECT_EQ(WriteDescription(form), text);
  auto &readProxy = dynamic_cast<TGLProxyObject &>(*form.FindComponent("Proxy1"));
  EXPECT_EQ(readProxy.MasterObject(), form.FindComponent("Master1"));
  auto &readDirect = dynamic_cast<TDirectOpenGL &>(*form.FindComponent("Direct1"));
  // A node read with UseBuildList set draws through its list, not immediately, and still resets
  // the material caches.
  EXPECT_FALSE(readDirect.DrawFlags().Contains(TDrawFlag::dfImmediate));
  EXPECT_TRUE(readDirect.DrawFlags().Contains(TDrawFlag::dfResetCaches));
}

TEST(ProxyObject, MalformedDescriptionsAreRefusedNamingTheLine) {
  TExtensionFixture f;
  struct Case {
    const char *object;
    const char *property;
    const char *message;
  };
  const Case cases[] = {
      {"TGLProxyObject", "ProxyOptions = [pooMaterials]", "Line 4: unknown value pooMaterials for ProxyOptions"},
      {"TGLProxyObject", "MasterObject = Nowhere", "Line 4: component Nowhere named by MasterObject does not exist"},
      {"TGLProxyObject", "MasterObject = GLStage1", "Line 4: MasterObject needs a TGLBaseSceneObject"},
      {"TGLProxyObject", "Material.Texture.Disabled = False", "Line 4: unknown property Material"},
      {"TDirectOpenGL", "UseBuildList = 1", "Line 4: expected True or False for UseBuildList"},
      {"TDirectOpenGL", "OnRender = Form1Render", "Line 4: unknown property OnRender"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.property);
    const std::string text = std::string("object Form1: TComponent\n  object GLStage1: TGLStage\n    object X1: ") +
                             c.object + "\n      " + c.property + "\n    end\n  end\nend\n";
    const std::string message = ReadError(text);
    EXPECT_TRUE(message.starts_with(c.message)) << message;
  }
}

TEST(DirectOpenGL, RunsEveryFrameOrOnceIntoItsList) {
  TExtensionFixture f;
  int runs = 0;
  auto &direct = f.Add<TDirectOpenGL>();
  direct.OnRender = [&runs](TRenderContextInfo &) { ++runs; };
  RecordingGL rec;
  // Without a list the handler runs in each pass and no list is compiled.
  rec.SetReturn("glGenLists", 5);
  f.Pass();
  f.Pass();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(rec.Count("glNewList"), 0u);

  // Switched after it was drawn: the list is compiled on the next frame, then replayed.
  direct.SetUseBuildList(true);
  f.Pass();
  f.Pass();
  // Turning the list on after drawing: the third pass compiles (runs 3, one glNewList), and each
  // of passes 3 and 4 calls the list, so glCallList counts 2.
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(rec.Count("glNewList"), 1u);
  EXPECT_EQ(rec.Count("glCallList"), 2u);
  direct.MarkStructureChanged();
  f.Pass();
  // A structure change recompiles, running the handler a fourth time.
  EXPECT_EQ(runs, 4);

  direct.SetUseBuildList(false);
  f.Pass();
  EXPECT_EQ(runs, 5);
  // With the list off again the handler runs directly and no further list is called: glCallList
  // stays at 3.
  EXPECT_EQ(rec.Count("glCallList"), 3u);
}

TEST(DirectOpenGL, WithoutAHandlerDrawsNothingAndAlwaysResetsTheCaches) {
  TExtensionFixture f;
  auto &direct = f.Add<TDirectOpenGL>();
  direct.Material().FrontProperties().Diffuse().SetRed(0.5f);
  RecordingGL rec;
  f.Pass();
  const std::vector<std::string> &calls = rec.Calls();
  // After the node's own material: nothing drawn, then the material caches reset to
  // OpenGL's defaults on both faces.
  const auto material = std::find_if(calls.begin(), calls.end(), [](const std::string &c) {
    return c.starts_with("glMaterialfv(GL_FRONT, GL_DIFFUSE, [0.5,");
  });
  ASSERT_NE(material, calls.end());
  const auto reset =
      std::find(material, calls.end(), "glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, [0.8, 0.8, 0.8, 1])");
  EXPECT_NE(reset, calls.end());
  EXPECT_EQ(std::count_if(material, reset, [](const std::string &c) { return c.starts_with("glBegin"); }), 0);
  // No handler and no list: the node draws nothing and calls no list.
  EXPECT_EQ(rec.Count("glCallList"), 0u);
}
