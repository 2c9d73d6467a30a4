// What the current OpenGL implementation offers: version flags and one flag per extension.
//
// The flags are process-wide and are (re)read by ActivateRenderingContext whenever a thread
// activates a context whose pixel format differs from the last one it read them for
// (`FlagsPixelFormat`, kept per thread). The rest of the engine asks a flag before using an
// optional feature. Each extension flag carries the extension's name (`GL_ARB_multitexture`);
// the GL headers' macros of those names are removed by entry_point_list.h.
#pragma once

#include "opengl/entry_points.h"

#include <compare>
#include <cstdint>
#include <string_view>

extern bool GLVersion10;
extern bool GLVersion11;
extern bool GLVersion12;
extern bool GLUVersion11;
extern bool GLUVersion12;
extern bool GLUVersion13;

// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is the name being declared
#define TF_DECLARE_FLAG(name) extern bool name;
TF_GL_EXTENSION_FLAGS(TF_DECLARE_FLAG)
TF_GLU_EXTENSION_FLAGS(TF_DECLARE_FLAG)
#undef TF_DECLARE_FLAG

// The pixel format this thread last read the flags and extension entry points for; 0 = none.
extern constinit thread_local std::int32_t FlagsPixelFormat;

// A version as two numbers; (0, 0) when a text could not be read. Ordered as the pair.
struct TGLVersionNumber {
  std::int32_t Major = 0;
  std::int32_t Minor = 0;
  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 reads the 0 of the synthesized comparison as a pointer
  auto operator<=>(const TGLVersionNumber &) const = default;
};

// The first "<digits>.<digits>" of a version text: "1.1.0 Build 25" gives (1, 1),
// "Mesa 3.4" (3, 4); a text without a dot between two digits, or a number beyond 32 bits, (0, 0).
TGLVersionNumber ParseVersionString(std::string_view text);

// A plain case-sensitive substring search, without word boundaries: a flag whose name begins a
// longer reported name (GL_SGIX_async in GL_SGIX_async_histogram) is set as well.
bool HasExtensionName(std::string_view name, std::string_view extensions);

// Sets every version and extension flag from the current context's strings.
void ReadImplementationFlags();
