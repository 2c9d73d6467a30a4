// The material library without a GPU: entries by name, texture matrices and the second
// texture through the call recorder, loops of second textures, entries and libraries going
// away while materials still name them, the stream format and texture-file resolution.
#include "components/description.h"
#include "materials/lib_material.h"
#include "materials/lib_materials.h"
#include "materials/material_library.h"
#include "materials/material_library_classes.h"
#include "materials/picture_image.h"
#include "opengl/texture_coordinate_routing.h"
#include "tests/materials/material_fixtures.h"
#include "tests/materials/texture_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TCalls = std::vector<std::string>;

// The constructor registers the material library classes before any test reads a description that
// names them.
class MaterialLibraryTest : public StubGLTest {
protected:
  MaterialLibraryTest() { RegisterMaterialLibraryClasses(); }

  // SetName may change a name that is already taken, so callers should use the returned entry
  // rather than assume the name they asked for.
  TGLLibMaterial &Add(const std::string &name) {
    TGLLibMaterial &entry = m_Library->Materials().Add();
    entry.SetName(name);
    return entry;
  }
  // The library holds A, B and C, unlinked.
  TGLLibMaterials &ResetToABC() {
    m_Library->Materials().Clear();
    for (const char *name : {"A", "B", "C"})
      Add(name);
    return m_Library->Materials();
  }
  // A scene object whose material names an entry of the library.
  std::unique_ptr<TLoggingSceneObject> UserOf(const std::string &name) {
    auto object = std::make_unique<TLoggingSceneObject>();
    object->Material.SetMaterialLibrary(m_Library.get());
    object->Material.SetLibMaterialName(name);
    object->Log.clear();
    return object;
  }
  // An enabled texture with a 2 x 2 picture, so that it has something to upload.
  static void GiveTexture(TGLLibMaterial &entry) {
    TGLTexture &texture = entry.Material().Texture();
    texture.Image().Assign(PatternBitmap(2, 2).get());
    texture.SetTextureMode(TGLTextureMode::tmModulate);
    texture.SetDisabled(false);
  }

  // The library is held by pointer so that a test can destroy it while materials still name it.
  std::unique_ptr<TGLMaterialLibrary> m_Library = std::make_unique<TGLMaterialLibrary>(nullptr);
  TRenderContextInfo m_RCI;
};

// New entries are named LibMaterial, then LibMaterial1, and so on. A taken name is replaced by the
// next free suffix, and lookups compare names exactly, case included.
TEST_F(MaterialLibraryTest, EntriesAreFoundByExactNameAndNamedUniquely) {
  TGLLibMaterials &entries = m_Library->Materials();
  TGLLibMaterial &first = entries.Add();
  TGLLibMaterial &second = entries.Add();
  EXPECT_EQ(first.Name(), "LibMaterial");
  EXPECT_EQ(second.Name(), "LibMaterial1");
  EXPECT_EQ(second.DisplayName(), "LibMaterial1");

  second.SetName("LibMaterial");
  EXPECT_EQ(second.Name(), "LibMaterial2") << "a taken name is made unique";
  second.SetName("Brick");
  EXPECT_EQ(m_Library->FindLibMaterial("Brick"), &second);
  EXPECT_EQ(m_Library->FindLibMaterial("brick"), nullptr) << "names are compared exactly";
  EXPECT_EQ(m_Library->FindLibMaterial("LibMaterial"), &first);

  // While csReading is set, the name is taken as written even though it duplicates another entry's
  // name.
  m_Library->SetState(TComponentStateFlag::csReading, true);
  second.SetName("LibMaterial");
  m_Library->SetState(TComponentStateFlag::csReading, false);
  EXPECT_EQ(second.Name(), "LibMaterial") << "a description's names are taken as written";

  second.SetName("Brick");
  second.SetTexture2Name("LibMaterial");
  TGLMaterialLibrary copy(nullptr);
  // SetMaterials copies the entries with their names and second-texture names as they stand.
  copy.SetMaterials(entries);
  ASSERT_EQ(copy.Materials().Count(), 2);
  EXPECT_EQ(copy.Materials().LibMaterial(0).Name(), "LibMaterial") << "a copy keeps the names";
  EXPECT_EQ(copy.Materials().LibMaterial(1).Name(), "Brick");
  EXPECT_EQ(copy.Materials().LibMaterial(1).Texture2Name(), "LibMaterial");
}

// A material linked to an entry applies the entry's settings; here, the shininess of 77 goes out
// as GL_FRONT.
TEST_F(MaterialLibraryTest, ALinkedMaterialDrawsWithItsEntry) {
  TGLLibMaterial &brick = Add("Brick");
  brick.Material().FrontProperties().SetShininess(77);
  auto object = UserOf("Brick");
  ASSERT_EQ(object->Material.LibMaterial(), &brick);
  // Linking registers the material as one of the entry's users.
  ASSERT_EQ(brick.Users().size(), 1u);

  object->Material.Apply(m_RCI);
  EXPECT_EQ(m_Recording.CallsTo("glMateriali"), TCalls{"glMateriali(GL_FRONT, GL_SHININESS, 77)"});
  object->Material.Revert(m_RCI);
}

// With the default offset of 0 and scale of (1, 1, 1, 0), the matrix counts as identity, so no
// calls are made. Otherwise, Apply loads a column-major matrix with the scale on its diagonal and
// the offset in its last column, and Revert loads the identity again. Both switch back to
// GL_MODELVIEW.
TEST_F(MaterialLibraryTest, OffsetAndScaleReachTheTextureMatrix) {
  struct Case {
    const char *name;
    TVector4 offset, scale;
    TCalls atApply, atRevert;
  };
  const TCalls reset{"glMatrixMode(GL_TEXTURE)", "glLoadIdentity()", "glMatrixMode(GL_MODELVIEW)"};
  const Case cases[] = {
      {"defaults", {0, 0, 0, 0}, {1, 1, 1, 0}, {}, {}},
      {"scale",
       {0, 0, 0, 0},
       {2, 3, 1, 0},
       {"glMatrixMode(GL_TEXTURE)", "glLoadMatrixf([2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])",
        "glMatrixMode(GL_MODELVIEW)"},
       reset},
      {"offset",
       {0.5f, 0.25f, 0, 0},
       {1, 1, 1, 0},
       {"glMatrixMode(GL_TEXTURE)", "glLoadMatrixf([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, 0.25, 0, 1])",
        "glMatrixMode(GL_MODELVIEW)"},
       reset},
      // W is compared too: a scale whose W differs is no identity, though the matrix is.
      {"scale W only",
       {0, 0, 0, 0},
       {1, 1, 1, 1},
       {"glMatrixMode(GL_TEXTURE)", "glLoadMatrixf([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])",
        "glMatrixMode(GL_MODELVIEW)"},
       reset},
  };
  TGLLibMaterial &entry = Add("Tiles");
  auto object = UserOf("Tiles");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    entry.TextureOffset().SetVectorXYZW(c.offset[0], c.offset[1], c.offset[2], c.offset[3]);
    entry.TextureScale().SetVectorXYZW(c.scale[0], c.scale[1], c.scale[2], c.scale[3]);
    // Every new offset or scale must make the entry's users repaint.
    EXPECT_NE(std::ranges::find(object->Log, "SignalChange from TGLMaterial"), object->Log.end())
        << "a new matrix repaints the entry's users";
    object->Log.clear();

    m_Recording.Clear();
    object->Material.Apply(m_RCI);
    TCalls calls = m_Recording.Calls();
    // The matrix is loaded before the material is sent.
    EXPECT_EQ(TCalls(calls.begin(), calls.begin() + static_cast<long>(std::min(calls.size(), c.atApply.size()))),
              c.atApply);
    // Exactly one matrix is loaded, and only in the cases that are not identity.
    EXPECT_EQ(m_Recording.Count("glLoadMatrixf"), c.atApply.empty() ? 0u : 1u);
    m_Recording.Clear();
    object->Material.Revert(m_RCI);
    EXPECT_EQ(m_Recording.Calls(), c.atRevert);
  }
}

// With GL_ARB_multitexture available, Apply resolves the second-texture name and registers the
// base entry as a user of Detail. During drawing, texture coordinates are routed to both units. On
// unit 1, the texture is enabled, bound, set to modulate and given Detail's scaled matrix before
// the unit switches back to 0. Revert undoes these steps in the opposite order.
TEST_F(MaterialLibraryTest, TheSecondTextureGoesOnUnitOne) {
  TScopedFlag multitexture(GL_ARB_multitexture, true);
  TGLLibMaterial &base = Add("Base");
  TGLLibMaterial &detail = Add("Detail");
  GiveTexture(detail);
  detail.TextureScale().SetVectorXYZW(4, 4, 1, 0);
  base.SetTexture2Name("Detail");
  auto object = UserOf("Base");

  object->Material.Apply(m_RCI);
  EXPECT_EQ(base.Texture2(), &detail);
  EXPECT_EQ(detail.Users(), std::vector<TGLLibMaterial::TUser>{&base});
  EXPECT_EQ(TexCoordRoutingMode(), 2) << "texture coordinates go to both units";
  const TCalls calls = m_Recording.Calls();
  const auto unit1 = std::ranges::find(calls, "glActiveTextureARB(GL_TEXTURE1_ARB)");
  ASSERT_NE(unit1, calls.end());
  EXPECT_EQ(*(unit1 + 1), "glEnable(GL_TEXTURE_2D)");
  EXPECT_EQ(*(unit1 + 2), "glBindTexture(GL_TEXTURE_2D, 7)");
  EXPECT_EQ(TCalls(calls.end() - 6, calls.end()),
            (TCalls{"glBindTexture(GL_TEXTURE_2D, 7)", "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE)",
                    "glMatrixMode(GL_TEXTURE)", "glLoadMatrixf([4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])",
                    "glMatrixMode(GL_MODELVIEW)", "glActiveTextureARB(GL_TEXTURE0_ARB)"}));

  m_Recording.Clear();
  object->Material.Revert(m_RCI);
  EXPECT_EQ(TexCoordRoutingMode(), 1);
  EXPECT_EQ(m_Recording.Calls(),
            (TCalls{"glActiveTextureARB(GL_TEXTURE1_ARB)", "glMatrixMode(GL_TEXTURE)", "glLoadIdentity()",
                    "glMatrixMode(GL_MODELVIEW)", "glDisable(GL_TEXTURE_2D)", "glActiveTextureARB(GL_TEXTURE0_ARB)"}));
  // The handles are released with the context marked as lost.
  detail.Material().Texture().ReleaseHandles(true);
}

// Without multitexture, the second texture is never resolved and no unit is ever switched.
TEST_F(MaterialLibraryTest, WithoutMultitextureTheSecondTextureHasNoEffect) {
  TScopedFlag multitexture(GL_ARB_multitexture, false);
  // Routing starts out plain, so the final check shows that Apply and Revert left it unchanged.
  RouteTexCoordsPlain();
  TGLLibMaterial &base = Add("Base");
  GiveTexture(Add("Detail"));
  base.SetTexture2Name("Detail");
  auto object = UserOf("Base");
  m_Recording.Clear();
  object->Material.Apply(m_RCI);
  object->Material.Revert(m_RCI);
  EXPECT_EQ(m_Recording.Count("glActiveTextureARB"), 0u);
  EXPECT_EQ(base.Texture2(), nullptr);
  EXPECT_EQ(TexCoordRoutingMode(), 1);
}

} // namespace

namespace {

// Loops among the entries A, B and C: the links made first, in order (entry, the entry it
// links to), then the one that closes the loop, and the loop as the refusal names it.
struct TLoopCase {
  // A label used to trace each loop case.
  const char *name;
  // The links are made in this order before the closing one.
  std::vector<std::pair<std::string, std::string>> links;
  // The (entry, target) pair that closes the loop.
  std::pair<std::string, std::string> closing;
  // The loop as the refusal message writes it, starting from the entry that closes it.
  const char *loop;
};
const TLoopCase LoopCases[] = {
    {"itself", {}, {"A", "A"}, "A -> A"},
    {"through one other", {{"A", "B"}}, {"B", "A"}, "B -> A -> B"},
    {"through two others", {{"A", "B"}, {"B", "C"}}, {"C", "A"}, "C -> A -> B -> C"},
};

// The setter throws ELibMaterialCycle and leaves the name empty. The chain that is left must still
// end, and a name that closes no loop must still be accepted afterwards.
TEST_F(MaterialLibraryTest, ASecondTextureLoopIsRefusedAndTheLibraryStaysUsable) {
  for (const TLoopCase &c : LoopCases) {
    SCOPED_TRACE(c.name);
    TGLLibMaterials &entries = ResetToABC();
    // None of these links closes a loop, so each one is accepted.
    for (const auto &[entry, second] : c.links)
      entries.FindLibMaterial(entry)->SetTexture2Name(second);
    TGLLibMaterial &closing = *entries.FindLibMaterial(c.closing.first);
    try {
      closing.SetTexture2Name(c.closing.second);
      ADD_FAILURE() << "the loop was accepted";
    } catch (const ELibMaterialCycle &e) {
      EXPECT_NE(e.Message().find(c.loop), std::string::npos) << e.Message();
    }
    EXPECT_EQ(closing.Texture2Name(), "") << "the entry keeps what it had";
    // The chain still ends: releasing walks it once, and a link that closes nothing is taken.
    entries.FindLibMaterial("A")->ReleaseHandles(false);
    closing.SetTexture2Name("Elsewhere");
    EXPECT_EQ(closing.Texture2Name(), "Elsewhere");
  }
}

// An entry's own material may draw with another entry, but never lead back: drawing or
// releasing it would recurse without end.
TEST_F(MaterialLibraryTest, AnEntryDrawingWithItselfIsRefused) {
  // The same three loops, built from the entries' own materials instead: closing one throws
  // ELibMaterialLoop, which names the loop in quotes, and the material stays unlinked.
  for (const TLoopCase &c : LoopCases) {
    SCOPED_TRACE(c.name);
    TGLLibMaterials &entries = ResetToABC();
    for (const auto &[entry, other] : c.links) {
      entries.FindLibMaterial(entry)->Material().SetMaterialLibrary(m_Library.get());
      entries.FindLibMaterial(entry)->Material().SetLibMaterialName(other);
    }
    TGLMaterial &closing = entries.FindLibMaterial(c.closing.first)->Material();
    closing.SetMaterialLibrary(m_Library.get());
    try {
      closing.SetLibMaterialName(c.closing.second);
      ADD_FAILURE() << "the loop was accepted";
    } catch (const ELibMaterialLoop &e) {
      EXPECT_NE(e.Message().find('"' + std::string(c.loop) + '"'), std::string::npos) << e.Message();
    }
    EXPECT_EQ(closing.LibMaterial(), nullptr) << "the material keeps what it had";
    // A copy of a material that would close the loop is refused the same way.
    TGLMaterial looping(nullptr);
    looping.SetMaterialLibrary(m_Library.get());
    looping.SetLibMaterialName(c.closing.second);
    EXPECT_THROW(closing.Assign(&looping), ELibMaterialLoop);
    // What is linked still draws and releases, and ends.
    auto object = UserOf("A");
    object->Material.Apply(m_RCI);
    object->Material.Revert(m_RCI);
    object->Material.ReleaseHandles(false);
  }
}

// Entries linked one after the other draw through a bounded number of them, whatever the
// length of the chain: the object's material and the entries follow MaxLibMaterialChain links
// in all, and the entry reached last applies its own settings.
TEST_F(MaterialLibraryTest, ALongChainOfEntriesIsFollowedToItsLimit) {
  // The link from the object to E0 counts first, so after MaxLibMaterialChain links the entry
  // E(MaxLibMaterialChain - 1) applies its shininess. This expectation holds only while
  // MaxLibMaterialChain is at most 100, because each shininess is i % 100.
  constexpr int length = 5000;
  for (int i = 0; i < length; ++i)
    Add("E" + std::to_string(i)).Material().FrontProperties().SetShininess(static_cast<float>(i % 100));
  for (int i = 0; i + 1 < length; ++i) {
    TGLMaterial &material = m_Library->Materials().FindLibMaterial("E" + std::to_string(i))->Material();
    material.SetMaterialLibrary(m_Library.get());
    material.SetLibMaterialName("E" + std::to_string(i + 1));
  }
  auto object = UserOf("E0");
  object->Material.Apply(m_RCI);
  EXPECT_EQ(m_Recording.CallsTo("glMateriali"),
            TCalls{"glMateriali(GL_FRONT, GL_SHININESS, " + std::to_string(MaxLibMaterialChain - 1) + ")"});
  object->Material.Revert(m_RCI);
  object->Material.ReleaseHandles(false);
}

// Renaming A to Later would make B's dangling name resolve to A, closing Later -> B -> Later. The
// rename is refused, the old name is kept, and a harmless rename still goes through.
TEST_F(MaterialLibraryTest, ARenameThatWouldCloseALoopIsRefused) {
  TGLLibMaterial &a = Add("A");
  TGLLibMaterial &b = Add("B");
  a.SetTexture2Name("B");
  b.SetTexture2Name("Later"); // names no entry yet
  try {
    a.SetName("Later");
    ADD_FAILURE() << "the loop was accepted";
  } catch (const ELibMaterialCycle &e) {
    EXPECT_NE(e.Message().find("Later -> B -> Later"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(a.Name(), "A");
  a.SetName("Other");
  EXPECT_EQ(a.Name(), "Other");
}

// A stored library with a loop still reads: the loop is cut at the entry that closes it and
// reported, and whatever holds the library (a program's window) is made all the same.
TEST_F(MaterialLibraryTest, ALoopInADescriptionIsCutAndReported) {
  // Reading does not throw. It drops the link that closes the loop, keeps one report prefixed with
  // the library's name, and clears csLoading. In the first case, A's link is dropped and B's is
  // kept; in the second, A's link to itself is dropped.
  struct Case {
    const char *name;
    const char *items;
    const char *loop;
    std::vector<std::string> secondsAfter;
  };
  const Case cases[] = {
      {"through two entries, each named after its link",
       "    item\n      Texture2Name = 'B'\n      Name = 'A'\n    end\n"
       "    item\n      Texture2Name = 'A'\n      Name = 'B'\n    end>\n",
       "A -> B -> A",
       {"", "A"}},
      {"one entry, named before its link",
       "    item\n      Name = 'A'\n      Texture2Name = 'A'\n    end>\n",
       "A -> A",
       {""}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TComponent form(nullptr);
    form.SetName("Form1");
    ReadDescription(std::string("object Form1: TComponent\n"
                                "  object Library1: TGLMaterialLibrary\n"
                                "    Materials = <\n") +
                        c.items + "  end\nend\n",
                    form);
    auto &library = dynamic_cast<TGLMaterialLibrary &>(*form.FindComponent("Library1"));
    ASSERT_EQ(library.CutLoopReports().size(), 1u);
    EXPECT_NE(library.CutLoopReports()[0].find(c.loop), std::string::npos) << library.CutLoopReports()[0];
    // A result of 0 from rfind with a start of 0 means the report begins with this prefix.
    EXPECT_EQ(library.CutLoopReports()[0].rfind("Material library Library1: ", 0), 0u);
    TGLLibMaterials &entries = library.Materials();
    std::vector<std::string> seconds;
    seconds.reserve(entries.Count());
    for (int i = 0; i < entries.Count(); ++i)
      seconds.push_back(entries.LibMaterial(i).Texture2Name());
    EXPECT_EQ(seconds, c.secondsAfter) << "the entry that closed the loop lets go";
    EXPECT_FALSE(library.HasState(TComponentStateFlag::csLoading));
    // Releasing from the last entry walks what remains of the chain and has to return.
    entries.LibMaterial(entries.Count() - 1).ReleaseHandles(false);
  }
}

// A description may name two entries alike; deleting the first lets the name reach the other,
// which may close a loop that no setter was asked to make.
TEST_F(MaterialLibraryTest, DeletingOneOfTwoEntriesOfANameCannotCloseALoop) {
  // The first B has no link, so A -> B ends and reading reports nothing. Deleting that B lets A's
  // name resolve to the second B, which links back to A. The delete therefore cuts A's link and
  // adds one report.
  const std::string text = "object TGLMaterialLibrary\n"
                           "  Materials = <\n"
                           "    item\n      Name = 'A'\n      Texture2Name = 'B'\n    end\n"
                           "    item\n      Name = 'B'\n    end\n"
                           "    item\n      Name = 'B'\n      Texture2Name = 'A'\n    end>\n"
                           "end\n";
  ReadDescription(text, *m_Library);
  TGLLibMaterials &entries = m_Library->Materials();
  ASSERT_TRUE(m_Library->CutLoopReports().empty()) << "A -> B ends at the first B";
  m_Library->Materials().Delete(1);
  ASSERT_EQ(m_Library->CutLoopReports().size(), 1u);
  EXPECT_NE(m_Library->CutLoopReports()[0].find("A -> B -> A"), std::string::npos) << m_Library->CutLoopReports()[0];
  EXPECT_EQ(entries.LibMaterial(0).Texture2Name(), "");
  entries.LibMaterial(0).ReleaseHandles(false); // returns
  entries.LibMaterial(1).ReleaseHandles(false);
}

// Assigned a new second-texture name, an entry stops using the entry it found for the old one.
TEST_F(MaterialLibraryTest, AnAssignedEntryTakesItsNewSecondTexture) {
  TScopedFlag multitexture(GL_ARB_multitexture, true);
  TGLLibMaterial &base = Add("Base");
  TGLLibMaterial &first = Add("First");
  TGLLibMaterial &second = Add("Second");
  GiveTexture(first);
  GiveTexture(second);
  base.SetTexture2Name("First");
  auto object = UserOf("Base");
  object->Material.Apply(m_RCI);
  object->Material.Revert(m_RCI);
  ASSERT_EQ(base.Texture2(), &first);

  // The source lives in another library and is named Base, so the rename rules play no part here.
  TGLMaterialLibrary other(nullptr);
  TGLLibMaterial &source = other.Materials().Add();
  source.SetName("Base");
  source.SetTexture2Name("Second");
  base.Assign(&source);
  EXPECT_EQ(base.Texture2Name(), "Second");
  EXPECT_EQ(base.Texture2(), nullptr);
  EXPECT_TRUE(first.Users().empty()) << "the old second entry has no user left";
  object->Material.Apply(m_RCI);
  object->Material.Revert(m_RCI);
  EXPECT_EQ(base.Texture2(), &second);
  EXPECT_EQ(second.Users(), std::vector<TGLLibMaterial::TUser>{&base});
  first.Material().Texture().ReleaseHandles(true);
  second.Material().Texture().ReleaseHandles(true);
}

// Deleting Detail unlinks a material that named it completely: name, library and entry are all
// cleared. Base, which used Detail as its second texture, keeps the name but drops the pointer.
// Base's users repaint, and the next draw switches no texture unit.
TEST_F(MaterialLibraryTest, ADestroyedEntryIsForgottenByItsUsers) {
  TScopedFlag multitexture(GL_ARB_multitexture, true);
  TGLLibMaterial &base = Add("Base");
  GiveTexture(Add("Detail"));
  base.SetTexture2Name("Detail");
  auto byName = UserOf("Detail");
  auto ofBase = UserOf("Base");
  ofBase->Material.Apply(m_RCI);
  ofBase->Material.Revert(m_RCI);
  ASSERT_NE(base.Texture2(), nullptr);
  ofBase->Log.clear();

  // Index 1 is Detail, since Base was added first.
  m_Library->Materials().Delete(1);
  EXPECT_EQ(byName->Material.LibMaterial(), nullptr);
  EXPECT_EQ(byName->Material.LibMaterialName(), "");
  EXPECT_EQ(byName->Material.MaterialLibrary(), nullptr);
  EXPECT_EQ(base.Texture2(), nullptr) << "the entry drops its second texture";
  EXPECT_EQ(base.Texture2Name(), "Detail") << "and finds it again should one of that name come";
  EXPECT_FALSE(ofBase->Log.empty()) << "the objects using the dropping entry repaint";

  m_Recording.Clear();
  ofBase->Material.Apply(m_RCI);
  ofBase->Material.Revert(m_RCI);
  EXPECT_EQ(m_Recording.Count("glActiveTextureARB"), 0u);
}

// When the library is destroyed, every material drops both library and entry. Unlike a deleted
// entry, this keeps the name a material asked for, and Apply and Revert still work afterwards.
TEST_F(MaterialLibraryTest, TheLibraryMayGoBeforeItsUsers) {
  Add("Brick");
  auto linked = UserOf("Brick");
  auto unresolved = UserOf("Marble");
  TGLMaterial entryLess(nullptr);
  entryLess.SetMaterialLibrary(m_Library.get());
  ASSERT_NE(linked->Material.LibMaterial(), nullptr);
  ASSERT_EQ(unresolved->Material.LibMaterial(), nullptr);

  // Resetting the pointer destroys the library while its users are still alive.
  m_Library.reset();
  for (TGLMaterial *material : {&linked->Material, &unresolved->Material, &entryLess}) {
    EXPECT_EQ(material->MaterialLibrary(), nullptr);
    EXPECT_EQ(material->LibMaterial(), nullptr);
  }
  EXPECT_EQ(unresolved->Material.LibMaterialName(), "Marble");
  linked->Material.Apply(m_RCI);
  linked->Material.Revert(m_RCI);
}

// A change to Detail reaches both the object that draws with it directly and the object whose
// entry uses it as a second texture, once each.
TEST_F(MaterialLibraryTest, AChangeOfAnEntryRepaintsEveryObjectThatShowsIt) {
  TScopedFlag multitexture(GL_ARB_multitexture, true);
  TGLLibMaterial &detail = Add("Detail");
  GiveTexture(detail);
  Add("Base").SetTexture2Name("Detail");
  auto ofDetail = UserOf("Detail");
  auto ofBase = UserOf("Base");
  ofBase->Material.Apply(m_RCI);
  ofBase->Material.Revert(m_RCI);
  ofDetail->Log.clear();
  ofBase->Log.clear();

  detail.Material().FrontProperties().Diffuse().SetRed(0.5f);
  EXPECT_EQ(ofDetail->Log, TCalls{"SignalChange from TGLMaterial"});
  EXPECT_EQ(ofBase->Log, TCalls{"SignalChange from TGLMaterial"});
  detail.Material().Texture().ReleaseHandles(true);
}

// Writing, reading into a new library and writing again must give identical text. Texture paths
// are split on ';' and each is given a trailing backslash. The entry's matrix is rebuilt after
// reading, and the 32-bit picture comes back with the same format, size and bytes.
TEST_F(MaterialLibraryTest, ALibraryRoundTripsThroughAStream) {
  m_Library->SetName("Library1");
  m_Library->SetTexturePaths("textures;more");
  TGLLibMaterial &brick = Add("Brick");
  brick.Material().FrontProperties().Diffuse().SetColorVector({0.25f, 0.5f, 0.75f, 1});
  brick.Material().SetBlendingMode(TBlendingMode::bmTransparency);
  brick.TextureOffset().SetVectorXYZW(0.5f, 0, 0, 0);
  brick.TextureScale().SetVectorXYZW(2, 4, 1, 0);
  brick.SetTexture2Name("Moss");
  TGLLibMaterial &moss = Add("Moss");
  moss.Material().Texture().Image().Assign(PatternBitmap(5, 3, TPixelFormat::pf32bit).get());
  moss.Material().Texture().SetDisabled(false);

  std::stringstream stream;
  m_Library->WriteLibraryToStream(stream);
  const std::string written = stream.str();
  // The user is linked only after writing, so the text cannot depend on it. It is there for the
  // reread at the end.
  auto user = UserOf("Brick");

  TGLMaterialLibrary copy(nullptr);
  copy.ReadLibraryFromStream(stream);
  std::stringstream again;
  copy.WriteLibraryToStream(again);
  EXPECT_EQ(again.str(), written);

  EXPECT_EQ(copy.Name(), "Library1");
  EXPECT_EQ(copy.TexturePathList(), (std::vector<std::string>{"textures\\", "more\\"}));
  ASSERT_EQ(copy.Materials().Count(), 2);
  const TGLLibMaterial &brickCopy = copy.Materials().LibMaterial(0);
  EXPECT_EQ(brickCopy.Name(), "Brick");
  EXPECT_EQ(brickCopy.Texture2Name(), "Moss");
  EXPECT_EQ(brickCopy.Material().BlendingMode(), TBlendingMode::bmTransparency);
  EXPECT_EQ(brickCopy.Material().FrontProperties().Diffuse().ColorVector(), (TVector4{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_FALSE(brickCopy.TextureMatrixIsIdentity()) << "the matrix is made once the library is read";
  EXPECT_EQ(brickCopy.TextureMatrix(), brick.TextureMatrix());

  // The stored bytes are compared row by row: 5 pixels of 4 bytes each.
  const auto &original = static_cast<const TGLPersistentImage &>(moss.Material().Texture().Image());
  const auto &image =
      static_cast<const TGLPersistentImage &>(copy.Materials().LibMaterial(1).Material().Texture().Image());
  const auto *bitmap = dynamic_cast<const TBitmap *>(image.Picture().Graphic());
  ASSERT_NE(bitmap, nullptr) << "the picture travels with the library";
  const auto &source = static_cast<const TBitmap &>(*original.Picture().Graphic());
  EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf32bit);
  ASSERT_EQ(bitmap->Width(), 5);
  ASSERT_EQ(bitmap->Height(), 3);
  for (int row = 0; row < 3; ++row)
    EXPECT_TRUE(std::equal(source.ScanLine(row), source.ScanLine(row) + 5 * 4, bitmap->ScanLine(row))) << "row " << row;

  // Reading into the library replaces its entries: the materials that named them let go.
  std::stringstream back(written);
  // Reading replaces every entry, so the user's link to Brick is dropped.
  m_Library->ReadLibraryFromStream(back);
  EXPECT_EQ(user->Material.LibMaterial(), nullptr);
}

// The unknown property Colour stands on the fourth line of the description, and the EReadError
// message must start by naming that line.
TEST_F(MaterialLibraryTest, AMalformedStreamIsRefusedWithItsLine) {
  std::stringstream stream("object TGLMaterialLibrary\n  Materials = <\n    item\n      Colour = 1\n    end>\nend\n");
  try {
    m_Library->ReadLibraryFromStream(stream);
    ADD_FAILURE() << "the description was accepted";
  } catch (const EReadError &e) {
    EXPECT_EQ(e.Message().rfind("Line 4: ", 0), 0u) << e.Message();
  }
  // A read that fails after a loop was read in never gets to cut it: releasing still ends.
  std::stringstream looping("object TGLMaterialLibrary\n  Materials = <\n"
                            "    item\n      Name = 'A'\n      Texture2Name = 'A'\n    end\n"
                            "    item\n      Colour = 1\n    end>\nend\n");
  // The failed read leaves entry A linked to itself, because the cut never ran. Releasing it must
  // still return.
  EXPECT_THROW(m_Library->ReadLibraryFromStream(looping), EReadError);
  ASSERT_GE(m_Library->Materials().Count(), 1);
  m_Library->Materials().LibMaterial(0).ReleaseHandles(false);
}

// Paths are trimmed of spaces and tabs, empty parts are dropped, and a trailing backslash is added
// once, never doubled. A relative name is looked for along the paths. A name found nowhere, or one
// beginning with a drive or a backslash, is left unchanged.
TEST_F(MaterialLibraryTest, TextureFilesAreLookedForAlongTheTexturePaths) {
  TScratchFolder folder;
  const std::string base = folder.File("");
  std::filesystem::create_directories(folder.File("textures"));
  std::filesystem::create_directories(folder.File("more"));
  folder.Write("more/brick.bmp", "x");
  m_Library->SetTexturePaths(" " + base + "textures; ;" + base + "more\\\t");
  EXPECT_EQ(m_Library->TexturePathList(), (std::vector<std::string>{base + "textures\\", base + "more\\"}));
  TGLLibMaterial &entry = Add("Wall");

  struct Case {
    std::string asked, found;
  };
  const Case cases[] = {
      {"brick.bmp", base + "more\\brick.bmp"},
      {"missing.bmp", "missing.bmp"},
      {"c:\\brick.bmp", "c:\\brick.bmp"},
      {"\\brick.bmp", "\\brick.bmp"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.asked);
    std::string name = c.asked;
    // The name is resolved in place.
    entry.ResolveTextureFile(nullptr, name);
    EXPECT_EQ(name, c.found);
  }

  std::vector<std::string> asked;
  // The handler is called with the library as sender and may replace the name. The replacement is
  // then looked for along the paths.
  m_Library->OnTextureNeeded = [&](TPersistent *sender, std::string &name) {
    EXPECT_EQ(sender, m_Library.get());
    asked.push_back(name);
    name = "brick.bmp";
  };
  std::string name = "anything.bmp";
  entry.ResolveTextureFile(nullptr, name);
  EXPECT_EQ(asked, TCalls{"anything.bmp"});
  EXPECT_EQ(name, base + "more\\brick.bmp");
}

} // namespace
