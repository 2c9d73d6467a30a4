/*
 * Records OpenGL calls: every entry of the global GL table is swapped for a recorder. The recorder
 * prints the call and its arguments as text and logs it in the one active RecordingGL. In Forward
 * mode it then calls the table saved at construction; otherwise it answers from strings, query
 * values, enabled flags, queued errors and return values the test set beforehand. Names, argument
 * formats, recorders and table setters are all generated from the TF_GL_ENTRY_POINTS list, so
 * their order matches TGLEntryIndex. The destructor puts the saved table back.
 */
#include "tests/support/recording_gl.h"

#include "tests/support/gl_enum_names.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <tuple>
#include <type_traits>

namespace {

// Recorders are plain functions with no context, so they reach the recording through this pointer,
// which is set by the constructor and cleared by the destructor.
RecordingGL *s_Active = nullptr;

// One name per entry in list order, indexed by TGLEntryIndex as int.
constexpr const char *EntryNames[] = {
#define TF_GL_NAME(source, name, type, kinds) #name,
    TF_GL_ENTRY_POINTS(TF_GL_NAME)
#undef TF_GL_NAME
};

// One character per argument, picking its format. 'e' is an enum, 'm' a bitmask, 'b' a boolean and
// 's' a string. '1' to '4' and 'M' are arrays of that many values (16 for 'M'), 'q' an array sized
// by the previous enum, and 'o' an output pointer. Any other character prints a plain number.
constexpr const char *EntryKinds[] = {
#define TF_GL_KINDS(source, name, type, kinds) kinds,
    TF_GL_ENTRY_POINTS(TF_GL_KINDS)
#undef TF_GL_KINDS
};

bool Named(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Parameters whose scalar value is itself an enumerant (glTexEnvi(..., GL_TEXTURE_ENV_MODE,
// GL_MODULATE)); printed by name.
bool TakesEnumValue(std::uint32_t pname) {
  // Checked against the last 'e' argument of the call, so that in glTexParameteri(target,
  // GL_TEXTURE_MIN_FILTER, value) the value prints by name instead of as a number.
  switch (pname) {
  case GL_TEXTURE_ENV_MODE:
  case GL_TEXTURE_MIN_FILTER:
  case GL_TEXTURE_MAG_FILTER:
  case GL_TEXTURE_WRAP_S:
  case GL_TEXTURE_WRAP_T:
  case GL_TEXTURE_WRAP_R:
  case GL_TEXTURE_GEN_MODE:
  case GL_FOG_MODE:
  case GL_LIGHT_MODEL_COLOR_CONTROL:
  case GL_FOG_DISTANCE_MODE_NV:
  case GL_COMBINE_RGB_EXT:
  case GL_COMBINE_ALPHA_EXT: return true;
  default: return false;
  }
}

// How many values a parameter array holds for this parameter name.
int ValueCount(std::uint32_t pname) {
  // Sizes 'q' arrays: glLightfv(light, GL_POSITION, p) prints four values, GL_SPOT_DIRECTION three
  // and anything else one.
  switch (pname) {
  case GL_POSITION:
  case GL_AMBIENT:
  case GL_DIFFUSE:
  case GL_SPECULAR:
  case GL_EMISSION:
  case GL_AMBIENT_AND_DIFFUSE:
  case GL_OBJECT_PLANE:
  case GL_EYE_PLANE:
  case GL_FOG_COLOR:
  case GL_LIGHT_MODEL_AMBIENT:
  case GL_TEXTURE_ENV_COLOR:
  case GL_TEXTURE_BORDER_COLOR: return 4;
  case GL_SPOT_DIRECTION:
  case GL_COLOR_INDEXES: return 3;
  default: return 1;
  }
}

// Floats print in the shortest form that reads back exactly. Byte-sized integers go through int,
// so they show as numbers rather than characters.
template <class T> std::string Number(T value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "1" : "0";
  } else if constexpr (std::is_floating_point_v<T>) {
    std::array<char, 64> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
  } else if constexpr (sizeof(T) == 1) {
    return std::to_string(static_cast<int>(value));
  } else {
    return std::to_string(value);
  }
}

// A value that has its own name wins first. Otherwise the value is split into single-bit names
// joined by '|', in table order, and unnamed bits are appended as hex. Zero matches nothing and
// prints "0x0".
std::string BitsText(std::uint32_t value) {
  for (const TGLEnumName &entry : GLBitNames)
    if (entry.value == value && value != 0)
      return entry.name;
  std::string text;
  std::uint32_t rest = value;
  for (const TGLEnumName &entry : GLBitNames) {
    if (std::popcount(entry.value) != 1 || (rest & entry.value) == 0)
      continue;
    text += (text.empty() ? "" : "|") + std::string(entry.name);
    rest &= ~entry.value;
  }
  if (rest != 0 || text.empty()) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", rest);
    text += (text.empty() ? "" : "|") + std::string(hex);
  }
  return text;
}

// Builds "name(arg, arg, ...)" one argument at a time.
class TCallText {
public:
  TCallText(TGLEntryIndex entry)
      : m_Name(EntryNames[static_cast<int>(entry)]), m_Kinds(EntryKinds[static_cast<int>(entry)]) {}

  // m_Index is incremented before ScalarText or EnumText run, so in those it equals the 1-based
  // position of the current argument.
  template <class T> void Add(T value) {
    const char kind = m_Index < m_Kinds.size() ? m_Kinds[m_Index] : '.';
    if (m_Index++ > 0)
      m_Text += ", ";
    if constexpr (std::is_pointer_v<T>)
      m_Text += PointerText(kind, value);
    else
      m_Text += ScalarText(kind, value);
  }

  std::string Text() const { return std::string(m_Name) + "(" + m_Text + ")"; }

private:
  // Integers pass through the unsigned type of their own width, so a GLint of -1 becomes
  // 0xFFFFFFFF rather than a sign-extended value. Only 'e' arguments update m_LastEnum, which
  // later 'q' arrays and enum-valued parameters depend on.
  template <class T> std::string ScalarText(char kind, T value) {
    if constexpr (std::is_integral_v<T>) {
      const auto bits = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<T>>(value));
      if (kind == 'e') {
        m_LastEnum = bits;
        return EnumText(bits);
      }
      if (kind == 'm')
        return BitsText(bits);
      if (kind == 'b')
        return value ? "GL_TRUE" : "GL_FALSE";
    }
    // This is the third argument of the texture-image calls. Values 1 to 4 stay numbers; larger
    // ones print by name.
    const bool internalFormat = m_Index == 3 && value > 4 &&
                                Named(m_Name, {"glTexImage1D", "glTexImage2D", "glTexImage3D", "glTexImage3DEXT",
                                               "glCopyTexImage1D", "glCopyTexImage2D"});
    if (internalFormat)
      return GLEnumText(static_cast<std::uint32_t>(value));
    // The cast round trip admits whole-valued floats too, so glTexParameterf with an enum-valued
    // parameter also prints a name.
    if (m_LastEnum && TakesEnumValue(*m_LastEnum) && value == static_cast<T>(static_cast<std::int64_t>(value)))
      return GLEnumText(static_cast<std::uint32_t>(value));
    return Number(value);
  }

  // Below 0x100 only two groups get names: primitive modes 0 to 9 as the first argument of drawing
  // calls, and 0 or 1 in blend functions. Every other small value stays a number.
  std::string EnumText(std::uint32_t value) const {
    if (value < 0x100) {
      static constexpr const char *primitives[] = {
          "GL_POINTS",         "GL_LINES",        "GL_LINE_LOOP", "GL_LINE_STRIP", "GL_TRIANGLES",
          "GL_TRIANGLE_STRIP", "GL_TRIANGLE_FAN", "GL_QUADS",     "GL_QUAD_STRIP", "GL_POLYGON"};
      const bool drawsPrimitives =
          m_Index == 1 &&
          Named(m_Name, {"glBegin", "glDrawArrays", "glDrawElements", "glDrawRangeElements", "glDrawArraysEXT",
                         "glDrawRangeElementsEXT", "glMultiDrawArraysEXT", "glMultiDrawElementsEXT"});
      if (drawsPrimitives && value < 10)
        return primitives[value];
      if (Named(m_Name, {"glBlendFunc", "glBlendFuncSeparateEXT"}) && value < 2)
        return value == 0 ? "GL_ZERO" : "GL_ONE";
      return Number(value);
    }
    return GLEnumText(value);
  }

  // A null pointer prints "nullptr" before any element is read. Array kinds read count elements
  // from the caller's memory. A 'q' array with no enum seen yet reads one element.
  template <class T> std::string PointerText(char kind, T pointer) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
    if (pointer == nullptr)
      return "nullptr";
    if constexpr (std::is_arithmetic_v<Pointee>) {
      if (kind == 's')
        return "\"" + std::string(reinterpret_cast<const char *>(pointer)) + "\"";
      int count = 0;
      if (kind >= '1' && kind <= '4')
        count = kind - '0';
      else if (kind == 'M')
        count = 16;
      else if (kind == 'q')
        count = m_LastEnum ? ValueCount(*m_LastEnum) : 1;
      if (count > 0) {
        std::string text = "[";
        for (int i = 0; i < count; ++i)
          text += (i ? ", " : "") + Number(pointer[i]);
        return text + "]";
      }
    } else if constexpr (std::is_same_v<Pointee, char>) {
      return "\"" + std::string(pointer) + "\"";
    }
    return kind == 'o' ? "<out>" : "<ptr>";
  }

  std::string_view m_Name;
  std::string_view m_Kinds;
  std::size_t m_Index = 0;
  std::optional<std::uint32_t> m_LastEnum;
  std::string m_Text;
};

// Writes exactly values.size() items, so the test must not set more values than the caller's
// buffer holds. For GLboolean, any nonzero value becomes GL_TRUE.
template <class T> void WriteValues(T *out, const std::vector<double> &values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if constexpr (std::is_same_v<T, GLboolean>)
      out[i] = values[i] != 0 ? GL_TRUE : GL_FALSE;
    else
      out[i] = static_cast<T>(values[i]);
  }
}

// One recording function per entry point: logs the call, then either forwards it to the saved
// table or answers as the test asked.
template <TGLEntryIndex Entry, auto Member, class F> struct TRecorder;

// The specialisation takes its argument and return types from the table member's type, so Call has
// the exact signature of that entry and its address can be stored there. The call is logged before
// it is forwarded or answered. A null saved pointer yields a value-initialised result, such as 0
// or nullptr.
template <TGLEntryIndex Entry, auto Member, class R, class... A> struct TRecorder<Entry, Member, R (*)(A...)> {
  static R Call(A... args) {
    RecordingGL &recording = RecordingGL::Active();
    TCallText text(Entry);
    (text.Add(args), ...);
    recording.Log(text.Text());
    if constexpr (Entry == TGLEntryIndex::glXGetProcAddressARB) {
      return recording.ProcAddress(args...);
    }
    if (recording.Mode() == RecordingGL::TMode::Forward) {
      auto function = recording.Saved().*Member;
      if (function)
        return function(args...);
      if constexpr (!std::is_void_v<R>)
        return R{};
      else
        return;
    }
    return Answer(recording, args...);
  }

  // The tuple gives positional access for all signatures. Unset strings come back as nullptr.
  // Unset query values leave the caller's buffer untouched. Unset capabilities report GL_FALSE.
  // The more specific cases are tested before the generic pointer and scalar returns, which come
  // from SetReturn, or 0 when unset.
  static R Answer(RecordingGL &recording, A... args) {
    [[maybe_unused]] auto arguments = std::tuple<A...>(args...);
    using enum TGLEntryIndex;
    if constexpr (Entry == glGetString) {
      return recording.StringFor(std::get<0>(arguments));
    } else if constexpr (Entry == gluGetString) {
      return recording.GLUStringFor(std::get<0>(arguments));
    } else if constexpr (Entry == glGetIntegerv || Entry == glGetFloatv || Entry == glGetDoublev ||
                         Entry == glGetBooleanv) {
      if (const std::vector<double> *values = recording.QueryValues(std::get<0>(arguments)))
        WriteValues(std::get<1>(arguments), *values);
    } else if constexpr (Entry == glIsEnabled) {
      return recording.EnabledFor(std::get<0>(arguments)) ? GL_TRUE : GL_FALSE;
    } else if constexpr (Entry == glGetError) {
      return recording.NextError();
    } else if constexpr (std::is_pointer_v<R>) {
      // NOLINTNEXTLINE(performance-no-int-to-ptr): the recorded return is an address the test made up
      return reinterpret_cast<R>(static_cast<std::uintptr_t>(recording.ReturnFor(Entry)));
    } else if constexpr (!std::is_void_v<R>) {
      return static_cast<R>(recording.ReturnFor(Entry));
    }
  }
};

// Converts a run-time index into the matching recorder; an index outside the list gives nullptr.
TGLGenericProc RecorderOf(TGLEntryIndex entry) {
  switch (entry) {
#define TF_GL_RECORDER(source, name, type, kinds)                                                                      \
  case TGLEntryIndex::name:                                                                                            \
    return reinterpret_cast<TGLGenericProc>(&TRecorder<TGLEntryIndex::name, &TGLEntryPoints::name, type>::Call);
    TF_GL_ENTRY_POINTS(TF_GL_RECORDER)
#undef TF_GL_RECORDER
  default: return nullptr;
  }
}

void SetEntry(TGLEntryPoints &table, TGLEntryIndex entry, TGLGenericProc function) {
  switch (entry) {
#define TF_GL_SET(source, name, type, kinds)                                                                           \
  case TGLEntryIndex::name: table.name = reinterpret_cast<type>(function); break;
    TF_GL_ENTRY_POINTS(TF_GL_SET)
#undef TF_GL_SET
  default: break;
  }
}

} // namespace

// In Forward mode the real library is asked first, and a name it lacks yields nullptr. Names
// outside the list get the real address, which is nullptr when not forwarding. A listed name gets
// its recorder, and in Forward mode the real address is also stored in m_Saved, so the recorder
// has somewhere to forward.
TGLGenericProc RecordingGL::ProcAddress(const GLubyte *procName) {
  const char *name = reinterpret_cast<const char *>(procName);
  TGLGenericProc real = nullptr;
  if (m_Mode == TMode::Forward) {
    real = m_Saved.glXGetProcAddressARB ? m_Saved.glXGetProcAddressARB(procName) : nullptr;
    if (!real)
      return nullptr;
  }
  const TGLEntryIndex entry = name ? GLEntryIndexOf(name) : TGLEntryIndex::Count;
  if (entry == TGLEntryIndex::Count)
    return real;
  if (m_Mode == TMode::Forward)
    SetEntry(m_Saved, entry, real);
  return RecorderOf(entry);
}

// GL is copied into m_Saved before the recorders overwrite it.
RecordingGL::RecordingGL(TMode mode) : m_Mode(mode), m_Saved(GL) {
  assert(s_Active == nullptr && "only one RecordingGL at a time");
  s_Active = this;
#define TF_GL_INSTALL(source, name, type, kinds)                                                                       \
  GL.name = &TRecorder<TGLEntryIndex::name, &TGLEntryPoints::name, type>::Call;
  TF_GL_ENTRY_POINTS(TF_GL_INSTALL)
#undef TF_GL_INSTALL
}

RecordingGL::~RecordingGL() {
  // The whole saved table is restored, including real addresses that ProcAddress stored in Forward
  // mode, so those remain in GL afterwards.
  GL = m_Saved;
  s_Active = nullptr;
}

RecordingGL &RecordingGL::Active() {
  assert(s_Active != nullptr);
  return *s_Active;
}

// The '(' check keeps "glBegin" from matching "glBeginQuery(...)". Matching calls are returned in
// the order they were logged.
std::vector<std::string> RecordingGL::CallsTo(std::string_view name) const {
  std::vector<std::string> result;
  for (const std::string &call : m_Calls)
    if (call.size() > name.size() && call.compare(0, name.size(), name) == 0 && call[name.size()] == '(')
      result.push_back(call);
  return result;
}

std::size_t RecordingGL::Count(std::string_view name) const { return CallsTo(name).size(); }

// Only the log is emptied; the answers the test set stay in place.
void RecordingGL::Clear() { m_Calls.clear(); }

void RecordingGL::SetString(GLenum name, std::string text) { m_Strings[name] = std::move(text); }
void RecordingGL::SetGLUString(GLenum name, std::string text) { m_GLUStrings[name] = std::move(text); }
void RecordingGL::SetQueryValues(GLenum pname, std::vector<double> values) { m_QueryValues[pname] = std::move(values); }
void RecordingGL::SetEnabled(GLenum capability, bool enabled) { m_Enabled[capability] = enabled; }
void RecordingGL::QueueError(GLenum error) { m_Errors.push_back(error); }

// The name is resolved when the value is set, so a misspelt name trips the assertion rather than
// silently answering 0.
void RecordingGL::SetReturn(std::string_view name, std::uint64_t value) {
  const TGLEntryIndex entry = GLEntryIndexOf(name);
  assert(entry != TGLEntryIndex::Count && "unknown entry point");
  m_Returns[entry] = value;
}

// Returns a pointer into the stored string, valid until that entry is set again or the recording
// is destroyed.
const GLubyte *RecordingGL::StringFor(GLenum name) const {
  auto found = m_Strings.find(name);
  return found == m_Strings.end() ? nullptr : reinterpret_cast<const GLubyte *>(found->second.c_str());
}

const GLubyte *RecordingGL::GLUStringFor(GLenum name) const {
  auto found = m_GLUStrings.find(name);
  return found == m_GLUStrings.end() ? nullptr : reinterpret_cast<const GLubyte *>(found->second.c_str());
}

const std::vector<double> *RecordingGL::QueryValues(GLenum pname) const {
  auto found = m_QueryValues.find(pname);
  return found == m_QueryValues.end() ? nullptr : &found->second;
}

bool RecordingGL::EnabledFor(GLenum capability) const {
  auto found = m_Enabled.find(capability);
  return found != m_Enabled.end() && found->second;
}

// Errors come back in the order they were queued, each one once; an empty queue gives GL_NO_ERROR.
GLenum RecordingGL::NextError() {
  if (m_Errors.empty())
    return GL_NO_ERROR;
  const GLenum error = m_Errors.front();
  m_Errors.pop_front();
  return error;
}

std::uint64_t RecordingGL::ReturnFor(TGLEntryIndex entry) const {
  auto found = m_Returns.find(entry);
  return found == m_Returns.end() ? 0 : found->second;
}

const char *GLEntryName(TGLEntryIndex entry) { return EntryNames[static_cast<int>(entry)]; }

// A linear search; Count serves as "not found" for ProcAddress and SetReturn.
TGLEntryIndex GLEntryIndexOf(std::string_view name) {
  for (int i = 0; i < static_cast<int>(TGLEntryIndex::Count); ++i)
    if (name == EntryNames[i])
      return static_cast<TGLEntryIndex>(i);
  return TGLEntryIndex::Count;
}

// lower_bound needs GLEnumNames sorted by value, and it returns the first of any names that share
// a value. Values without a name print as uppercase hex, e.g. "0x12345".
std::string GLEnumText(std::uint32_t value) {
  const auto *end = std::end(GLEnumNames);
  const auto *found = std::lower_bound(std::begin(GLEnumNames), end, value,
                                       [](const TGLEnumName &entry, std::uint32_t v) { return entry.value < v; });
  if (found != end && found->value == value)
    return found->name;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", value);
  return hex;
}
