// The picture images on real files: loading, link files, lazy loading, invalidation, bad
// files, editing, and the registry of image classes.
#include "materials/picture_image.h"

#include "geometry/file_helpers.h"
#include "materials/image_dialogs.h"
#include "materials/texture.h"
#include "platform/file_path.h"
#include "tests/materials/texture_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enum TTexturePending;

// Each test gets a fresh scratch folder holding an 8 x 4 pattern picture, and a texture whose
// owner counts the change reports that reach it.
class PictureImageTest : public StubGLTest {
protected:
  // The picture is written before any test body runs. m_Picture can already name it because
  // members are initialised first, and m_Folder is declared before m_Picture.
  PictureImageTest() { PatternBitmap(8, 4)->SaveToFile(m_Picture); }
  // The dialog hooks are shared, and tests install lambdas that capture this fixture. Resetting
  // them here keeps those lambdas from outliving the fixture and leaking into later tests.
  ~PictureImageTest() override { ImageDialogs() = {}; }

  // Makes the texture clean, so that what a step marks shows.
  void Settle() {
    // Asking for the handle sends whatever is pending, which empties the pending set. Zeroing the
    // counter and the recording afterwards means a step's own marks, reports and calls are the
    // only ones left to see.
    m_Texture.TextureHandle();
    m_Owner.Reports = 0;
    m_Recording.Clear();
  }

  // Setting the class name replaces the texture's image with a new file image, and the cast relies
  // on that replacement. The returned reference dies at the next class-name change.
  TGLPicFileImage &UsePicFile() {
    m_Texture.SetImageClassName("TGLPicFileImage");
    return static_cast<TGLPicFileImage &>(m_Texture.Image());
  }

  TScratchFolder m_Folder;
  // This reads m_Folder, so it must stay declared after it.
  const std::string m_Picture = m_Folder.File("picture.bmp");
  // The owner is declared before the texture that keeps its address, so the texture is destroyed
  // first.
  TCountingOwner m_Owner;
  TGLTexture m_Texture{&m_Owner};
};

// Registration order is checked, and lookup by name is case sensitive.
TEST_F(PictureImageTest, RegistryStartsWithThePersistentThenTheFileImage) {
  const std::vector<std::string> names = GLTextureImageClassNames();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "TGLPersistentImage");
  EXPECT_EQ(names[1], "TGLPicFileImage");
  EXPECT_NE(FindGLTextureImageClass("TGLPicFileImage"), nullptr);
  // A lowercase spelling finds no class at all.
  EXPECT_EQ(FindGLTextureImageClass("tglpicfileimage"), nullptr) << "names are compared exactly";
}

// An image may only be owned by a texture. Another kind of owner throws at construction, while a
// null owner gives a free-standing image that still keeps its file name.
TEST_F(PictureImageTest, AnImageBelongsToATextureOrToNobody) {
  TCountingOwner notATexture;
  EXPECT_THROW(TGLPersistentImage{&notATexture}, EInvalidCast);
  TGLPicFileImage freeStanding(nullptr);
  EXPECT_EQ(freeStanding.OwnerTexture(), nullptr);
  freeStanding.SetPictureFileName("x.bmp");
  EXPECT_EQ(freeStanding.PictureFileName(), "x.bmp");
}

TEST_F(PictureImageTest, KindsNameThemselves) {
  TGLPersistentImage persistent(nullptr);
  TGLPicFileImage file(nullptr);
  EXPECT_EQ(persistent.ImageKindName(), "Persistent Image");
  EXPECT_EQ(file.ImageKindName(), "PicFile Image");
  EXPECT_EQ(file.ImageKindDescription(), "Image data is retrieved from a file.");
}

// Loading a persistent image reads the file at once. It marks only tpImage, because Settle already
// sent the parameters, and reports once to the owner. The next handle request uploads the 8 x 4
// picture as RGBA.
TEST_F(PictureImageTest, PersistentImageLoadsThroughTheBaseClassAndMarksTheTexture) {
  Settle();
  TGLTextureImage &image = m_Texture.Image();
  image.LoadImageFromFile(m_Picture);
  EXPECT_EQ(image.ImageWidth(), 8);
  EXPECT_EQ(image.ImageHeight(), 4);
  EXPECT_EQ(m_Texture.PendingUpdates(), TTexturePendings{tpImage});
  EXPECT_EQ(m_Owner.Reports, 1);
  m_Texture.TextureHandle();
  EXPECT_EQ(
      m_Recording.CallsTo("glTexImage2D"),
      std::vector<std::string>{"glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, <ptr>)"});
}

// The picture is loaded first, so the drop from width 8 to 0 shows that a failed load clears what
// was there.
TEST_F(PictureImageTest, PersistentImageMissingFileClearsThePictureAndFails) {
  m_Texture.Image().LoadImageFromFile(m_Picture);
  Settle();
  const std::string missing = m_Folder.File("missing.bmp");
  try {
    m_Texture.Image().LoadImageFromFile(missing);
    ADD_FAILURE() << "no failure";
  } catch (const EAssertionFailed &e) {
    // The message joins the missing path to a fixed position text.
    EXPECT_EQ(e.Message(), "Could not open file: " + missing + " (GLTexture, line 1562)");
  }
  EXPECT_EQ(m_Texture.Image().ImageWidth(), 0);
  // The image stays marked even though it is now empty. The following handle request then finds no
  // pixels and sends no glTexImage2D.
  EXPECT_EQ(m_Texture.PendingUpdates(), TTexturePendings{tpImage});
  m_Texture.TextureHandle();
  EXPECT_EQ(m_Recording.Count("glTexImage2D"), 0u) << "the texture uploads nothing";
}

// The texture's ImageFileNeeded handler is called with the image as sender before the file is
// read, and it may rewrite the name. The rewritten name is the one kept.
TEST_F(PictureImageTest, ImageFileNeededMayReplaceTheName) {
  m_Texture.SetImageFileNeeded([this](TPersistent *sender, std::string &name) {
    EXPECT_EQ(name, "wanted.bmp");
    EXPECT_EQ(sender->ClassName(), "TGLPicFileImage");
    name = m_Picture;
  });
  TGLPicFileImage &image = UsePicFile();
  image.LoadImageFromFile("wanted.bmp");
  EXPECT_EQ(image.PictureFileName(), m_Picture);
}

// A file is read as a link only when it is under 512 bytes and holds no zero byte. Its whole text
// then becomes the picture name byte for byte, trailing spaces and line ends included. Any other
// file names itself.
TEST_F(PictureImageTest, LinkFilesNameThePictureSmallerFilesThemselves) {
  struct Case {
    const char *Name;
    std::string Bytes;
    bool NamesItself;
  };
  // The 10 characters of the name plus 10 spaces make 20 bytes, and the spaces must survive in the
  // name.
  const std::string twenty = "pics\\a.bmp" + std::string(10, ' ');
  const Case cases[] = {
      {"20-byte text", twenty, false},
      {"text with line end", "pics\\a.bmp\r\n", false},
      {"511 bytes of text", std::string(511, 'a'), false},
      {"empty file", "", false},
      {"text with a zero byte", std::string("pics\0a.bmp", 10), true},
      {"512 bytes of text", std::string(512, 'a'), true},
      {"600-byte file", std::string(600, 'x'), true},
  };
  TGLPicFileImage &image = UsePicFile();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string link = m_Folder.Write("link.txt", c.Bytes);
    // The name is reset each time so that every case shows its own result, including the empty
    // name from the empty file.
    image.SetPictureFileName("something else");
    image.LoadImageFromFile(link);
    EXPECT_EQ(image.PictureFileName(), c.NamesItself ? link : c.Bytes) << "taken unchanged";
  }
  // A missing link file leaves the name empty rather than keeping the old one.
  image.LoadImageFromFile(m_Folder.File("missing.txt"));
  EXPECT_EQ(image.PictureFileName(), "") << "a missing file names nothing";
}

// Saving a file image writes just its name, and loading that file reads the name back.
TEST_F(PictureImageTest, LinkFilesRoundTripThroughSave) {
  TGLPicFileImage &image = UsePicFile();
  image.SetPictureFileName("pics\\a.bmp");
  const std::string link = m_Folder.File("saved.link");
  image.SaveImageToFile(link);
  // The name is exactly 10 bytes, so the save adds no terminator and no line end.
  EXPECT_EQ(FileSizeOrZero(link), 10);
  image.SetPictureFileName("");
  image.LoadImageFromFile(link);
  EXPECT_EQ(image.PictureFileName(), "pics\\a.bmp");
}

// Naming a file does not read it; reading waits for the upload. Setting a name that is already
// current is ignored.
TEST_F(PictureImageTest, FileImageLoadsLazilyAndInvalidatesOncePerName) {
  TGLPicFileImage &image = UsePicFile();
  Settle();
  image.SetPictureFileName(m_Picture);
  image.SetPictureFileName(m_Picture);
  EXPECT_EQ(m_Owner.Reports, 1) << "the same name twice invalidates once";
  EXPECT_EQ(m_Texture.PendingUpdates(), TTexturePendings{tpImage});
  // The name marks the image pending, but no pixels exist until the texture asks for them.
  EXPECT_EQ(image.ImageWidth(), 0) << "nothing read yet";

  // The handle request reads the file and uploads it. Loading from inside the upload does not
  // report to the owner again.
  m_Texture.TextureHandle();
  EXPECT_EQ(image.ImageWidth(), 8);
  EXPECT_EQ(m_Recording.Count("glTexImage2D"), 1u);
  EXPECT_EQ(m_Owner.Reports, 1) << "loading inside the image reports nothing";

  // A different name drops the loaded picture, so the next upload has to read the new file.
  image.SetPictureFileName(m_Folder.File("other.bmp"));
  EXPECT_EQ(image.ImageWidth(), 0) << "a new name empties the picture";
}

// A file image reports a missing file only when the upload reads it. It then forgets the name, so
// the next handle request has nothing to read and does not fail again.
TEST_F(PictureImageTest, FileImageMissingFileClearsTheNameAndFailsOnce) {
  TGLPicFileImage &image = UsePicFile();
  const std::string missing = m_Folder.File("gone.bmp");
  image.SetPictureFileName(missing);
  try {
    m_Texture.TextureHandle();
    ADD_FAILURE() << "no failure";
  } catch (const EAssertionFailed &e) {
    EXPECT_EQ(e.Message(), "Could not open file: " + missing + " (GLTexture, line 1644)");
  }
  EXPECT_EQ(image.PictureFileName(), "");
  // The failure happened on the first handle request, before either pending part was cleared, so
  // both are still marked.
  EXPECT_EQ(m_Texture.PendingUpdates(), (TTexturePendings{tpImage, tpParams})) << "still to be sent";
  EXPECT_NO_THROW(m_Texture.TextureHandle());
  EXPECT_EQ(m_Recording.Count("glTexImage2D"), 0u);
}

// Assigning one file image to another copies only the file name. The already loaded bitmap stays
// until something invalidates it.
TEST_F(PictureImageTest, FileImageAssignCopiesTheNameOnly) {
  TGLPicFileImage &image = UsePicFile();
  image.SetPictureFileName(m_Picture);
  // This forces the lazy read, so width 8 is present before Assign runs.
  image.AcquireBitmap32();
  TGLPicFileImage other(nullptr);
  other.SetPictureFileName("elsewhere.bmp");
  image.Assign(&other);
  EXPECT_EQ(image.PictureFileName(), "elsewhere.bmp");
  EXPECT_EQ(image.ImageWidth(), 8) << "the loaded picture stays until invalidated";
}

// A persistent image takes another persistent image's picture and reports once. A file image or
// null throws EConvertError, since neither has a picture to take.
TEST_F(PictureImageTest, PersistentImageAssignTakesPicturesAndRefusesFileImages) {
  TGLPersistentImage source(nullptr);
  source.LoadImageFromFile(m_Picture);
  Settle();
  m_Texture.Image().Assign(&source);
  EXPECT_EQ(m_Texture.Image().ImageWidth(), 8);
  EXPECT_EQ(m_Owner.Reports, 1);
  TGLPicFileImage file(nullptr);
  EXPECT_THROW(m_Texture.Image().Assign(&file), EConvertError);
  EXPECT_THROW(m_Texture.Image().Assign(nullptr), EConvertError);
}

// EditImage returns true only when something changed. With no dialogs installed, it changes
// nothing.
TEST_F(PictureImageTest, EditingGoesThroughTheInstalledDialogs) {
  EXPECT_FALSE(m_Texture.Image().EditImage()) << "no dialogs: nothing changes";

  // An accepting OpenPicture hands back a file name, and the persistent image loads that file.
  ImageDialogs().OpenPicture = [this](std::string &fileName) {
    fileName = m_Picture;
    return true;
  };
  EXPECT_TRUE(m_Texture.Image().EditImage());
  EXPECT_EQ(m_Texture.Image().ImageWidth(), 8);
  // A cancelled dialog leaves the image as it was and returns false.
  ImageDialogs().OpenPicture = [](std::string &) { return false; };
  EXPECT_FALSE(m_Texture.Image().EditImage());

  std::vector<std::string> shown;
  std::string answer = "typed.bmp";
  // The file image edits through InputBox. It passes its kind name as the caption, a fixed prompt,
  // and its current name as the starting value, then takes the answer as its new name.
  ImageDialogs().InputBox = [&](const std::string &caption, const std::string &prompt, const std::string &value) {
    shown = {caption, prompt, value};
    return answer;
  };
  TGLPicFileImage &image = UsePicFile();
  image.SetPictureFileName("old.bmp");
  EXPECT_TRUE(image.EditImage());
  EXPECT_EQ(shown, (std::vector<std::string>{"PicFile Image", "Enter filename", "old.bmp"}));
  EXPECT_EQ(image.PictureFileName(), "typed.bmp");
  // The box answers typed.bmp again, which is now the current name, so nothing changes.
  EXPECT_FALSE(image.EditImage()) << "the same text is no change";
}

// A bad file reaches the caller as a clear error. A persistent image keeps the picture it had
// (here none), a file image forgets the name; either way the texture then uploads nothing.
TEST_F(PictureImageTest, BadFilesGiveAClearErrorAndAnEmptyImage) {
  // This is a complete 4 x 4 BMP file held in memory. The cases below cut it or patch it.
  const std::string bmpHeader = [] {
    std::vector<std::uint8_t> bytes = PatternBitmap(4, 4)->SaveToMemory(TGraphicFormat::gfBmp, "h.bmp");
    return std::string(bytes.begin(), bytes.end());
  }();
  // Per the BMP layout, the 14-byte file header and the 4-byte info-header size put width at
  // offset 18 and height at offset 22, each a little-endian int32.
  auto withSize = [&bmpHeader](std::int32_t width, std::int32_t height) {
    std::string bytes = bmpHeader;
    // Byte i takes bits 8i to 8i+7. For example, 100000 = 0x000186A0 is written as A0 86 01 00.
    for (int i = 0; i < 4; ++i) {
      bytes[18 + i] = static_cast<char>(width >> (8 * i));
      bytes[22 + i] = static_cast<char>(height >> (8 * i));
    }
    return bytes;
  };
  struct Case {
    const char *Name;
    std::string FileName;
    std::string Bytes;
    bool Write;
    bool IsDirectory;
  };
  // The 40-byte cut ends inside the headers. The 700 bytes of 'x' are too long to count as a link
  // file. The .xyz case keeps valid BMP bytes, so the extension alone makes it fail.
  const Case cases[] = {
      {"empty", "empty.bmp", "", true, false},
      {"truncated", "truncated.bmp", bmpHeader.substr(0, 40), true, false},
      {"truncated pixels", "short.bmp", bmpHeader.substr(0, bmpHeader.size() - 20), true, false},
      {"huge header", "huge.bmp", withSize(100000, 100000), true, false},
      {"zero size", "zero.bmp", withSize(0, 0), true, false},
      {"directory", "folder.bmp", "", false, true},
      {"not a picture", "text.bmp", std::string(700, 'x'), true, false},
      {"unknown extension", "picture.xyz", bmpHeader, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string name = m_Folder.File(c.FileName);
    if (c.Write)
      m_Folder.Write(c.FileName, c.Bytes);
    // The directory case writes no file and creates a folder under that name.
    if (c.IsDirectory)
      std::filesystem::create_directory(name);

    // New textures with no owner are made in each case, so a case does not inherit an earlier
    // case's state.
    TGLTexture persistent(nullptr);
    try {
      persistent.Image().LoadImageFromFile(name);
      ADD_FAILURE() << "loaded";
    } catch (const Exception &e) {
      // Only the presence of the path in native form is required. The rest of the message may
      // differ from case to case.
      EXPECT_NE(e.Message().find(NativePath(name)), std::string::npos) << e.Message();
    }
    EXPECT_EQ(persistent.Image().ImageWidth(), 0);

    TGLTexture file(nullptr);
    file.SetImageClassName("TGLPicFileImage");
    auto &image = static_cast<TGLPicFileImage &>(file.Image());
    image.SetPictureFileName(name);
    try {
      file.TextureHandle();
      ADD_FAILURE() << "loaded";
    } catch (const Exception &e) {
      EXPECT_NE(e.Message().find(NativePath(name)), std::string::npos) << e.Message();
    }
    // As with a missing file, a failed read clears the file image's name.
    EXPECT_EQ(image.PictureFileName(), "");

    // After both failures, neither texture has pixels, so neither upload sends glTexImage2D.
    m_Recording.Clear();
    persistent.TextureHandle();
    file.TextureHandle();
    EXPECT_EQ(m_Recording.Count("glTexImage2D"), 0u);
  }
}

} // namespace
