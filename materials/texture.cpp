/*
 * Turns a texture's settings and image into an OpenGL texture object and binds it when a material
 * is applied. Setters and image changes only record what is stale in PendingUpdates and report
 * upward. TextureHandle does the OpenGL work lazily: it creates the name on first use, sends the
 * parameters, and uploads the image's bitmap, which is acquired and dropped within that one
 * upload. ReleaseHandles deletes the name in the context that created it and marks everything
 * pending again, so the next TextureHandle rebuilds from scratch. The image class can be swapped
 * by its registered name, and the texture's ImageFileNeeded handler carries over to the new image.
 */
#include "materials/texture.h"

#include "components/classregistry.h"
#include "components/properties.h"
#include "components/store_and_report.h"
#include "geometry/gl_state_cache.h"
#include "materials/bitmap32.h"
#include "materials/picture_image.h"
#include "opengl/implementation_flags.h"
#include "opengl/rendering_context.h"
#include "opengl/texture_coordinate_routing.h"
#include "pictures/graphic.h"

namespace {

// Both flags at once, used whenever the texture object must be rebuilt entirely, as after Assign
// or ReleaseHandles.
constexpr TTexturePendings AllPending{TTexturePending::tpImage, TTexturePending::tpParams};

} // namespace

// Each texture starts with a persistent image owned by itself, so m_Image is set from construction
// on.
TGLTexture::TGLTexture(TPersistent *owner)
    : TGLUpdateAbleObject(owner), m_Image(std::make_unique<TGLPersistentImage>(this)) {}

TGLTexture::~TGLTexture() {
  // Passes false so the name is deleted where possible; any Exception from reaching the owner
  // context is swallowed because a destructor must not throw.
  try {
    ReleaseHandles(false);
  } catch (const Exception &) {
    // The context that held the name cannot be reached any more; the name went with it.
  }
}

void TGLTexture::Assign(const TPersistent *source) {
  if (const auto *texture = dynamic_cast<const TGLTexture *>(source)) {
    // Self-assignment returns before anything is copied or marked pending.
    if (texture == this)
      return;
    m_ImageAlpha = texture->m_ImageAlpha;
    m_TextureMode = texture->m_TextureMode;
    m_TextureWrap = texture->m_TextureWrap;
    m_TextureFormat = texture->m_TextureFormat;
    m_Compression = texture->m_Compression;
    m_MinFilter = texture->m_MinFilter;
    m_MagFilter = texture->m_MagFilter;
    m_FilteringQuality = texture->m_FilteringQuality;
    m_Disabled = texture->m_Disabled;
    // Goes through SetImage so that a source image of another class first gets an image of that
    // class here.
    SetImage(texture->m_Image.get());
    // Set after the copy because every setting and the image may now differ from what the texture
    // object holds.
    m_PendingUpdates = AllPending;
  } else if (const auto *graphic = dynamic_cast<const TGraphic *>(source)) {
    // A platform graphic replaces only the image's pixels; the settings stay, and the image's own
    // change reporting marks the image pending.
    m_Image->Assign(graphic);
  } else if (!source) {
    TGLUpdateAbleObject::Assign(source);
  }
}

void TGLTexture::PublishProperties(TPropertyPublisher &publisher) {
  TGLUpdateAbleObject::PublishProperties(publisher);
  // The reader meets ImageClassName first, so the image of the right class exists before its
  // own properties are read.
  publisher.Property("ImageClassName", this, &TGLTexture::ImageClassName, &TGLTexture::SetImageClassName)
      .Stored([this] { return ImageClassName() != "TGLPersistentImage"; });
  // The image's properties nest under Image. ImageClassName is written only when it differs from
  // TGLPersistentImage, so a reader that meets no ImageClassName keeps the image the constructor
  // made.
  publisher.Object("Image", *m_Image);
  publisher.Property("ImageAlpha", this, &TGLTexture::ImageAlpha, &TGLTexture::SetImageAlpha)
      .Default(TGLTextureImageAlpha::tiaDefault);
  publisher.Property("MagFilter", this, &TGLTexture::MagFilter, &TGLTexture::SetMagFilter)
      .Default(TGLMagFilter::maNearest);
  publisher.Property("MinFilter", this, &TGLTexture::MinFilter, &TGLTexture::SetMinFilter)
      .Default(TGLMinFilter::miNearest);
  publisher.Property("TextureMode", this, &TGLTexture::TextureMode, &TGLTexture::SetTextureMode)
      .Default(TGLTextureMode::tmDecal);
  publisher.Property("TextureWrap", this, &TGLTexture::TextureWrap, &TGLTexture::SetTextureWrap)
      .Default(TGLTextureWrap::twBoth);
  publisher.Property("TextureFormat", this, &TGLTexture::TextureFormat, &TGLTexture::SetTextureFormat)
      .Default(TGLTextureFormat::tfDefault);
  publisher.Property("Compression", this, &TGLTexture::Compression, &TGLTexture::SetCompression)
      .Default(TGLTextureCompression::tcDefault);
  publisher.Property("FilteringQuality", this, &TGLTexture::FilteringQuality, &TGLTexture::SetFilteringQuality)
      .Default(TGLTextureFilteringQuality::tfIsotropic);
  // The default true matches the initial m_Disabled, so only an enabled texture writes Disabled.
  publisher.Property("Disabled", this, &TGLTexture::Disabled, &TGLTexture::SetDisabled).Default(true);
}

GLuint TGLTexture::TextureHandle() {
  // Fast path: an existing name with nothing stale is returned without any OpenGL call.
  if (m_TextureId != 0 && m_PendingUpdates.Empty())
    return m_TextureId;
  if (m_TextureId == 0) {
    GLuint name = 0;
    GL.glGenTextures(1, &name);
    // Zero is not a usable texture name, so it is raised here rather than stored.
    if (name == 0)
      throw AssertionFailure("Assertion failure", "GLTexture", 2061);
    m_TextureId = name;
  }
  // The context current now becomes the owner; ReleaseHandles later reactivates it to delete the
  // name.
  m_OwnerDC = ActiveDC();
  m_OwnerRC = ActiveRC();
  // Possibly on another texture unit (a library entry's second texture), so the cache of unit
  // 0 no longer knows what is bound.
  ForgetTextureCache();
  GL.glBindTexture(GL_TEXTURE_2D, m_TextureId);
  // Both steps run whichever flag is pending, so any pending change resends the parameters and the
  // pixels together.
  SendParameters();
  UploadImage();
  // Cleared only after both steps succeeded; if the upload throws, the flags stay set and the next
  // call tries again.
  m_PendingUpdates = {};
  return m_TextureId;
}

void TGLTexture::SendParameters() {
  // Pixel-store state is global, so it is reset before every upload. Each row of 32-bit pixels is
  // a multiple of 4 bytes, so alignment 4 with no row length and no skips reads the bitmap densely
  // from its first byte.
  GL.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  GL.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  GL.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  GL.glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  GL.glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(GLTextureWrapS(m_TextureWrap)));
  GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(GLTextureWrapT(m_TextureWrap)));
  GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GLMinFilter(m_MinFilter)));
  GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GLMagFilter(m_MagFilter)));
  // Anisotropy is sent only when the extension was detected.
  if (GL_EXT_texture_filter_anisotropic)
    GL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, GLMaxAnisotropy(m_FilteringQuality));
}

void TGLTexture::UploadImage() {
  TGLBitmap32 *bitmap = m_Image->AcquireBitmap32();
  // The converted copy is only needed for this upload; the image drops it on every way out.
  struct TDropGuard {
    TGLTextureImage &Image;
    ~TDropGuard() { Image.DropBitmap32(); }
  } dropGuard{*m_Image};
  // An image without pixels leaves the texture object as it was; the guard still drops the bitmap.
  if (!bitmap || bitmap->Empty())
    return;

  using enum TGLTextureCompression;
  TGLTextureCompression compression = tcNone;
  if (GL_ARB_texture_compression) {
    // Example: with compression supported, m_Compression tcDefault and DefaultTextureCompression
    // also tcDefault, the result is tcNone. Without the extension the result is tcNone whatever
    // was asked.
    compression = m_Compression == tcDefault ? DefaultTextureCompression : m_Compression;
    if (compression == tcDefault)
      compression = tcNone;
  }
  GLenum internalFormat = 0;
  if (compression == tcNone) {
    internalFormat = GLUncompressedFormat(m_TextureFormat);
  } else {
    // The hint is set before the upload so that it applies to this image's compression.
    GL.glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, GLCompressionHint(compression));
    internalFormat = GLCompressedFormat(m_TextureFormat);
  }

  using enum TGLTextureImageAlpha;
  // Alpha is rewritten in the cached bitmap itself. That bitmap is dropped after this upload, so
  // the next upload converts the picture afresh.
  switch (m_ImageAlpha) {
  case tiaDefault:
  case tiaOpaque: bitmap->AlphaFill(255); break;
  case tiaAlphaFromIntensity:
  case tiaLuminance: bitmap->AlphaFromAverage(); break;
  case tiaSuperBlackTransparent: bitmap->AlphaByColorKey(0, 0, 0); break;
  case tiaLuminanceSqrt:
    bitmap->AlphaFromAverage();
    bitmap->AlphaSquareRoot();
    break;
  case tiaTopLeftPointColorTransparent: {
    const std::uint8_t *first = bitmap->Data();
    // The key is taken from the first three bytes of the bitmap's first pixel, so every pixel with
    // that colour gets alpha from the key.
    bitmap->AlphaByColorKey(first[0], first[1], first[2]);
    break;
  }
  default: throw AssertionFailure("Assertion failure", "GLTexture", 2157);
  }

  bitmap->UploadAsTexture(m_MinFilter, internalFormat);
  // Only a compressed upload has a size that OpenGL reports; -1 stands for uncompressed.
  if (compression != tcNone) {
    GLint size = 0;
    GL.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB, &size);
    m_RequiredMemorySize = size;
  } else {
    m_RequiredMemorySize = -1;
  }
}

void TGLTexture::Apply(TRenderStates &states) {
  if (m_Disabled) {
    // Textures start disabled, so a picture given without enabling one is a common slip.
    if (m_Image->HasPicture())
      m_PictureUnused.Warn(WarningSubject(*this) + ": the texture has a picture but is disabled, so it is not drawn "
                                                   "(set Disabled to False)");
    // Texturing is switched off explicitly rather than left as an earlier material set it.
    DisableStateCached(states, TRenderState::rsTexture2D);
    return;
  }
  EnableStateCached(states, TRenderState::rsTexture2D);
  // TextureHandle runs first, so any pending rebuild happens before the cached bind.
  BindTextureCached(TextureHandle());
  SetTextureEnvModeCached(static_cast<GLint>(GLTextureMode(m_TextureMode)));
}

void TGLTexture::ReleaseHandles(bool glContextLost) {
  if (m_TextureId == 0)
    return;
  if (!glContextLost) {
    // A current context is used as it is; otherwise the owner context is activated only for the
    // delete and closed afterwards.
    if (ActiveDC() != HDC{}) {
      GL.glDeleteTextures(1, &m_TextureId);
    } else {
      TContextActivation activation(m_OwnerDC, m_OwnerRC);
      Assert(ActiveDC() != HDC{}, "Assertion failure", "GLTexture", 2084);
      GL.glDeleteTextures(1, &m_TextureId);
      activation.Close();
    }
  }
  // Reset in every branch, also when the context was lost, so the next TextureHandle creates a new
  // name and uploads everything.
  m_TextureId = 0;
  m_PendingUpdates = AllPending;
  m_RequiredMemorySize = -1;
}

void TGLTexture::EnableTexGen(std::optional<TVector2> planes) {
  // The default planes make s follow object x and t follow object y. With planes (2, 3), s = 2x
  // and t = 3y, so s reaches 1 at x = 0.5 and t reaches 1 at y = 1/3.
  TVector4 sPlane{1.0f, 0.0f, 0.0f, 0.0f};
  TVector4 tPlane{0.0f, 1.0f, 0.0f, 0.0f};
  if (planes) {
    sPlane[0] = (*planes)[0];
    tPlane[1] = (*planes)[1];
  }
  RoutedTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  RoutedTexGenfv(GL_S, GL_OBJECT_PLANE, sPlane.data());
  RoutedTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  RoutedTexGenfv(GL_T, GL_OBJECT_PLANE, tPlane.data());
  RoutedEnable(GL_TEXTURE_GEN_S);
  RoutedEnable(GL_TEXTURE_GEN_T);
}

void TGLTexture::DisableTexGen() {
  RoutedDisable(GL_TEXTURE_GEN_S);
  RoutedDisable(GL_TEXTURE_GEN_T);
}

std::string TGLTexture::ImageClassName() const { return m_Image->ClassName(); }

void TGLTexture::SetImageClassName(const std::string &name) {
  // An empty name is ignored, and writing the current name does nothing, so reading a stored name
  // keeps the image and its pixels.
  if (name.empty() || name == ImageClassName())
    return;
  // Looked up before anything is freed, so an unknown name leaves the current image in place.
  const TGLTextureImageClass *imageClass = FindGLTextureImageClass(name);
  if (!imageClass)
    throw EClassNotFound("Unknown image class: " + name);
  ReplaceImage(*imageClass);
  // The new image has no pixels yet, so the texture must upload again at its next bind.
  m_PendingUpdates.Include(TTexturePending::tpImage);
  ReportChange(this);
}

void TGLTexture::SetImage(const TGLTextureImage *source) {
  // Only a source of another class forces a new image; one of the same class is assigned directly.
  if (source && source != m_Image.get() && source->ClassName() != ImageClassName()) {
    const TGLTextureImageClass *imageClass = FindGLTextureImageClass(source->ClassName());
    if (!imageClass)
      throw EClassNotFound("Unknown image class: " + source->ClassName());
    ReplaceImage(*imageClass);
  }
  m_Image->Assign(source);
}

void TGLTexture::ReplaceImage(const TGLTextureImageClass &imageClass) {
  // The new image is made before the old one is released, so a failing Create leaves the old image
  // in place. The texture's ImageFileNeeded handler goes over to the new image.
  std::unique_ptr<TGLTextureImage> image = imageClass.Create(this);
  image->SetImageFileNeeded(m_ImageFileNeeded);
  m_Image = std::move(image);
}

void TGLTexture::ParamsChanged() {
  m_PendingUpdates.Include(TTexturePending::tpParams);
  ReportChange(this);
}

void TGLTexture::SetImageAlpha(TGLTextureImageAlpha value) {
  // There is no comparison, so every call marks the image pending, because alpha is applied to the
  // pixels during upload and not sent as a parameter.
  m_ImageAlpha = value;
  m_PendingUpdates.Include(TTexturePending::tpImage);
  ReportChange(this);
}

void TGLTexture::SetMagFilter(TGLMagFilter value) {
  StoreAndReport(m_MagFilter, value, [this] { ParamsChanged(); });
}
void TGLTexture::SetMinFilter(TGLMinFilter value) {
  StoreAndReport(m_MinFilter, value, [this] { ParamsChanged(); });
}
void TGLTexture::SetTextureMode(TGLTextureMode value) {
  StoreAndReport(m_TextureMode, value, [this] { ParamsChanged(); });
}
void TGLTexture::SetTextureWrap(TGLTextureWrap value) {
  StoreAndReport(m_TextureWrap, value, [this] { ParamsChanged(); });
}
void TGLTexture::SetTextureFormat(TGLTextureFormat value) {
  StoreAndReport(m_TextureFormat, value, [this] { ParamsChanged(); });
}
void TGLTexture::SetCompression(TGLTextureCompression value) {
  StoreAndReport(m_Compression, value, [this] { ParamsChanged(); });
}
void TGLTexture::SetFilteringQuality(TGLTextureFilteringQuality value) {
  StoreAndReport(m_FilteringQuality, value, [this] { ParamsChanged(); });
}

void TGLTexture::SetDisabled(bool value) {
  // Disabled changes no OpenGL object, so nothing is marked pending; Apply reads the flag at each
  // use.
  StoreAndReport(m_Disabled, value, [this] { ReportChange(this); });
}
