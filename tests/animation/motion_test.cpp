/*
 * Checks TOrbitMotion and TLookAtMotion on the title test scene. An orbit turns the object's
 * position about the target at a set rate between Start and End. Its radius comes from start
 * positions, either fixed or read from a track, while it follows where the target is now. After
 * End, the object's own track carries on from where the turn ended. A look-at aims Direction at
 * the target and squares Up against it.
 */
#include "animation/motion.h"

#include "scene/base_scene_object.h"
#include "tests/animation/title_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class Motion : public testing::Test {
protected:
  TPropertyBinding Resolve(const char *path) { return TPropertyBinding::Resolve(*m_Root, path, "t.title", {1, 1}); }
  TGLBaseSceneObject &Node(const char *name) {
    return *dynamic_cast<TGLBaseSceneObject *>(m_Root->FindComponent(name));
  }

  // Both start positions are fixed at the current ones, and some tests then replace the object's
  // start with a track.
  TOrbitMotion CameraAboutCube(float degreesPerSecond) {
    TOrbitMotion orbit;
    orbit.Object = Resolve("Camera1.Position");
    orbit.Target = Resolve("Cube1.Position");
    orbit.ObjectAtStart.Fixed = orbit.Object.Read();
    orbit.TargetAtStart.Fixed = orbit.Target.Read();
    orbit.DegreesPerSecond = degreesPerSecond;
    return orbit;
  }

  std::unique_ptr<TComponent> m_Root = MakeTitleTestScene();
};

// All four components, W included, must lie within 1e-4.
void ExpectNear(const TVector4 &actual, const TVector4 &expected, const char *what = "") {
  SCOPED_TRACE(what);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "component " << i;
}

TEST_F(Motion, OrbitTurnsAtItsRateAboutWhereTheTargetIsNow) {
  // The camera's own orbit example: from (2, 2, 1) about (1, 1.6, -2), 8° clockwise seen from
  // above lands on (1.5727, 2.0, 1.1100).
  Node("Camera1").Position().SetPointXYZ(2, 2, 1);
  // Negative rates turn clockwise seen from above. With Start 2 and End 12 at 8°/s, t = 3 gives
  // 8°, 2 + 45/8 gives 45° and t = 50 is held at 80°.
  Node("Cube1").Position().SetPointXYZ(1, 1.6f, -2);
  TOrbitMotion orbit = CameraAboutCube(-8);
  orbit.Start = 2;
  orbit.End = 12;
  orbit.Apply(1);
  ExpectNear(Node("Camera1").Position().Values(), {2, 2, 1, 1}, "left alone before its start");
  orbit.Apply(3);
  ExpectNear(Node("Camera1").Position().Values(), {1.5727f, 2.0f, 1.1100f, 1});
  orbit.Apply(2 + 45.0f / 8);
  ExpectNear(Node("Camera1").Position().Values(), {-0.41421f, 2, 0.82843f, 1}, "45°");
  orbit.Apply(50);
  ExpectNear(Node("Camera1").Position().Values(), {-1.78077f, 2, -0.49425f, 1}, "80° in all: stays at its end");

  // With the cube moved 10 along x, the turn at its start time puts the camera at (2, 2, 1)
  // shifted the same way, (12, 2, 1).
  Node("Cube1").Position().SetPointXYZ(11, 1.6f, -2); // the target moved: the circle goes along
  orbit.Apply(2);
  ExpectNear(Node("Camera1").Position().Values(), {12, 2, 1, 1}, "the target moved");
}

// At time 1 the track gives (0, 0, 4). One second at 90°/s turns that a quarter about the origin,
// to (4, 0, 0), whatever the camera's position is now.
TEST_F(Motion, OrbitTakesItsRadiusFromTheTracksAtItsStart) {
  TTrack path(TTrackKind::tkVector);
  path.AddKey(0, {}, {0, 0, 0, 1});
  path.AddKey(1, {}, {0, 0, 4, 1});
  TOrbitMotion orbit = CameraAboutCube(90);
  orbit.TargetAtStart.Fixed = {0, 0, 0, 1};
  Node("Cube1").Position().SetPointXYZ(0, 0, 0);
  orbit.ObjectAtStart.Track = &path;
  orbit.Start = 1;
  orbit.Apply(2); // whatever the camera's position is now, the start is the track's (0, 0, 4)
  ExpectNear(Node("Camera1").Position().Values(), {4, 0, 0, 1});
}

TEST_F(Motion, AfterItsEndTheObjectsOwnTrackCarriesItOnFromWhereTheTurnEnded) {
  // A half turn about the origin from (0, 0, 4) ends at (0, 0, -4); the track then moves the
  // camera 10 along z between 3 and 5, which it does from the turn's end, not from its keys.
  TTrack path(TTrackKind::tkVector);
  // The track's offsets are added to where the turn ended. At t = 4 the track has moved 5 from its
  // value at End, so (0, 0, -4) becomes (0, 0, 1). At t = 9 it has moved 10, giving (0, 0, 6).
  path.AddKey(3, {}, {0, 0, 4, 1});
  path.AddKey(5, {}, {0, 0, 14, 1});
  TOrbitMotion orbit = CameraAboutCube(90);
  orbit.TargetAtStart.Fixed = {0, 0, 0, 1};
  Node("Cube1").Position().SetPointXYZ(0, 0, 0);
  orbit.ObjectAtStart.Track = &path;
  orbit.Start = 1;
  orbit.End = 3;
  const struct {
    float t;
    TVector4 at;
  } cases[] = {{2, {4, 0, 0, 1}}, {3, {0, 0, -4, 1}}, {4, {0, 0, 1, 1}}, {9, {0, 0, 6, 1}}};
  for (const auto &c : cases) {
    orbit.Apply(c.t);
    ExpectNear(Node("Camera1").Position().Values(), c.at, std::to_string(c.t).c_str());
  }
}

// Up must stay perpendicular to Direction. When the old up lies along the view, as in looking
// straight down, up becomes (0, 0, 1). A target on the camera leaves Direction unchanged, and
// nothing changes before Start.
TEST_F(Motion, LookAtAimsDirectionAndKeepsUpSquare) {
  TLookAtMotion look;
  look.Object = Resolve("Camera1.Position");
  look.Target = Resolve("Cube1.Position");
  look.Direction = Resolve("Camera1.Direction");
  look.Up = Resolve("Camera1.Up");
  struct Case {
    const char *what;
    TVector4 camera, cube, oldUp, direction, up;
  };
  // r = sqrt(0.5) is each component of a unit vector at 45° between two axes.
  const float r = std::sqrt(0.5f);
  const Case cases[] = {
      {"straight ahead", {0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}},
      {"from above at 45°", {0, 5, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, {0, -r, -r, 0}, {0, r, -r, 0}},
      {"straight down", {0, 5, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Node("Camera1").Position().SetFromVector4(c.camera);
    Node("Cube1").Position().SetFromVector4(c.cube);
    Node("Camera1").Up().SetFromVector4(c.oldUp);
    look.Apply(0);
    ExpectNear(Node("Camera1").Direction().Values(), c.direction);
    ExpectNear(Node("Camera1").Up().Values(), c.up);
  }
  Node("Cube1").Position().SetPointXYZ(0, 5, 0); // on the camera: nothing to look along
  Node("Camera1").Direction().SetVectorXYZ(1, 0, 0);
  look.Apply(0);
  ExpectNear(Node("Camera1").Direction().Values(), {1, 0, 0, 0});
  look.Start = 1;
  Node("Cube1").Position().SetPointXYZ(0, 0, 0);
  look.Apply(0.5f);
  ExpectNear(Node("Camera1").Direction().Values(), {1, 0, 0, 0}, "left alone before its start");
}

} // namespace
