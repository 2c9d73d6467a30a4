// TGLBitmap32: conversion of platform bitmaps, the alpha operations and the upload sizes.
#include "materials/bitmap32.h"

#include "geometry/gl_state_cache.h"
#include "opengl/opengl_error.h"
#include "tests/materials/texture_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The 4 bytes of pixel (x, row) of the buffer, row 0 being its first (the picture's bottom) row.
std::array<int, 4> PixelAt(const TGLBitmap32 &bitmap, int x, int row) {
  // The buffer packs 4 bytes per pixel with no padding between rows, so pixel (x, row) starts at
  // (row * Width + x) * 4; in a 4-wide buffer, pixel (3, 2) starts at (2 * 4 + 3) * 4 = 44.
  const std::uint8_t *p = bitmap.Data() + (row * bitmap.Width() + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Buffer pixel (0, 0) must hold the picture's pixel (0, 2), and buffer pixel (3, 2) the picture's
// pixel (3, 0), since rows are stored bottom first; the first expected byte follows the column, so
// a channel left unswapped would show.
TEST(Bitmap32, RowsGoBottomFirstWithRedAndBlueSwapped) {
  struct Case {
    TPixelFormat Format;
    bool KeepsAlpha;
  };
  // A 24-bit source has no alpha and yields 0 in the fourth byte; a 32-bit source keeps its own.
  for (const Case &c : {Case{TPixelFormat::pf24bit, false}, Case{TPixelFormat::pf32bit, true}}) {
    SCOPED_TRACE(c.KeepsAlpha ? "pf32bit" : "pf24bit");
    const auto source = PatternBitmap(4, 3, c.Format);
    TGLBitmap32 bitmap;
    bitmap.Assign(source.get());
    ASSERT_EQ(bitmap.Width(), 4);
    ASSERT_EQ(bitmap.Height(), 3);
    // 4 x 3 pixels at 4 bytes each is 48 bytes, which also confirms the rows carry no padding.
    EXPECT_EQ(bitmap.DataSize(), 4 * 3 * 4);
    // Buffer row 0 is picture row 2 (the bottom one).
    EXPECT_EQ(PixelAt(bitmap, 0, 0), (std::array<int, 4>{1, 2 * 8 + 2, 200, c.KeepsAlpha ? 2 : 0}));
    EXPECT_EQ(PixelAt(bitmap, 3, 2), (std::array<int, 4>{3 * 8 + 1, 2, 200, c.KeepsAlpha ? 3 : 0}));
  }
}

// A width that is not a multiple of four is raised to the next one (30 to 32, 130 to 132, 3 to 4),
// while 256 and 100 are kept; the height never changes.
TEST(Bitmap32, ConversionStretchesWidthsThatAreNotMultiplesOfFour) {
  struct Case {
    int Width, Height;
    TPixelFormat Format;
    int ExpectedWidth;
  };
  const Case cases[] = {
      {256, 128, TPixelFormat::pf24bit, 256}, {100, 60, TPixelFormat::pf24bit, 100},
      {30, 30, TPixelFormat::pf24bit, 32},    {130, 2, TPixelFormat::pf32bit, 132},
      {3, 1, TPixelFormat::pf24bit, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
    const auto source = PatternBitmap(c.Width, c.Height, c.Format);
    TGLBitmap32 bitmap;
    bitmap.Assign(source.get());
    EXPECT_EQ(bitmap.Width(), c.ExpectedWidth);
    EXPECT_EQ(bitmap.Height(), c.Height);
    // The size follows the stretched width, e.g. 32 * 30 * 4 = 3840 bytes for the 30 x 30 source.
    EXPECT_EQ(bitmap.DataSize(), c.ExpectedWidth * c.Height * 4);
    // The stretched copy still starts and ends with the source's corner pixels (alpha 0: it
    // went through a 24-bit bitmap, or was copied from one).
    const int top = c.Height - 1;
    EXPECT_EQ(PixelAt(bitmap, 0, top)[0], 1);
    // The last stretched column still carries the source's last column: for width 30, (29 * 8 + 1)
    // = 233; for width 130, 129 * 8 + 1 = 1033 wraps to 1033 % 256 = 9 in a byte.
    EXPECT_EQ(PixelAt(bitmap, c.ExpectedWidth - 1, top)[0], ((c.Width - 1) * 8 + 1) % 256);
  }
}

// Each row copy accepts only its own pixel format and a width that is a multiple of four (6 is
// refused, 4 is not); a refusal throws EAssertionFailed whose message is compared in full.
TEST(Bitmap32, RowCopiesRefuseTheWrongFormatOrWidth) {
  struct Case {
    const char *Name;
    TPixelFormat Format;
    int Width;
    bool As32;
    const char *Message;
  };
  const Case cases[] = {
      {"24 from pf32bit", TPixelFormat::pf32bit, 4, false, "Assertion failure (GLGraphics, line 223)"},
      {"24 at width 6", TPixelFormat::pf24bit, 6, false, "Assertion failure (GLGraphics, line 224)"},
      {"32 from pf24bit", TPixelFormat::pf24bit, 4, true, "Assertion failure (GLGraphics, line 249)"},
      {"32 at width 6", TPixelFormat::pf32bit, 6, true, "Assertion failure (GLGraphics, line 250)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    const auto source = PatternBitmap(c.Width, 2, c.Format);
    TGLBitmap32 bitmap;
    try {
      // As32 chooses which of the two copy methods the case exercises.
      c.As32 ? bitmap.CopyFrom32BitBitmap(*source) : bitmap.CopyFrom24BitBitmap(*source);
      // This line is reached only when the copy threw nothing.
      ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed &e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // A refused copy must leave nothing behind: the bitmap is still empty afterwards.
    EXPECT_TRUE(bitmap.Empty());
  }
}

// Assign copies another TGLBitmap32 byte for byte, clears on nullptr, and throws EConvertError for
// an object of any other class.
TEST(Bitmap32, AssignCopiesEmptiesAndRefusesStrangers) {
  const auto source = PatternBitmap(4, 2);
  TGLBitmap32 a;
  a.Assign(source.get());
  TGLBitmap32 b;
  b.Assign(&a);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_TRUE(std::equal(a.Data(), a.Data() + a.DataSize(), b.Data()));
  b.Assign(nullptr);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.DataSize(), 0);
  TCountingOwner stranger;
  // Assigning from a class Assign does not know is refused instead of being ignored.
  EXPECT_THROW(b.Assign(&stranger), EConvertError);
}

TEST(Bitmap32, AlphaOperations) {
  // Four pixels: black, (30, 60, 90), white, (10, 10, 11); the last is the key colour below.
  TBitmap keyed;
  keyed.SetSize(4, 1);
  // Each row is stored as B, G, R, so pixel 1 is red 30, green 60, blue 90, and the key pixel is
  // red 10, green 10, blue 11.
  const std::uint8_t bgr[4][3] = {{0, 0, 0}, {90, 60, 30}, {255, 255, 255}, {11, 10, 10}};
  std::copy(&bgr[0][0], &bgr[0][0] + 12, keyed.ScanLine(0));
  const auto &sqrt = SqrtAlphaTable();
  struct Case {
    const char *Name;
    void (*Operation)(TGLBitmap32 &);
    std::array<int, 4> Alpha;
  };
  // Average alpha uses integer division: (30 + 60 + 90) / 3 = 60 and (10 + 10 + 11) / 3 = 10. Each
  // key case gives 0 to the matching pixel only: the packed value matches pixel 3 with red in its
  // low byte, and the component form matches pixel 1 in red, green, blue order.
  const Case cases[] = {
      {"fill", [](TGLBitmap32 &b) { b.AlphaFill(77); }, {77, 77, 77, 77}},
      {"average", [](TGLBitmap32 &b) { b.AlphaFromAverage(); }, {0, 60, 255, 10}},
      {"square root", [](TGLBitmap32 &b) { b.AlphaSquareRoot(); }, {sqrt[0], sqrt[60], sqrt[255], sqrt[10]}},
      {"colour value key", [](TGLBitmap32 &b) { b.AlphaByColorKey(std::uint32_t{0x0B0A0A}); }, {255, 255, 255, 0}},
      {"pixel key", [](TGLBitmap32 &b) { b.AlphaByColorKey(30, 60, 90); }, {255, 0, 255, 255}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from a fresh conversion, so one operation's alpha cannot leak into the
    // next.
    TGLBitmap32 bitmap;
    bitmap.Assign(&keyed);
    c.Operation(bitmap);
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(PixelAt(bitmap, x, 0)[3], c.Alpha[x]) << "pixel " << x;
    // After the swap, red is the first byte; the alpha operations must leave it as it was.
    EXPECT_EQ(PixelAt(bitmap, 1, 0)[0], 30) << "colour channels stay";
  }
  // On an empty bitmap, the alpha operations do nothing and do not throw.
  TGLBitmap32 empty;
  empty.AlphaFill(1);
  empty.AlphaSquareRoot();
  EXPECT_TRUE(empty.Empty());
}

// StubGLTest records every GL and GLU call as a string in m_Recording, and lets a test set what
// queries and functions return.
class Bitmap32Upload : public StubGLTest {};

// Each side is rounded up to a power of two and then limited to GL_MAX_TEXTURE_SIZE; gluScaleImage
// runs only when the size changes. For example, 100 x 60 becomes 128 x 64, and 256 x 64 with a
// limit of 128 becomes 128 x 64. The 30 x 30 source was already stretched to 32 x 30 by Assign, so
// scaling starts from that.
TEST_F(Bitmap32Upload, SizesArePowersOfTwoClampedToTheLimit) {
  struct Case {
    int Width, Height, MaxSize;
    std::vector<std::string> Calls;
  };
  const Case cases[] = {
      {256, 128, 1024, {"glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, <ptr>)"}},
      {100,
       60,
       1024,
       {"gluScaleImage(GL_RGBA, 100, 60, GL_UNSIGNED_BYTE, <ptr>, 128, 64, GL_UNSIGNED_BYTE, <ptr>)",
        "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 128, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, <ptr>)"}},
      {30,
       30,
       1024,
       {"gluScaleImage(GL_RGBA, 32, 30, GL_UNSIGNED_BYTE, <ptr>, 32, 32, GL_UNSIGNED_BYTE, <ptr>)",
        "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, <ptr>)"}},
      {256,
       64,
       128,
       {"gluScaleImage(GL_RGBA, 256, 64, GL_UNSIGNED_BYTE, <ptr>, 128, 64, GL_UNSIGNED_BYTE, <ptr>)",
        "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 128, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, <ptr>)"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " limit " + std::to_string(c.MaxSize));
    // This sets the answer that glGetIntegerv gives when the upload queries GL_MAX_TEXTURE_SIZE.
    m_Recording.SetQueryValues(GL_MAX_TEXTURE_SIZE, {double(c.MaxSize)});
    const auto source = PatternBitmap(c.Width, c.Height);
    TGLBitmap32 bitmap;
    bitmap.Assign(source.get());
    // Clearing here leaves only the upload's own calls to compare; the size query is always the
    // first of them.
    m_Recording.Clear();
    bitmap.UploadAsTexture(TGLMinFilter::miNearest, GL_RGBA);
    std::vector<std::string> expected{"glGetIntegerv(GL_MAX_TEXTURE_SIZE, <out>)"};
    expected.insert(expected.end(), c.Calls.begin(), c.Calls.end());
    EXPECT_EQ(m_Recording.Calls(), expected);
  }
}

// Every filter from miNearestMipmapNearest onward builds all levels with gluBuild2DMipmaps,
// passing on the requested internal format. The filters before it send only level 0 through
// glTexImage2D.
TEST_F(Bitmap32Upload, MipmapFiltersBuildEveryLevelOthersOnlyLevelZero) {
  const auto source = PatternBitmap(8, 8);
  TGLBitmap32 bitmap;
  bitmap.Assign(source.get());
  for (std::size_t i = 0; i < EnumCount<TGLMinFilter>(); ++i) {
    const auto filter = static_cast<TGLMinFilter>(i);
    SCOPED_TRACE(EnumName(filter));
    m_Recording.Clear();
    bitmap.UploadAsTexture(filter, GL_RGB5);
    // This relies on all mipmap filters following the non-mipmap ones in the enum.
    const bool mipmaps = filter >= TGLMinFilter::miNearestMipmapNearest;
    EXPECT_EQ(m_Recording.CallsTo("gluBuild2DMipmaps"),
              mipmaps ? std::vector<std::string>{"gluBuild2DMipmaps(GL_TEXTURE_2D, " + std::to_string(GL_RGB5) +
                                                 ", 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, <ptr>)"}
                      : std::vector<std::string>{});
    EXPECT_EQ(m_Recording.Count("glTexImage2D"), mipmaps ? 0u : 1u);
  }
}

// A 12 x 4 bitmap needs no stretch, because 12 is a multiple of four, but it does need scaling to
// 16 x 4. The failing gluScaleImage must raise EOpenGLError, even when gluErrorString returns
// null, and must stop the upload before glTexImage2D.
TEST_F(Bitmap32Upload, AGLUFailureIsReportedNotUploaded) {
  m_Recording.SetReturn("gluScaleImage", GLU_OUT_OF_MEMORY);
  m_Recording.SetReturn("gluErrorString", 0);
  const auto source = PatternBitmap(12, 4);
  TGLBitmap32 bitmap;
  bitmap.Assign(source.get());
  EXPECT_THROW(bitmap.UploadAsTexture(TGLMinFilter::miLinear, GL_RGBA), EOpenGLError);
  EXPECT_EQ(m_Recording.Count("glTexImage2D"), 0u);
}

// An empty bitmap returns before any call, including the size query.
TEST_F(Bitmap32Upload, AnEmptyBitmapSendsNothing) {
  TGLBitmap32 bitmap;
  bitmap.UploadAsTexture(TGLMinFilter::miLinear, GL_RGBA);
  EXPECT_TRUE(m_Recording.Calls().empty());
}

} // namespace
