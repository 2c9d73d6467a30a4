// The error the engine raises for a failed OpenGL call or an unusable OpenGL implementation;
// the message is the GLU error text or a fixed text such as "Need at least OpenGL version 1.1".
#pragma once

#include "platform/exception.h"

class EOpenGLError : public Exception {
public:
  using Exception::Exception;
};
