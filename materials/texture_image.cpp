/*
 * Base behaviour shared by texture images: checking the owner, turning changes into a pending
 * image upload on the owner texture, resolving file names through ImageFileNeeded, and a
 * process-wide registry of image classes looked up by name.
 */
#include "materials/texture_image.h"

#include "materials/texture.h"
#include "platform/exception.h"

#include <deque>

TGLTextureImage::TGLTextureImage(TPersistent *owner)
    : TGLUpdateAbleObject(owner), m_OwnerTexture(dynamic_cast<TGLTexture *>(owner)) {
  // A nullptr owner is allowed; an owner that is not a texture fails the cast and raises.
  if (owner && !m_OwnerTexture)
    throw EInvalidCast();
}

std::string TGLTextureImage::ImageKindDescription() const { return ImageKindName(); }

void TGLTextureImage::DropBitmap32() {}

// The resolved name is discarded here; subclasses call NeededFileName themselves and load its
// result.
void TGLTextureImage::LoadImageFromFile(const std::string &fileName) { NeededFileName(fileName); }

void TGLTextureImage::InvalidateImage() {
  // Dropping first means the next AcquireBitmap32 converts afresh.
  DropBitmap32();
  MarkOwnerImagePending();
  ReportChange(this);
}

void TGLTextureImage::ReportChange(TPersistent *sender) {
  MarkOwnerImagePending();
  TGLUpdateAbleObject::ReportChange(sender);
}

std::string TGLTextureImage::NeededFileName(const std::string &fileName) {
  std::string name = fileName;
  // The handler receives name by reference and may rewrite it; with no handler, fileName comes
  // back unchanged.
  if (m_ImageFileNeeded)
    m_ImageFileNeeded(this, name);
  return name;
}

void TGLTextureImage::MarkOwnerImagePending() {
  if (m_OwnerTexture)
    m_OwnerTexture->AddPendingUpdate(TTexturePending::tpImage);
}

namespace {

// A deque, so that an entry found stays where it is while later classes are registered.
std::deque<TGLTextureImageClass> &ImageClasses() {
  static std::deque<TGLTextureImageClass> classes;
  return classes;
}

} // namespace

void RegisterGLTextureImageClass(TGLTextureImageClass imageClass) { ImageClasses().push_back(std::move(imageClass)); }

const TGLTextureImageClass *FindGLTextureImageClass(const std::string &name) {
  // A linear scan in registration order, so the first of several entries with the same name wins.
  for (const TGLTextureImageClass &imageClass : ImageClasses())
    if (imageClass.Name == name)
      return &imageClass;
  return nullptr;
}

std::vector<std::string> GLTextureImageClassNames() {
  std::vector<std::string> names;
  for (const TGLTextureImageClass &imageClass : ImageClasses())
    names.push_back(imageClass.Name);
  return names;
}
