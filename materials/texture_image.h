// TGLTextureImage: where a texture's pixels come from, and the registry of image classes.
//
// An image belongs to one TGLTexture (its owner, fixed at construction; nil is allowed for a
// free-standing image), which created it by class name through the registry below. It hands
// the texture a TGLBitmap32 on demand (AcquireBitmap32) and may drop it afterwards. Every change
// it reports marks its texture's image as pending and climbs on through the texture's
// ReportChange, so the texture is uploaded again at its next use.
#pragma once

#include "components/properties.h"
#include "geometry/update_able.h"
#include "materials/texture_settings.h"

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class TGLBitmap32;
class TGLTexture;

class TGLTextureImage : public TGLUpdateAbleObject {
public:
  // owner must be a TGLTexture or nullptr; anything else raises EInvalidCast.
  explicit TGLTextureImage(TPersistent *owner);

  virtual int ImageHeight() const = 0;
  virtual int ImageWidth() const = 0;
  virtual std::string ImageKindName() const = 0;
  // Whether the image was given pixels (or a file to take them from).
  virtual bool HasPicture() const { return ImageWidth() > 0; }
  // The base returns ImageKindName().
  virtual std::string ImageKindDescription() const;
  // The image as 32-bit pixels, or nullptr when it has none. The image keeps ownership.
  virtual TGLBitmap32 *AcquireBitmap32() = 0;
  // The image may forget the bitmap it handed out; the base keeps nothing.
  virtual void DropBitmap32();

  // Lets the user change the image; true when something changed.
  virtual bool EditImage() = 0;
  virtual void SaveImageToFile(const std::string &fileName) = 0;
  // The base only consults ImageFileNeeded; subclasses load the name it settles on.
  virtual void LoadImageFromFile(const std::string &fileName);
  // The pixels are stale: drop the bitmap and mark the texture's image pending.
  virtual void InvalidateImage();

  // Marks the owner texture's image pending, then climbs to the texture.
  void ReportChange(TPersistent *sender) override;

  TGLTexture *OwnerTexture() const { return m_OwnerTexture; }
  const TTextureNeededEvent &ImageFileNeeded() const { return m_ImageFileNeeded; }
  void SetImageFileNeeded(TTextureNeededEvent handler) { m_ImageFileNeeded = std::move(handler); }

protected:
  // The name to load for fileName: what ImageFileNeeded leaves in it, or fileName itself.
  std::string NeededFileName(const std::string &fileName);
  void MarkOwnerImagePending();

private:
  TGLTexture *m_OwnerTexture;
  TTextureNeededEvent m_ImageFileNeeded;
};

// One registered image class: its class name and how to make one for an owner (a TGLTexture
// or nullptr, see the constructor).
struct TGLTextureImageClass {
  std::string Name;
  std::function<std::unique_ptr<TGLTextureImage>(TPersistent *owner)> Create;
};

// The registry entry of image class T.
template <class T> TGLTextureImageClass GLTextureImageClassOf() {
  return {ClassNameOf(typeid(T)),
          [](TPersistent *owner) -> std::unique_ptr<TGLTextureImage> { return std::make_unique<T>(owner); }};
}

// Appends a class to the registry, which lives until the program ends. Each image class
// registers itself when the program starts: TGLPersistentImage and TGLPicFileImage come first,
// in that order (materials/picture_image.cpp).
void RegisterGLTextureImageClass(TGLTextureImageClass imageClass);
template <class T> void RegisterGLTextureImageClass() { RegisterGLTextureImageClass(GLTextureImageClassOf<T>()); }
// The first class registered under exactly this name (case-sensitive), or nullptr.
const TGLTextureImageClass *FindGLTextureImageClass(const std::string &name);
// The registered class names in registration order.
std::vector<std::string> GLTextureImageClassNames();
