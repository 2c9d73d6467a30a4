// TPicture: a holder for at most one graphic, loaded and saved by file name.
//
// The picture owns its graphic. Every change of the graphic - loading, assigning, clearing,
// or a change the graphic itself reports - raises the picture's OnChange, with the picture
// as sender; an owner such as a texture image listens there to drop what it derived from
// the old pixels.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pictures/bitmap.h"
#include "pictures/graphic.h"

class TPicture : public TPersistent {
public:
  TPicture() = default;

  // The graphic held, or nullptr when the picture is empty.
  TGraphic *Graphic() const { return m_Graphic.get(); }
  // Holds a copy of graphic (nullptr empties the picture).
  void SetGraphic(const TGraphic *graphic);
  // The graphic as a bitmap; an empty picture first gets a new, empty bitmap.
  TBitmap &Bitmap();

  // 0 when the picture is empty.
  int Width() const { return m_Graphic ? m_Graphic->Width() : 0; }
  int Height() const { return m_Graphic ? m_Graphic->Height() : 0; }

  // The file's extension chooses the graphic (see TBitmap::LoadFromFile). On failure the
  // exception passes on and the picture keeps the graphic it held, without OnChange.
  void LoadFromFile(const std::string &fileName);
  // Saves the graphic in the format the extension names; an empty picture raises
  // EInvalidGraphic.
  void SaveToFile(const std::string &fileName) const;
  // Empties the picture.
  void Clear() { SetGraphic(nullptr); }

  // From another picture or a graphic (copied), or nullptr (empties); anything else raises
  // EConvertError.
  void Assign(const TPersistent *source) override;

  std::function<void(TPersistent *sender)> OnChange;

private:
  void Hold(std::unique_ptr<TGraphic> graphic);
  void Changed();

  std::unique_ptr<TGraphic> m_Graphic;
};
