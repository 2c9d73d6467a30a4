// A rendering context on a real X window (GLX), run under Xvfb: the window is created with the
// visual chosen for the context's pixel format, as the viewer does.
#include "opengl/binding.h"

#include "platform/gl_context.h"

#include <gtest/gtest.h>

#include <array>

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Opens the X display and loads OpenGL before each test. On teardown it undoes, in reverse order,
// whatever the test got to: current contexts, then the window, its colormap and the display.
class GLXWindow : public testing::Test {
protected:
  void SetUp() override {
    m_Display = XOpenDisplay(nullptr);
    ASSERT_NE(m_Display, nullptr) << "run under xvfb-run -a";
    ASSERT_TRUE(EnsureOpenGLLoaded());
  }
  void TearDown() override {
    // Deactivates until the count is zero. A test stopped by a failed assertion while its context
    // was current then leaves none current when its window is destroyed.
    while (ActivationCount() > 0)
      DeactivateRenderingContext();
    if (m_Window)
      XDestroyWindow(m_Display, m_Window);
    if (m_Colormap)
      XFreeColormap(m_Display, m_Colormap);
    if (m_Display)
      XCloseDisplay(m_Display);
  }

  Window CreateWindow(const XVisualInfo &visual) {
    // A window whose visual may differ from the root's default needs its own colormap for that
    // visual and an explicit border pixel (zero here, from the cleared attributes). Without them,
    // Xlib's XCreateWindow fails with BadMatch.
    m_Colormap = XCreateColormap(m_Display, RootWindow(m_Display, visual.screen), visual.visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = m_Colormap;
    m_Window = XCreateWindow(m_Display, RootWindow(m_Display, visual.screen), 0, 0, 64, 64, 0, visual.depth,
                             InputOutput, visual.visual, CWColormap | CWBorderPixel, &attributes);
    XMapWindow(m_Display, m_Window);
    // Waits until the server has created and mapped the window, so the context is made on a window
    // that exists.
    XSync(m_Display, False);
    return m_Window;
  }

  Display *m_Display = nullptr;
  Window m_Window = 0;
  Colormap m_Colormap = 0;
};

TEST_F(GLXWindow, ClearsTheBackBufferAndSwaps) {
  using enum TContextCreateOption;
  auto *visual = static_cast<XVisualInfo *>(
      ChooseVisualForRenderingContext(m_Display, DefaultScreen(m_Display), {ccDoubleBuffer}, 32, 8, 0, 0));
  ASSERT_NE(visual, nullptr);
  const Window window = CreateWindow(*visual);
  FreeVisualInfo(visual);

  const HDC dc = CreateWindowDC(m_Display, window);
  ASSERT_EQ(GetObjectType(dc), OBJ_DC);
  const HGLRC rc = MakeRenderingContext(dc, {ccDoubleBuffer}, 32, 8, 0, 0, 0);
  TPixelFormatDescriptor described{};
  DescribePixelFormat(dc, GetPixelFormat(dc), sizeof described, described);
  EXPECT_TRUE(described.dwFlags & PFD_DRAW_TO_WINDOW);
  EXPECT_TRUE(described.dwFlags & PFD_DOUBLEBUFFER);
  EXPECT_GE(described.cStencilBits, 8);

  ActivateRenderingContext(dc, rc);
  EXPECT_TRUE(GLVersion11);
  GL.glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  GL.glClear(GL_COLOR_BUFFER_BIT);
  std::array<GLubyte, 4> pixel{};
  // Reads the back buffer before swapping, because its contents after a swap are undefined; (32,
  // 32) is the middle of the 64x64 window.
  GL.glReadBuffer(GL_BACK);
  GL.glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[1], 255);
  EXPECT_TRUE(SwapBuffers(dc));
  DeactivateRenderingContext();

  DestroyRenderingContext(rc);
  ReleaseDC(dc);
}

TEST_F(GLXWindow, AWindowWithAnotherVisualIsRefused) {
  // The window gets the double-buffered visual; the context below asks for a single buffer.
  auto *doubleBuffered = static_cast<XVisualInfo *>(ChooseVisualForRenderingContext(
      m_Display, DefaultScreen(m_Display), {TContextCreateOption::ccDoubleBuffer}, 32, 8, 0, 0));
  ASSERT_NE(doubleBuffered, nullptr);
  const Window window = CreateWindow(*doubleBuffered);
  FreeVisualInfo(doubleBuffered);

  const HDC dc = CreateWindowDC(m_Display, window);
  try {
    // Passes no double-buffer option, so the pixel format asked for does not match this window's
    // visual and the call is expected to throw.
    MakeRenderingContext(dc, {}, 32, 0, 0, 0, 0);
    ADD_FAILURE() << "no error";
  } catch (const EOSError &e) {
    EXPECT_NE(e.Message().find("another visual"), std::string::npos) << e.Message();
  }
  ReleaseDC(dc);
}

} // namespace
