// A Mesa off-screen rendering context for tests that look at pixels: a square pbuffer,
// made and activated on construction, deactivated, destroyed and released on destruction.
#pragma once

#include "opengl/binding.h"
#include "platform/device_context.h"
#include "platform/exception.h"
#include "platform/gl_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

class OffscreenContext {
public:
  explicit OffscreenContext(int size, int stencilBits = 0) : m_Size(size) {
    if (!EnsureOpenGLLoaded())
      throw Exception("the OpenGL libraries cannot be loaded");
    m_DC = CreateOffscreenDC(size, size);
    if (m_DC == HDC{})
      throw LastGLPlatformError();
    m_RC = MakeRenderingContext(m_DC, {}, 32, stencilBits, 0, 0, 0);
    ActivateRenderingContext(m_DC, m_RC);
  }
  ~OffscreenContext() {
    while (ActivationCount() > 0)
      DeactivateRenderingContext();
    if (m_RC != HGLRC{})
      DestroyRenderingContext(m_RC);
    ReleaseDC(m_DC);
  }
  OffscreenContext(const OffscreenContext &) = delete;
  OffscreenContext &operator=(const OffscreenContext &) = delete;

  HDC DC() const { return m_DC; }
  HGLRC RC() const { return m_RC; }
  int Size() const { return m_Size; }

  // The viewport over the whole surface, identity projection and modelview.
  void ResetView() const {
    GL.glViewport(0, 0, m_Size, m_Size);
    GL.glMatrixMode(GL_PROJECTION);
    GL.glLoadIdentity();
    GL.glMatrixMode(GL_MODELVIEW);
    GL.glLoadIdentity();
  }

  // RGBA bytes of the whole surface, bottom row first.
  std::vector<std::uint8_t> ReadPixels() const {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(m_Size) * m_Size * 4);
    GL.glFinish();
    GL.glReadPixels(0, 0, m_Size, m_Size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

private:
  int m_Size;
  HDC m_DC{};
  HGLRC m_RC{};
};

// A test suite whose tests share one current context of Size x Size pixels.
template <int Size> class OffscreenSuite : public ::testing::Test {
protected:
  static void SetUpTestSuite() { context = std::make_unique<OffscreenContext>(Size); }
  static void TearDownTestSuite() { context.reset(); }

  static inline std::unique_ptr<OffscreenContext> context;
};
