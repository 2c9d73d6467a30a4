// Every scene object class of the engine by name: created through the class registry, and
// written to a description, read back and written again to the same text; the gallery's own
// scene, which holds one of each, likewise; malformed descriptions refused with their line.
#include "scene_object_table.h"

#include "components/classregistry.h"
#include "components/description.h"
#include "examples/gallery/gallery_scene.h"
#include "objects/engine_classes.h"
#include "scene/base_scene_object.h"
#include "scene/stage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The bases every other node derives from: registered, but nothing a picture would show.
const std::set<std::string> kBaseClasses = {"TGLBaseSceneObject", "TGLCustomSceneObject", "TGLImmaterialSceneObject",
                                            "TGLStageObject"};

// Reads the text, writes it, reads that written text and writes again, then compares the two
// written forms rather than the input, so spacing or order in hand-written input does not count;
// the empty string means the second writing matched the first, anything else carries both texts
// for the failure message.
std::string RoundTripFailure(const std::string &text) {
  const std::unique_ptr<TComponent> first = CreateFromDescription(text);
  const std::string written = WriteDescription(*first);
  const std::unique_ptr<TComponent> second = CreateFromDescription(written);
  const std::string again = WriteDescription(*second);
  return again == written ? std::string() : "first:\n" + written + "again:\n" + again;
}

} // namespace

TEST(EverySceneObjectClass, IsCreatedByNameThroughTheRegistry) {
  RegisterEngineClasses();
  TComponent owner(nullptr);
  for (const TSceneObjectRow &row : kSceneObjectRows) {
    SCOPED_TRACE(row.ClassName);
    const TRegisteredClass &entry = FindClass(row.ClassName);
    // A class registered without a factory stops the test here rather than calling an empty
    // function on the next line.
    ASSERT_TRUE(entry.CreateComponent);
    std::unique_ptr<TComponent> made = entry.CreateComponent(&owner);
    // Every row must yield a scene object, keep the class name it was registered under and be
    // owned by the owner passed to the factory.
    ASSERT_NE(dynamic_cast<TGLBaseSceneObject *>(made.get()), nullptr);
    EXPECT_EQ(made->ClassName(), row.ClassName);
    EXPECT_EQ(made->Owner(), &owner);
  }
}

TEST(EverySceneObjectClass, WritesReadsAndWritesTheSameText) {
  RegisterEngineClasses();
  for (const TSceneObjectRow &row : kSceneObjectRows) {
    SCOPED_TRACE(row.ClassName);
    const std::string text = SceneObjectDescription(row);
    std::unique_ptr<TComponent> stage;
    ASSERT_NO_THROW(stage = CreateFromDescription(text)) << text;
    // The row's description names the object under test Subject; a non-null Parent shows that
    // reading also placed it inside the stage's tree, not only under an owner.
    auto *subject = dynamic_cast<TGLBaseSceneObject *>(stage->FindComponent("Subject"));
    ASSERT_NE(subject, nullptr);
    EXPECT_EQ(subject->ClassName(), row.ClassName);
    EXPECT_NE(subject->Parent(), nullptr);
    EXPECT_EQ(RoundTripFailure(text), "");
  }
}

TEST(EverySceneObjectClass, TheGallerySceneHoldsOneOfEachAndRoundTrips) {
  RegisterGalleryClasses();
  // TITLEFLY_GALLERY_SCENE is a path fixed at build time; the whole file is read into one string
  // so the same text feeds both the search and the round trip.
  std::ifstream file(TITLEFLY_GALLERY_SCENE);
  ASSERT_TRUE(file) << TITLEFLY_GALLERY_SCENE;
  std::stringstream text;
  text << file.rdbuf();
  const std::unique_ptr<TComponent> root = CreateFromDescription(text.str());
  for (const TSceneObjectRow &row : kSceneObjectRows) {
    const std::string name = row.ClassName;
    // The base classes are registered but need not appear in the gallery, so they are skipped.
    if (kBaseClasses.contains(name))
      continue;
    bool found = false;
    // Only the root's direct components are searched, stopping at the first whose class name
    // matches; an object nested deeper would not count as found.
    for (int i = 0; i < root->ComponentCount() && !found; ++i)
      found = root->Components(i)->ClassName() == name;
    EXPECT_TRUE(found) << name << " is missing from the gallery";
  }
  EXPECT_EQ(RoundTripFailure(text.str()), "");
}

// Cases the object tests do not already cover: enumerations out of range, values of the wrong
// kind and unknown properties for classes beyond the primitives and lines.
TEST(EverySceneObjectClass, MalformedDescriptionsAreRefusedWithTheirLine) {
  RegisterEngineClasses();
  struct Case {
    const char *object;
    const char *property;
    const char *message;
  };
  const Case cases[] = {
      {"TCube", "Parts = [cpTop, cpMiddle]", "Line 4: unknown value cpMiddle for Parts"},
      {"TCube", "NormalDirection = 1", "Line 4: "},
      {"TGLCamera", "CameraStyle = csFisheye", "Line 4: unknown value csFisheye for CameraStyle"},
      {"TGLLightSource", "SpotCutOff = 'wide'", "Line 4: expected a number for SpotCutOff"},
      {"TMesh", "Mode = mmLines", "Line 4: unknown value mmLines for Mode"},
      {"TSpaceText", "Text = 12", "Line 4: "},
      {"TSpaceText", "Font.Style = [fsShadow]", "Line 4: unknown value fsShadow"},
      {"TDummyCube", "VisibleAtRunTime = 'yes'", "Line 4: "},
      {"TSprite", "Rotation = [1]", "Line 4: "},
      {"TDirectOpenGL", "UseBuildList = Maybe", "Line 4: "},
      {"TTeapot", "Radius = 2", "Line 4: unknown property Radius of TTeapot"},
      {"TDodecahedron", "Material.FrontProperties.PolygonMode = pmWire", "Line 4: unknown value pmWire"},
      {"TAnnulus", "Parts = [anInnerSides, anOuterRim]", "Line 4: unknown value anOuterRim for Parts"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.property);
    const std::string text = std::string("object Root: TComponent\n  object Stage: TGLStage\n    object Subject: ") +
                             c.object + "\n      " + c.property + "\n    end\n  end\nend\n";
    TComponent root(nullptr);
    root.SetName("Root");
    try {
      ReadDescription(text, root);
      FAIL() << "read without complaint";
    } catch (const EReadError &e) {
      EXPECT_TRUE(e.Message().starts_with(c.message)) << e.Message();
    }
    // A refused description must leave nothing behind: the root keeps no components from the
    // partial read.
    EXPECT_EQ(root.ComponentCount(), 0);
  }
}
