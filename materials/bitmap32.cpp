/*
 * Converts platform pictures into TGLBitmap32's bottom-up RGBA buffer and uploads that buffer to
 * the bound texture. Assign sends each source either to a direct row copy or through a temporary
 * 24-bit bitmap. Both paths end in CopyRows, which reverses the first three bytes of each pixel
 * and flips the row order. The Alpha methods rewrite only every fourth byte, and UploadAsTexture
 * resizes the buffer to the GL size before sending it.
 */
#include "materials/bitmap32.h"

#include "geometry/gl_state_cache.h"
#include "opengl/opengl_error.h"
#include "pictures/bitmap.h"
#include "platform/exception.h"

#include <algorithm>
#include <cstring>

void TGLBitmap32::Assign(const TPersistent *source) {
  if (!source) {
    m_Data.clear();
    // shrink_to_fit releases the memory, not just the contents.
    m_Data.shrink_to_fit();
    m_Width = m_Height = 0;
  } else if (const auto *other = dynamic_cast<const TGLBitmap32 *>(source)) {
    if (other != this) {
      m_Data = other->m_Data;
      m_Width = other->m_Width;
      m_Height = other->m_Height;
    }
  } else if (const auto *graphic = dynamic_cast<const TGraphic *>(source)) {
    const auto *bitmap = dynamic_cast<const TBitmap *>(graphic);
    if (bitmap && bitmap->Width() % 4 == 0) {
      if (bitmap->PixelFormat() == TPixelFormat::pf24bit)
        return CopyFrom24BitBitmap(*bitmap);
      return CopyFrom32BitBitmap(*bitmap);
    }
    // Rows of a 24-bit bitmap are only copied at widths that are multiples of 4, so any other
    // width is stretched to the next one up.
    const int width = graphic->Width();
    TBitmap temporary;
    temporary.SetPixelFormat(TPixelFormat::pf24bit);
    if (width % 4 == 0) {
      temporary.SetSize(width, graphic->Height());
      temporary.Draw(0, 0, *graphic);
    } else {
      // Rounds up to the next multiple of 4: a width of 10 becomes 10 / 4 * 4 + 4 = 12, and the
      // picture is stretched across it.
      temporary.SetSize(width / 4 * 4 + 4, graphic->Height());
      temporary.StretchDraw(0, 0, temporary.Width(), temporary.Height(), *graphic);
    }
    CopyFrom24BitBitmap(temporary);
  } else {
    TPersistent::Assign(source);
  }
}

void TGLBitmap32::CopyFrom24BitBitmap(const TBitmap &bitmap) {
  Assert(bitmap.PixelFormat() == TPixelFormat::pf24bit, "Assertion failure", "GLGraphics", 223);
  Assert(bitmap.Width() % 4 == 0, "Assertion failure", "GLGraphics", 224);
  CopyRows(bitmap, 3);
}

void TGLBitmap32::CopyFrom32BitBitmap(const TBitmap &bitmap) {
  Assert(bitmap.PixelFormat() == TPixelFormat::pf32bit, "Assertion failure", "GLGraphics", 249);
  Assert(bitmap.Width() % 4 == 0, "Assertion failure", "GLGraphics", 250);
  CopyRows(bitmap, 4);
}

void TGLBitmap32::CopyRows(const TBitmap &bitmap, int bytesPerPixel) {
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  // Zero-filled at 4 bytes per pixel whatever the source depth; a 3-by-2 bitmap needs 24 bytes.
  m_Data.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  m_Width = width;
  m_Height = height;
  for (int i = 0; i < height; ++i) {
    const uint8_t *source = bitmap.ScanLine(i);
    uint8_t *target = m_Data.data() + static_cast<size_t>(height - 1 - i) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; ++x, source += bytesPerPixel, target += 4) {
      // The source pixel's first and third bytes trade places, giving red, green, blue order.
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
      target[3] = bytesPerPixel == 4 ? source[3] : 0;
    }
  }
}

void TGLBitmap32::AlphaFromAverage() {
  for (size_t i = 0; i + 3 < m_Data.size(); i += 4)
    m_Data[i + 3] = static_cast<uint8_t>((m_Data[i] + m_Data[i + 1] + m_Data[i + 2]) / 3);
}

void TGLBitmap32::AlphaByColorKey(std::uint32_t color) {
  // Reading from the lowest byte up gives red, green and blue; the top byte is dropped.
  AlphaByColorKey(static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color >> 16));
}

void TGLBitmap32::AlphaByColorKey(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  for (size_t i = 0; i + 3 < m_Data.size(); i += 4)
    m_Data[i + 3] = m_Data[i] == red && m_Data[i + 1] == green && m_Data[i + 2] == blue ? 0 : 255;
}

void TGLBitmap32::AlphaFill(std::uint8_t value) {
  // Starts at index 3 and steps by 4, so only alpha bytes are touched.
  for (size_t i = 3; i < m_Data.size(); i += 4)
    m_Data[i] = value;
}

void TGLBitmap32::AlphaSquareRoot() {
  const auto &table = SqrtAlphaTable();
  // The average of three bytes is at most 765 / 3 = 255, so the table index runs from 0 to 255.
  for (size_t i = 0; i + 3 < m_Data.size(); i += 4)
    m_Data[i + 3] = table[(m_Data[i] + m_Data[i + 1] + m_Data[i + 2]) / 3];
}

void TGLBitmap32::UploadAsTexture(TGLMinFilter minFilter, GLenum internalFormat) const {
  if (m_Data.empty())
    return;
  std::int64_t width = NextPowerOfTwo(m_Width);
  std::int64_t height = NextPowerOfTwo(m_Height);
  GLint maxSize = 0;
  GL.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // When the query reports no positive limit, maxSize stays 0 and no clamp is applied.
  if (maxSize > 0) {
    width = std::min<std::int64_t>(width, maxSize);
    height = std::min<std::int64_t>(height, maxSize);
  }
  const auto w = static_cast<GLint>(width);
  const auto h = static_cast<GLint>(height);

  const void *pixels = m_Data.data();
  std::vector<uint8_t> scaled;
  // Resampled only when the GL size differs; scaled lives until the function returns because
  // pixels may point into it.
  if (w != m_Width || h != m_Height) {
    scaled.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    const GLint error = GL.gluScaleImage(GL_RGBA, m_Width, m_Height, GL_UNSIGNED_BYTE, m_Data.data(), w, h,
                                         GL_UNSIGNED_BYTE, scaled.data());
    if (error != 0)
      throw EOpenGLError(GLUErrorText(error));
    pixels = scaled.data();
  }
  // Mipmap filters need every level, which gluBuild2DMipmaps builds; otherwise only level 0 is
  // sent.
  if (IsMipmapFilter(minFilter)) {
    const GLint error = GL.gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(internalFormat), w, h, GL_RGBA,
                                             GL_UNSIGNED_BYTE, pixels);
    if (error != 0)
      throw EOpenGLError(GLUErrorText(error));
  } else {
    GL.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  }
}
