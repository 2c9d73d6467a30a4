/*
 * Provides two texture image kinds on a shared picture base. TGLPictureImage wraps a TPicture and
 * converts it on demand into a cached 32-bit bitmap; a picture change invalidates the image unless
 * a TPictureSilence is alive. TGLPersistentImage stores the picture itself as a published object.
 * TGLPicFileImage stores only a file name and loads that file when the bitmap is first needed.
 * Both classes are registered as texture image classes during static initialisation.
 */
#include "materials/picture_image.h"

#include "components/properties.h"
#include "components/store_and_report.h"
#include "geometry/file_helpers.h"
#include "materials/image_dialogs.h"
#include "materials/stored_picture.h"
#include "platform/file_path.h"

#include <filesystem>
#include <system_error>

namespace {

bool FileExists(const std::string &fileName) {
  std::error_code error;
  // With the error_code overload, a path that cannot be checked reads as missing instead of
  // throwing.
  return std::filesystem::exists(NativePath(fileName), error);
}

// This builds the exception but does not throw it; each caller throws the result.
EAssertionFailed CouldNotOpenFile(const std::string &fileName, int line) {
  return AssertionFailure("Could not open file: " + fileName, "GLTexture", line);
}

// Link files are short texts; anything this long is taken for the picture itself.
constexpr std::int64_t LinkFileSizeLimit = 512;

// The two picture images are the texture image classes every texture knows from the start.
const bool ImageClassesRegistered = [] {
  RegisterGLTextureImageClass<TGLPersistentImage>();
  RegisterGLTextureImageClass<TGLPicFileImage>();
  return true;
}();

} // namespace

// --- TGLPictureImage ---

TGLPictureImage::TPictureSilence::TPictureSilence(TGLPictureImage &image) : m_Image(image) {
  // A counter rather than a flag, so silences can nest.
  ++m_Image.m_PictureSilence;
}

TGLPictureImage::TPictureSilence::~TPictureSilence() { --m_Image.m_PictureSilence; }

TGLPictureImage::TGLPictureImage(TPersistent *owner) : TGLPictureImage(owner, std::make_unique<TPicture>()) {}

TGLPictureImage::TGLPictureImage(TPersistent *owner, std::unique_ptr<TPicture> picture)
    : TGLTextureImage(owner), m_Picture(std::move(picture)) {
  // Any outside change to the picture drops the image, except while this image changes the picture
  // itself under a silence.
  m_Picture->OnChange = [this](TPersistent *) {
    if (m_PictureSilence == 0)
      InvalidateImage();
  };
}

TGLPictureImage::~TGLPictureImage() {
  // The callback is detached first so that nothing the picture does afterwards reaches this image.
  m_Picture->OnChange = nullptr;
  m_Bitmap32.reset();
}

int TGLPictureImage::ImageHeight() const { return m_Picture->Height(); }

int TGLPictureImage::ImageWidth() const { return m_Picture->Width(); }

TGLBitmap32 *TGLPictureImage::AcquireBitmap32() {
  // The bitmap is built in a local and moved in only after Assign returns, so a failed conversion
  // leaves no half-built cache.
  if (!m_Bitmap32) {
    auto bitmap = std::make_unique<TGLBitmap32>();
    {
      // The silence keeps a change event during conversion from invalidating the image that is
      // being built.
      TPictureSilence silence(*this);
      bitmap->Assign(m_Picture->Graphic());
    }
    m_Bitmap32 = std::move(bitmap);
  }
  return m_Bitmap32.get();
}

void TGLPictureImage::DropBitmap32() { m_Bitmap32.reset(); }

void TGLPictureImage::Assign(const TPersistent *source) {
  // A TGLPicFileImage source is not a TGLPersistentImage, so it falls through to the base Assign
  // unless it is a picture or graphic.
  if (const auto *image = dynamic_cast<const TGLPersistentImage *>(source))
    m_Picture->Assign(&image->Picture());
  else if (dynamic_cast<const TPicture *>(source) || dynamic_cast<const TGraphic *>(source))
    m_Picture->Assign(source);
  else
    TGLTextureImage::Assign(source);
}

// --- TGLPersistentImage ---

TGLPersistentImage::TGLPersistentImage(TPersistent *owner)
    : TGLPictureImage(owner, std::make_unique<TGLStoredPicture>()) {}

std::string TGLPersistentImage::ImageKindName() const { return "Persistent Image"; }

std::string TGLPersistentImage::ImageKindDescription() const {
  return "Image data is stored unchanged, in its own picture format, with the other resources of the "
         "form description, and travels inside the executable at run time.";
}

bool TGLPersistentImage::EditImage() {
  const TImageDialogs &dialogs = ImageDialogs();
  std::string fileName;
  // Returns false when no open dialog is provided or the user cancels it.
  if (!dialogs.OpenPicture || !dialogs.OpenPicture(fileName))
    return false;
  LoadImageFromFile(fileName);
  ReportChange(this);
  return true;
}

void TGLPersistentImage::SaveImageToFile(const std::string &fileName) { Picture().SaveToFile(fileName); }

void TGLPersistentImage::LoadImageFromFile(const std::string &fileName) {
  const std::string name = NeededFileName(fileName);
  if (!FileExists(name)) {
    // The picture is cleared before the throw, so the old image does not survive a failed load.
    Picture().Clear();
    throw CouldNotOpenFile(name, 1562);
  }
  Picture().LoadFromFile(name);
}

void TGLPersistentImage::PublishProperties(TPropertyPublisher &publisher) {
  TGLPictureImage::PublishProperties(publisher);
  publisher.Object("Picture", Picture());
}

// --- TGLPicFileImage ---

TGLPicFileImage::TGLPicFileImage(TPersistent *owner) : TGLPictureImage(owner) {}

std::string TGLPicFileImage::ImageKindName() const { return "PicFile Image"; }

std::string TGLPicFileImage::ImageKindDescription() const { return "Image data is retrieved from a file."; }

TGLBitmap32 *TGLPicFileImage::AcquireBitmap32() {
  // The load happens only while the picture is empty and a name is set; otherwise the cached
  // bitmap path below is used.
  if (ImageWidth() <= 0 && !m_PictureFileName.empty()) {
    // Without the silence, loading would fire OnChange and reach InvalidateImage, which in this
    // class clears the picture just loaded.
    TPictureSilence silence(*this);
    // A copy, since the name is cleared before the exception needs it.
    const std::string fileName = m_PictureFileName;
    if (!FileExists(fileName)) {
      Picture().Clear();
      m_PictureFileName.clear();
      throw CouldNotOpenFile(fileName, 1644);
    }
    try {
      Picture().LoadFromFile(fileName);
    } catch (...) {
      // Forgetting the name makes the failure a single report instead of one per frame, the
      // same outcome as a missing file.
      Picture().Clear();
      m_PictureFileName.clear();
      throw;
    }
  }
  return TGLPictureImage::AcquireBitmap32();
}

bool TGLPicFileImage::EditImage() {
  const TImageDialogs &dialogs = ImageDialogs();
  if (!dialogs.InputBox)
    return false;
  const std::string text = dialogs.InputBox("PicFile Image", "Enter filename", m_PictureFileName);
  // Returns false for an unchanged name, so no invalidation happens.
  if (text == m_PictureFileName)
    return false;
  SetPictureFileName(text);
  return true;
}

void TGLPicFileImage::SaveImageToFile(const std::string &fileName) { WriteTextFile(fileName, m_PictureFileName); }

void TGLPicFileImage::LoadImageFromFile(const std::string &fileName) {
  const std::string name = NeededFileName(fileName);
  // A file of LinkFileSizeLimit bytes or more is taken for the picture itself. A shorter one is
  // read as text naming the picture, unless it holds a NUL byte, in which case the file itself is
  // used. Example: a 20-byte file holding "tex/brick.bmp" sets that text as the name.
  if (FileSizeOrZero(name) >= LinkFileSizeLimit) {
    SetPictureFileName(name);
    return;
  }
  const std::string text = ReadTextFile(name);
  SetPictureFileName(text.find('\0') == std::string::npos ? text : name);
}

void TGLPicFileImage::InvalidateImage() {
  {
    // Clearing the picture under a silence keeps the clear from calling back into InvalidateImage
    // through OnChange.
    TPictureSilence silence(*this);
    Picture().Clear();
    DropBitmap32();
  }
  TGLPictureImage::InvalidateImage();
}

void TGLPicFileImage::Assign(const TPersistent *source) {
  // The name is copied directly, bypassing SetPictureFileName, so no invalidation is triggered
  // here.
  if (const auto *image = dynamic_cast<const TGLPicFileImage *>(source))
    m_PictureFileName = image->m_PictureFileName;
  else
    TGLPictureImage::Assign(source);
}

void TGLPicFileImage::PublishProperties(TPropertyPublisher &publisher) {
  TGLPictureImage::PublishProperties(publisher);
  publisher.Property("PictureFileName", this, &TGLPicFileImage::PictureFileName, &TGLPicFileImage::SetPictureFileName);
}

void TGLPicFileImage::SetPictureFileName(const std::string &name) {
  // The invalidation empties the picture, so the next AcquireBitmap32 loads the new file.
  StoreAndReport(m_PictureFileName, name, [this] { InvalidateImage(); });
}
