/*
 * Defines the process-wide version and extension flags and fills them from the current context:
 * ParseVersionString reads the GL and GLU version texts, HasExtensionName tests each flag's own
 * name against the extension strings, and ReadImplementationFlags rewrites the flags on each call.
 */
#include "opengl/implementation_flags.h"

#include <cctype>
#include <charconv>
#include <string>

bool GLVersion10 = false;
bool GLVersion11 = false;
bool GLVersion12 = false;
bool GLUVersion11 = false;
bool GLUVersion12 = false;
bool GLUVersion13 = false;

#define TF_DEFINE_FLAG(name) bool name = false;
TF_GL_EXTENSION_FLAGS(TF_DEFINE_FLAG)
TF_GLU_EXTENSION_FLAGS(TF_DEFINE_FLAG)
#undef TF_DEFINE_FLAG

constinit thread_local std::int32_t FlagsPixelFormat = 0;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool ParseNumber(std::string_view digits, std::int32_t &value) {
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Succeeds only when every character is consumed and the text is non-empty; a value too large
  // for 32 bits fails.
  return result.ec == std::errc() && result.ptr == digits.data() + digits.size() && !digits.empty();
}

// Driver strings may be missing (no context, or a profile without the string): read as empty.
std::string_view GLText(const GLubyte *text) {
  return text ? std::string_view(reinterpret_cast<const char *>(text)) : std::string_view();
}

} // namespace

TGLVersionNumber ParseVersionString(std::string_view text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 >= text.size() || !IsDigit(text[dot - 1]) ||
      !IsDigit(text[dot + 1]))
    return {};
  // Walks back over the major digits: in "Mesa 3.4" the dot is at 6 and first stops at 5.
  std::size_t first = dot - 1;
  while (first > 0 && IsDigit(text[first - 1]))
    --first;
  std::string_view rest = text.substr(first);
  const std::size_t restDot = rest.find('.');
  // In "1.1.0 Build 25" rest keeps the whole text, restDot is 1 and end stops at 3, before the
  // second dot, giving minor "1".
  std::size_t end = restDot + 1;
  while (end < rest.size() && IsDigit(rest[end]))
    ++end;
  TGLVersionNumber version;
  if (!ParseNumber(rest.substr(0, restDot), version.Major) ||
      !ParseNumber(rest.substr(restDot + 1, end - restDot - 1), version.Minor))
    return {};
  return version;
}

bool HasExtensionName(std::string_view name, std::string_view extensions) {
  return extensions.find(name) != std::string_view::npos;
}

void ReadImplementationFlags() {
  const TGLVersionNumber version = ParseVersionString(GLText(GL.glGetString(GL_VERSION)));
  // Version 1.0 is set unconditionally; 1.1 and 1.2 compare the parsed pair, so an unreadable
  // version (0, 0) clears both.
  GLVersion10 = true;
  GLVersion11 = version >= TGLVersionNumber{1, 1};
  GLVersion12 = version >= TGLVersionNumber{1, 2};

  // Cleared first so that, without gluGetString, all three GLU flags read false.
  GLUVersion11 = GLUVersion12 = GLUVersion13 = false;
  if (GL.gluGetString) {
    const TGLVersionNumber gluVersion = ParseVersionString(GLText(GL.gluGetString(GLU_VERSION)));
    GLUVersion11 = true;
    // Only the minor number counts: the GLU versions in use are all 1.x.
    GLUVersion12 = gluVersion.Minor > 1;
    GLUVersion13 = gluVersion.Minor > 2;
  }

  const std::string_view extensions = GLText(GL.glGetString(GL_EXTENSIONS));
// #name turns each flag's identifier into the searched text.
#define TF_READ_FLAG(name) name = HasExtensionName(#name, extensions);
  TF_GL_EXTENSION_FLAGS(TF_READ_FLAG)
#undef TF_READ_FLAG

  const std::string_view gluExtensions = GL.gluGetString ? GLText(GL.gluGetString(GLU_EXTENSIONS)) : std::string_view();
#define TF_READ_GLU_FLAG(name) name = GL.gluGetString && HasExtensionName(#name, gluExtensions);
  TF_GLU_EXTENSION_FLAGS(TF_READ_GLU_FLAG)
#undef TF_READ_GLU_FLAG
}
