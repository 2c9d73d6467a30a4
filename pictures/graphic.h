// TGraphic: a picture held in memory, the base of every graphic a TPicture can hold.
//
// A graphic is a value object owned by whoever created it (usually a TPicture). It knows its
// size, loads and saves itself by file name, can copy itself, and raises OnChange whenever its
// content or size changes, so that an owner can pass the change on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "components/component.h"
#include "platform/exception.h"

// A file that is not a picture of a kind we read, or that breaks its own format.
class EInvalidGraphic : public Exception {
public:
  using Exception::Exception;
};

// The file formats the picture layer reads (all of them) and writes (all but GIF).
enum class TGraphicFormat : uint8_t { gfBmp, gfPng, gfJpeg, gfTga, gfGif };

// The format that a file name's extension stands for, compared without regard to case;
// nothing for an extension that names no picture format.
std::optional<TGraphicFormat> GraphicFormatFromFileName(const std::string &fileName);
// "BMP", "PNG", "JPEG", "TGA", "GIF".
const char *GraphicFormatName(TGraphicFormat format);

class TBitmap;

class TGraphic : public TPersistent {
public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  bool Empty() const { return Width() <= 0 || Height() <= 0; }

  // Loading is all or nothing: when it fails the graphic keeps what it held before.
  virtual void LoadFromFile(const std::string &fileName) = 0;
  virtual void SaveToFile(const std::string &fileName) const = 0;

  // A new graphic of the same class holding the same picture (OnChange not copied).
  virtual std::unique_ptr<TGraphic> Clone() const = 0;

  // Paints this graphic into the rectangle (x, y, width, height) of the target, scaled to
  // fit; parts outside the target are clipped.
  virtual void DrawOnto(TBitmap &target, int x, int y, int width, int height) const = 0;

  // Raises OnChange. Code that wrote pixels directly calls it when it is done.
  void Changed();

  std::function<void(TPersistent *sender)> OnChange;
};
