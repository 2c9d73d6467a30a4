// A multisampled framebuffer object for an off-screen context: drawing goes into colour and
// depth renderbuffers of several samples a pixel (smooth edges), and reading resolves them into
// a one-sample colour renderbuffer first. Mesa's pbuffers offer multisampled configs whose
// samples are never resolved on llvmpipe, so the samples live here instead.
//
// The few framebuffer entry points are looked up through eglGetProcAddress when the first one
// is made (OpenGL 3.0 or ARB_framebuffer_object); every call needs the context current.
#pragma once

#include <cstdint>

class TMultisampleFramebuffer {
public:
  TMultisampleFramebuffer() = default;
  ~TMultisampleFramebuffer() = default;
  TMultisampleFramebuffer(const TMultisampleFramebuffer &) = delete;
  TMultisampleFramebuffer &operator=(const TMultisampleFramebuffer &) = delete;

  // The most samples a pixel the current context offers; 0 without framebuffer objects.
  static int MaxSamples();

  // Makes the renderbuffers (colour with alpha, depth, and stencil when asked) and binds the
  // framebuffer for drawing. False when the entry points are missing or the framebuffer is
  // incomplete. Without stencil the depth buffer is cleared whole: llvmpipe clears a combined
  // depth-stencil buffer's depth alone value by value, several times slower.
  bool Create(int width, int height, int samples, bool stencil);
  // Resolves the samples and binds the result for glReadPixels; BindForDrawing binds back.
  void BindForReading();
  void BindForDrawing();
  // Gives the objects back; the context must be current. Safe to call twice.
  void Delete();
  bool Created() const { return m_Framebuffers[0] != 0; }

private:
  int m_Width = 0;
  int m_Height = 0;
  // Multisampled, resolved.
  std::uint32_t m_Framebuffers[2] = {0, 0};
  // Multisampled colour, multisampled depth (with stencil), resolved colour.
  std::uint32_t m_Renderbuffers[3] = {0, 0, 0};
};
