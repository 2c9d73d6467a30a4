// Fixtures of the texture and image tests: an owner that counts the changes reaching it, a
// scratch folder of real files, small bitmaps with known pixels, and a stub OpenGL table whose
// glGenTextures hands out names.
#pragma once

#include "components/scoped_flag.h"
#include "geometry/update_able.h"
#include "opengl/implementation_flags.h"
#include "pictures/bitmap.h"
#include "tests/support/recording_gl.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// Stands in for the material: counts the reports that climb out of a texture.
class TCountingOwner : public TGLUpdateAbleObject {
public:
  TCountingOwner() : TGLUpdateAbleObject(nullptr) {}
  void ReportChange(TPersistent *) override { ++Reports; }
  int Reports = 0;
};

// A bitmap whose pixel (x, y) - y counted from the top - is (R, G, B) = (x * 8 + 1, y * 8 + 2,
// 200) in the given format, alpha x + y where there is one.
inline std::unique_ptr<TBitmap> PatternBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf24bit) {
  auto result = std::make_unique<TBitmap>();
  TBitmap &bitmap = *result;
  bitmap.SetPixelFormat(format);
  bitmap.SetSize(width, height);
  const int bpp = bitmap.BytesPerPixel();
  for (int y = 0; y < height; ++y) {
    std::uint8_t *row = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      row[x * bpp + 0] = 200;
      row[x * bpp + 1] = static_cast<std::uint8_t>(y * 8 + 2);
      row[x * bpp + 2] = static_cast<std::uint8_t>(x * 8 + 1);
      if (bpp == 4)
        row[x * bpp + 3] = static_cast<std::uint8_t>(x + y);
    }
  }
  return result;
}

// A stub OpenGL table with GL_MAX_TEXTURE_SIZE 1024 and a glGenTextures that hands out 7, 8, ...
// (0 once ZeroNames is set); both extension flags the texture asks are cleared.
class StubGLTest : public testing::Test {
protected:
  StubGLTest() {
    m_Recording.SetQueryValues(GL_MAX_TEXTURE_SIZE, {1024});
    GL.glGenTextures = &GenTextures;
    s_NextName = 7;
  }

  static void GenTextures(GLsizei count, GLuint *names) {
    for (GLsizei i = 0; i < count; ++i)
      names[i] = s_NextName == 0 ? 0 : s_NextName++;
  }

  RecordingGL m_Recording;
  TScopedFlag m_Compression{GL_ARB_texture_compression, false};
  TScopedFlag m_Anisotropy{GL_EXT_texture_filter_anisotropic, false};
  static inline GLuint s_NextName = 7;
};
