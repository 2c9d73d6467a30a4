// A test fixture that swaps the entry-point table `GL` for recording functions.
//
// While a RecordingGL lives, every call through `GL` is written to its log as readable text,
// "glEnable(GL_LIGHTING)", "glClearColor(0, 0, 0, 1)", "glLightfv(GL_LIGHT0, GL_POSITION,
// [0, 0, 1, 0])", and the saved table is put back when it goes out of scope. Enumerants print
// by name, bit masks as "GL_COLOR_BUFFER_BIT|GL_DEPTH_BUFFER_BIT", output pointers as "<out>"
// and other pointers as "<ptr>" (or "nullptr").
//
// In Stub mode nothing reaches a driver: queries answer what the test set (SetString,
// SetQueryValues, SetEnabled, QueueError, SetReturn) and everything else returns zero. In
// Forward mode every call is logged and then passed to the saved table, so a test can count
// what the engine sends to a real Mesa context.
//
//   RecordingGL rec;
//   rec.SetString(GL_VERSION, "1.1");
//   ...
//   EXPECT_EQ(rec.Calls(), (std::vector<std::string>{"glEnable(GL_LIGHTING)"}));
//
// Extension entry points looked up while the fixture lives (an activation reading the flags
// for a new pixel format) are handed out as recording functions too; in Forward mode the real
// address is kept behind them, and the restored table carries it.
//
// Only one RecordingGL may live at a time. To replace a single function without recording it,
// assign GL.<name> directly while the fixture lives; the fixture restores it.
#pragma once

#include "opengl/entry_points.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class RecordingGL {
public:
  enum class TMode { Stub, Forward };

  explicit RecordingGL(TMode mode = TMode::Stub);
  ~RecordingGL();
  RecordingGL(const RecordingGL &) = delete;
  RecordingGL &operator=(const RecordingGL &) = delete;

  // Every call so far, in order.
  const std::vector<std::string> &Calls() const { return m_Calls; }
  // The calls of one function, and how many there were.
  std::vector<std::string> CallsTo(std::string_view name) const;
  std::size_t Count(std::string_view name) const;
  void Clear();

  // Answers of glGetString / gluGetString; names not set answer nullptr.
  void SetString(GLenum name, std::string text);
  void SetGLUString(GLenum name, std::string text);
  // Answers of glGetIntegerv, glGetFloatv, glGetDoublev and glGetBooleanv for one parameter.
  void SetQueryValues(GLenum pname, std::vector<double> values);
  // Answer of glIsEnabled (false when not set).
  void SetEnabled(GLenum capability, bool enabled);
  // Errors glGetError returns one by one before GL_NO_ERROR.
  void QueueError(GLenum error);
  // Result of any other function returning a number or a pointer (as an address).
  void SetReturn(std::string_view name, std::uint64_t value);

  // The table as it was before the fixture.
  const TGLEntryPoints &Saved() const { return m_Saved; }
  TMode Mode() const { return m_Mode; }

  // Used by the recording functions.
  static RecordingGL &Active();
  void Log(std::string call) { m_Calls.push_back(std::move(call)); }
  const GLubyte *StringFor(GLenum name) const;
  const GLubyte *GLUStringFor(GLenum name) const;
  const std::vector<double> *QueryValues(GLenum pname) const;
  bool EnabledFor(GLenum capability) const;
  GLenum NextError();
  std::uint64_t ReturnFor(TGLEntryIndex entry) const;
  TGLGenericProc ProcAddress(const GLubyte *procName);

private:
  TMode m_Mode;
  TGLEntryPoints m_Saved;
  std::vector<std::string> m_Calls;
  std::map<GLenum, std::string> m_Strings;
  std::map<GLenum, std::string> m_GLUStrings;
  std::map<GLenum, std::vector<double>> m_QueryValues;
  std::map<GLenum, bool> m_Enabled;
  std::deque<GLenum> m_Errors;
  std::map<TGLEntryIndex, std::uint64_t> m_Returns;
};

// The name of an entry point ("glBegin"); the index of a name, or TGLEntryIndex::Count.
const char *GLEntryName(TGLEntryIndex entry);
TGLEntryIndex GLEntryIndexOf(std::string_view name);
// The preferred name of an enumerant value ("GL_TEXTURE1_ARB"), or its value in hexadecimal.
std::string GLEnumText(std::uint32_t value);
