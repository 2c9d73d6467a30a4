/*
 * Maps a requested pixel-format descriptor onto a GLX visual for window device contexts or an EGL
 * pbuffer config for memory device contexts, and turns the match into a format number through
 * PixelFormatNumber. ChoosePixelFormat finds the match, SetPixelFormat binds it to the
 * device-context record (creating the pbuffer surface for off-screen contexts), and
 * DescribePixelFormat reads the real attributes back from the visual or config. Window formats
 * keep only display, screen and visual id, so describing one fetches the visual from X again and
 * frees it. Failures record a reason through SetLastGLPlatformError or SetLastEGLError and return
 * 0, nullptr or false.
 */
#include "platform/pixel_format.h"

#include "opengl/entry_points.h"
#include "platform/gl_error.h"
#include "platform/gl_registry.h"

#include <EGL/egl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <initializer_list>
#include <vector>

namespace {

// Depths tried in turn: the closest existing format wins, as the descriptor asks for 32.
constexpr int DepthFallbacks[] = {32, 24, 16};

// Bits per colour channel asked of GLX and EGL: a third of the colour bits, capped at 8, so 24 or
// 32 colour bits give 8 and 16 give 5.
int ChannelBits(const TPixelFormatDescriptor &descriptor) { return std::min(8, descriptor.cColorBits / 3); }

// The depth for one fallback step never exceeds what the descriptor asks: a request for 24 bits
// tries 24, 24, 16, and a request for 0 stays 0 at every step.
int Depth(const TPixelFormatDescriptor &descriptor, int fallback) {
  return std::min<int>(descriptor.cDepthBits, fallback);
}

// GLX and EGL levels: an overlay plane lies above the main plane (1), an underlay below it (-1).
int Layer(const TPixelFormatDescriptor &descriptor) {
  return descriptor.iLayerType == PFD_OVERLAY_PLANE ? 1 : descriptor.iLayerType == PFD_UNDERLAY_PLANE ? -1 : 0;
}

// glXChooseVisual attributes; `optional` adds what Mesa may lack (stereo, aux buffers, accum).
std::vector<int> VisualAttributes(const TPixelFormatDescriptor &descriptor, int depth, bool optional) {
  const int channel = ChannelBits(descriptor);
  // Key and value pairs, except GLX_RGBA, GLX_DOUBLEBUFFER and GLX_STEREO, which are flags without
  // a value; the list must end with None.
  std::vector<int> attributes = {
      GLX_RGBA,       GLX_RED_SIZE, channel,          GLX_GREEN_SIZE,          channel,   GLX_BLUE_SIZE,    channel,
      GLX_DEPTH_SIZE, depth,        GLX_STENCIL_SIZE, descriptor.cStencilBits, GLX_LEVEL, Layer(descriptor)};
  if (descriptor.dwFlags & PFD_DOUBLEBUFFER)
    attributes.push_back(GLX_DOUBLEBUFFER);
  if (optional) {
    if (descriptor.dwFlags & PFD_STEREO)
      attributes.push_back(GLX_STEREO);
    if (descriptor.cAuxBuffers > 0)
      attributes.insert(attributes.end(), {GLX_AUX_BUFFERS, descriptor.cAuxBuffers});
    if (descriptor.cAccumBits > 0) {
      // A quarter of the accumulation bits per colour channel, capped at 16: 64 bits give 16 each,
      // 32 give 8; no accumulation alpha is asked.
      const int accum = std::min(16, descriptor.cAccumBits / 4);
      attributes.insert(attributes.end(),
                        {GLX_ACCUM_RED_SIZE, accum, GLX_ACCUM_GREEN_SIZE, accum, GLX_ACCUM_BLUE_SIZE, accum});
    }
  }
  attributes.push_back(None);
  return attributes;
}

XVisualInfo *ChooseVisual(_XDisplay *display, int screen, const TPixelFormatDescriptor &descriptor) {
  if (!GL.glXChooseVisual) {
    SetLastGLPlatformError(ELIBACC, "The GL library (libGL.so.1) is not loaded.");
    return nullptr;
  }
  // Every depth is tried with the optional attributes before they are dropped, so a request loses
  // depth before it loses stereo, aux buffers or accumulation; the first visual found is returned
  // and the caller frees it with XFree.
  for (bool optional : {true, false}) {
    for (int fallback : DepthFallbacks) {
      std::vector<int> attributes = VisualAttributes(descriptor, Depth(descriptor, fallback), optional);
      if (void *visual = GL.glXChooseVisual(display, screen, attributes.data()))
        return static_cast<XVisualInfo *>(visual);
    }
  }
  SetLastGLPlatformError(ENOENT, "No GLX visual matches the pixel format.");
  return nullptr;
}

XVisualInfo *VisualOfFormat(const TGLPixelFormatRecord &format) {
  XVisualInfo pattern{};
  pattern.visualid = format.visualId;
  pattern.screen = format.screen;
  int count = 0;
  // The format record keeps no XVisualInfo, so the visual is looked up again by id and screen; the
  // caller frees the result with XFree.
  XVisualInfo *visual = XGetVisualInfo(format.display, VisualIDMask | VisualScreenMask, &pattern, &count);
  if (!visual)
    SetLastGLPlatformError(ENOENT, "The visual of the pixel format no longer exists.");
  return visual;
}

int ChooseConfig(const TPixelFormatDescriptor &descriptor, bool alpha) {
  void *display = OffscreenDisplay();
  if (!display)
    return 0;
  const int channel = ChannelBits(descriptor);
  // Each depth step asks for a pbuffer-capable OpenGL config; a step with no match moves on to the
  // next depth, while a failing eglChooseConfig ends the search at once.
  for (int fallback : DepthFallbacks) {
    // EGL treats these sizes as minimums, so an alpha size of 0 still admits configs that have
    // alpha.
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_COLOR_BUFFER_TYPE,
                                 EGL_RGB_BUFFER,
                                 EGL_RED_SIZE,
                                 channel,
                                 EGL_GREEN_SIZE,
                                 channel,
                                 EGL_BLUE_SIZE,
                                 channel,
                                 EGL_DEPTH_SIZE,
                                 Depth(descriptor, fallback),
                                 EGL_STENCIL_SIZE,
                                 descriptor.cStencilBits,
                                 EGL_LEVEL,
                                 Layer(descriptor),
                                 EGL_ALPHA_SIZE,
                                 alpha ? 8 : 0,
                                 EGL_NONE};
    // Only the first 64 candidates are seen by the preference loop below.
    EGLConfig configs[64];
    EGLint count = 0;
    if (!GL.eglChooseConfig(display, attributes, configs, 64, &count)) {
      SetLastEGLError("eglChooseConfig");
      return 0;
    }
    if (count == 0)
      continue;
    // EGL sorts deeper colour first; prefer the channel size that was asked for.
    EGLConfig chosen = configs[0];
    for (EGLint i = 0; i < count; ++i) {
      EGLint red = 0;
      GL.eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &red);
      // When no candidate has exactly the asked channel size, configs[0] is kept.
      if (red == channel) {
        chosen = configs[i];
        break;
      }
    }
    TGLPixelFormatRecord record;
    record.offscreen = true;
    record.config = chosen;
    EGLint id = 0;
    GL.eglGetConfigAttrib(display, chosen, EGL_CONFIG_ID, &id);
    record.configId = id;
    return PixelFormatNumber(record);
  }
  SetLastGLPlatformError(ENOENT, "No EGL config matches the pixel format.");
  return 0;
}

// Bit position of a mask's lowest set bit: 0xFF0000 gives 16; an empty mask gives 0.
std::uint8_t Shift(unsigned long mask) { return mask ? static_cast<std::uint8_t>(std::countr_zero(mask)) : 0; }

void DescribeVisual(const TGLPixelFormatRecord &format, TPixelFormatDescriptor &descriptor) {
  XVisualInfo *visual = VisualOfFormat(format);
  // Without the visual the descriptor keeps what DescribePixelFormat put in it, and the call still
  // reports the format.
  if (!visual)
    return;
  auto config = [&](int attribute) {
    int result = 0;
    GL.glXGetConfig(format.display, visual, attribute, &result);
    return result;
  };
  // Each value is cut to the descriptor's 8-bit fields.
  auto value = [&](int attribute) { return static_cast<std::uint8_t>(config(attribute)); };
  descriptor.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW;
  if (value(GLX_DOUBLEBUFFER))
    descriptor.dwFlags |= PFD_DOUBLEBUFFER;
  if (value(GLX_STEREO))
    descriptor.dwFlags |= PFD_STEREO;
  descriptor.cColorBits = value(GLX_BUFFER_SIZE);
  descriptor.cRedBits = value(GLX_RED_SIZE);
  descriptor.cGreenBits = value(GLX_GREEN_SIZE);
  descriptor.cBlueBits = value(GLX_BLUE_SIZE);
  descriptor.cAlphaBits = value(GLX_ALPHA_SIZE);
  descriptor.cRedShift = Shift(visual->red_mask);
  descriptor.cGreenShift = Shift(visual->green_mask);
  descriptor.cBlueShift = Shift(visual->blue_mask);
  descriptor.cAccumRedBits = value(GLX_ACCUM_RED_SIZE);
  descriptor.cAccumGreenBits = value(GLX_ACCUM_GREEN_SIZE);
  descriptor.cAccumBlueBits = value(GLX_ACCUM_BLUE_SIZE);
  descriptor.cAccumAlphaBits = value(GLX_ACCUM_ALPHA_SIZE);
  descriptor.cAccumBits = static_cast<std::uint8_t>(descriptor.cAccumRedBits + descriptor.cAccumGreenBits +
                                                    descriptor.cAccumBlueBits + descriptor.cAccumAlphaBits);
  descriptor.cDepthBits = value(GLX_DEPTH_SIZE);
  descriptor.cStencilBits = value(GLX_STENCIL_SIZE);
  descriptor.cAuxBuffers = value(GLX_AUX_BUFFERS);
  const int level = config(GLX_LEVEL);
  // Any positive level is an overlay and any negative one an underlay, the inverse of Layer.
  descriptor.iLayerType = level == 0 ? PFD_MAIN_PLANE : level > 0 ? PFD_OVERLAY_PLANE : PFD_UNDERLAY_PLANE;
  XFree(visual);
}

void DescribeConfig(const TGLPixelFormatRecord &format, TPixelFormatDescriptor &descriptor) {
  void *display = OffscreenDisplay();
  auto value = [&](EGLint attribute) {
    EGLint result = 0;
    GL.eglGetConfigAttrib(display, format.config, attribute, &result);
    return static_cast<std::uint8_t>(result);
  };
  // Pbuffer configs are described as bitmap targets; shifts, accumulation, aux buffers and layer
  // type stay at the zeros DescribePixelFormat set.
  descriptor.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_BITMAP;
  descriptor.cColorBits = value(EGL_BUFFER_SIZE);
  descriptor.cRedBits = value(EGL_RED_SIZE);
  descriptor.cGreenBits = value(EGL_GREEN_SIZE);
  descriptor.cBlueBits = value(EGL_BLUE_SIZE);
  descriptor.cAlphaBits = value(EGL_ALPHA_SIZE);
  descriptor.cDepthBits = value(EGL_DEPTH_SIZE);
  descriptor.cStencilBits = value(EGL_STENCIL_SIZE);
}

} // namespace

int ChoosePixelFormat(HDC dc, const TPixelFormatDescriptor &descriptor) {
  const TGLDeviceContextRecord *record = FindDeviceContext(dc);
  if (!record)
    return 0;
  // Memory device contexts get an EGL config carrying the context's alpha flag; any other context
  // gets a GLX visual on its own display and screen.
  if (record->objectType == OBJ_MEMDC)
    return ChooseConfig(descriptor, record->alpha);
  XVisualInfo *visual = ChooseVisual(record->display, record->screen, descriptor);
  if (!visual)
    return 0;
  TGLPixelFormatRecord format;
  format.display = record->display;
  format.screen = record->screen;
  format.visualId = visual->visualid;
  // Only the visual id is kept; the XVisualInfo is freed here and fetched again when the format is
  // described.
  XFree(visual);
  return PixelFormatNumber(format);
}

bool SetPixelFormat(HDC dc, int format, const TPixelFormatDescriptor &) {
  TGLDeviceContextRecord *record = FindDeviceContext(dc);
  const TGLPixelFormatRecord *wanted = FindPixelFormat(format);
  if (!record || !wanted)
    return false;
  // Setting the bound format again succeeds with no side effect, so a repeated call creates no
  // second pbuffer.
  if (record->format == format)
    return true;
  // A context takes one format only, and off-screen formats go only to memory contexts, window
  // formats only to other contexts.
  if (record->format != 0 || wanted->offscreen != (record->objectType == OBJ_MEMDC)) {
    SetLastGLPlatformError(EINVAL, "The device context already has another pixel format.");
    return false;
  }
  if (!wanted->offscreen) {
    // A window gets no surface here: the format is accepted only when the window was made with the
    // format's visual on the same display.
    if (wanted->display != record->display || wanted->visualId != record->visualId) {
      SetLastGLPlatformError(EINVAL, "The window was created with another visual than its pixel format needs; "
                                     "create it with the visual chosen for that format.");
      return false;
    }
    record->format = format;
    return true;
  }
  // The pbuffer takes the memory context's size; the format is stored only after the surface
  // exists, so a failed creation leaves the context unbound and the call can be repeated.
  const EGLint attributes[] = {EGL_WIDTH, record->width, EGL_HEIGHT, record->height, EGL_NONE};
  void *surface = GL.eglCreatePbufferSurface(OffscreenDisplay(), wanted->config, attributes);
  if (surface == EGL_NO_SURFACE) {
    SetLastEGLError("eglCreatePbufferSurface");
    return false;
  }
  record->surface = surface;
  record->format = format;
  return true;
}

int DescribePixelFormat(HDC dc, int format, unsigned size, TPixelFormatDescriptor &descriptor) {
  const TGLPixelFormatRecord *known = FindPixelFormat(format);
  // A size smaller than the 40-byte descriptor is refused.
  if (!FindDeviceContext(dc) || !known || size < sizeof descriptor)
    return 0;
  // Zeroed first, so every field the visual or config does not report reads as 0.
  descriptor = TPixelFormatDescriptor{};
  descriptor.nSize = sizeof descriptor;
  descriptor.nVersion = 1;
  descriptor.iPixelType = PFD_TYPE_RGBA;
  if (known->offscreen)
    DescribeConfig(*known, descriptor);
  else
    DescribeVisual(*known, descriptor);
  return format;
}

int GetPixelFormat(HDC dc) {
  const TGLDeviceContextRecord *record = FindDeviceContext(dc);
  return record ? record->format : 0;
}

// Runs the same search ChoosePixelFormat runs for windows, so a window made with this visual for
// the same descriptor, display and screen passes the visual check in SetPixelFormat.
void *ChooseVisualForPixelFormat(_XDisplay *display, int screen, const TPixelFormatDescriptor &descriptor) {
  return ChooseVisual(display, screen, descriptor);
}

void FreeVisualInfo(void *visualInfo) {
  // A null pointer is ignored, so a failed choose can be passed straight here.
  if (visualInfo)
    XFree(visualInfo);
}
