// TGLBitmap32: a plain 32-bit RGBA pixel buffer, the form in which a texture uploads an image.
//
// A value object owned by the image that converted it (TGLPictureImage keeps one while a
// texture uploads). Pixels are 4 bytes, red, green, blue, alpha; rows of Width() pixels without
// padding; the FIRST row is the BOTTOM row of the picture, as OpenGL expects texture rows. It
// reports to no one.
#pragma once

#include "components/component.h"
#include "materials/texture_settings.h"
#include "opengl/entry_points.h"

#include <cstdint>
#include <vector>

class TBitmap;

class TGLBitmap32 : public TPersistent {
public:
  TGLBitmap32() = default;

  // nullptr empties; another TGLBitmap32 is copied; a platform graphic is converted (a 24- or
  // 32-bit bitmap whose width is a multiple of 4 directly, anything else through a 24-bit
  // bitmap whose width is rounded up to a multiple of 4). Anything else raises EConvertError.
  void Assign(const TPersistent *source) override;

  // The bitmap must be pf24bit (resp. pf32bit) and its width a multiple of 4, else a failed
  // assertion of unit GLGraphics. Alpha becomes 0 (resp. the source's alpha).
  void CopyFrom24BitBitmap(const TBitmap &bitmap);
  void CopyFrom32BitBitmap(const TBitmap &bitmap);

  // alpha := (red + green + blue) div 3.
  void AlphaFromAverage();
  // alpha := 0 where red, green, blue equal the key's, else 255. The colour form takes a
  // platform colour value, red in its lowest byte.
  void AlphaByColorKey(std::uint32_t color);
  void AlphaByColorKey(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  void AlphaFill(std::uint8_t value);
  // alpha := SqrtAlphaTable[(red + green + blue) div 3].
  void AlphaSquareRoot();

  // Sends the pixels to the bound GL_TEXTURE_2D object at power-of-two size (clamped to
  // GL_MAX_TEXTURE_SIZE), as mipmaps for the mipmap filters, else as level 0. Nothing for an
  // empty bitmap. Needs a current rendering context.
  void UploadAsTexture(TGLMinFilter minFilter, GLenum internalFormat) const;

  std::uint8_t *Data() { return m_Data.data(); }
  const std::uint8_t *Data() const { return m_Data.data(); }
  std::int32_t Width() const { return m_Width; }
  std::int32_t Height() const { return m_Height; }
  std::int32_t DataSize() const { return static_cast<std::int32_t>(m_Data.size()); }
  bool Empty() const { return m_Width == 0 || m_Height == 0; }

private:
  void CopyRows(const TBitmap &bitmap, int bytesPerPixel);

  std::vector<std::uint8_t> m_Data;
  std::int32_t m_Width = 0;
  std::int32_t m_Height = 0;
};
