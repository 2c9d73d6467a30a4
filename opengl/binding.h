// The OpenGL binding in one include: the entry-point table and its loader, the implementation
// flags, rendering contexts and the OpenGL error.
#pragma once

#include "opengl/entry_points.h"
#include "opengl/implementation_flags.h"
#include "opengl/opengl_error.h"
#include "opengl/opengl_library.h"
#include "opengl/rendering_context.h"
