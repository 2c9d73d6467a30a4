/*
 * Checks TGLCamera against the calls it sends to OpenGL and the positions it reaches. RecordingGL
 * captures each entry-point call as text, and Arguments turns a recorded glFrustum or glOrtho back
 * into numbers, so projections are compared as values. The fixture adds each camera under the
 * cameras root; targets are test quads under the objects root, and before orbiting the tests
 * validate the transforms of both roots. Cases cover the defaults, the projection of one viewport
 * size, orbiting with its distance kept and polar angle clamped at the poles and on the target,
 * and the gluLookAt produced with and without a target.
 */
#include "tests/support/scene_fixtures.h"

#include "geometry/vector_math.h"
#include "scene/camera.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The six numbers of a recorded glFrustum or glOrtho call.
std::vector<double> Arguments(const std::string &call) {
  std::vector<double> values;
  // Parsing starts just after the first '(' and takes one strtod number per step, skipping commas
  // and spaces, until ')' or the end: "glFrustum(-0.5, 0.5, -0.3656, 0.3656, ...)" gives six
  // doubles.
  const char *p = call.c_str() + call.find('(') + 1;
  while (*p && *p != ')') {
    char *end = nullptr;
    values.push_back(std::strtod(p, &end));
    p = end;
    while (*p == ',' || *p == ' ')
      ++p;
  }
  return values;
}

} // namespace

TEST(Camera, ANewCameraLooksDownMinusZ) {
  TSceneFixture f;
  auto &camera = f.Add<TGLCamera>(&f.Scene.CamerasRoot());
  EXPECT_EQ(camera.FocalLength(), 50);
  EXPECT_EQ(camera.DepthOfView(), 100);
  EXPECT_EQ(camera.CameraStyle(), TGLCameraStyle::csPerspective);
  EXPECT_EQ(camera.Direction().Values(), (TVector4{0, 0, -1, 0}));
  camera.SetFocalLength(0.5f);
  // A focal length of 0.5 reads back as 1.
  EXPECT_EQ(camera.FocalLength(), 1);
}

TEST(Camera, ProjectionOfA625By457ViewAt96Dpi) {
  TSceneFixture f;
  auto &camera = f.Add<TGLCamera>(&f.Scene.CamerasRoot());
  RecordingGL rec;
  // The wider side spans -0.5 .. 0.5 and the other 0.5 * 457 / 625 = 0.3656 each way; far is near
  // plus the depth of view, 0.60472 + 100 = 100.60472.
  camera.ApplyProjection({0, 0, 625, 457}, 625, 457, 96);
  ASSERT_EQ(rec.Count("glFrustum"), 1u);
  const std::vector<double> frustum = Arguments(rec.CallsTo("glFrustum")[0]);
  ASSERT_EQ(frustum.size(), 6u);
  EXPECT_NEAR(frustum[0], -0.5, 1e-6);
  EXPECT_NEAR(frustum[1], 0.5, 1e-6);
  EXPECT_NEAR(frustum[2], -0.3656, 1e-4);
  EXPECT_NEAR(frustum[3], 0.3656, 1e-4);
  EXPECT_NEAR(frustum[4], 0.60472, 1e-5);
  EXPECT_NEAR(frustum[5], 100.60472, 1e-5);
  EXPECT_NEAR(camera.NearDistance(), 0.60472f, 1e-5f);
  // Angles follow from the frustum: 2 * atan(0.5 / 0.60472) = 79.17 degrees across and 2 *
  // atan(0.3656 / 0.60472) = 62.31 degrees up.
  const double horizontal = 2 * std::atan(0.5 / frustum[4]) * 180 / M_PI;
  const double vertical = 2 * std::atan(frustum[3] / frustum[4]) * 180 / M_PI;
  EXPECT_NEAR(horizontal, 79.17, 0.01);
  EXPECT_NEAR(vertical, 62.31, 0.01);
  // ViewRadius is the near-plane corner distance over the near distance: hypot(0.5, 0.3656) /
  // 0.60472, about 1.024.
  EXPECT_NEAR(camera.ViewRadius(), std::hypot(0.5, 0.3656) / 0.60472, 1e-4);

  // Orthogonal: the larger side spans -W/m .. W/m, here -1 .. 1.
  camera.SetCameraStyle(TGLCameraStyle::csOrthogonal);
  rec.Clear();
  camera.ApplyProjection({0, 0, 625, 457}, 625, 457, 96);
  const std::vector<double> box = Arguments(rec.CallsTo("glOrtho")[0]);
  EXPECT_NEAR(box[0], -1, 1e-6);
  EXPECT_NEAR(box[1], 1, 1e-6);
  // The top of the box is the ratio of the sides, 457 / 625 = 0.7312.
  EXPECT_NEAR(box[3], 457.0 / 625, 1e-6);
}

TEST(Camera, OrbitTargetKeepsTheDistanceAndClampsThePolarAngle) {
  TSceneFixture f;
  auto &camera = f.Add<TGLCamera>(&f.Scene.CamerasRoot());
  auto &target = f.Add<TTestQuad>();
  target.Position().SetPointXYZ(1, 1.6f, -2);
  camera.Position().SetPointXYZ(2, 2, 1);
  // With no target the call returns early and the position stays exactly (2, 2, 1).
  camera.OrbitTarget(0, -8); // no target yet: nothing moves
  EXPECT_EQ(camera.Position().Values(), (TVector4{2, 2, 1, 1}));
  camera.SetTargetObject(&target);
  auto validate = [&] {
    f.Scene.CamerasRoot().ValidateTransforms();
    f.Scene.ObjectsRoot().ValidateTransforms();
  };
  validate();
  // The offset from the target is (1, 0.4, 3), length sqrt(10.16) = 3.18748; turning by -8 degrees
  // rotates it about the vertical: x = cos 8 - 3 sin 8 = 0.5727, z = sin 8 + 3 cos 8 = 3.1100, y
  // unchanged, so the camera lands at (1.5727, 2, 1.11).
  camera.OrbitTarget(0, -8);
  const TVector4 &p = camera.Position().Values();
  EXPECT_NEAR(p[0], 1.5727f, 1e-4f);
  EXPECT_NEAR(p[1], 2.0f, 1e-4f);
  EXPECT_NEAR(p[2], 1.1100f, 1e-4f);
  EXPECT_NEAR(Length4(Sub4(p, target.Position().Values())), 3.18748f, 1e-4f);

  struct Case {
    float pitch;
    float polar;
  };
  // A pitch of 180 or -180 would pass a pole; the angle between the offset and Up stops 0.001
  // radians short of it, at pi - 0.001 = 3.1405926 or 0.001, and the distance stays 3.18748.
  for (const Case c : {Case{180, 3.1405926f}, Case{-180, 0.001f}}) {
    SCOPED_TRACE(c.pitch);
    validate();
    camera.OrbitTarget(c.pitch, 0);
    TVector4 offset = Sub4(camera.Position().Values(), target.Position().Values());
    EXPECT_NEAR(Length4(offset), 3.18748f, 1e-4f);
    Normalize4(offset);
    EXPECT_NEAR(std::acos(Dot4(offset, camera.Up().Values())), c.polar, 2e-4f);
  }
}

// Straight above or below its target the camera has no axis to pitch about from its offset;
// it must still move over the sphere (or stay put on the target) and never become NaN.
TEST(Camera, OrbitTargetStaysFiniteAtThePolesAndOnTheTarget) {
  struct Case {
    const char *where;
    TVector4 position;
    float pitch, turn;
    // Besides an angle, -1 means the position must not change and -2 checks only finiteness and
    // distance.
    float polar; // expected polar angle afterwards; negative when the camera stays put
  };
  const TVector4 target{1, 1.6f, -2, 1};
  for (const Case &c :
       {Case{"above", {1, 4.6f, -2, 1}, 30, 10, 0.5236f}, Case{"above, no pitch", {1, 4.6f, -2, 1}, 0, -8, 0.001f},
        Case{"below", {1, -1.4f, -2, 1}, -30, 0, 3.1416f - 0.5236f},
        Case{"below, pushed further", {1, -1.4f, -2, 1}, 40, 5, 3.1405926f}, Case{"at the target", target, 30, 10, -1},
        Case{"ordinary", {2, 2, 1, 1}, 10, -8, -2}}) {
    SCOPED_TRACE(c.where);
    TSceneFixture f;
    auto &camera = f.Add<TGLCamera>(&f.Scene.CamerasRoot());
    auto &node = f.Add<TTestQuad>();
    node.Position().SetPointXYZ(target[0], target[1], target[2]);
    camera.Position().SetPointXYZ(c.position[0], c.position[1], c.position[2]);
    camera.SetTargetObject(&node);
    const float radius = Length4(Sub4(c.position, target));
    // The second step orbits again from where the first left the camera, so a start at the clamp
    // is also checked to stay finite and on the sphere.
    for (int step = 0; step < 2; ++step) {
      f.Scene.CamerasRoot().ValidateTransforms();
      f.Scene.ObjectsRoot().ValidateTransforms();
      camera.OrbitTarget(c.pitch, c.turn);
      const TVector4 &p = camera.Position().Values();
      ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) << "step " << step;
      if (c.polar == -1) {
        EXPECT_EQ(p, c.position);
        continue;
      }
      TVector4 offset = Sub4(p, target);
      EXPECT_NEAR(Length4(offset), radius, 1e-4f);
      Normalize4(offset);
      if (step == 0 && c.polar >= 0) {
        // The dot product is clamped to [-1, 1] so rounding just past 1 cannot turn acos into NaN.
        EXPECT_NEAR(std::acos(std::clamp(Dot4(offset, camera.Up().Values()), -1.0f, 1.0f)), c.polar, 2e-3f);
      }
    }
  }
}

TEST(Camera, ViewLooksAtTheTargetOrAlongTheDirection) {
  TSceneFixture f;
  auto &camera = f.Add<TGLCamera>(&f.Scene.CamerasRoot());
  camera.Position().SetPointXYZ(0, 0, 5);
  RecordingGL rec;
  f.Scene.SetupCamera(camera);
  // Without a target the camera looks from its position one unit along its direction, (0, 0, 5) +
  // (0, 0, -1) = (0, 0, 4), with Up (0, 1, 0).
  EXPECT_EQ(rec.CallsTo("gluLookAt"), (std::vector<std::string>{"gluLookAt(0, 0, 5, 0, 0, 4, 0, 1, 0)"}));
  auto &target = f.Add<TTestQuad>();
  target.Position().SetPointXYZ(3, 0, 5);
  camera.SetTargetObject(&target);
  rec.Clear();
  f.Scene.SetupCamera(camera);
  EXPECT_EQ(rec.CallsTo("gluLookAt"), (std::vector<std::string>{"gluLookAt(0, 0, 5, 3, 0, 5, 0, 1, 0)"}));
  // With a target at (3, 0, 5) the look-at point is the target, and the view direction becomes the
  // normalized offset (3, 0, 0) / 3.
  EXPECT_EQ(camera.ViewDirection(), (TVector4{1, 0, 0, 0}));
}
