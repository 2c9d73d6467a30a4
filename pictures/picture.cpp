/*
 * Keeps one graphic inside a picture and passes its changes on: every path that replaces the
 * graphic goes through Hold, which points the new graphic's OnChange at the picture and then
 * raises the picture's own OnChange.
 */
#include "pictures/picture.h"

#include "platform/file_path.h"

void TPicture::SetGraphic(const TGraphic *graphic) { Hold(graphic ? graphic->Clone() : nullptr); }

TBitmap &TPicture::Bitmap() {
  // Anything that is not a bitmap, including no graphic at all, is replaced by a new empty bitmap,
  // which raises OnChange.
  if (auto *bitmap = dynamic_cast<TBitmap *>(m_Graphic.get()))
    return *bitmap;
  // TBitmap is the only graphic kind today, so this path starts an empty picture.
  Hold(std::make_unique<TBitmap>());
  return static_cast<TBitmap &>(*m_Graphic);
}

void TPicture::LoadFromFile(const std::string &fileName) {
  // The new bitmap is held only after its load returns, so a throw leaves the old graphic in place
  // and raises nothing.
  auto graphic = std::make_unique<TBitmap>();
  graphic->LoadFromFile(fileName);
  Hold(std::move(graphic));
}

void TPicture::SaveToFile(const std::string &fileName) const {
  if (!m_Graphic)
    throw EInvalidGraphic("Cannot save picture \"" + NativePath(fileName) + "\": the picture is empty");
  m_Graphic->SaveToFile(fileName);
}

void TPicture::Assign(const TPersistent *source) {
  if (!source)
    SetGraphic(nullptr);
  else if (const auto *picture = dynamic_cast<const TPicture *>(source))
    SetGraphic(picture->Graphic());
  else if (const auto *graphic = dynamic_cast<const TGraphic *>(source))
    SetGraphic(graphic);
  else
    TPersistent::Assign(source);
}

void TPicture::Hold(std::unique_ptr<TGraphic> graphic) {
  m_Graphic = std::move(graphic);
  if (m_Graphic)
    m_Graphic->OnChange = [this](TPersistent *) { Changed(); };
  // Raised on emptying too, so listeners also hear when the graphic goes away.
  Changed();
}

void TPicture::Changed() {
  if (OnChange)
    OnChange(this);
}
