// A persistent image's picture written into a component description and read back: the same
// pixels, in the same pixel format, and data that are no picture refused with their line.
#include "components/description.h"
#include "materials/picture_image.h"
#include "tests/materials/material_fixtures.h"
#include "tests/materials/texture_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// This cast relies on a new texture's default image class being TGLPersistentImage.
class StoredPictureTest : public StubGLTest {
protected:
  static TPicture &PictureOf(TLoggingSceneObject &object) {
    return static_cast<TGLPersistentImage &>(object.Material.Texture().Image()).Picture();
  }
};

TEST_F(StoredPictureTest, APictureSurvivesAComponentDescription) {
  struct Case {
    const char *name;
    TPixelFormat format;
  };
  // The 32-bit case checks that the alpha byte survives the description as well as the colours.
  for (const Case &c : {Case{"24 bits", TPixelFormat::pf24bit}, Case{"32 bits with alpha", TPixelFormat::pf32bit}}) {
    SCOPED_TRACE(c.name);
    TLoggingSceneObject written;
    const auto source = PatternBitmap(7, 3, c.format);
    PictureOf(written).Assign(source.get());
    const std::string text = WriteDescription(written);
    // The picture is written as a binary Data property at this path.
    ASSERT_NE(text.find("Material.Texture.Image.Picture.Data = {"), std::string::npos) << text;

    TLoggingSceneObject read;
    ReadDescription(text, read);
    const auto *bitmap = dynamic_cast<const TBitmap *>(PictureOf(read).Graphic());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->PixelFormat(), c.format);
    ASSERT_EQ(bitmap->Width(), 7);
    ASSERT_EQ(bitmap->Height(), 3);
    // Each row compares only width times bytes per pixel, for example 7 x 3 = 21 bytes at 24 bits,
    // so row padding is ignored.
    for (int row = 0; row < 3; ++row)
      EXPECT_TRUE(
          std::equal(source->ScanLine(row), source->ScanLine(row) + 7 * source->BytesPerPixel(), bitmap->ScanLine(row)))
          << "row " << row;
    // Reading the picture marks the image pending without uploading it.
    EXPECT_TRUE(read.Material.Texture().PendingUpdates().Contains(TTexturePending::tpImage))
        << "the read picture is uploaded at the next use";
    // Writing the read object again gives the same text, so the round trip is stable.
    EXPECT_EQ(WriteDescription(read), text);
  }
}

TEST_F(StoredPictureTest, AnEmptyPictureWritesNothing) {
  TLoggingSceneObject object;
  // With no picture, no Picture property appears in the text.
  EXPECT_EQ(WriteDescription(object).find("Picture"), std::string::npos);
}

TEST_F(StoredPictureTest, DataThatAreNoPictureAreRefusedWithTheirLine) {
  TLoggingSceneObject object;
  // A 2 x 2 picture is set first so that the failed read can be seen to leave it in place.
  PictureOf(object).Assign(PatternBitmap(2, 2).get());
  const std::string text = "object TLoggingSceneObject\n"
                           "  Material.Texture.Image.Picture.Data = {0102030405}\n"
                           "end\n";
  try {
    ReadDescription(text, object);
    ADD_FAILURE() << "the data were accepted";
  } catch (const EReadError &e) {
    EXPECT_EQ(e.Message().rfind("Line 2: ", 0), 0u) << e.Message();
  }
  EXPECT_EQ(PictureOf(object).Width(), 2) << "the picture keeps what it held";
}

} // namespace
