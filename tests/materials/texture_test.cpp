// TGLTexture without a driver: settings and their change reports, the calls it sends, its
// image class, assignment and publishing.
#include "materials/texture.h"

#include "components/classregistry.h"
#include "components/properties.h"
#include "geometry/gl_state_cache.h"
#include "materials/picture_image.h"
#include "opengl/texture_coordinate_routing.h"
#include "tests/materials/texture_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using enum TTexturePending;

class TextureTest : public StubGLTest {
protected:
  // A texture of the given picture, uploaded once so that nothing is pending.
  void MakeClean(const TBitmap &picture) {
    // The picture is assigned directly and then uploaded once, so the helper leaves nothing
    // pending. An ASSERT failure here returns only from this helper, not from the test.
    static_cast<TGLPersistentImage &>(m_Texture.Image()).Picture().Assign(&picture);
    m_Texture.TextureHandle();
    ASSERT_TRUE(m_Texture.PendingUpdates().Empty());
    m_Owner.Reports = 0;
    m_Recording.Clear();
  }

  TCountingOwner m_Owner;
  TGLTexture m_Texture{&m_Owner};
};

// A texture starts disabled, with a persistent image, no name, both parts pending, and a memory
// size of -1.
TEST_F(TextureTest, StartsDisabledWithAPersistentImageAndEverythingPending) {
  EXPECT_TRUE(m_Texture.Disabled());
  EXPECT_EQ(m_Texture.ImageClassName(), "TGLPersistentImage");
  EXPECT_EQ(m_Texture.Image().OwnerTexture(), &m_Texture);
  EXPECT_EQ(m_Texture.PendingUpdates(), (TTexturePendings{tpImage, tpParams}));
  EXPECT_EQ(m_Texture.TextureId(), 0u);
  EXPECT_EQ(m_Texture.RequiredMemorySize(), -1);
}

// Setting a value that is already current marks and reports nothing, except ImageAlpha, which
// marks the image and reports even then. A new value marks the part it affects and reports once.
// Disabled reports but marks nothing.
TEST_F(TextureTest, EachSetterMarksWhatItChanged) {
  struct Case {
    const char *Name;
    std::function<void(TGLTexture &)> SetSame, SetOther;
    TTexturePendings PendingAfterSame, PendingAfterOther;
    int ReportsAfterSame;
  };
  const Case cases[] = {
      {"MinFilter",
       [](TGLTexture &t) { t.SetMinFilter(TGLMinFilter::miNearest); },
       [](TGLTexture &t) { t.SetMinFilter(TGLMinFilter::miLinearMipmapLinear); },
       {},
       {tpParams},
       0},
      {"MagFilter",
       [](TGLTexture &t) { t.SetMagFilter(TGLMagFilter::maNearest); },
       [](TGLTexture &t) { t.SetMagFilter(TGLMagFilter::maLinear); },
       {},
       {tpParams},
       0},
      {"TextureMode",
       [](TGLTexture &t) { t.SetTextureMode(TGLTextureMode::tmDecal); },
       [](TGLTexture &t) { t.SetTextureMode(TGLTextureMode::tmModulate); },
       {},
       {tpParams},
       0},
      {"TextureWrap",
       [](TGLTexture &t) { t.SetTextureWrap(TGLTextureWrap::twBoth); },
       [](TGLTexture &t) { t.SetTextureWrap(TGLTextureWrap::twNone); },
       {},
       {tpParams},
       0},
      {"TextureFormat",
       [](TGLTexture &t) { t.SetTextureFormat(TGLTextureFormat::tfDefault); },
       [](TGLTexture &t) { t.SetTextureFormat(TGLTextureFormat::tfRGB); },
       {},
       {tpParams},
       0},
      {"Compression",
       [](TGLTexture &t) { t.SetCompression(TGLTextureCompression::tcDefault); },
       [](TGLTexture &t) { t.SetCompression(TGLTextureCompression::tcHighSpeed); },
       {},
       {tpParams},
       0},
      {"FilteringQuality",
       [](TGLTexture &t) { t.SetFilteringQuality(TGLTextureFilteringQuality::tfIsotropic); },
       [](TGLTexture &t) { t.SetFilteringQuality(TGLTextureFilteringQuality::tfAnisotropic); },
       {},
       {tpParams},
       0},
      {"ImageAlpha",
       [](TGLTexture &t) { t.SetImageAlpha(TGLTextureImageAlpha::tiaDefault); },
       [](TGLTexture &t) { t.SetImageAlpha(TGLTextureImageAlpha::tiaOpaque); },
       {tpImage},
       {tpImage},
       1},
      {"Disabled", [](TGLTexture &t) { t.SetDisabled(true); }, [](TGLTexture &t) { t.SetDisabled(false); }, {}, {}, 0},
  };
  const auto picture = PatternBitmap(4, 4);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    TCountingOwner owner;
    TGLTexture texture(&owner);
    // Each case uploads first, so it starts from a clean texture with a zeroed report count.
    static_cast<TGLPersistentImage &>(texture.Image()).Picture().Assign(picture.get());
    texture.TextureHandle();
    owner.Reports = 0;

    c.SetSame(texture);
    EXPECT_EQ(texture.PendingUpdates(), c.PendingAfterSame);
    EXPECT_EQ(owner.Reports, c.ReportsAfterSame);
    // This clears what the first step marked, so the second step's marks are seen on their own.
    texture.TextureHandle();
    owner.Reports = 0;

    c.SetOther(texture);
    EXPECT_EQ(texture.PendingUpdates(), c.PendingAfterOther);
    EXPECT_EQ(owner.Reports, 1);
  }
}

// While disabled, Apply only switches texturing off. It does so once: the state set no longer
// holds rsTexture2D, so the second Apply sends nothing. No name is created.
TEST_F(TextureTest, ADisabledTextureOnlySwitchesTexturingOff) {
  TRenderStates states{TRenderState::rsTexture2D};
  m_Texture.Apply(states);
  EXPECT_EQ(m_Recording.Calls(), (std::vector<std::string>{"glDisable(GL_TEXTURE_2D)"}));
  EXPECT_FALSE(states.Contains(TRenderState::rsTexture2D));
  m_Texture.Apply(states);
  EXPECT_EQ(m_Recording.Calls().size(), 1u) << "the cache knows texturing is off";
  EXPECT_EQ(m_Texture.TextureId(), 0u);
}

// The first Apply enables texturing, creates name 7, sends the unpack state and the parameters,
// queries the size limit, uploads, and then binds again to set the mode.
TEST_F(TextureTest, FirstApplyCreatesAndUploadsLaterOnesSendNothingUntilAPassResetsTheCaches) {
  const auto picture = PatternBitmap(4, 4);
  static_cast<TGLPersistentImage &>(m_Texture.Image()).Picture().Assign(picture.get());
  m_Texture.SetDisabled(false);
  m_Texture.SetTextureMode(TGLTextureMode::tmReplace);
  TRenderStates states;
  m_Texture.Apply(states);
  EXPECT_EQ(m_Recording.Calls(),
            (std::vector<std::string>{
                "glEnable(GL_TEXTURE_2D)",
                "glBindTexture(GL_TEXTURE_2D, 7)",
                "glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST)",
                "glPixelStorei(GL_UNPACK_ALIGNMENT, 4)",
                "glPixelStorei(GL_UNPACK_ROW_LENGTH, 0)",
                "glPixelStorei(GL_UNPACK_SKIP_ROWS, 0)",
                "glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0)",
                "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT)",
                "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT)",
                "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST)",
                "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST)",
                "glGetIntegerv(GL_MAX_TEXTURE_SIZE, <out>)",
                "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, <ptr>)",
                "glBindTexture(GL_TEXTURE_2D, 7)",
                "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE)",
            }));
  EXPECT_EQ(m_Texture.TextureId(), 7u);
  // The 32-bit converted copy made for the upload is released afterwards.
  EXPECT_EQ(static_cast<TGLPictureImage &>(m_Texture.Image()).Bitmap32(), nullptr) << "converted copy dropped";
  m_Recording.Clear();
  m_Texture.Apply(states);
  EXPECT_EQ(m_Recording.Calls(), std::vector<std::string>{}) << "bound, enabled and its mode set already";

  // A new pass resets the material caches: the texture is bound and its mode sent again.
  ResetMaterialCache();
  m_Recording.Clear();
  m_Texture.Apply(states);
  EXPECT_EQ(m_Recording.Calls(),
            (std::vector<std::string>{"glBindTexture(GL_TEXTURE_2D, 7)",
                                      "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE)"}));

  // Another texture is bound in its place, and a different mode sent; this one comes back.
  TCountingOwner otherOwner;
  TGLTexture other(&otherOwner);
  static_cast<TGLPersistentImage &>(other.Image()).Picture().Assign(picture.get());
  other.SetDisabled(false);
  // This first Apply of the other texture creates name 8 and uploads it before the recording is
  // cleared, so only the rebinding is compared.
  other.Apply(states);
  m_Recording.Clear();
  m_Texture.Apply(states);
  other.Apply(states);
  // The other texture was given no mode, and it sends GL_DECAL.
  EXPECT_EQ(m_Recording.Calls(),
            (std::vector<std::string>{
                "glBindTexture(GL_TEXTURE_2D, 7)", "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE)",
                "glBindTexture(GL_TEXTURE_2D, 8)", "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL)"}));
}

// The wrap settings map as follows: twVertical clamps S and repeats T, and twHorizontal does the
// reverse. SendParameters sends wrap S, wrap T, the min filter and the mag filter in that order.
TEST_F(TextureTest, SettingsReachOpenGLAsTheirValues) {
  struct Case {
    TGLTextureWrap Wrap;
    TGLMinFilter Min;
    TGLMagFilter Mag;
    const char *S, *T, *MinText, *MagText;
  };
  const Case cases[] = {
      {TGLTextureWrap::twNone, TGLMinFilter::miLinear, TGLMagFilter::maLinear, "GL_CLAMP", "GL_CLAMP", "GL_LINEAR",
       "GL_LINEAR"},
      {TGLTextureWrap::twVertical, TGLMinFilter::miNearestMipmapNearest, TGLMagFilter::maNearest, "GL_CLAMP",
       "GL_REPEAT", "GL_NEAREST_MIPMAP_NEAREST", "GL_NEAREST"},
      {TGLTextureWrap::twHorizontal, TGLMinFilter::miLinearMipmapNearest, TGLMagFilter::maNearest, "GL_REPEAT",
       "GL_CLAMP", "GL_LINEAR_MIPMAP_NEAREST", "GL_NEAREST"},
      {TGLTextureWrap::twBoth, TGLMinFilter::miNearestMipmapLinear, TGLMagFilter::maNearest, "GL_REPEAT", "GL_REPEAT",
       "GL_NEAREST_MIPMAP_LINEAR", "GL_NEAREST"},
      {TGLTextureWrap::twBoth, TGLMinFilter::miLinearMipmapLinear, TGLMagFilter::maNearest, "GL_REPEAT", "GL_REPEAT",
       "GL_LINEAR_MIPMAP_LINEAR", "GL_NEAREST"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(EnumName(c.Min));
    TGLTexture texture(nullptr);
    texture.SetTextureWrap(c.Wrap);
    texture.SetMinFilter(c.Min);
    texture.SetMagFilter(c.Mag);
    m_Recording.Clear();
    texture.SendParameters();
    const std::string p = "glTexParameteri(GL_TEXTURE_2D, ";
    EXPECT_EQ(m_Recording.CallsTo("glTexParameteri"),
              (std::vector<std::string>{p + "GL_TEXTURE_WRAP_S, " + c.S + ")", p + "GL_TEXTURE_WRAP_T, " + c.T + ")",
                                        p + "GL_TEXTURE_MIN_FILTER, " + c.MinText + ")",
                                        p + "GL_TEXTURE_MAG_FILTER, " + c.MagText + ")"}));
  }
  const std::pair<TGLTextureMode, const char *> modes[] = {{TGLTextureMode::tmDecal, "GL_DECAL"},
                                                           {TGLTextureMode::tmModulate, "GL_MODULATE"},
                                                           {TGLTextureMode::tmBlend, "GL_BLEND"},
                                                           {TGLTextureMode::tmReplace, "GL_REPLACE"}};
  for (const auto &[mode, text] : modes)
    EXPECT_EQ(GLEnumText(GLTextureMode(mode)), text);
}

// Without the extension flag, anisotropic quality adds no call; the fixture clears that flag. With
// the flag set, a fifth parameter call for the maximum anisotropy follows the usual four.
TEST_F(TextureTest, AnisotropyIsSentOnlyWhenOffered) {
  m_Texture.SetFilteringQuality(TGLTextureFilteringQuality::tfAnisotropic);
  m_Texture.SendParameters();
  EXPECT_EQ(m_Recording.Count("glTexParameteri"), 4u);
  // The flag holds only until the end of this test, after which the scoped flag restores it.
  TScopedFlag offered(GL_EXT_texture_filter_anisotropic, true);
  m_Recording.Clear();
  m_Texture.SendParameters();
  EXPECT_EQ(m_Recording.CallsTo("glTexParameteri").back(),
            "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 2)");
}

// Compression is used only when the flag is set and a compression other than none or default is
// chosen. Otherwise the uncompressed format is used and the memory size stays -1. A compressed
// upload sends a second hint matching the quality and reads its size back.
TEST_F(TextureTest, CompressionIsAskedOnlyBehindItsFlag) {
  struct Case {
    const char *Name;
    bool Flag;
    TGLTextureCompression Compression;
    TGLTextureFormat Format;
    const char *InternalFormat;
    const char *Hint; // nullptr: no compression hint
    int RequiredMemorySize;
  };
  const Case cases[] = {
      {"flag clear, high quality", false, TGLTextureCompression::tcHighQuality, TGLTextureFormat::tfDefault, "GL_RGBA",
       nullptr, -1},
      {"flag set, default is none", true, TGLTextureCompression::tcDefault, TGLTextureFormat::tfDefault, "GL_RGBA",
       nullptr, -1},
      {"flag set, none", true, TGLTextureCompression::tcNone, TGLTextureFormat::tfRGB16, "GL_RGB5", nullptr, -1},
      {"flag clear, RGB16", false, TGLTextureCompression::tcStandard, TGLTextureFormat::tfRGB16, "GL_RGB5", nullptr,
       -1},
      {"flag set, RGB16 high quality", true, TGLTextureCompression::tcHighQuality, TGLTextureFormat::tfRGB16,
       "GL_COMPRESSED_RGB_ARB", "GL_NICEST", 4321},
      {"flag set, alpha standard", true, TGLTextureCompression::tcStandard, TGLTextureFormat::tfAlpha,
       "GL_COMPRESSED_ALPHA_ARB", "GL_DONT_CARE", 4321},
      {"flag set, RGBA16 high speed", true, TGLTextureCompression::tcHighSpeed, TGLTextureFormat::tfRGBA16,
       "GL_COMPRESSED_RGBA_ARB", "GL_FASTEST", 4321},
  };
  // The replaced query answers 4321 for the compressed image size, so RequiredMemorySize shows
  // that the value came from this query.
  GL.glGetTexLevelParameteriv = [](GLenum, GLint, GLenum pname, GLint *value) {
    *value = pname == GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB ? 4321 : 0;
  };
  const auto picture = PatternBitmap(4, 4);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    TScopedFlag flag(GL_ARB_texture_compression, c.Flag);
    TGLTexture texture(nullptr);
    texture.Image().Assign(picture.get());
    texture.SetCompression(c.Compression);
    texture.SetTextureFormat(c.Format);
    m_Recording.Clear();
    texture.TextureHandle();
    EXPECT_EQ(m_Recording.CallsTo("glTexImage2D"),
              std::vector<std::string>{std::string("glTexImage2D(GL_TEXTURE_2D, 0, ") + c.InternalFormat +
                                       ", 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, <ptr>)"});
    // The first glHint is the perspective-correction hint sent with the upload, so a compression
    // hint makes two.
    EXPECT_EQ(m_Recording.CallsTo("glHint").size(), c.Hint ? 2u : 1u);
    if (c.Hint) {
      EXPECT_EQ(m_Recording.CallsTo("glHint")[1],
                std::string("glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, ") + c.Hint + ")");
    }
    EXPECT_EQ(texture.RequiredMemorySize(), c.RequiredMemorySize);
  }
}

TEST_F(TextureTest, EveryFormatHasItsUncompressedAndCompressedValue) {
  struct Case {
    TGLTextureFormat Format;
    GLenum Plain, Compressed;
  };
  const Case cases[] = {
      {TGLTextureFormat::tfDefault, GL_RGBA, GL_COMPRESSED_RGBA_ARB},
      {TGLTextureFormat::tfRGB, GL_RGB, GL_COMPRESSED_RGB_ARB},
      {TGLTextureFormat::tfRGBA, GL_RGBA, GL_COMPRESSED_RGBA_ARB},
      {TGLTextureFormat::tfRGB16, GL_RGB5, GL_COMPRESSED_RGB_ARB},
      {TGLTextureFormat::tfRGBA16, GL_RGBA4, GL_COMPRESSED_RGBA_ARB},
      {TGLTextureFormat::tfAlpha, GL_ALPHA, GL_COMPRESSED_ALPHA_ARB},
      {TGLTextureFormat::tfLuminance, GL_LUMINANCE, GL_COMPRESSED_LUMINANCE_ARB},
      {TGLTextureFormat::tfLuminanceAlpha, GL_LUMINANCE_ALPHA, GL_COMPRESSED_LUMINANCE_ALPHA_ARB},
      {TGLTextureFormat::tfIntensity, GL_INTENSITY, GL_COMPRESSED_INTENSITY_ARB},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(EnumName(c.Format));
    EXPECT_EQ(GLUncompressedFormat(c.Format), c.Plain);
    EXPECT_EQ(GLCompressedFormat(c.Format), c.Compressed);
  }
}

// The alpha mode rewrites only the alpha channel of the uploaded RGBA pixels and leaves the
// colours as they were.
TEST_F(TextureTest, ImageAlphaModesMakeTheAlphaChannel) {
  // Uploaded pixels, first = the picture's bottom-left: (40, 40, 40), black, (30, 60, 90), white.
  TBitmap picture;
  picture.SetSize(4, 2);
  // Bytes are in stored B, G, R order, so 90, 60, 30 is red 30, green 60, blue 90.
  const std::uint8_t bottom[12] = {40, 40, 40, 0, 0, 0, 90, 60, 30, 255, 255, 255};
  std::copy(bottom, bottom + 12, picture.ScanLine(1));
  // Both rows are the same, so the top-left pixel matches the first uploaded pixel, (40, 40, 40).
  // That is why the top-left-colour mode makes the first pixel transparent.
  std::copy(bottom, bottom + 12, picture.ScanLine(0));
  // The replacement lambda captures nothing, so the bytes it copies must live in a static.
  static std::vector<std::uint8_t> uploaded;
  GL.glTexImage2D = [](GLenum, GLint, GLint, GLsizei width, GLsizei height, GLint, GLenum, GLenum, const void *pixels) {
    const auto *bytes = static_cast<const std::uint8_t *>(pixels);
    uploaded.assign(bytes, bytes + width * height * 4);
  };
  // The expected values for the square-root mode are looked up in the same table the texture uses.
  const int root40 = SqrtAlphaTable()[40], root60 = SqrtAlphaTable()[60];
  using enum TGLTextureImageAlpha;
  struct Case {
    TGLTextureImageAlpha Alpha;
    std::array<int, 4> Expected;
  };
  const Case cases[] = {
      {tiaDefault, {255, 255, 255, 255}},
      {tiaAlphaFromIntensity, {40, 0, 60, 255}},
      {tiaSuperBlackTransparent, {255, 0, 255, 255}},
      {tiaLuminance, {40, 0, 60, 255}},
      {tiaLuminanceSqrt, {root40, 0, root60, 255}},
      {tiaOpaque, {255, 255, 255, 255}},
      {tiaTopLeftPointColorTransparent, {0, 255, 255, 255}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(EnumName(c.Alpha));
    TGLTexture texture(nullptr);
    texture.Image().Assign(&picture);
    texture.SetImageAlpha(c.Alpha);
    uploaded.clear();
    texture.TextureHandle();
    // 4 x 2 pixels at 4 bytes each make 32 bytes.
    ASSERT_EQ(uploaded.size(), 4u * 2 * 4);
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(uploaded[x * 4 + 3], c.Expected[x]) << "pixel " << x;
    // Byte 8 is the red byte of the third pixel, which stays 30.
    EXPECT_EQ(uploaded[8], 30) << "colour channels stay";
  }
}

// An enumeration value outside its table throws EAssertionFailed during the upload. Nothing is
// uploaded, and the texture stays pending.
TEST_F(TextureTest, ValuesOutsideTheirTablesFailTheUpload) {
  struct Case {
    const char *Name;
    std::function<void(TGLTexture &)> Corrupt;
    const char *Message;
  };
  const Case cases[] = {
      {"compression", [](TGLTexture &t) { t.SetCompression(static_cast<TGLTextureCompression>(99)); },
       "Assertion failure (GLTexture, line 2134)"},
      {"image alpha", [](TGLTexture &t) { t.SetImageAlpha(static_cast<TGLTextureImageAlpha>(99)); },
       "Assertion failure (GLTexture, line 2157)"},
  };
  // The compression flag is set so that the compression value is actually looked up.
  TScopedFlag compression(GL_ARB_texture_compression, true);
  const auto picture = PatternBitmap(4, 4);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    TGLTexture texture(nullptr);
    texture.Image().Assign(picture.get());
    c.Corrupt(texture);
    m_Recording.Clear();
    try {
      texture.TextureHandle();
      ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed &e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_EQ(m_Recording.Count("glTexImage2D"), 0u);
    EXPECT_FALSE(texture.PendingUpdates().Empty()) << "still to be sent";
  }
}

// An image without pixels still gets a name, 7 from the fixture, and its pending parts are
// cleared. It sends no upload and no size-limit query.
TEST_F(TextureTest, AnImageWithoutPixelsUploadsNothing) {
  m_Texture.TextureHandle();
  EXPECT_EQ(m_Recording.Count("glTexImage2D"), 0u);
  EXPECT_EQ(m_Recording.Count("glGetIntegerv"), 0u);
  EXPECT_TRUE(m_Texture.PendingUpdates().Empty());
  EXPECT_EQ(m_Texture.TextureId(), 7u);
}

TEST_F(TextureTest, AZeroTextureNameFailsAndLeavesTheTextureUnmade) {
  // The fixture's glGenTextures now hands out 0.
  s_NextName = 0;
  try {
    m_Texture.TextureHandle();
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed &e) {
    EXPECT_EQ(e.Message(), "Assertion failure (GLTexture, line 2061)");
  }
  EXPECT_EQ(m_Texture.TextureId(), 0u);
  // The texture keeps no name and both parts stay pending, so a later request tries again.
  EXPECT_EQ(m_Texture.PendingUpdates(), (TTexturePendings{tpImage, tpParams}));
}

// Releasing with the context lost sends no OpenGL call. It drops the name, marks both parts
// pending and resets the memory size.
TEST_F(TextureTest, ReleaseWithTheContextLostOnlyForgets) {
  MakeClean(*PatternBitmap(4, 4));
  m_Texture.ReleaseHandles(true);
  EXPECT_TRUE(m_Recording.Calls().empty());
  EXPECT_EQ(m_Texture.TextureId(), 0u);
  EXPECT_EQ(m_Texture.PendingUpdates(), (TTexturePendings{tpImage, tpParams}));
  EXPECT_EQ(m_Texture.RequiredMemorySize(), -1);
}

// An unknown class name throws EClassNotFound and leaves everything as it was. An empty name, or
// the current one, keeps the same image object. A new class replaces the image, marks it, reports
// once, and passes the texture's ImageFileNeeded handler to the new image.
TEST_F(TextureTest, ImageClassNameReplacesTheImageOrRefusesAnUnknownName) {
  MakeClean(*PatternBitmap(4, 4));
  int asked = 0;
  m_Texture.SetImageFileNeeded([&asked](TPersistent *, std::string &) { ++asked; });

  TGLTextureImage *before = &m_Texture.Image();
  try {
    m_Texture.SetImageClassName("TFoo");
    ADD_FAILURE() << "accepted an unknown class";
  } catch (const EClassNotFound &e) {
    EXPECT_EQ(e.Message(), "Unknown image class: TFoo");
  }
  EXPECT_EQ(&m_Texture.Image(), before) << "the current image is kept";
  EXPECT_EQ(m_Texture.ImageClassName(), "TGLPersistentImage");
  EXPECT_TRUE(m_Texture.PendingUpdates().Empty());
  EXPECT_EQ(m_Owner.Reports, 0);

  // The empty name keeps the current image, as the pointer check below confirms.
  m_Texture.SetImageClassName("");
  m_Texture.SetImageClassName("TGLPersistentImage");
  EXPECT_EQ(&m_Texture.Image(), before);
  EXPECT_EQ(m_Owner.Reports, 0);

  m_Texture.SetImageClassName("TGLPicFileImage");
  EXPECT_EQ(m_Texture.ImageClassName(), "TGLPicFileImage");
  EXPECT_EQ(m_Texture.Image().OwnerTexture(), &m_Texture);
  EXPECT_EQ(m_Texture.PendingUpdates(), TTexturePendings{tpImage});
  EXPECT_EQ(m_Owner.Reports, 1);
  // The file image calls the handler as it loads, which shows the handler reached the new image.
  m_Texture.Image().LoadImageFromFile("nothing here");
  EXPECT_EQ(asked, 1) << "the new image was given ImageFileNeeded";
}

TEST_F(TextureTest, AssignCopiesEverySettingAndForcesAnUpload) {
  TGLTexture source(nullptr);
  source.SetImageClassName("TGLPicFileImage");
  static_cast<TGLPicFileImage &>(source.Image()).SetPictureFileName("pics\\a.bmp");
  source.SetImageAlpha(TGLTextureImageAlpha::tiaLuminance);
  source.SetTextureMode(TGLTextureMode::tmBlend);
  source.SetTextureWrap(TGLTextureWrap::twVertical);
  source.SetTextureFormat(TGLTextureFormat::tfIntensity);
  source.SetCompression(TGLTextureCompression::tcHighSpeed);
  source.SetMinFilter(TGLMinFilter::miLinear);
  source.SetMagFilter(TGLMagFilter::maLinear);
  source.SetFilteringQuality(TGLTextureFilteringQuality::tfAnisotropic);
  source.SetDisabled(false);

  // The target is cleaned after the source is set up, so the pending parts seen below come from
  // Assign alone.
  MakeClean(*PatternBitmap(4, 4));
  m_Texture.Assign(&source);
  EXPECT_EQ(m_Texture.ImageAlpha(), TGLTextureImageAlpha::tiaLuminance);
  EXPECT_EQ(m_Texture.TextureMode(), TGLTextureMode::tmBlend);
  EXPECT_EQ(m_Texture.TextureWrap(), TGLTextureWrap::twVertical);
  EXPECT_EQ(m_Texture.TextureFormat(), TGLTextureFormat::tfIntensity);
  EXPECT_EQ(m_Texture.Compression(), TGLTextureCompression::tcHighSpeed);
  EXPECT_EQ(m_Texture.MinFilter(), TGLMinFilter::miLinear);
  EXPECT_EQ(m_Texture.MagFilter(), TGLMagFilter::maLinear);
  EXPECT_EQ(m_Texture.FilteringQuality(), TGLTextureFilteringQuality::tfAnisotropic);
  EXPECT_FALSE(m_Texture.Disabled());
  EXPECT_EQ(m_Texture.ImageClassName(), "TGLPicFileImage");
  EXPECT_EQ(static_cast<TGLPicFileImage &>(m_Texture.Image()).PictureFileName(), "pics\\a.bmp");
  EXPECT_EQ(m_Texture.PendingUpdates(), (TTexturePendings{tpImage, tpParams}));

  // Null throws EConvertError. An object that is not a texture is ignored and leaves the settings
  // unchanged.
  EXPECT_THROW(m_Texture.Assign(nullptr), EConvertError);
  TCountingOwner stranger;
  m_Texture.Assign(&stranger);
  EXPECT_EQ(m_Texture.ImageClassName(), "TGLPicFileImage") << "other objects are ignored";
}

TEST_F(TextureTest, PublishesItsPropertiesWithTheImageClassFirst) {
  TPropertyPublisher publisher;
  // ImageClassName is published before Image, so a reader sets the class and then goes on into the
  // image of that class.
  m_Texture.PublishProperties(publisher);
  std::vector<std::string> names;
  for (const TPropertyInfo &info : publisher.Properties())
    names.push_back(info.Name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"ImageClassName", "Image", "ImageAlpha", "MagFilter", "MinFilter", "TextureMode",
                                      "TextureWrap", "TextureFormat", "Compression", "FilteringQuality", "Disabled"}));
  for (const TPropertyInfo &info : publisher.Properties()) {
    // Image is left out of the default check.
    if (info.Name != "Image") {
      EXPECT_FALSE(info.IsStored()) << info.Name << " is at its default";
    }
  }

  m_Texture.SetImageClassName("TGLPicFileImage");
  m_Texture.SetDisabled(false);
  TPropertyPublisher again;
  m_Texture.PublishProperties(again);
  // Properties moved off their defaults are stored.
  EXPECT_TRUE(again.Find("ImageClassName")->IsStored());
  EXPECT_TRUE(again.Find("Disabled")->IsStored());
  // Writing the name through the published entry replaces the image the reader goes on into.
  again.Find("ImageClassName")->Set(std::string("TGLPersistentImage"));
  EXPECT_EQ(m_Texture.ImageClassName(), "TGLPersistentImage");
}

TEST_F(TextureTest, TexGenGoesThroughTheRoutedCalls) {
  // The routing mode is saved so the test can put it back, and plain routing makes the calls reach
  // the recording.
  const std::uint8_t savedMode = TexCoordRoutingMode();
  RouteTexCoordsPlain();
  // The scale becomes the S and T plane factors, [2, 0, 0, 0] and [0, 3, 0, 0]. EnableTexGen with
  // no argument gives the factors 1 and 1.
  m_Texture.EnableTexGen(TVector2{2.0f, 3.0f});
  m_Texture.DisableTexGen();
  m_Texture.EnableTexGen();
  EXPECT_EQ(m_Recording.Calls(), (std::vector<std::string>{
                                     "glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR)",
                                     "glTexGenfv(GL_S, GL_OBJECT_PLANE, [2, 0, 0, 0])",
                                     "glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR)",
                                     "glTexGenfv(GL_T, GL_OBJECT_PLANE, [0, 3, 0, 0])",
                                     "glEnable(GL_TEXTURE_GEN_S)",
                                     "glEnable(GL_TEXTURE_GEN_T)",
                                     "glDisable(GL_TEXTURE_GEN_S)",
                                     "glDisable(GL_TEXTURE_GEN_T)",
                                     "glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR)",
                                     "glTexGenfv(GL_S, GL_OBJECT_PLANE, [1, 0, 0, 0])",
                                     "glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR)",
                                     "glTexGenfv(GL_T, GL_OBJECT_PLANE, [0, 1, 0, 0])",
                                     "glEnable(GL_TEXTURE_GEN_S)",
                                     "glEnable(GL_TEXTURE_GEN_T)",
                                 }));
  // This restores the nowhere routing only when the saved mode was 0. Any other saved mode is left
  // as plain.
  if (savedMode == 0)
    RouteTexCoordsNowhere();
}

} // namespace
