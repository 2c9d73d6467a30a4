/*
 * Checks loading, saving, drawing and change notification of TBitmap and TPicture against files
 * built by the sample helpers. Test files go into a fresh temporary folder per test. SampleBitmap
 * fills a bitmap from SampleColor, and ExpectSamplePixels compares a bitmap with the same colours,
 * so a round trip through any format is checked pixel by pixel. Bad, truncated and damaged files
 * must raise EFOpenError or EInvalidGraphic with a reason and the file name, and must leave the
 * picture or bitmap as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "components/description.h"
#include "pictures/bitmap.h"
#include "pictures/picture.h"
#include "platform/file_path.h"
#include "tests/support/picture_samples.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class PictureFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and test name keep folders apart between concurrent runs and between tests.
    // Anything left by an earlier run is removed first.
    m_Folder = fs::temp_directory_path() / ("titlefly_picture_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Folder);
    fs::create_directories(m_Folder);
  }
  void TearDown() override { fs::remove_all(m_Folder); }
  std::string Path(const std::string &name) const { return (m_Folder / name).string(); }

  fs::path m_Folder;
};

// Rows store pixels as B, G, R and, in 32-bit bitmaps, A. The result is reordered to R, G, B, A,
// with alpha 255 when the bitmap has no alpha byte.
TSampleColor PixelOf(const TBitmap &bitmap, int x, int y) {
  const uint8_t *p = bitmap.ScanLine(y) + x * bitmap.BytesPerPixel();
  return {p[2], p[1], p[0], bitmap.PixelFormat() == TPixelFormat::pf32bit ? p[3] : uint8_t(255)};
}

// Compares every pixel with the sample, alpha only when the bitmap has it.
void ExpectSamplePixels(const TBitmap &bitmap, int width, int height, bool withAlpha, int tolerance = 0) {
  // An ASSERT here returns from this helper only, so a size mismatch skips the pixel loop while
  // the calling test goes on.
  ASSERT_EQ(bitmap.Width(), width);
  ASSERT_EQ(bitmap.Height(), height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const TSampleColor want = SampleColor(x, y), got = PixelOf(bitmap, x, y);
      SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
      EXPECT_NEAR(got.R, want.R, tolerance);
      EXPECT_NEAR(got.G, want.G, tolerance);
      EXPECT_NEAR(got.B, want.B, tolerance);
      if (withAlpha) {
        EXPECT_EQ(got.A, want.A);
      }
    }
}

// Writes the sample into each pixel in the bitmap's B, G, R(, A) byte order. 24-bit bitmaps get no
// alpha byte.
std::unique_ptr<TBitmap> SampleBitmap(int width, int height, TPixelFormat format) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(format);
  bitmap->SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const TSampleColor c = SampleColor(x, y);
      uint8_t *p = bitmap->ScanLine(y) + x * bitmap->BytesPerPixel();
      p[0] = c.B, p[1] = c.G, p[2] = c.R;
      if (format == TPixelFormat::pf32bit)
        p[3] = c.A;
    }
  return bitmap;
}

} // namespace

TEST(FilePath, BackslashesSeparateFolders) {
  struct Case {
    const char *name, *native;
  } cases[] = {{"files\\1.bmp", "files/1.bmp"},
               {"a\\b/c\\d.png", "a/b/c/d.png"},
               {"1.bmp", "1.bmp"},
               {"/abs/path.bmp", "/abs/path.bmp"}};
  // Backslashes become slashes. Names that already use slashes, or have no folder, are left as
  // they are.
  for (const Case &c : cases)
    EXPECT_EQ(NativePath(c.name), c.native) << c.name;
}

TEST_F(PictureFiles, LoadsFilesBackslashOneBmpRelativeToTheCurrentFolder) {
  fs::create_directories(m_Folder / "files");
  WriteBytes(Path("files/1.bmp"), MakeBmp(4, 3, 24, false));
  const fs::path previous = fs::current_path();
  // The current folder is changed so the relative name resolves inside the test folder. It is put
  // back before any size check, so later tests do not run in the wrong folder.
  fs::current_path(m_Folder);
  TPicture picture;
  EXPECT_NO_THROW(picture.LoadFromFile("files\\1.bmp"));
  fs::current_path(previous);
  EXPECT_EQ(picture.Width(), 4);
  EXPECT_EQ(picture.Height(), 3);
}

// ScanLine(0) is the top row whatever order the file keeps its rows in; pixels are B, G, R(, A).
TEST_F(PictureFiles, BmpVariantsLoadTopRowFirst) {
  struct Case {
    const char *name;
    int bitsPerPixel;
    bool topDown;
    TPixelFormat format;
  } cases[] = {{"pal8_bottom_up.bmp", 8, false, TPixelFormat::pf24bit},
               {"pal8_top_down.bmp", 8, true, TPixelFormat::pf24bit},
               {"rgb24_bottom_up.bmp", 24, false, TPixelFormat::pf24bit},
               {"rgb24_top_down.bmp", 24, true, TPixelFormat::pf24bit},
               {"rgba32_bottom_up.bmp", 32, false, TPixelFormat::pf32bit},
               {"rgba32_top_down.bmp", 32, true, TPixelFormat::pf32bit}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Width 5 gives 24-bit rows a padding of one byte.
    WriteBytes(Path(c.name), MakeBmp(5, 3, c.bitsPerPixel, c.topDown));
    TBitmap bitmap;
    bitmap.LoadFromFile(Path(c.name));
    // 8-bit palette files load as 24-bit; 32-bit files keep their alpha.
    EXPECT_EQ(bitmap.PixelFormat(), c.format);
    ExpectSamplePixels(bitmap, 5, 3, c.format == TPixelFormat::pf32bit);
  }
}

TEST_F(PictureFiles, OtherFormatsLoadFromHandMadeFiles) {
  struct Case {
    const char *name;
    TBytes bytes;
    TPixelFormat format;
  } cases[] = {{"rgb.tga", MakeTga(5, 3, 24), TPixelFormat::pf24bit},
               {"rgba.tga", MakeTga(5, 3, 32), TPixelFormat::pf32bit},
               {"palette.gif", MakeGif(5, 3), TPixelFormat::pf32bit}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path(c.name), c.bytes);
    TBitmap bitmap;
    bitmap.LoadFromFile(Path(c.name));
    EXPECT_EQ(bitmap.PixelFormat(), c.format);
    // The GIF loads as 32-bit, but only the RGBA TGA is compared on alpha.
    ExpectSamplePixels(bitmap, 5, 3, c.name == std::string("rgba.tga"));
  }
}

TEST_F(PictureFiles, SaveThenLoadGivesThePicturesBack) {
  struct Case {
    const char *name;
    TPixelFormat format;
    int tolerance;
  } cases[] = {{"a.bmp", TPixelFormat::pf24bit, 0},
               {"b.bmp", TPixelFormat::pf32bit, 0},
               {"c.png", TPixelFormat::pf24bit, 0},
               {"d.png", TPixelFormat::pf32bit, 0},
               {"e.tga", TPixelFormat::pf24bit, 0},
               {"f.tga", TPixelFormat::pf32bit, 0},
               // JPEG is lossy and keeps no alpha; the sample is a smooth ramp it keeps closely.
               {"g.jpg", TPixelFormat::pf24bit, 12}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A width of 7 gives 24-bit BMP rows of 21 bytes, padded to 24.
    SampleBitmap(7, 5, c.format)->SaveToFile(Path(c.name));
    TPicture picture;
    picture.LoadFromFile(Path(c.name));
    const auto &loaded = picture.Bitmap();
    EXPECT_EQ(loaded.PixelFormat(), c.format);
    ExpectSamplePixels(loaded, 7, 5, c.format == TPixelFormat::pf32bit, c.tolerance);
  }
}

TEST_F(PictureFiles, TwentyFourBitBmpIsWrittenWithTwentyFourBits) {
  SampleBitmap(5, 3, TPixelFormat::pf24bit)->SaveToFile(Path("floor.bmp"));
  const TBytes bytes = ReadBytes(Path("floor.bmp"));
  ASSERT_GE(bytes.size(), 54u);
  // Byte 28 is the bits-per-pixel field of the BMP info header. 54 is the 14-byte file header plus
  // the 40-byte info header. Three rows of 16 bytes give 54 + 48 = 102.
  EXPECT_EQ(bytes[28], 24);
  EXPECT_EQ(bytes.size(), 54u + 16 * 3); // rows of 15 bytes padded to 16
}

TEST_F(PictureFiles, GifAndEmptyPicturesCannotBeSaved) {
  TPicture picture;
  // An empty picture is refused before any file is made.
  EXPECT_THROW(picture.SaveToFile(Path("empty.bmp")), EInvalidGraphic);
  picture.Bitmap().SetSize(2, 2);
  // Saving as GIF is refused even with pixels, and no file is left behind.
  EXPECT_THROW(picture.SaveToFile(Path("x.gif")), EInvalidGraphic);
  EXPECT_FALSE(fs::exists(Path("x.gif")));
}

// What is not a regular file is refused at once, before a byte is read: a FIFO that nobody
// writes to would otherwise block forever, /dev/zero would never end.
TEST_F(PictureFiles, OnlyRegularFilesAreOpenedAsPicturesOrDescriptions) {
  // A named pipe, a folder and a symlink to a device each carry a picture extension, so only the
  // file type decides.
  ASSERT_EQ(mkfifo(Path("pipe.bmp").c_str(), 0600), 0);
  fs::create_directories(m_Folder / "folder.bmp");
  // The symlink is followed, so the type of its target, a character device, decides the reason.
  fs::create_symlink("/dev/zero", m_Folder / "zero.bmp");
  struct Case {
    std::string path, reason;
  } cases[] = {{Path("pipe.bmp"), "Not a regular file"},
               {Path("folder.bmp"), "Is a directory"},
               {Path("zero.bmp"), "Not a regular file"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    // TPicture and CreateFromDescriptionFile must give the same message for the same path.
    const std::string message = "Cannot open file \"" + c.path + "\". " + c.reason;
    TPicture picture;
    try {
      picture.LoadFromFile(c.path);
      ADD_FAILURE() << "read as a picture";
    } catch (const EFOpenError &e) {
      EXPECT_EQ(e.Message(), message);
    }
    try {
      CreateFromDescriptionFile(c.path);
      ADD_FAILURE() << "read as a description";
    } catch (const EFOpenError &e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

TEST(BitmapDrawing, StretchDrawGivesEachTargetPixelTheSourcePixelUnderItsCentre) {
  const auto source = SampleBitmap(3, 2, TPixelFormat::pf32bit);
  TBitmap target;
  target.SetSize(6, 4);
  // Stretching 3 x 2 to 6 x 4 doubles each source pixel. Target (x, y) takes source (x/2, y/2);
  // for example, (5, 3) takes (2, 1).
  target.StretchDraw(0, 0, 6, 4, *source);
  // The target stays 24-bit, so the source alpha is dropped and PixelOf reports 255.
  EXPECT_EQ(target.PixelFormat(), TPixelFormat::pf24bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      TSampleColor want = SampleColor(x / 2, y / 2);
      want.A = 255;
      EXPECT_EQ(PixelOf(target, x, y), want) << x << "," << y;
    }
}

// A picture whose width is no multiple of 4 is stretched to the next one when it becomes a
// texture: 5 columns over 8 repeat columns 0, 2 and 4.
TEST(BitmapDrawing, StretchToWiderRepeatsEvenlySpacedColumns) {
  const auto source = SampleBitmap(5, 1, TPixelFormat::pf24bit);
  TBitmap target;
  target.SetSize(8, 1);
  target.StretchDraw(0, 0, 8, 1, *source);
  // Target column x takes source column floor((x + 0.5) * 5 / 8). For x = 2 that is 1.5625, so
  // column 1; for x = 6 it is 4.0625, so column 4.
  const int expected[] = {0, 0, 1, 2, 2, 3, 4, 4};
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(PixelOf(target, x, 0).R, SampleColor(expected[x], 0).R) << x;
}

TEST(BitmapDrawing, DrawIsClippedToTheTarget) {
  const auto source = SampleBitmap(3, 3, TPixelFormat::pf24bit);
  const auto target = SampleBitmap(2, 2, TPixelFormat::pf32bit);
  // Drawn at (-1, 1), source column 0 and source rows 1 and 2 fall outside the 2 x 2 target.
  target->Draw(-1, 1, *source);
  // Row 0 untouched; row 1 gets source row 0 shifted one column left, with full alpha.
  EXPECT_EQ(PixelOf(*target, 0, 0), SampleColor(0, 0));
  EXPECT_EQ(PixelOf(*target, 1, 0), SampleColor(1, 0));
  TSampleColor want = SampleColor(1, 0);
  want.A = 255;
  EXPECT_EQ(PixelOf(*target, 0, 1), want);
  EXPECT_EQ(PixelOf(*target, 1, 1).R, SampleColor(2, 0).R);
}

TEST(BitmapPixelFormat, ConversionKeepsColoursAndSetsOpaqueAlpha) {
  const auto sample = SampleBitmap(3, 2, TPixelFormat::pf24bit);
  TBitmap &bitmap = *sample;
  // Going to 32-bit adds alpha 255 to every pixel. Going back to 24-bit drops the alpha and keeps
  // the colours exact.
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      TSampleColor want = SampleColor(x, y);
      want.A = 255;
      EXPECT_EQ(PixelOf(bitmap, x, y), want);
    }
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  ExpectSamplePixels(bitmap, 3, 2, false);
}

TEST_F(PictureFiles, EveryChangeOfThePictureRaisesOnChangeOnceWithThePictureAsSender) {
  WriteBytes(Path("a.bmp"), MakeBmp(4, 4, 24, false));
  TPicture other;
  other.Bitmap().SetSize(2, 2);
  const auto sample = SampleBitmap(3, 3, TPixelFormat::pf24bit);
  const TBitmap &graphic = *sample;
  struct Case {
    const char *what;
    std::function<void(TPicture &)> change;
  } cases[] = {
      {"LoadFromFile", [&](TPicture &p) { p.LoadFromFile(Path("a.bmp")); }},
      {"Clear", [](TPicture &p) { p.Clear(); }},
      {"Assign picture", [&](TPicture &p) { p.Assign(&other); }},
      {"Assign graphic", [&](TPicture &p) { p.Assign(&graphic); }},
      {"Assign nil", [](TPicture &p) { p.Assign(nullptr); }},
      {"Bitmap SetSize", [](TPicture &p) { p.Bitmap().SetSize(8, 8); }},
      {"Bitmap SetPixelFormat", [](TPicture &p) { p.Bitmap().SetPixelFormat(TPixelFormat::pf32bit); }},
      {"Bitmap StretchDraw", [&](TPicture &p) { p.Bitmap().StretchDraw(0, 0, 1, 1, graphic); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TPicture picture;
    // The size is set before OnChange is attached, so that change stays out of the count.
    picture.Bitmap().SetSize(5, 5);
    int calls = 0;
    TPersistent *sender = nullptr;
    // calls counts the notifications, and sender keeps the last one. The sender must be the
    // picture itself, even for changes made through its Bitmap.
    picture.OnChange = [&](TPersistent *s) { ++calls, sender = s; };
    c.change(picture);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, &picture);
  }
}

TEST(PictureAssign, RefusesWhatIsNeitherPictureNorGraphic) {
  TPicture picture;
  TPersistent stranger;
  // A plain TPersistent is neither a picture nor a graphic, so Assign raises EConvertError.
  EXPECT_THROW(picture.Assign(&stranger), EConvertError);
}

// Each bad file raises its own error, allocates nothing unbounded, and leaves the picture as
// it was with no change reported.
TEST_F(PictureFiles, BadFilesFailCleanlyAndLeaveThePictureUnchanged) {
  enum class TError { open, graphic };
  // Each helper takes its bytes by value and returns a changed copy, so the originals stay intact
  // for the other cases.
  auto cut = [](TBytes bytes, size_t keep) {
    bytes.resize(keep);
    return bytes;
  };
  auto withLe32 = [](TBytes bytes, size_t at, uint32_t value) {
    PutLe32(bytes, at, value);
    return bytes;
  };
  auto withBe32 = [](TBytes bytes, size_t at, uint32_t value) {
    PutBe32(bytes, at, value);
    return bytes;
  };
  const auto sample = SampleBitmap(4, 4, TPixelFormat::pf24bit);
  const TBytes png = sample->SaveToMemory(TGraphicFormat::gfPng, "sample.png");
  const TBytes jpeg = sample->SaveToMemory(TGraphicFormat::gfJpeg, "sample.jpg");
  TBytes hugeJpeg = jpeg;
  // Looks for the baseline frame marker after the two start-of-image bytes. Bytes 5 to 8 past the
  // marker hold height and width; setting each to 0xFFFF, which is 65535, exceeds the 65500 named
  // in the message.
  for (size_t i = 2; i + 8 < hugeJpeg.size(); ++i)
    if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
      hugeJpeg[i + 5] = hugeJpeg[i + 6] = hugeJpeg[i + 7] = hugeJpeg[i + 8] = 0xFF;
      break;
    }
  // Offset 30 is the BMP compression field, and 1 marks 8-bit run-length data.
  TBytes rleBmp = withLe32(MakeBmp(4, 4, 8, false), 30, 1);
  TBytes text{'h', 'e', 'l', 'l', 'o', '\n'};
  const TBytes bmp = MakeBmp(4, 4, 24, false);
  const TBytes gif = MakeGif(4, 4);
  const TBytes rleTga = sample->SaveToMemory(TGraphicFormat::gfTga, "sample.tga");

  // In the BMP cases, 14 is the info header size, 18 the width and 22 the height. In the PNG
  // cases, 16 and 20 are width and height. small_claims_big.png claims 8000 x 8000 = 64000000
  // pixels, which is within the size limit but far more than its few bytes can hold.
  struct Case {
    const char *name;
    TBytes bytes;
    TError error;
    const char *message;
  } cases[] = {
      {"empty.bmp", {}, TError::graphic, "the file is empty"},
      {"text.bmp", text, TError::graphic, "not a BMP picture"},
      {"png_named.bmp", png, TError::graphic, "not a BMP picture"},
      {"header_only.bmp", cut(bmp, 30), TError::graphic, "BMP header is truncated"},
      {"truncated.bmp", cut(bmp, bmp.size() - 1), TError::graphic, "the file is truncated"},
      {"huge.bmp", withLe32(withLe32(cut(bmp, 54), 18, 100000), 22, 100000), TError::graphic,
       "100000 x 100000 pixels is more than the limit"},
      {"zero_width.bmp", withLe32(bmp, 18, 0), TError::graphic, "no pixels (0 x 4)"},
      {"negative_width.bmp", withLe32(bmp, 18, static_cast<uint32_t>(-4)), TError::graphic, "negative size"},
      {"bad_header_size.bmp", withLe32(bmp, 14, 41), TError::graphic, "unknown BMP header size 41"},
      {"rle.bmp", rleBmp, TError::graphic, "run-length compressed BMP files are not supported"},
      {"bad_depth.bmp",
       [&] {
         TBytes b = bmp;
         // PutLe16, because the bits-per-pixel field is two bytes wide.
         PutLe16(b, 28, 7);
         return b;
       }(),
       TError::graphic, "unsupported BMP pixel size of 7 bits"},
      {"huge.png", withBe32(withBe32(png, 16, 100000), 20, 100000), TError::graphic,
       "100000 x 100000 pixels is more than the limit"},
      {"small_claims_big.png", withBe32(withBe32(png, 16, 8000), 20, 8000), TError::graphic,
       "too small for the 64000000 pixels"},
      {"truncated.png", cut(png, png.size() / 2), TError::graphic, "the PNG file is truncated"},
      // A chunk that claims more bytes than the file holds is refused before it is read.
      {"long_chunk.png", withBe32(png, 33, 0x7FFFFFF0), TError::graphic, "IDAT: chunk data is too large"},
      {"bad_zlib_header.png",
       [&] {
         TBytes b = png;
         // The 8-byte signature plus the 25-byte IHDR chunk put the IDAT length at 33 and its data
         // at 41. Byte 41 is therefore the first zlib header byte.
         b[41] = 0;
         return b;
       }(),
       TError::graphic, "PNG data is damaged"},
      {"truncated.jpg", cut(jpeg, jpeg.size() / 2), TError::graphic, "JPEG data is truncated"},
      {"huge.jpg", hugeJpeg, TError::graphic, "Maximum supported image dimension is 65500 pixels"},
      {"truncated.tga", cut(MakeTga(4, 4, 24), 40), TError::graphic, "the file is truncated"},
      {"text.gif", text, TError::graphic, "not a GIF picture"},
      // The decoder itself takes cut GIF and run-length TGA data for black pixels.
      {"truncated.gif", cut(gif, gif.size() - 2), TError::graphic, "the GIF file is truncated"},
      {"truncated_rle.tga", cut(rleTga, rleTga.size() - 1), TError::graphic, "last run-length packet is cut"},
      {"half_rle.tga", cut(rleTga, rleTga.size() / 2), TError::graphic, "the file is truncated"},
      {"picture.xyz", bmp, TError::graphic, "unknown picture file extension (.xyz)"},
      {"no_extension", bmp, TError::graphic, "unknown picture file extension ()"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Every file is written before the loop that loads them.
    WriteBytes(Path(c.name), c.bytes);
  }
  // A folder with a picture extension must fail at opening, not at decoding.
  fs::create_directories(m_Folder / "folder.bmp");
  struct FileCase {
    std::string name;
    TError error;
    std::string message;
  };
  // missing.bmp is never written.
  std::vector<FileCase> all{
      {"missing.bmp", TError::open, "Cannot open file \"" + Path("missing.bmp") + "\". No such file or directory"},
      {"folder.bmp", TError::open, "Cannot open file \"" + Path("folder.bmp") + "\". Is a directory"}};
  for (const Case &c : cases)
    all.push_back({c.name, c.error, c.message});

  for (const FileCase &c : all) {
    SCOPED_TRACE(c.name);
    TPicture picture;
    // The picture starts at 2 x 3 with no change reported. After each failure, the size and the
    // zero count show nothing changed.
    picture.Bitmap().SetSize(2, 3);
    int changes = 0;
    picture.OnChange = [&](TPersistent *) { ++changes; };
    try {
      picture.LoadFromFile(Path(c.name));
      ADD_FAILURE() << "loaded";
    } catch (const EFOpenError &e) {
      EXPECT_EQ(c.error, TError::open) << e.Message();
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
    } catch (const EInvalidGraphic &e) {
      EXPECT_EQ(c.error, TError::graphic) << e.Message();
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
      // Decoding errors must also quote the full path.
      EXPECT_NE(e.Message().find("\"" + Path(c.name) + "\""), std::string::npos) << e.Message();
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Height(), 3);
  }
}

// Files made to break a decoder: each is refused with its own reason, naming the file, and
// leaves the bitmap as it was; none gives pixels that the file did not define.
TEST(HostilePictures, AreRefusedWithTheirReason) {
  using enum TGraphicFormat;
  // An 8-bit BMP, 5 pixels wide. Offset 46 is the count of palette colours used.
  TBytes shortPalette = MakeBmp(5, 3, 8, false);
  PutLe32(shortPalette, 46, 4); // 4 colours, indices up to 14
  TBytes offsetInHeader = MakeBmp(5, 3, 24, false);
  // Offset 10 holds where the pixel data starts; 20 lies inside the 54 header bytes.
  PutLe32(offsetInHeader, 10, 20);
  TBytes tooWideForATexture = MakeBmp(4, 4, 24, false);
  PutLe32(tooWideForATexture, 18, 8191); // 8192 x 8193 pixels once widened
  PutLe32(tooWideForATexture, 22, 8193);
  TBytes hugeHuffmanTable = MakeProgressiveJpeg(1);
  // Fills sixteen code-length counts of the Huffman table with 0xFF. Together they add up to 16 x
  // 255 = 4080 codes, above 256.
  std::fill_n(hugeHuffmanTable.begin() + FindMarker(hugeHuffmanTable, 0xC4) + 5, 16, 0xFF);
  TBytes missingQuantization = MakeProgressiveJpeg(1);
  // Changes one byte of the progressive frame header so a component names quantization table 1,
  // which the file never defines.
  missingQuantization[FindMarker(missingQuantization, 0xC2) + 12] = 1;
  // The six palette bytes give two RGB colours, while one pixel uses index 2.
  const TBytes indexPastPalette = MakePng(3, 1, 3, 8, {0, 1, 2}, false, {10, 20, 30, 40, 50, 60});
  // Here the indices stay in range, so only the damage below makes the file fail. The file ends
  // with the 12-byte IEND chunk after the 4-byte IDAT checksum, so size - 18 is two bytes before
  // that checksum.
  TBytes damagedPng = MakePng(3, 1, 3, 8, {0, 1, 1}, false, {10, 20, 30, 40, 50, 60});
  damagedPng[damagedPng.size() - 12 - 6] ^= 0xFF; // inside the compressed data

  struct Case {
    const char *name;
    TGraphicFormat format;
    TBytes bytes;
    const char *reason;
  } cases[] = {
      {"palette shorter than its indices", gfBmp, shortPalette, "colour index 10 is past the palette of 4 colours"},
      {"pixel offset inside the header", gfBmp, offsetInHeader, "pixel data offset 20 points inside the header"},
      {"OS/2 BMP without palette", gfBmp, MakeOs2BmpWithoutPalette(), "palette of 256 colours is cut"},
      {"too wide for a texture", gfBmp, tooWideForATexture, "once its rows are widened to 8192 pixels"},
      {"index past the PNG palette", gfPng, indexPastPalette, "colour index 2 is past the palette of 2 colours"},
      {"damaged PNG after a damaged JPEG", gfPng, damagedPng, "the PNG data is damaged (IDAT: "},
      {"Huffman counts above 256", gfJpeg, hugeHuffmanTable,
       "the JPEG data is damaged (Bogus Huffman table definition)"},
      {"undefined quantization table", gfJpeg, missingQuantization,
       "the JPEG data is damaged (Quantization table 0x01 was not defined)"},
      {"hundreds of scans", gfJpeg, MakeProgressiveJpeg(300), "the JPEG data is damaged (more than 100 scans)"},
      {"GIF index past the palette", gfGif, MakeGif(5, 3, 2), "colour index 4 is past the palette of 4 colours"},
      {"TGA run past the last pixel", gfTga, MakeTgaRunPastTheEnd(), "a run-length packet runs past the last pixel"},
      {"TGA index outside the map", gfTga, MakeTgaIndexOutsideTheMap(),
       "colour index 2 is outside the colour map (0 to 1)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh sample. It must still hold the sample after the refusal, which shows
    // no partly decoded pixels were written.
    const auto bitmap = SampleBitmap(2, 2, TPixelFormat::pf24bit);
    try {
      bitmap->LoadFromMemory(c.bytes.data(), c.bytes.size(), c.format, c.name);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic &e) {
      // find returning 0 means the message begins with that prefix.
      EXPECT_EQ(e.Message().find("Cannot read picture \"" + std::string(c.name) + "\": "), 0u) << e.Message();
      EXPECT_NE(e.Message().find(c.reason), std::string::npos) << e.Message();
    }
    ExpectSamplePixels(*bitmap, 2, 2, false);
  }
}

// The same kinds of file, well formed, read to the exact pixels.
TEST(HostilePictures, TheirWellFormedKinReadExactly) {
  using enum TGraphicFormat;
  // Each kind matches a refused case above. Alpha is compared only for the RGBA PNGs, which use
  // colour type 6.
  struct Case {
    const char *name;
    TGraphicFormat format;
    TBytes bytes;
    bool alpha;
  } cases[] = {
      {"interlaced 16-bit PNG", gfPng, MakePng(5, 3, 6, 16, SampleRgba16(5, 3), true), true},
      {"plain 16-bit PNG", gfPng, MakePng(5, 3, 6, 16, SampleRgba16(5, 3), false), true},
      {"8-bit BMP", gfBmp, MakeBmp(5, 3, 8, false), false},
      {"indexed PNG", gfPng, MakePng(5, 3, 3, 8, SampleIndices(5, 3), false, SamplePalette(5, 3)), false},
      {"GIF whose palette holds every index", gfGif, MakeGif(5, 3, 4), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap bitmap;
    bitmap.LoadFromMemory(c.bytes.data(), c.bytes.size(), c.format, c.name);
    ExpectSamplePixels(bitmap, 5, 3, c.alpha);
  }
  // Up to the limit, empty scans are read: every one keeps the single block at grey 128.
  const TBytes jpeg = MakeProgressiveJpeg(100);
  // 100 scans is the most accepted, while 300 were refused above.
  TBitmap grey;
  grey.LoadFromMemory(jpeg.data(), jpeg.size(), gfJpeg, "scans.jpg");
  ASSERT_EQ(grey.Width(), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(PixelOf(grey, x, y), (TSampleColor{128, 128, 128, 255})) << x << "," << y;
}
