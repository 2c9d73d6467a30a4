#include "materials/stored_picture.h"

#include "components/filer.h"
#include "pictures/bitmap.h"

namespace {

// Names the source in the picture layer's messages.
constexpr const char *kSourceName = "picture data of a description";

} // namespace

void TGLStoredPicture::DefineProperties(TFiler &filer) {
  TPicture::DefineProperties(filer);
  // Every graphic a picture holds is a TBitmap (the picture layer decodes each format into one).
  const auto *bitmap = dynamic_cast<const TBitmap *>(Graphic());
  filer.DefineBinaryProperty(
      "Data",
      [this](std::span<const uint8_t> data) {
        // Decoded aside first, so that bad data leave the picture untouched.
        TBitmap decoded;
        decoded.LoadFromMemory(data.data(), data.size(), TGraphicFormat::gfPng, kSourceName);
        SetGraphic(&decoded);
      },
      [bitmap](std::vector<uint8_t> &data) { data = bitmap->SaveToMemory(TGraphicFormat::gfPng, kSourceName); },
      bitmap && !bitmap->Empty());
}
