#include "opengl/opengl_error.h"

#include "opengl/entry_points.h"

std::string GLUErrorText(unsigned error) {
  const GLubyte *text = GL.gluErrorString ? GL.gluErrorString(static_cast<GLenum>(error)) : nullptr;
  return text ? reinterpret_cast<const char *>(text) : "GLU error " + std::to_string(error);
}

void RaiseOnGLError() {
  const GLenum first = GL.glGetError();
  if (first == GL_NO_ERROR)
    return;
  // A driver may hold several flags; a few more reads clear them (or give up on a broken one).
  for (int i = 0; i < 7 && GL.glGetError() != GL_NO_ERROR; ++i) {
  }
  throw EOpenGLError(GLUErrorText(first));
}
