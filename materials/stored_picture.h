// TGLStoredPicture: the picture of a persistent texture image, which carries its pixels inside
// component descriptions.
//
// Owned by its image like any TPicture. The graphic is written as the binary property "Data"
// holding a PNG file (lossless, and it keeps an alpha channel), so that a written and re-read
// image shows the same pixels; an empty picture writes nothing. Reading "Data" replaces the
// graphic, which raises OnChange as loading a file does; data that is not a valid PNG are
// refused with the picture layer's EInvalidGraphic and leave the picture as it was.
#pragma once

#include "pictures/picture.h"

class TGLStoredPicture : public TPicture {
public:
  void DefineProperties(TFiler &filer) override;
};
