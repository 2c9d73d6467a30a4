/*
 * Gives off-screen contexts multisampled drawing through framebuffer objects whose entry points
 * are fetched once from EGL and kept for the process. Create builds two framebuffers: the first
 * holds multisampled colour and depth (or depth-stencil) renderbuffers and stays bound for
 * drawing, the second holds one single-sample colour renderbuffer. BindForReading blits the first
 * into the second and leaves the second as the read framebuffer, so pixel reads see resolved
 * colour. Delete gives back all five objects and zeroes the names that Created tests.
 */
#include "platform/multisample_framebuffer.h"

#include "opengl/entry_points.h"

namespace {

// A name that is not found leaves its pointer null, and Complete is true only when all ten were
// found.
struct TFramebufferCalls {
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC RenderbufferStorageMultisample = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;

  bool Complete() const {
    return GenFramebuffers && DeleteFramebuffers && BindFramebuffer && GenRenderbuffers && DeleteRenderbuffers &&
           BindRenderbuffer && RenderbufferStorageMultisample && FramebufferRenderbuffer && CheckFramebufferStatus &&
           BlitFramebuffer;
  }
};

// Null for every name when eglGetProcAddress itself was not loaded, so Complete fails and Create
// and MaxSamples give up.
template <class TProc> void LookUp(TProc &proc, const char *name) {
  proc = GL.eglGetProcAddress ? reinterpret_cast<TProc>(GL.eglGetProcAddress(name)) : nullptr;
}

const TFramebufferCalls &Calls() {
  // Initialised once, on the first call, from whichever context is current then; the result is
  // kept for the process.
  static const TFramebufferCalls calls = [] {
    TFramebufferCalls found;
    LookUp(found.GenFramebuffers, "glGenFramebuffers");
    LookUp(found.DeleteFramebuffers, "glDeleteFramebuffers");
    LookUp(found.BindFramebuffer, "glBindFramebuffer");
    LookUp(found.GenRenderbuffers, "glGenRenderbuffers");
    LookUp(found.DeleteRenderbuffers, "glDeleteRenderbuffers");
    LookUp(found.BindRenderbuffer, "glBindRenderbuffer");
    LookUp(found.RenderbufferStorageMultisample, "glRenderbufferStorageMultisample");
    LookUp(found.FramebufferRenderbuffer, "glFramebufferRenderbuffer");
    LookUp(found.CheckFramebufferStatus, "glCheckFramebufferStatus");
    LookUp(found.BlitFramebuffer, "glBlitFramebuffer");
    return found;
  }();
  return calls;
}

} // namespace

int TMultisampleFramebuffer::MaxSamples() {
  if (!Calls().Complete())
    return 0;
  GLint samples = 0;
  GL.glGetIntegerv(GL_MAX_SAMPLES, &samples);
  return samples;
}

// Old objects are deleted first, so calling Create again replaces them with objects of the new
// size.
bool TMultisampleFramebuffer::Create(int width, int height, int samples, bool stencil) {
  const TFramebufferCalls &gl = Calls();
  if (!gl.Complete())
    return false;
  Delete();
  m_Width = width;
  m_Height = height;
  gl.GenFramebuffers(2, m_Framebuffers);
  gl.GenRenderbuffers(3, m_Renderbuffers);
  // Binds the renderbuffer and allocates width by height storage with the given sample count; a
  // count of 0 gives single-sample storage.
  const auto storage = [&](std::uint32_t renderbuffer, int count, GLenum format) {
    gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, count, format, width, height);
  };
  storage(m_Renderbuffers[0], samples, GL_RGBA8);
  storage(m_Renderbuffers[1], samples, stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24);
  // The resolve target has 0 samples, since a blit from a multisampled source resolves only into a
  // single-sample destination.
  storage(m_Renderbuffers[2], 0, GL_RGBA8);
  gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[1]);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[2]);
  // The resolve framebuffer is checked first and framebuffer 0 is bound last, so Create leaves the
  // drawing target bound.
  bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[0]);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                             GL_RENDERBUFFER, m_Renderbuffers[1]);
  complete = complete && gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Either incomplete framebuffer deletes everything, leaving Created false.
  if (!complete)
    Delete();
  return complete;
}

void TMultisampleFramebuffer::BindForReading() {
  const TFramebufferCalls &gl = Calls();
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffers[0]);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_Framebuffers[1]);
  // Same rectangle on both sides with GL_NEAREST, as a resolving blit must not scale; only colour
  // is copied, depth is not needed for reading.
  gl.BlitFramebuffer(0, 0, m_Width, m_Height, 0, 0, m_Width, m_Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Drawing still targets the resolve framebuffer until BindForDrawing binds framebuffer 0 to both
  // targets again.
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffers[1]);
}

void TMultisampleFramebuffer::BindForDrawing() { Calls().BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[0]); }

void TMultisampleFramebuffer::Delete() {
  if (!Created())
    return;
  const TFramebufferCalls &gl = Calls();
  // The context's own surface is bound again before the names are deleted.
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.DeleteFramebuffers(2, m_Framebuffers);
  gl.DeleteRenderbuffers(3, m_Renderbuffers);
  m_Framebuffers[0] = m_Framebuffers[1] = 0;
  m_Renderbuffers[0] = m_Renderbuffers[1] = m_Renderbuffers[2] = 0;
}
