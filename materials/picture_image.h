// Picture-based texture images: TGLPictureImage holds a platform picture and converts it on
// demand; TGLPersistentImage keeps its picture in the scene description
// (as PNG, see materials/stored_picture.h); TGLPicFileImage keeps
// only a file name and reads the picture when it is first needed.
//
// An image is owned by its texture. It owns its picture and the cached TGLBitmap32. The
// picture's OnChange is connected to InvalidateImage, so loading or assigning a picture marks
// the texture's image pending and reports up to the scene object; the image's own internal
// reads and clears of the picture run with OnChange disconnected.
#pragma once

#include "materials/bitmap32.h"
#include "materials/texture_image.h"
#include "pictures/picture.h"

#include <memory>
#include <string>

class TGLPictureImage : public TGLTextureImage {
public:
  explicit TGLPictureImage(TPersistent *owner);
  // With a picture of a class of its own (one that stores itself, for instance).
  TGLPictureImage(TPersistent *owner, std::unique_ptr<TPicture> picture);
  ~TGLPictureImage() override;

  // 0 when the picture is empty.
  int ImageHeight() const override;
  int ImageWidth() const override;
  // Converts the picture once and keeps the result until DropBitmap32 or an invalidation. A
  // conversion that fails leaves no cached bitmap and passes the exception on.
  TGLBitmap32 *AcquireBitmap32() override;
  void DropBitmap32() override;

  // From a TGLPersistentImage, a platform picture or graphic: copied into Picture (which
  // invalidates). Anything else, nullptr included, raises EConvertError.
  void Assign(const TPersistent *source) override;

  TPicture &Picture() const { return *m_Picture; }
  // The cached conversion, nullptr when there is none.
  TGLBitmap32 *Bitmap32() const { return m_Bitmap32.get(); }

protected:
  // Keeps the picture's changes from invalidating the image for its lifetime, also when it ends
  // by an exception. The handler stays installed (it may be the one running right now) and
  // only ignores what happens meanwhile.
  class TPictureSilence {
  public:
    explicit TPictureSilence(TGLPictureImage &image);
    ~TPictureSilence();
    TPictureSilence(const TPictureSilence &) = delete;
    TPictureSilence &operator=(const TPictureSilence &) = delete;

  private:
    TGLPictureImage &m_Image;
  };

private:
  std::unique_ptr<TGLBitmap32> m_Bitmap32;
  std::unique_ptr<TPicture> m_Picture;
  int m_PictureSilence = 0;
};

class TGLPersistentImage : public TGLPictureImage {
public:
  explicit TGLPersistentImage(TPersistent *owner);

  std::string ImageKindName() const override;
  std::string ImageKindDescription() const override;

  // The open-picture dialog (materials/image_dialogs.h); loads the chosen file.
  bool EditImage() override;
  // In the picture's own format, chosen by the file's extension.
  void SaveImageToFile(const std::string &fileName) override;
  // A missing file empties the picture and fails with the assertion "Could not open file: %s";
  // a file that is not a readable picture raises the picture layer's error and keeps the
  // picture as it was.
  void LoadImageFromFile(const std::string &fileName) override;

  void SetPicture(const TPicture &picture) { Picture().Assign(&picture); }
  void PublishProperties(TPropertyPublisher &publisher) override;
};

class TGLPicFileImage : public TGLPictureImage {
public:
  explicit TGLPicFileImage(TPersistent *owner);

  std::string ImageKindName() const override;
  std::string ImageKindDescription() const override;
  bool HasPicture() const override { return TGLPictureImage::HasPicture() || !m_PictureFileName.empty(); }

  // Reads the picture named by PictureFileName when the picture is empty. A missing file
  // empties the picture, clears PictureFileName and fails with "Could not open file: %s".
  TGLBitmap32 *AcquireBitmap32() override;

  // The input box (materials/image_dialogs.h) with the current name.
  bool EditImage() override;
  // Writes a link file: the file holds PictureFileName and nothing else.
  void SaveImageToFile(const std::string &fileName) override;
  // A file of 512 bytes or more is the picture itself; a smaller one without a byte 0 is a
  // link file whose text names the picture; any other names itself. A missing file gives an
  // empty PictureFileName.
  void LoadImageFromFile(const std::string &fileName) override;
  // Empties the picture and the cached bitmap, then marks the texture's image pending.
  void InvalidateImage() override;

  // From another TGLPicFileImage: its PictureFileName only. Otherwise as TGLPictureImage.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;

  const std::string &PictureFileName() const { return m_PictureFileName; }
  void SetPictureFileName(const std::string &name);

private:
  std::string m_PictureFileName;
};
