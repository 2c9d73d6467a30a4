// The error the engine raises for a failed OpenGL call or an unusable OpenGL implementation;
// the message is the GLU error text or a fixed text such as "Need at least OpenGL version 1.1".
#pragma once

#include "platform/exception.h"

#include <string>

class EOpenGLError : public Exception {
public:
  using Exception::Exception;
};

// The text GLU gives for an OpenGL or GLU error code ("GLU error <n>" without GLU).
std::string GLUErrorText(unsigned error);

// Raises EOpenGLError with the text of the first pending OpenGL error, after draining up to
// seven more so the next caller starts clean; returns when none is pending.
void RaiseOnGLError();
