/*
 * Exercises the scene graph: tree editing and who owns a node, orientation vectors kept
 * orthonormal, local and world matrices against hand-worked values, change signals reaching
 * viewers, light slot allocation, description round trips, Assign, and references cleared when
 * their target is destroyed. Each test builds its own TSceneFixture, so no state passes between
 * tests. f.Add makes a node owned by the fixture root and places it under the objects root, or
 * under the parent it is given. Matrices are read only after ValidateTransforms, because they keep
 * the values of the last validation. TRepaintCounter observes change signals by reading and
 * clearing a viewer's pending flag.
 */
#include "tests/support/scene_fixtures.h"

#include "tests/support/allocation_counter.h"

#include "components/description.h"
#include "geometry/matrix_math.h"
#include "geometry/vector_math.h"
#include "platform/exception.h"
#include "scene/behaviours.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "scene/stage_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks all four components against one tolerance, and streams the index so a failure names the
// component that is off.
void ExpectVector(const TVector4 &actual, const TVector4 &expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// Checks the invariant the orientation setters keep: Direction and Up are each of unit length and
// perpendicular to each other.
void ExpectOrthonormal(TGLBaseSceneObject &node) {
  EXPECT_NEAR(Length4(node.Direction().Values()), 1, 1e-6f);
  EXPECT_NEAR(Length4(node.Up().Values()), 1, 1e-6f);
  EXPECT_NEAR(Dot4(node.Direction().Values(), node.Up().Values()), 0, 1e-6f);
}

// Counts how often the scene asks its viewers to repaint, without any window: a viewer is
// listed in the scene directly.
struct TRepaintCounter {
  // The viewer is a component of the fixture root and is registered with AddViewer, so scene
  // changes reach it without a window.
  explicit TRepaintCounter(TSceneFixture &f) : Viewer(*f.Root->CreateComponent<TGLStageViewer>()) {
    f.Scene.AddViewer(Viewer);
  }
  // Each Invalidate sets the pending flag once; clear it to count the next.
  int Take() {
    // Take reads the flag and then clears it through Paint, so it returns 0 or 1. Any number of
    // changes between two calls counts as 1.
    const int pending = Viewer.InvalidatePending() ? 1 : 0;
    Viewer.Paint();
    return pending;
  }
  TGLStageViewer &Viewer;
};

} // namespace

// A fresh scene has its two named roots, the objects root belongs to the scene and has no parent,
// and every light slot is empty.
TEST(SceneTree, NewSceneHasTwoRootsEightEmptySlotsAndBlendedLastSorting) {
  TSceneFixture f;
  EXPECT_EQ(f.Scene.ObjectsRoot().Name(), "ObjectRoot");
  EXPECT_EQ(f.Scene.CamerasRoot().Name(), "CameraRoot");
  EXPECT_EQ(f.Scene.ObjectsRoot().Scene(), &f.Scene);
  EXPECT_EQ(f.Scene.ObjectsRoot().Parent(), nullptr);
  for (TGLLightSource *slot : f.Scene.Lights())
    EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(f.Scene.ObjectsSorting(), TGLObjectsSorting::osRenderBlendedLast);
  EXPECT_TRUE(f.Scene.ObjectsRoot().DrawFlags().Contains(TDrawFlag::dfImmediate));
}

TEST(SceneTree, AttachInsertDetachAndMove) {
  TSceneFixture f;
  auto &a = f.Add<TTestQuad>();
  auto &b = f.Add<TTestQuad>();
  auto &c = f.Add<TTestQuad>(&a);
  TGLStageRootObject &root = f.Scene.ObjectsRoot();
  ASSERT_EQ(root.ChildCount(), 2);
  EXPECT_EQ(b.IndexInParent(), 1);
  EXPECT_EQ(c.Parent(), &a);
  EXPECT_EQ(c.Scene(), &f.Scene);

  c.MoveToIndex(5); // a single child stays where it is
  EXPECT_EQ(c.IndexInParent(), 0);
  // A negative index moves b from index 1 to the front, so the root's order becomes b, a.
  b.MoveToIndex(-3);
  EXPECT_EQ(root.Child(0), &b);
  EXPECT_EQ(root.Child(1), &a);

  // Detaching keeps the children with the parent and leaves the scene; the owner holds the node.
  EXPECT_EQ(root.DetachChild(&a, true), nullptr);
  // a's child c is not lost: it moves up to a's former parent, the objects root.
  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_EQ(a.Scene(), nullptr);
  EXPECT_EQ(c.Parent(), &root);
  EXPECT_EQ(f.Root->FindComponent(a.Name()), nullptr); // unnamed: look it up by pointer
  EXPECT_TRUE(f.Root->OwnsComponent(&a));

  // Inserting puts a back in the tree and in the scene at index 0.
  root.InsertChild(0, &a);
  EXPECT_EQ(root.Child(0), &a);
  EXPECT_EQ(a.Scene(), &f.Scene);
  EXPECT_FALSE(f.Root->OwnsComponent(&a)); // lent to the tree again

  // Reparenting without a new parent hands the node back to its owner.
  EXPECT_EQ(c.Reparent(&b), nullptr);
  EXPECT_EQ(c.Parent(), &b);
  // With no new parent, c leaves the scene and is listed as owned by the fixture root again.
  EXPECT_EQ(c.Reparent(nullptr), nullptr);
  EXPECT_EQ(c.Scene(), nullptr);
  EXPECT_TRUE(f.Root->OwnsComponent(&c));
}

// CreateChild appends and CreateChildFirst prepends. Both make the parent the owner, so the
// parent's component count is 2.
TEST(SceneTree, CreateChildMakesTheNodeAMemberOfItsParent) {
  TSceneFixture f;
  auto &parent = f.Add<TTestQuad>();
  TTestQuad *first = parent.CreateChild<TTestQuad>();
  TTestQuad *before = parent.CreateChildFirst<TTestQuad>();
  EXPECT_EQ(first->Owner(), &parent);
  EXPECT_EQ(parent.Child(0), before);
  EXPECT_EQ(parent.Child(1), first);
  EXPECT_EQ(parent.ComponentCount(), 2);
}

TEST(SceneTree, DestroyingOwnersAndParentsLeavesNothingBehind) {
  TSceneFixture f;
  auto &a = f.Add<TTestQuad>();
  a.SetName("A");
  auto &b = f.Add<TTestQuad>(&a);
  b.SetName("B");
  ASSERT_EQ(f.Root->FindComponent("B"), &b);
  // The owner destroying a lent member takes it out of the tree first.
  f.Root->DestroyComponent(&a);
  // Destroying a also removes its child b: neither name can be found afterwards.
  EXPECT_EQ(f.Scene.ObjectsRoot().ChildCount(), 0);
  EXPECT_EQ(f.Root->FindComponent("A"), nullptr);
  EXPECT_EQ(f.Root->FindComponent("B"), nullptr);
  // The scene going first takes every node with it; the owner forgets them.
  auto &c = f.Add<TTestQuad>();
  c.SetName("C");
  // Destroying the scene component removes C with it and leaves the fixture root with no
  // components.
  f.Root->DestroyComponent(&f.Scene);
  EXPECT_EQ(f.Root->FindComponent("C"), nullptr);
  EXPECT_EQ(f.Root->ComponentCount(), 0);
}

TEST(SceneTree, FreeingChildrenDestroysCamerasButKeepsTheirChildren) {
  TSceneFixture f;
  auto &holder = f.Add<TTestQuad>();
  auto &camera = f.Add<TGLCamera>(&holder);
  auto &kept = f.Add<TTestQuad>(&camera);
  // The camera under holder is removed, but its child kept moves up to holder and is not
  // destroyed.
  holder.FreeCameraDescendants();
  ASSERT_EQ(holder.ChildCount(), 1);
  EXPECT_EQ(holder.Child(0), &kept);
}

TEST(SceneTree, DirectionAndUpStayOrthonormal) {
  TSceneFixture f;
  auto &node = f.Add<TTestQuad>();
  // A zero vector is ignored by the writer.
  TGLCoordinates zero(nullptr, {0, 0, 0, 0}, TCoordinatesKind::ckVector);
  node.SetDirection(zero);
  // The zero vector is refused, so Direction keeps its default of +z.
  ExpectVector(node.Direction().Values(), {0, 0, 1, 0});

  // The setter normalises (1, 2, 3), and Up is adjusted so that the pair stays orthonormal.
  node.Direction().SetVectorXYZ(1, 2, 3);
  ExpectOrthonormal(node);
  // When Up is written, the new Up is kept and normalised (5 becomes 1), and Direction is the one
  // adjusted: the pair is still orthonormal afterwards.
  node.Up().SetVectorXYZ(0, 0, 5);
  ExpectOrthonormal(node);
  ExpectVector(node.Up().Values(), {0, 0, 1, 0});

  // Parallel to Up: Up is rebuilt from the (x + 1, y + 2, z + 3) fallback.
  node.Direction().SetVectorXYZ(0, 0, 2);
  ExpectOrthonormal(node);
  ExpectVector(node.Direction().Values(), {0, 0, 1, 0});
  // Up was (0, 0, 1), so the fallback is (1, 2, 4). Its cross product with Direction (0, 0, 1) is
  // (2, -1, 0), which normalises to (2, -1, 0)/sqrt(5).
  const TVector4 fallback{1, 2, 4, 0};
  TVector4 up = Cross4(fallback, {0, 0, 1, 0});
  Normalize4(up);
  ExpectVector(node.Up().Values(), up);

  // A zero Direction set through the coordinates themselves becomes +z.
  node.Direction().SetVectorXYZ(0, 0, 0);
  // The old Up, (2, -1, 0)/sqrt(5), is already perpendicular to +z, which is why the check below
  // still holds.
  ExpectVector(node.Direction().Values(), {0, 0, 1, 0});
  ExpectOrthonormal(node);
}

TEST(SceneTree, LocalAndWorldMatricesAgainstHandValues) {
  TSceneFixture f;
  auto &parent = f.Add<TTestQuad>();
  auto &child = f.Add<TTestQuad>(&parent);
  parent.Position().SetPointXYZ(1, 2, 3);
  parent.Scale().SetVectorXYZ(2, 2, 2);
  // Direction +x, Up +y: the x axis is Up x Direction = -z.
  parent.Direction().SetVectorXYZ(1, 0, 0);
  child.Position().SetPointXYZ(0, 0, 1);
  f.Scene.ObjectsRoot().Position().SetPointXYZ(100, 0, 0); // never part of a world matrix
  // One validation from the root recomputes the local and world matrices of the whole subtree.
  f.Scene.ObjectsRoot().ValidateTransforms();

  const TMatrix4 &local = parent.LocalMatrix();
  // The rows are the x axis, Up and Direction, each times the scale of 2, followed by the position
  // as row 3.
  ExpectVector(local[0], {0, 0, -2, 0});
  ExpectVector(local[1], {0, 2, 0, 0});
  ExpectVector(local[2], {2, 0, 0, 0});
  ExpectVector(local[3], {1, 2, 3, 1});
  ExpectVector(parent.WorldPosition(), {1, 2, 3, 1});
  // The child's +z is the parent's +x, scaled by 2.
  ExpectVector(child.WorldPosition(), {3, 2, 3, 1});
  // Child position (0, 0, 1) through the parent matrix: 1 x row 2 (2, 0, 0) plus row 3 (1, 2, 3)
  // gives (3, 2, 3). The inverse maps that point back to the child's origin.
  ExpectVector(Transform4({3, 2, 3, 1}, child.WorldToObject()), {0, 0, 0, 1});
  // The child's own origin lies inside it. A point 2.1 world units further along z is reported as
  // outside.
  EXPECT_TRUE(child.ContainsPoint({3, 2, 3, 1}));
  EXPECT_FALSE(child.ContainsPoint({3, 2, 5.1f, 1}));

  // Between frames the matrices keep the values of the last validation.
  parent.Position().SetX(10);
  // Writing the position does not update the matrix before the next validation.
  ExpectVector(parent.LocalMatrix()[3], {1, 2, 3, 1});
  f.Scene.ObjectsRoot().ValidateTransforms();
  // The parent's new position (10, 2, 3) plus the child's offset (2, 0, 0) gives (12, 2, 3).
  ExpectVector(child.WorldPosition(), {12, 2, 3, 1});
}

TEST(SceneTree, DefaultAxesGiveTheIdentityRotation) {
  TSceneFixture f;
  auto &node = f.Add<TTestQuad>();
  // Default Direction +z and Up +y give x = y cross z = +x, so every row equals the identity.
  f.Scene.ObjectsRoot().ValidateTransforms();
  for (int row = 0; row < 4; ++row)
    ExpectVector(node.LocalMatrix()[row], Identity4[row]);
}

TEST(SceneTree, SetLocalMatrixTakesAxesScaleAndPosition) {
  TSceneFixture f;
  auto &node = f.Add<TTestQuad>();
  // The row lengths are 3, 2 and 4, and they become Scale. Up is taken from row 1 and Direction
  // from row 2.
  const TMatrix4 m{{{3, 0, 0, 0}, {0, 0, 2, 0}, {0, -4, 0, 0}, {5, 6, 7, 1}}};
  node.SetLocalMatrix(m);
  ExpectVector(node.Scale().Values(), {3, 2, 4, 0});
  ExpectVector(node.Up().Values(), {0, 0, 2, 0}); // as they are, not normalised
  ExpectVector(node.Position().Values(), {5, 6, 7, 1});
}

TEST(SceneTree, RotationAnglesWrapAndTurnTheAxes) {
  struct Case {
    float set;
    float stored;
  };
  // Each stored value lies in -180..180 and differs from the set value by a multiple of 360. 540
  // and 900 land at opposite ends, 180 and -180.
  const Case cases[] = {{190, -170}, {540, 180}, {900, -180}, {-200, 160}, {45, 45}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.set);
    TSceneFixture f;
    auto &node = f.Add<TTestQuad>();
    node.SetPitchAngle(c.set);
    EXPECT_FLOAT_EQ(node.PitchAngle(), c.stored);
    ExpectOrthonormal(node);
  }
  TSceneFixture f;
  auto &node = f.Add<TTestQuad>();
  // The axes turn by the old angle less the new one: +90 degrees, clockwise seen from +y.
  node.SetTurnAngle(-90);
  // Turning about +y carries Direction from +z to -x and leaves Up unchanged.
  ExpectVector(node.Direction().Values(), {-1, 0, 0, 0});
  ExpectVector(node.Up().Values(), {0, 1, 0, 0});
}

TEST(SceneTree, ChangesSignalTheSceneOncePerNodeAndFrame) {
  TSceneFixture f;
  auto &node = f.Add<TTestQuad>();
  TRepaintCounter repaints(f);
  f.Scene.ObjectsRoot().ValidateTransforms();
  // Clears the signal left by adding the node and validating it, so the counts below start from
  // zero.
  repaints.Take();
  node.Position().SetX(1);
  EXPECT_EQ(repaints.Take(), 1);
  node.Position().SetX(2); // chTransform is still set: no second report
  node.Position().SetX(3);
  EXPECT_EQ(repaints.Take(), 0);
  // Validation clears the transform flag, so the next change reports again.
  f.Scene.ObjectsRoot().ValidateTransforms();
  node.Position().SetX(4);
  EXPECT_EQ(repaints.Take(), 1);
}

TEST(SceneTree, MovingANodeAllocatesNothingAndLeavesItsAxesAlone) {
  TSceneFixture f;
  auto &shown = f.Add<TTestQuad>();
  auto &hidden = f.Add<TTestQuad>();
  hidden.SetVisible(false);
  // A node outside any tree and with no owner, so it has no scene to signal.
  TTestQuad detached(nullptr);
  TRepaintCounter repaints(f);
  const std::vector<TGLBaseSceneObject *> nodes{&shown, &hidden, &detached};
  for (TGLBaseSceneObject *node : nodes) {
    node->Direction().SetVectorXYZ(0.3f, 0.4f, 0.5f);
    node->ValidateTransforms();
  }
  // Clears the signals from the setup loop before anything is counted.
  repaints.Take();
  for (TGLBaseSceneObject *node : nodes) {
    const TVector4 direction = node->Direction().Values();
    const TVector4 up = node->Up().Values();
    // Three frames of position writes and validation must make no heap allocation for any of the
    // three nodes.
    const long before = AllocationCount();
    for (int frame = 0; frame < 3; ++frame) {
      node->Position().SetPointXYZ(static_cast<float>(frame), 1, 2);
      node->Position().SetX(-1);
      node->ValidateTransforms();
    }
    EXPECT_EQ(AllocationCount(), before);
    EXPECT_EQ(node->Direction().Values(), direction);
    EXPECT_EQ(node->Up().Values(), up);
    // The last write in each frame sets X to -1, so row 3 is (-1, 1, 2, 1) whatever frame ran
    // last.
    EXPECT_EQ(node->LocalMatrix()[3], (TVector4{-1, 1, 2, 1}));
  }
  // The shown and the hidden node asked for a repaint; the detached one has no scene to ask.
  EXPECT_EQ(repaints.Take(), 1);
}

TEST(SceneTree, TenBeginUpdatesSignalOnceAtTheLastEnd) {
  TSceneFixture f;
  auto &node = f.Add<TTestQuad>();
  TRepaintCounter repaints(f);
  repaints.Take();
  for (int i = 0; i < 10; ++i)
    node.BeginUpdate();
  // After nine EndUpdates the count is still 1, so the visibility changes are held back.
  for (int i = 0; i < 9; ++i) {
    node.EndUpdate();
    node.SetVisible(i % 2 == 0);
    EXPECT_EQ(repaints.Take(), 0);
  }
  // The tenth EndUpdate releases one signal for all nine held changes.
  node.EndUpdate();
  EXPECT_EQ(repaints.Take(), 1);
  // An eleventh EndUpdate throws EAssertionFailed, and the count stays at 0.
  try {
    node.EndUpdate();
    FAIL() << "an eleventh EndUpdate must fail";
  } catch (const EAssertionFailed &e) {
    EXPECT_EQ(e.Message(), "Unbalanced Begin/EndUpdate (GLStage, line 2599)");
  }
  EXPECT_EQ(node.UpdateCount(), 0);

  // The scene's own nesting.
  f.Scene.BeginUpdate();
  // Inside the scene's own update the signal is held back until EndUpdate.
  f.Scene.SignalChange(&f.Scene);
  EXPECT_EQ(repaints.Take(), 0);
  f.Scene.EndUpdate();
  EXPECT_EQ(repaints.Take(), 1);
  // An unbalanced scene EndUpdate also throws.
  EXPECT_THROW(f.Scene.EndUpdate(), EAssertionFailed);
}

TEST(SceneLights, SlotsAreReusedAndANinthLightIsNeverLit) {
  TSceneFixture f;
  TGLLightSource *lights[9];
  for (auto &light : lights)
    light = &f.Add<TGLLightSource>();
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(lights[i]->LightId(), GL_LIGHT0 + static_cast<unsigned>(i));
  EXPECT_EQ(lights[8]->LightId(), 0u);
  EXPECT_EQ(std::count(f.Scene.Lights().begin(), f.Scene.Lights().end(), lights[8]), 0);

  // A, B, C; B leaves; D takes B's slot.
  TSceneFixture g;
  auto &a = g.Add<TGLLightSource>();
  auto &b = g.Add<TGLLightSource>();
  auto &c = g.Add<TGLLightSource>();
  // Detaching with false frees b's slot 1, and d then takes the lowest free slot.
  g.Scene.ObjectsRoot().DetachChild(&b, false);
  auto &d = g.Add<TGLLightSource>();
  EXPECT_EQ(a.LightId(), GL_LIGHT0);
  EXPECT_EQ(c.LightId(), GL_LIGHT0 + 2u);
  EXPECT_EQ(d.LightId(), GL_LIGHT0 + 1u);
  // A destroyed light leaves its slot, wherever it was destroyed from.
  g.Root->DestroyComponent(&c);
  // Destroying the light through its owner empties slot 2.
  EXPECT_EQ(g.Scene.Lights()[2], nullptr);
}

TEST(SceneLights, LightsOfASubtreeJoiningLaterStayUnregistered) {
  TSceneFixture f;
  auto &group = *f.Root->CreateComponent<TTestQuad>();
  auto *light = group.CreateChild<TGLLightSource>();
  // The light joins the scene along with its group but is given no slot: attaching a subtree
  // registers no lights.
  f.Scene.ObjectsRoot().AttachChild(&group);
  EXPECT_EQ(light->Scene(), &f.Scene);
  EXPECT_EQ(f.Scene.Lights()[0], nullptr);
}

TEST(SceneDescription, ParentHookPlacesCamerasUnderTheCamerasRoot) {
  TSceneFixture f;
  auto &camera = *f.Root->CreateComponent<TGLCamera>();
  auto &quad = *f.Root->CreateComponent<TTestQuad>();
  // With the scene as parent component, cameras go under the cameras root and other objects go
  // under the objects root.
  camera.SetParentComponent(&f.Scene);
  quad.SetParentComponent(&f.Scene);
  EXPECT_EQ(camera.Parent(), &f.Scene.CamerasRoot());
  EXPECT_EQ(quad.Parent(), &f.Scene.ObjectsRoot());
  auto &stray = *f.Root->CreateComponent<TTestQuad>();
  try {
    // A parent component that is not the scene throws, and stray stays without a parent.
    stray.SetParentComponent(f.Root.get());
    FAIL();
  } catch (const EAssertionFailed &e) {
    EXPECT_EQ(e.Message(), "Assertion failure (GLStage, line 2535)");
  }
  EXPECT_EQ(stray.Parent(), nullptr);
}

TEST(SceneDescription, AWrittenSceneReadsBackTheSameTree) {
  TSceneFixture f;
  f.Root->SetName("Form1");
  f.Scene.SetName("GLStage1");
  auto &camera = *f.Root->CreateComponent<TGLCamera>();
  camera.SetName("GLCamera1");
  f.Scene.CamerasRoot().AttachChild(&camera);
  auto &light = f.Add<TGLLightSource>();
  light.SetName("GLLightSource1");
  light.Position().SetPointXYZ(100, 100, 5);
  light.SetSpotCutOff(30);
  auto &dark = f.Add<TGLLightSource>();
  dark.SetName("GLLightSource2");
  dark.SetShining(false);
  auto &quad = f.Add<TTestQuad>();
  quad.SetName("Quad1");
  quad.Direction().SetVectorXYZ(1, 0, 0);
  quad.Material().FrontProperties().Diffuse().SetRed(0.25f);
  auto &inner = f.Add<TTestQuad>(&quad);
  inner.SetName("Inner");
  inner.SetVisible(false);
  inner.Behaviours().Add<TGLBehaviour>();
  camera.SetTargetObject(&quad);
  camera.SetFocalLength(80);
  camera.Position().SetPointXYZ(2, 2, 1);

  // The whole fixture root is written, the scene and the camera attached under the cameras root
  // included.
  const std::string text = WriteDescription(*f.Root);
  // Cameras are written after every other object of the scene.
  EXPECT_LT(text.find("Inner"), text.find("GLCamera1")) << text;

  TComponent form(nullptr);
  form.SetName("Form1");
  ReadDescription(text, form);
  // Writing the read tree again gives identical text, so every property written here survives the
  // round trip.
  EXPECT_EQ(WriteDescription(form), text);
  auto &scene = dynamic_cast<TGLStage &>(*form.FindComponent("GLStage1"));
  ASSERT_EQ(scene.ObjectsRoot().ChildCount(), 3);
  ASSERT_EQ(scene.CamerasRoot().ChildCount(), 1);
  auto &readCamera = dynamic_cast<TGLCamera &>(*scene.CamerasRoot().Child(0));
  auto &readQuad = dynamic_cast<TTestQuad &>(*form.FindComponent("Quad1"));
  // The target reference is resolved to the quad that was read, not to the one in the fixture.
  EXPECT_EQ(readCamera.TargetObject(), &readQuad);
  EXPECT_EQ(readCamera.FocalLength(), 80);
  ExpectVector(readQuad.Direction().Values(), {1, 0, 0, 0});
  EXPECT_EQ(readQuad.Material().FrontProperties().Diffuse().Red(), 0.25f);
  ASSERT_EQ(readQuad.ChildCount(), 1);
  EXPECT_FALSE(readQuad.Child(0)->Visible());
  EXPECT_EQ(readQuad.Child(0)->Behaviours().Count(), 1);
  auto &readLight = dynamic_cast<TGLLightSource &>(*form.FindComponent("GLLightSource1"));
  auto &readDark = dynamic_cast<TGLLightSource &>(*form.FindComponent("GLLightSource2"));
  // The lights take slots in the order they are read: GLLightSource1 first, then GLLightSource2.
  EXPECT_EQ(readLight.LightId(), GL_LIGHT0);
  EXPECT_EQ(readDark.LightId(), GL_LIGHT0 + 1u);
  EXPECT_EQ(readLight.SpotCutOff(), 30);
  EXPECT_FALSE(readDark.Shining());
  ExpectVector(readLight.Position().Values(), {100, 100, 5, 1});
}

TEST(SceneDescription, AssignCopiesPlacementAndChildren) {
  TSceneFixture f;
  auto &source = f.Add<TTestQuad>();
  source.Position().SetPointXYZ(1, 2, 3);
  source.SetShowAxes(true);
  source.Material().SetBlendingMode(TBlendingMode::bmAdditive);
  source.SetTurnAngle(30);
  source.Effects().Add<TGLObjectPostEffect>();
  f.Add<TTestQuad>(&source).Position().SetPointXYZ(4, 5, 6);
  auto &copy = f.Add<TTestQuad>();
  copy.SetRollAngle(10);
  copy.Behaviours().Add<TGLBehaviour>();
  f.Add<TTestQuad>(&copy); // replaced
  // Copy takes source's angles, effects, behaviours, material, placement and children. Its own
  // roll of 10, its behaviour and its child are all replaced.
  copy.Assign(&source);
  EXPECT_EQ(copy.TurnAngle(), 30);
  EXPECT_EQ(copy.RollAngle(), 0);
  EXPECT_EQ(copy.Effects().Count(), 1);
  EXPECT_EQ(copy.Behaviours().Count(), 0);
  // Reported blended after taking the additive blending mode with the material.
  EXPECT_TRUE(copy.IsBlended());
  ExpectVector(copy.Position().Values(), {1, 2, 3, 1});
  EXPECT_TRUE(copy.ShowAxes());
  EXPECT_EQ(copy.Material().BlendingMode(), TBlendingMode::bmAdditive);
  ASSERT_EQ(copy.ChildCount(), 1);
  ExpectVector(copy.Child(0)->Position().Values(), {4, 5, 6, 1});
  // The copied child is placed in copy's scene.
  EXPECT_EQ(copy.Child(0)->Scene(), &f.Scene);
}

TEST(SceneReferences, DestroyedTargetsAndCamerasAreForgotten) {
  TSceneFixture f;
  auto &camera = f.Add<TGLCamera>(&f.Scene.CamerasRoot());
  auto &target = f.Add<TTestQuad>();
  camera.SetTargetObject(&target);
  // Destroying the target clears the camera's reference to it.
  f.Root->DestroyComponent(&target);
  EXPECT_EQ(camera.TargetObject(), nullptr);

  auto &viewer = *f.Root->CreateComponent<TGLStageViewer>();
  viewer.SetCamera(&camera);
  f.Scene.AddViewer(viewer);
  // Destroying the camera clears the viewer's camera.
  f.Root->DestroyComponent(&camera);
  EXPECT_EQ(viewer.Camera(), nullptr);
  // Destroying the viewer takes it off the scene's list of viewers.
  f.Root->DestroyComponent(&viewer);
  EXPECT_TRUE(f.Scene.Viewers().empty());
}
