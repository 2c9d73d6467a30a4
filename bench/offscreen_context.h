// One off-screen rendering context on Mesa (llvmpipe), made on first use and current for the
// whole run of a benchmark that builds display lists.
#pragma once

#include "opengl/binding.h"
#include "platform/device_context.h"
#include "platform/gl_context.h"

#include <cstdlib>
#include <stdexcept>

class TBenchOffscreen {
public:
  TBenchOffscreen() {
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    if (!EnsureOpenGLLoaded())
      throw std::runtime_error("the OpenGL libraries cannot be loaded");
    m_DC = CreateOffscreenDC(64, 64);
    if (m_DC == HDC{})
      throw LastGLPlatformError();
    m_RC = MakeRenderingContext(m_DC, {}, 32, 0, 0, 0, 0);
    ActivateRenderingContext(m_DC, m_RC);
  }
  ~TBenchOffscreen() {
    DeactivateRenderingContext();
    DestroyRenderingContext(m_RC);
    ReleaseDC(m_DC);
  }
  TBenchOffscreen(const TBenchOffscreen &) = delete;
  TBenchOffscreen &operator=(const TBenchOffscreen &) = delete;

private:
  HDC m_DC{};
  HGLRC m_RC{};
};

inline void EnsureBenchContext() { static TBenchOffscreen context; }
