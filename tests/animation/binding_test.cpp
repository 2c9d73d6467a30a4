#include "animation/binding.h"

#include "geometry/coordinates.h"
#include "materials/material.h"
#include "objects/cube.h"
#include "scene/camera.h"
#include "tests/animation/title_scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Binding : public testing::Test {
protected:
  // Error columns count from 9. For example, "Cube1.Postion" fails at 9 plus the six characters of
  // "Cube1.", which is 15, and "Cube1.Position.W" fails at 9 + 15 = 24.
  TPropertyBinding Resolve(const char *path) { return TPropertyBinding::Resolve(*m_Root, path, "t.title", {3, 9}); }
  // The named component must exist with type T, since the result is dereferenced unchecked.
  template <class T> T &Find(const char *name) { return *dynamic_cast<T *>(m_Root->FindComponent(name)); }

  std::unique_ptr<TComponent> m_Root = MakeTitleTestScene();
};

TEST_F(Binding, ThePathDecidesTheKindOfTrack) {
  struct Case {
    const char *path;
    TTrackKind kind;
  };
  // Whole positions and scales are vectors, Direction and Up are directions, and colors are
  // colors. Single components and numeric properties are numbers. Booleans, enumerations, text and
  // object references are held.
  const Case cases[] = {
      {"Camera1.Position", TTrackKind::tkVector},
      {"Cube1.Scale", TTrackKind::tkVector},
      {"Camera1.Direction", TTrackKind::tkDirection},
      {"Camera1.Up", TTrackKind::tkDirection},
      {"Camera1.Position.Y", TTrackKind::tkNumber},
      {"Camera1.FocalLength", TTrackKind::tkNumber},
      {"Cube1.Material.FrontProperties.Diffuse", TTrackKind::tkColor},
      {"Light1.Ambient", TTrackKind::tkColor},
      {"Cube1.Material.FrontProperties.Diffuse.Red", TTrackKind::tkNumber},
      {"Cube1.Material.FrontProperties.Shininess", TTrackKind::tkNumber},
      {"Cube1.Visible", TTrackKind::tkHeld},
      {"Cube1.Material.BlendingMode", TTrackKind::tkHeld},
      {"Text1.Text", TTrackKind::tkHeld},
      {"Camera1.TargetObject", TTrackKind::tkHeld},
      {"Title.Tag", TTrackKind::tkNumber},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Resolve(c.path).Kind(), c.kind) << c.path;
}

TEST_F(Binding, WritesReachTheObjectsThroughTheirSetters) {
  auto &cube = Find<TCube>("Cube1");
  Resolve("Cube1.Position").Write({1, 2, 3, 0});
  EXPECT_EQ(cube.Position().Values(), (TVector4{1, 2, 3, 1})) << "a point keeps W = 1";

  Resolve("Cube1.Material.FrontProperties.Diffuse").Write({0.1f, 0.2f, 0.3f, 0.4f});
  EXPECT_EQ(cube.Material().FrontProperties().Diffuse().ColorVector(), (TVector4{0.1f, 0.2f, 0.3f, 0.4f}));

  const TPropertyBinding shininess = Resolve("Cube1.Material.FrontProperties.Shininess");
  // Shininess is stored as an integer: 40.6 becomes 41, -7 becomes 0, 1e9 becomes 128 and NaN
  // becomes 0.
  for (auto [written, stored] : {std::pair{40.6f, 41}, {-7.0f, 0}, {1e9f, 128}, {NAN, 0}}) {
    shininess.Write({written, 0, 0, 0});
    EXPECT_EQ(cube.Material().FrontProperties().Shininess(), stored) << written;
  }

  auto &camera = Find<TGLCamera>("Camera1");
  Resolve("Camera1.FocalLength").Write({0.25f, 0, 0, 0});
  // Writing 0.25 leaves a focal length of 1, so the binding does not bypass the camera's setter.
  EXPECT_EQ(camera.FocalLength(), 1) << "the camera's own rule still holds";
  Resolve("Camera1.TargetObject").WriteHeld(static_cast<TComponent *>(&cube));
  EXPECT_EQ(camera.TargetObject(), &cube);
  // Reading the position gives the scene's starting camera position with W = 1.
  EXPECT_EQ(Resolve("Camera1.Position").Read(), (TVector4{0, 0, 10, 1}));
}

TEST_F(Binding, UnresolvablePathsNameThePlaceAndWhatWasExpected) {
  struct Case {
    const char *path;
    int column;
    const char *message;
  };
  const Case cases[] = {
      {"Nobody.Position", 9, "unknown object 'Nobody'"},
      {"Cube1", 9, "expected a property after 'Cube1'"},
      {"Cube1.Postion", 15, "unknown property 'Postion' of Cube1 (TCube); expected one of: "},
      {"Cube1.Position.W", 24, "unknown property 'W' of Cube1.Position (TGLCoordinates); expected one of: X, Y, Z"},
      {"Cube1.Material", 15, "'Cube1.Material' has no value of its own; expected one of its properties: "},
      {"Cube1.Visible.X", 23, "'Cube1.Visible' is a value and has no property 'X'"},
      {"Cube1.Name", 15, "unknown property 'Name'"},
      {"Cube1.", 15, "unknown property ''"},
  };
  // Every case must throw. A path that resolves is recorded as a failure and the loop goes on.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    try {
      Resolve(c.path);
      ADD_FAILURE() << "resolved";
    } catch (const ETitleError &e) {
      EXPECT_EQ(e.At().Line, 3);
      EXPECT_EQ(e.At().Column, c.column);
      // rfind at position 0 tests only for a prefix, so the lists that follow "expected one of:"
      // are not pinned down.
      EXPECT_EQ(e.Message().rfind("t.title:3:" + std::to_string(c.column) + ": " + c.message, 0), 0u) << e.Message();
    }
  }
}

} // namespace
