// TGLTexture: the texture of a material - OpenGL texture settings, an image source and the
// OpenGL texture object made from them.
//
// Owned by its material (or by nobody); owns its image (TGLTextureImage, made by class name).
// The texture object is created on first use inside a current rendering context, remembers that
// context (OwnerDC/OwnerRC), and is rebuilt whenever a setting or the image changed
// (PendingUpdates). Every change climbs to the material through ReportChange.
#pragma once

#include "geometry/engine_warnings.h"
#include "geometry/render_state.h"
#include "geometry/update_able.h"
#include "geometry/vector_types.h"
#include "materials/texture_image.h"
#include "materials/texture_settings.h"
#include "opengl/entry_points.h"
#include "platform/device_context.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TGLTexture : public TGLUpdateAbleObject {
public:
  explicit TGLTexture(TPersistent *owner);
  // Releases the texture object (activating its own context when none is current).
  ~TGLTexture() override;

  // From another TGLTexture: every setting and the image, and both pending flags. From a
  // platform graphic: the graphic goes to the image. nullptr raises EConvertError.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;

  // The OpenGL texture name, created, parameterised and uploaded as PendingUpdates asks. Needs
  // a current rendering context.
  virtual GLuint TextureHandle();
  // Sends the image to the bound texture object; an image without pixels sends nothing.
  virtual void UploadImage();
  // Sends the filter, wrap and anisotropy settings to the bound texture object.
  virtual void SendParameters();

  // Switches texturing off for a disabled texture; otherwise on, binds the texture object and
  // sends the environment mode. Needs a current rendering context.
  void Apply(TRenderStates &states);
  // Deletes the texture object in its context, or only forgets it when that context is lost.
  void ReleaseHandles(bool glContextLost);

  // Object-linear s and t generation through the routed texture-coordinate calls; planes are
  // (sScale, tScale), (1, 1) when absent.
  void EnableTexGen(std::optional<TVector2> planes = std::nullopt);
  void DisableTexGen();

  // Writing a name no image class is registered under raises EClassNotFound ("Unknown image
  // class: <name>") and keeps the current image.
  std::string ImageClassName() const;
  void SetImageClassName(const std::string &name);
  TGLTextureImage &Image() const { return *m_Image; }
  // Makes the image of source's class (when it differs), then assigns source to it.
  void SetImage(const TGLTextureImage *source);

  TGLTextureImageAlpha ImageAlpha() const { return m_ImageAlpha; }
  void SetImageAlpha(TGLTextureImageAlpha value);
  TGLMagFilter MagFilter() const { return m_MagFilter; }
  void SetMagFilter(TGLMagFilter value);
  TGLMinFilter MinFilter() const { return m_MinFilter; }
  void SetMinFilter(TGLMinFilter value);
  TGLTextureMode TextureMode() const { return m_TextureMode; }
  void SetTextureMode(TGLTextureMode value);
  TGLTextureWrap TextureWrap() const { return m_TextureWrap; }
  void SetTextureWrap(TGLTextureWrap value);
  TGLTextureFormat TextureFormat() const { return m_TextureFormat; }
  void SetTextureFormat(TGLTextureFormat value);
  TGLTextureCompression Compression() const { return m_Compression; }
  void SetCompression(TGLTextureCompression value);
  TGLTextureFilteringQuality FilteringQuality() const { return m_FilteringQuality; }
  void SetFilteringQuality(TGLTextureFilteringQuality value);
  bool Disabled() const { return m_Disabled; }
  void SetDisabled(bool value);

  // Given to every image this texture creates from now on.
  const TTextureNeededEvent &ImageFileNeeded() const { return m_ImageFileNeeded; }
  void SetImageFileNeeded(TTextureNeededEvent handler) { m_ImageFileNeeded = std::move(handler); }

  TTexturePendings PendingUpdates() const { return m_PendingUpdates; }
  // Images mark their changes here.
  void AddPendingUpdate(TTexturePending pending) { m_PendingUpdates.Include(pending); }

  GLuint TextureId() const { return m_TextureId; }
  HDC OwnerDC() const { return m_OwnerDC; }
  HGLRC OwnerRC() const { return m_OwnerRC; }
  // Bytes of the compressed level 0 as OpenGL reported it; -1 when not compressed or not uploaded.
  std::int32_t RequiredMemorySize() const { return m_RequiredMemorySize; }

private:
  // A sampling parameter differs: sent again at the next bind.
  void ParamsChanged();
  void ReplaceImage(const TGLTextureImageClass &imageClass);

  GLuint m_TextureId = 0;
  TGLTextureMode m_TextureMode = TGLTextureMode::tmDecal;
  TGLTextureWrap m_TextureWrap = TGLTextureWrap::twBoth;
  TGLTextureFormat m_TextureFormat = TGLTextureFormat::tfDefault;
  TGLMinFilter m_MinFilter = TGLMinFilter::miNearest;
  TGLMagFilter m_MagFilter = TGLMagFilter::maNearest;
  TTexturePendings m_PendingUpdates{TTexturePending::tpImage, TTexturePending::tpParams};
  bool m_Disabled = true;
  std::unique_ptr<TGLTextureImage> m_Image;
  TWarnOnce m_PictureUnused;
  TGLTextureImageAlpha m_ImageAlpha = TGLTextureImageAlpha::tiaDefault;
  TTextureNeededEvent m_ImageFileNeeded;
  HGLRC m_OwnerRC{};
  HDC m_OwnerDC{};
  TGLTextureCompression m_Compression = TGLTextureCompression::tcDefault;
  std::int32_t m_RequiredMemorySize = -1;
  TGLTextureFilteringQuality m_FilteringQuality = TGLTextureFilteringQuality::tfIsotropic;
};
