// The navigator turning real scene nodes: the start-up tilt of the mesh, the angle lock, the
// reference to the moving object and the values it keeps in descriptions.
#include "navigation/navigation_classes.h"
#include "navigation/navigator.h"

#include "components/description.h"
#include "objects/mesh.h"
#include "objects/solid_classes.h"
#include "scene/camera.h"
#include "tests/support/scene_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Mesh and Navigator are initialised before this body runs, so the navigator is pointed at a mesh
// that already exists. Mesh is declared first, so it is also built first.
struct TNavigated : TSceneFixture {
  TNavigated() { Navigator.SetMovingObject(&Mesh); }
  // The object's tilt in degrees, for a Direction turning in the y-z plane from +z towards +y.
  float TiltOf() const {
    // For example, a direction of (0, 0.5, 0.866) gives atan2(0.5, 0.866) = 30 degrees. The result
    // is only meaningful while the direction has no x part.
    const TVector4 &d = Mesh.Direction().Values();
    return std::atan2(d[1], d[2]) * 180.0f / 3.14159265f;
  }
  TMesh &Mesh = Add<TMesh>();
  TGLNavigator &Navigator = *Root->CreateComponent<TGLNavigator>();
};

void ExpectNear4(const TVector4 &actual, const TVector4 &expected) {
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "component " << i;
}

} // namespace

// A positive angle turns Direction towards Up, and Up turns along with it. In the quarter-turn
// case, Direction +z goes to +y and Up +y goes to -z. At -14 degrees, with Up along +x, Direction
// becomes (-sin 14°, 0, cos 14°) = (-0.2419219, 0, 0.9702957), and Up becomes (cos 14°, 0, sin
// 14°).
TEST(Navigator, TiltTurnsDirectionAboutTheObjectsRightAxis) {
  struct Case {
    const char *name;
    TVector4 direction, up;
    float angle;
    TVector4 newDirection, newUp;
  };
  const Case cases[] = {
      // The mesh at start-up: leaning 14 degrees away from its up axis.
      {"start-up", {0, 0, 1, 0}, {1, 0, 0, 0}, -14, {-0.2419219f, 0, 0.9702957f, 0}, {0.9702957f, 0, 0.2419219f, 0}},
      {"quarter turn", {0, 0, 1, 0}, {0, 1, 0, 0}, 90, {0, 1, 0, 0}, {0, 0, -1, 0}},
      {"none", {0, 0, 1, 0}, {0, 1, 0, 0}, 0, {0, 0, 1, 0}, {0, 1, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TNavigated f;
    // Position and scale get values other than their defaults, so the checks after Tilt show that
    // turning leaves both of them untouched.
    f.Mesh.Position().SetPointXYZ(2.7f, 2.6f, -2);
    f.Mesh.Scale().SetVectorXYZ(0.25f, 0.25f, 0.25f);
    f.Mesh.Direction().SetFromVector4(c.direction);
    f.Mesh.Up().SetFromVector4(c.up);
    f.Navigator.Tilt(c.angle);
    ExpectNear4(f.Mesh.Direction().Values(), c.newDirection);
    ExpectNear4(f.Mesh.Up().Values(), c.newUp);
    EXPECT_EQ(f.Mesh.Position().Values(), (TVector4{2.7f, 2.6f, -2, 1}));
    EXPECT_EQ(f.Mesh.Scale().Values(), (TVector4{0.25f, 0.25f, 0.25f, 0}));
    EXPECT_FLOAT_EQ(f.Navigator.AccumulatedAngle(), 0) << "without the lock nothing is accumulated";
  }
}

// The accumulated angle is clamped to the bounds, but the object is not. After 20 + 20 the mesh
// leans 40 degrees while the navigator records 30. Later, -60 from 20 would make -40, which is
// clamped to -30. A step is refused only when the accumulated angle already sits on a bound and
// the step points further out.
TEST(Navigator, TheAngleLockRefusesOnlyStepsFromABoundOutwards) {
  struct Step {
    float angle;
    float tilt;        // of the object afterwards
    float accumulated; // of the navigator afterwards
  };
  const Step steps[] = {
      {20, 20, 20},   {20, 40, 30},    // the step crossing the bound is taken whole
      {5, 40, 30},                     // from the bound outwards: refused
      {-10, 30, 20},  {-60, -30, -30}, // down to the lower bound
      {-1, -30, -30}, {5, -25, -25},   // refused below, taken back up
  };
  TNavigated f;
  // With Up along +y, positive tilts turn Direction from +z towards +y, which is the plane TiltOf
  // measures in.
  f.Mesh.Up().SetVectorXYZ(0, 1, 0);
  f.Navigator.SetAngleLock(true);
  f.Navigator.SetMinAngle(-30);
  f.Navigator.SetMaxAngle(30);
  for (const Step &s : steps) {
    SCOPED_TRACE(testing::Message() << "Tilt(" << s.angle << ")");
    f.Navigator.Tilt(s.angle);
    EXPECT_NEAR(f.TiltOf(), s.tilt, 1e-3f);
    EXPECT_FLOAT_EQ(f.Navigator.AccumulatedAngle(), s.accumulated);
  }
}

TEST(Navigator, ARefusedTiltReportsNothing) {
  TNavigated f;
  // Without this assertion, the later EXPECT_FALSE could pass or fail because of a mark left over
  // from setting up the fixture, rather than because of the refused Tilt.
  f.Mesh.ValidateTransforms(); // clears the change mark
  ASSERT_FALSE(f.Mesh.Changes().Contains(TChange::chTransform));
  f.Navigator.SetAngleLock(true);
  // The lock is on and MaxAngle is still at its default of 0, the same value the read-back check
  // further down finds. The accumulated angle starts on that bound, so this step is refused.
  f.Navigator.Tilt(5);
  EXPECT_FALSE(f.Mesh.Changes().Contains(TChange::chTransform));
  // Raising the bound to 10 leaves room for the same 5-degree step, so this time the object turns
  // and is marked changed.
  f.Navigator.SetMaxAngle(10);
  f.Navigator.Tilt(5);
  EXPECT_TRUE(f.Mesh.Changes().Contains(TChange::chTransform));
}

TEST(Navigator, ADestroyedMovingObjectIsForgotten) {
  struct Case {
    const char *name;
    void (*destroy)(TNavigated &);
  };
  const Case cases[] = {
      {"by its owner", [](TNavigated &f) { f.Root->DestroyComponent(&f.Mesh); }},
      {"with the scene tree", [](TNavigated &f) { f.Scene.ObjectsRoot().FreeAllChildren(); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TNavigated f;
    // In both cases the navigator must drop its reference on its own. If it did not, the Tilt
    // below would reach freed memory.
    c.destroy(f);
    EXPECT_EQ(f.Navigator.MovingObject(), nullptr);
    f.Navigator.Tilt(10); // nothing left to turn
  }
}

// At run time, choosing an object leaves VirtualUp empty. While designing, VirtualUp takes the
// object's Up stored as a point with W = 1, but only if VirtualUp is still empty.
TEST(Navigator, OnlyADesignerChoiceOfObjectSetsAnEmptyVirtualUp) {
  TNavigated f;
  f.Mesh.Up().SetVectorXYZ(1, 0, 0);
  f.Navigator.SetMovingObject(nullptr);
  f.Navigator.SetMovingObject(&f.Mesh);
  EXPECT_EQ(f.Navigator.VirtualUp().Values(), (TVector4{0, 0, 0, 0})) << "at run time";
  f.Root->SetState(TComponentStateFlag::csDesigning, true);
  f.Navigator.SetMovingObject(&f.Mesh);
  EXPECT_EQ(f.Navigator.VirtualUp().Values(), (TVector4{1, 0, 0, 1})) << "a point: W becomes 1";
  f.Mesh.Up().SetVectorXYZ(0, 1, 0);
  f.Navigator.SetMovingObject(&f.Mesh);
  EXPECT_EQ(f.Navigator.VirtualUp().Values(), (TVector4{1, 0, 0, 1})) << "a set VirtualUp stays";
}

// The root of the description below; its class name is written into it.
class TNavigatorForm : public TComponent {
public:
  using TComponent::TComponent;
};

TEST(Navigator, TheFormsNavigatorsTravelInDescriptions) {
  // The registrations let CreateFromDescription build each object from the class name written for
  // it, including TNavigatorForm at the root.
  RegisterTestClasses();
  RegisterSolidClasses();
  RegisterNavigationClasses();
  RegisterClass<TNavigatorForm>();
  TNavigatorForm form(nullptr);
  form.SetName("Form1");
  auto *stage = form.CreateComponent<TGLStage>();
  stage->SetName("GLStage1");
  auto *mesh = form.CreateComponent<TMesh>();
  mesh->SetName("Mesh1");
  stage->ObjectsRoot().AttachChild(mesh);
  auto *camera = form.CreateComponent<TGLCamera>();
  camera->SetName("GLCamera1");
  stage->CamerasRoot().AttachChild(camera);
  for (auto [name, target] :
       {std::pair<const char *, TGLBaseSceneObject *>{"GLNavigator1", camera}, {"GLNavigator2", mesh}}) {
    auto *navigator = form.CreateComponent<TGLNavigator>();
    navigator->SetName(name);
    navigator->SetMovingObject(target);
    // Because VirtualUp is set as a point, it is read back with W = 1.
    navigator->VirtualUp().SetPointXYZ(0, 1, 0);
  }

  const std::string text = WriteDescription(form);
  const auto block = text.substr(text.find("object GLNavigator2: TGLNavigator"));
  // The block is cut at the first "end" it contains, so none of the property lines above it may
  // contain that text.
  EXPECT_EQ(block.substr(0, block.find("end")), "object GLNavigator2: TGLNavigator\n"
                                                "    VirtualUp.Coordinates = {000000000000803F000000000000803F}\n"
                                                "    MovingObject = Mesh1\n"
                                                "    UseVirtualUp = False\n"
                                                "    AutoUpdateObject = False\n"
                                                "    AngleLock = False\n"
                                                "  ")
      << text;

  const auto read = CreateFromDescription(text);
  auto &navigator = dynamic_cast<TGLNavigator &>(*read->FindComponent("GLNavigator2"));
  // MovingObject is stored by name and resolved against the newly read components, so it points at
  // the new Mesh1, not at the original.
  EXPECT_EQ(navigator.MovingObject(), read->FindComponent("Mesh1"));
  EXPECT_EQ(dynamic_cast<TGLNavigator &>(*read->FindComponent("GLNavigator1")).MovingObject(),
            read->FindComponent("GLCamera1"));
  EXPECT_EQ(navigator.VirtualUp().Values(), (TVector4{0, 1, 0, 1}));
  EXPECT_FALSE(navigator.AngleLock());
  // MaxAngle has no line in the block, so its default of 0 is what is read back.
  EXPECT_EQ(navigator.MaxAngle(), 0);
  // The read navigator is live: the start-up tilt turns the read mesh.
  navigator.MovingObject()->Up().SetVectorXYZ(1, 0, 0);
  // This repeats the start-up case, where X is -sin 14° = -0.2419219.
  navigator.Tilt(-14);
  EXPECT_NEAR(navigator.MovingObject()->Direction().X(), -0.2419219f, 1e-6f);
}
