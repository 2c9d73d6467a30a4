/*
 * Turns a component tree into a line-based text description and back. The writer is a TFiler: it
 * first collects every component reachable through GetChildren, so references can be checked, then
 * writes each one as an "object Name: Class" block holding its published properties, its
 * collections as "< item ... end>" lists and its defined properties as hex bytes or value lists.
 * The reader takes tokens one at a time from TLexer, creates each child through the class registry
 * with the root as owner, records references to resolve once the whole text is read, and finally
 * calls Loaded. A failure before Loaded destroys whatever it created and rethrows.
 */
#include "components/description.h"

#include "components/classregistry.h"
#include "components/collection.h"
#include "components/properties.h"
#include "components/valuelist.h"
#include "components/valuetext.h"
#include "platform/file_path.h"

#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

namespace {

// Binary values of up to this many bytes stay on the property's line; longer ones are wrapped in
// lines of this many bytes.
constexpr int BinaryBytesPerLine = 32;
// Longer number tokens are refused before any conversion is tried.
constexpr std::size_t MaxNumberText = 64;

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// Callers pass only hex digits; c | 0x20 lowers an ASCII letter, so 'B' and 'b' both give 11.
int HexValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// A character as it can be shown in a message.
std::string Shown(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Printable ASCII is quoted; any other byte is shown as its code, a tab as #9.
  if (byte >= 32 && byte < 127)
    return std::string("'") + c + "'";
  return "#" + std::to_string(byte);
}

std::string LinePrefix(int line) { return "Line " + std::to_string(line) + ": "; }

// Names and paths taken from the text are shown up to this length in messages.
constexpr std::size_t MaxShownName = 64;

// The message with every name or path longer than MaxShownName cut there and marked "...".
std::string CutLongNames(const std::string &message) {
  std::string shown;
  std::size_t run = 0;
  for (const char c : message) {
    // Dots count as part of a run, so a dotted path is cut as one name. Characters 1 to 64 of a
    // run are kept, the 65th becomes "...", and the rest is dropped until a character outside the
    // run sets run back to 0.
    run = IsIdentChar(c) || c == '.' ? run + 1 : 0;
    if (run <= MaxShownName)
      shown += c;
    else if (run == MaxShownName + 1)
      shown += "...";
  }
  return shown;
}

[[noreturn]] void Fail(int line, const std::string &message) {
  // The line prefix is added after cutting, so it is never shortened.
  throw EReadError(LinePrefix(line) + CutLongNames(message));
}

// ---------------------------------------------------------------------------------------------
// Writing

class TDescriptionWriter : public TFiler {
public:
  explicit TDescriptionWriter(TComponent &root) : m_Root(root) {}

  // Collect runs first, so a reference to a component written later in the text is already known,
  // and too deep nesting throws before any text is produced. The output is moved out, so Write
  // serves one call.
  std::string Write() {
    // Levels are counted as the reader counts them: the root's block is level 1.
    Collect(m_Root, 1);
    WriteComponent(m_Root, 1);
    return std::move(m_Out);
  }

  void DefineBinaryProperty(const std::string &name, const TBinaryReadProc &, const TBinaryWriteProc &writer,
                            bool hasData) override {
    // Writes nothing when the object reports no data or gives no writer. The size limit is the one
    // the reader enforces, so what is written can be read back.
    if (!hasData || !writer)
      return;
    std::vector<uint8_t> data;
    writer(data);
    if (data.size() > MaxDescriptionBinary)
      throw EFilerError("Binary value " + m_Prefix + name + " is larger than a description may hold");
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = m_Prefix + name + " = {";
    // Example: 4 bytes give "Data = {0A0B0C0D}". With 33 bytes the first line is just "Data = {",
    // the next holds 32 bytes after two extra spaces, the last holds one byte and the closing
    // brace.
    const bool wrap = data.size() > BinaryBytesPerLine;
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (wrap && i % BinaryBytesPerLine == 0) {
        Line(text);
        text = std::string(2, ' ');
      }
      // High nibble first: byte 0xA7 is written A7.
      text += digits[data[i] >> 4];
      text += digits[data[i] & 15];
    }
    Line(text + "}");
  }

  void DefineProperty(const std::string &name, const TValuesReadProc &, const TValuesWriteProc &writer,
                      bool hasData) override {
    if (!hasData || !writer)
      return;
    TValueList values;
    writer(values);
    // Wrapped in the parentheses that ReadValueList requires.
    Line(m_Prefix + name + " = (" + values.ToText() + ")");
  }

private:
  // Every component of the description, so that references can be checked before writing.
  void Collect(TComponent &component, int depth) {
    if (depth > MaxDescriptionNesting)
      throw EFilerError("Components nest deeper than a description may hold");
    // Only these components may be the target of a written reference.
    m_Members.insert(&component);
    component.GetChildren([&](TComponent &child) { Collect(child, depth + 1); }, m_Root);
  }

  void Line(const std::string &text) {
    // Two spaces per open block or list.
    m_Out.append(2 * static_cast<std::size_t>(m_Indent), ' ');
    m_Out += text;
    m_Out += '\n';
  }

  void WriteComponent(TComponent &component, int depth) {
    const std::string &name = component.Name();
    // An unnamed component writes only its class, which ReadHeader reads as a nameless header.
    Line("object " + (name.empty() ? component.ClassName() : name + ": " + component.ClassName()));
    ++m_Indent;
    // Properties come before children, because the reader refuses a property once a child block
    // has been seen.
    WriteProperties(component, "", depth);
    component.GetChildren([&](TComponent &child) { WriteComponent(child, depth + 1); }, m_Root);
    --m_Indent;
    Line("end");
  }

  // depth: the level of the block the properties are written in.
  void WriteProperties(TPersistent &object, const std::string &prefix, int depth) {
    TPropertyPublisher publisher;
    object.PublishProperties(publisher);
    for (const TPropertyInfo &info : publisher.Properties()) {
      // A stored predicate that says no skips the entry whatever its kind, sub-objects and
      // collections included.
      if (info.StoredPredicate && !info.StoredPredicate())
        continue;
      if (info.Kind == TPropertyKind::pkObject)
        WriteProperties(*info.Object, prefix + info.Name + ".", depth);
      else if (info.Kind == TPropertyKind::pkCollection)
        WriteCollection(*info.Collection, prefix + info.Name, depth + 1);
      else if (info.IsStored())
        Line(prefix + info.Name + " = " + ValueText(info, prefix));
    }
    // Defined properties called back from DefineProperties use m_Prefix, so a sub-object's appear
    // as "Position.Coordinates"; the caller's prefix is put back afterwards.
    const std::string saved = std::exchange(m_Prefix, prefix);
    object.DefineProperties(*this);
    m_Prefix = saved;
  }

  void WriteCollection(TCollection &collection, const std::string &name, int depth) {
    // An empty collection writes nothing; the reader then never clears that collection.
    if (collection.Count() == 0)
      return;
    if (depth > MaxDescriptionNesting)
      throw EFilerError("Collection " + name + " nests deeper than a description may hold");
    Line(name + " = <");
    ++m_Indent;
    for (int i = 0; i < collection.Count(); ++i) {
      Line("item");
      ++m_Indent;
      WriteProperties(collection.Items(i), "", depth);
      --m_Indent;
      // The last item's "end>" closes the list; the lexer splits it into "end" and ">".
      Line(i + 1 < collection.Count() ? "end" : "end>");
    }
    --m_Indent;
  }

  std::string ValueText(const TPropertyInfo &info, const std::string &prefix) {
    const TPropertyValue value = info.Get();
    switch (info.Kind) {
    case TPropertyKind::pkInteger: {
      const int64_t number = std::get<int64_t>(value);
      // An integer with a matching name in IntegerNames is written as that name, otherwise as a
      // decimal number.
      if (const auto name = IntegerToName(info.IntegerNames, number))
        return std::string(*name);
      return std::to_string(number);
    }
    case TPropertyKind::pkSingle: return FormatSingle(std::get<float>(value));
    case TPropertyKind::pkDouble: return FormatDouble(std::get<double>(value));
    case TPropertyKind::pkString: return QuoteString(std::get<std::string>(value));
    case TPropertyKind::pkBoolean: return std::get<bool>(value) ? "True" : "False";
    case TPropertyKind::pkEnumeration: {
      // A negative ordinal becomes a huge size_t here and so fails the same range check.
      const auto ordinal = static_cast<std::size_t>(std::get<int64_t>(value));
      if (ordinal >= info.Names.size())
        throw EFilerError("Property " + prefix + info.Name + " holds no valid value");
      return std::string(info.Names[ordinal]);
    }
    case TPropertyKind::pkSet: {
      const auto bits = static_cast<uint64_t>(std::get<int64_t>(value));
      std::string text = "[";
      for (std::size_t i = 0; i < info.Names.size(); ++i) {
        // Bit i stands for Names[i]; with names a, b, c, bits 5 are written "[a, c]". Bits beyond
        // the last name are not written.
        if (!(bits & (uint64_t(1) << i)))
          continue;
        if (text.size() > 1)
          text += ", ";
        text += info.Names[i];
      }
      return text + "]";
    }
    case TPropertyKind::pkReference: {
      TComponent *target = std::get<TComponent *>(value);
      // A reference is written by name alone, so its target must be part of this description and
      // named, or it could not be resolved on reading.
      if (!m_Members.contains(target) || target->Name().empty())
        throw EFilerError("Property " + prefix + info.Name +
                          " refers to a component that is not a named part of this description");
      return target->Name();
    }
    case TPropertyKind::pkObject:
    case TPropertyKind::pkCollection: break;
    }
    return {};
  }

  TComponent &m_Root;
  std::unordered_set<const TComponent *> m_Members;
  std::string m_Out;
  std::string m_Prefix;
  int m_Indent = 0;
};

// ---------------------------------------------------------------------------------------------
// Reading: tokens

enum class TTokenKind : uint8_t { tkEnd, tkIdent, tkInteger, tkFloat, tkString, tkBinary, tkSymbol };

struct TToken {
  TTokenKind Kind = TTokenKind::tkEnd;
  // The line of the token's first character; a binary value may continue on later lines.
  int Line = 1;
  // tkIdent, tkInteger, tkFloat: the text; tkString: the bytes; tkSymbol: the character.
  std::string Text;
  // Filled only for tkBinary.
  std::vector<uint8_t> Bytes;
};

// Strings and binary values are not echoed in messages.
std::string Describe(const TToken &token) {
  switch (token.Kind) {
  case TTokenKind::tkEnd: return "end of description";
  case TTokenKind::tkIdent:
  case TTokenKind::tkInteger:
  case TTokenKind::tkFloat:
  case TTokenKind::tkSymbol: return "'" + token.Text + "'";
  case TTokenKind::tkString: return "a string";
  case TTokenKind::tkBinary: return "a binary value";
  }
  return {};
}

class TLexer {
public:
  // One token is always scanned ahead, so Peek works from the start.
  explicit TLexer(std::string_view text) : m_Text(text) { m_Next = Scan(); }

  const TToken &Peek() const { return m_Next; }
  TToken Next() {
    TToken token = std::move(m_Next);
    // The next token is scanned when this one is taken, so a bad character fails when the token
    // before it is consumed, reporting its own line.
    m_Next = Scan();
    return token;
  }

private:
  // Past the end '\0' is returned, so lookahead needs no bounds checks.
  char At(std::size_t i) const { return i < m_Text.size() ? m_Text[i] : '\0'; }

  // Steps over one line break, CR, LF or CR LF, counting it; false when none is here.
  bool SkipLineBreak() {
    // CR LF counts as one line.
    if (At(m_Pos) == '\r')
      m_Pos += At(m_Pos + 1) == '\n' ? 2 : 1;
    else if (At(m_Pos) == '\n')
      ++m_Pos;
    else
      return false;
    ++m_Line;
    return true;
  }
  bool AtEnd() const { return m_Pos >= m_Text.size(); }

  TToken Scan() {
    while (!AtEnd()) {
      const char c = m_Text[m_Pos];
      // Spaces, tabs and line breaks are skipped; any other character starts a token.
      if (c != ' ' && c != '\t' && !SkipLineBreak())
        break;
      if (c == ' ' || c == '\t')
        ++m_Pos;
    }
    TToken token;
    token.Line = m_Line;
    if (AtEnd())
      return token;
    const char c = m_Text[m_Pos];
    if (IsIdentStart(c))
      return ScanIdent(token);
    // A sign starts a number only before a digit or a letter, as in "-Inf"; a lone sign is an
    // unexpected character.
    if (IsDigit(c) || ((c == '-' || c == '+') && (IsDigit(At(m_Pos + 1)) || IsIdentStart(At(m_Pos + 1)))))
      return ScanNumber(token);
    if (c == '$')
      return ScanHexInteger(token);
    if (c == '\'' || c == '#')
      return ScanString(token);
    if (c == '{')
      return ScanBinary(token);
    if (c == '=' || c == ':' || c == '[' || c == ']' || c == ',' || c == '<' || c == '>' || c == '(' || c == ')') {
      token.Kind = TTokenKind::tkSymbol;
      token.Text = std::string(1, c);
      ++m_Pos;
      return token;
    }
    // Fail never returns, so Scan needs no return after it.
    Fail(m_Line, "unexpected character " + Shown(c));
  }

  std::string_view Word() {
    const std::size_t start = m_Pos;
    while (!AtEnd() && IsIdentChar(m_Text[m_Pos]))
      ++m_Pos;
    return m_Text.substr(start, m_Pos - start);
  }

  TToken &ScanIdent(TToken &token) {
    // A dotted path ("Position.Coordinates") is one token.
    const std::size_t start = m_Pos;
    Word();
    // A dot joins only when a letter or underscore follows, so in "A.1" the token is "A" and the
    // dot then fails as an unexpected character.
    while (At(m_Pos) == '.' && IsIdentStart(At(m_Pos + 1))) {
      ++m_Pos;
      Word();
    }
    token.Text = std::string(m_Text.substr(start, m_Pos - start));
    token.Kind = TTokenKind::tkIdent;
    return token;
  }

  TToken &ScanNumber(TToken &token) {
    // A plus sign changes nothing and is left out of the token, so that every number reads
    // the same with or without it.
    if (m_Text[m_Pos] == '+')
      ++m_Pos;
    // "+12" yields "12", "-12" keeps its sign.
    const std::size_t start = m_Pos;
    if (m_Text[m_Pos] == '-')
      ++m_Pos;
    // Only "-Inf", "-NaN" and their "+" forms are scanned here; an unsigned Inf or NaN is an
    // identifier that TakeNamedNumber turns into a number.
    if (IsIdentStart(At(m_Pos))) {
      const std::string_view word = Word();
      if (word != "Inf" && word != "NaN")
        Fail(m_Line, "expected a number after the sign");
      token.Kind = TTokenKind::tkFloat;
      token.Text = std::string(m_Text.substr(start, m_Pos - start));
      return token;
    }
    bool isFloat = false;
    auto digits = [&] {
      // The length counts from start, sign included, and fails once it passes MaxNumberText.
      while (IsDigit(At(m_Pos)))
        if (++m_Pos - start > MaxNumberText)
          Fail(m_Line, "number too long");
    };
    digits();
    // A dot counts only before a digit, so "1." leaves the dot to the malformed check below.
    if (At(m_Pos) == '.' && IsDigit(At(m_Pos + 1))) {
      isFloat = true;
      ++m_Pos;
      digits();
    }
    if ((At(m_Pos) == 'e' || At(m_Pos) == 'E') &&
        (IsDigit(At(m_Pos + 1)) || ((At(m_Pos + 1) == '-' || At(m_Pos + 1) == '+') && IsDigit(At(m_Pos + 2))))) {
      isFloat = true;
      // Skips the 'e' and its sign or first digit; "1.5e-3" is a float, "1e" is malformed.
      m_Pos += 2;
      digits();
    }
    // "12abc" and "1.2.3" are refused rather than split into tokens.
    if (IsIdentChar(At(m_Pos)) || At(m_Pos) == '.')
      Fail(m_Line, "malformed number");
    token.Kind = isFloat ? TTokenKind::tkFloat : TTokenKind::tkInteger;
    token.Text = std::string(m_Text.substr(start, m_Pos - start));
    return token;
  }

  // The text keeps its '$', "$FF"; a bare "$" or "$1G" fails.
  TToken &ScanHexInteger(TToken &token) {
    const std::size_t start = m_Pos++;
    while (!AtEnd() && IsHexDigit(m_Text[m_Pos])) {
      ++m_Pos;
      if (m_Pos - start > MaxNumberText)
        Fail(m_Line, "number too long");
    }
    if (m_Pos == start + 1 || IsIdentChar(At(m_Pos)))
      Fail(m_Line, "bad hexadecimal number");
    token.Kind = TTokenKind::tkInteger;
    token.Text = std::string(m_Text.substr(start, m_Pos - start));
    return token;
  }

  TToken &ScanString(TToken &token) {
    token.Kind = TTokenKind::tkString;
    // The bytes are kept in Text; Bytes is for binary values.
    std::string &bytes = token.Text;
    auto add = [&](char c) {
      if (bytes.size() >= MaxDescriptionString)
        Fail(token.Line, "string longer than " + std::to_string(MaxDescriptionString) + " bytes");
      bytes += c;
    };
    // Quoted runs and #codes join without spaces into one string: 'ab'#13#10'cd'.
    while (At(m_Pos) == '\'' || At(m_Pos) == '#') {
      if (m_Text[m_Pos] == '#') {
        ++m_Pos;
        const std::size_t start = m_Pos;
        unsigned code = 0;
        // Up to four digits are read, so "#0065" gives 65; a value above 255 or a fifth digit
        // fails.
        while (IsDigit(At(m_Pos)) && m_Pos - start < 4)
          code = code * 10 + static_cast<unsigned>(m_Text[m_Pos++] - '0');
        if (m_Pos == start)
          Fail(m_Line, "expected a character code after '#'");
        if (code > 255 || IsDigit(At(m_Pos)))
          Fail(m_Line, "character code above 255");
        add(static_cast<char>(code));
        continue;
      }
      ++m_Pos;
      while (true) {
        // A string may not span lines.
        if (AtEnd() || m_Text[m_Pos] == '\n' || m_Text[m_Pos] == '\r')
          Fail(token.Line, "unterminated string");
        const char c = m_Text[m_Pos++];
        if (c == '\'') {
          // Two quotes inside a string stand for one quote; a single quote ends the run.
          if (At(m_Pos) != '\'')
            break;
          ++m_Pos;
        }
        add(c);
      }
    }
    return token;
  }

  TToken &ScanBinary(TToken &token) {
    token.Kind = TTokenKind::tkBinary;
    ++m_Pos;
    int high = -1;
    // Spaces, tabs and line breaks may appear anywhere, even between the two digits of a byte:
    // "{0A 0B}" gives bytes 0x0A and 0x0B.
    while (true) {
      if (AtEnd())
        Fail(token.Line, "unterminated binary value, expected '}'");
      if (SkipLineBreak())
        continue;
      const char c = m_Text[m_Pos++];
      if (c == '}')
        break;
      if (c == ' ' || c == '\t')
        continue;
      if (!IsHexDigit(c))
        Fail(m_Line, "bad hexadecimal digit " + Shown(c) + " in binary value");
      if (high < 0) {
        high = HexValue(c);
        continue;
      }
      // The limit is checked before each byte, so at most MaxDescriptionBinary bytes are accepted.
      if (token.Bytes.size() >= MaxDescriptionBinary)
        Fail(token.Line, "binary value longer than " + std::to_string(MaxDescriptionBinary) + " bytes");
      token.Bytes.push_back(static_cast<uint8_t>(high << 4 | HexValue(c)));
      high = -1;
    }
    // "{ABC}" fails here, with the line of the closing brace.
    if (high >= 0)
      Fail(m_Line, "odd number of hexadecimal digits in binary value");
    return token;
  }

  std::string_view m_Text;
  std::size_t m_Pos = 0;
  int m_Line = 1;
  TToken m_Next;
};

// ---------------------------------------------------------------------------------------------
// Reading: structure

// Finds the property an object defines under a given name.
class TDefinedPropertyFinder : public TFiler {
public:
  // DefineProperties is run with this finder instead of a writer. Only the first definition of the
  // name is kept; one without a reader gets one that ignores its input, so the value is still
  // parsed and checked, then dropped.
  explicit TDefinedPropertyFinder(std::string name) : m_Name(std::move(name)) {}

  void DefineBinaryProperty(const std::string &name, const TBinaryReadProc &reader, const TBinaryWriteProc &,
                            bool) override {
    if (name == m_Name && !Found()) {
      BinaryReader = reader ? reader : TBinaryReadProc([](std::span<const uint8_t>) {});
    }
  }
  void DefineProperty(const std::string &name, const TValuesReadProc &reader, const TValuesWriteProc &, bool) override {
    if (name == m_Name && !Found())
      ValuesReader = reader ? reader : TValuesReadProc([](TValueReader &) {});
  }
  bool Found() const { return BinaryReader || ValuesReader; }

  TBinaryReadProc BinaryReader;
  TValuesReadProc ValuesReader;

private:
  std::string m_Name;
};

// Name is empty for an unnamed header; Line is that of the name or class token.
struct Header {
  std::string Name;
  std::string ClassName;
  int Line = 0;
};

bool IsWord(const TToken &token, const char *word) { return token.Kind == TTokenKind::tkIdent && token.Text == word; }

TToken ExpectPlainIdent(TLexer &lexer, const std::string &what) {
  const TToken &next = lexer.Peek();
  // Dotted identifiers are refused, as names and class names have no dots.
  if (next.Kind != TTokenKind::tkIdent || next.Text.find('.') != std::string::npos)
    Fail(next.Line, "expected " + what + ", found " + Describe(next));
  return lexer.Next();
}

// "object Name: TClass" or "object TClass".
Header ReadHeader(TLexer &lexer) {
  if (!IsWord(lexer.Peek(), "object"))
    Fail(lexer.Peek().Line, "expected 'object', found " + Describe(lexer.Peek()));
  lexer.Next();
  // "object Cube1: TGLCube" gives Name Cube1 and class TGLCube; "object TGLCube" gives an unnamed
  // TGLCube.
  Header header;
  TToken first = ExpectPlainIdent(lexer, "component name or class name after 'object'");
  header.Line = first.Line;
  if (lexer.Peek().Kind == TTokenKind::tkSymbol && lexer.Peek().Text == ":") {
    lexer.Next();
    header.Name = std::move(first.Text);
    header.ClassName = ExpectPlainIdent(lexer, "class name after ':'").Text;
  } else {
    header.ClassName = std::move(first.Text);
  }
  return header;
}

class TDescriptionReader {
public:
  TDescriptionReader(std::string_view text, TComponent &root) : m_Lexer(text), m_Root(root) {}

  // Reads the root's block; its header must name expectedClass.
  void Read(const std::string &expectedClass) {
    // Both flags are set before anything is read; csReading is cleared once reading ends and
    // csLoading by the Loaded calls.
    m_Root.SetState(TComponentStateFlag::csLoading, true);
    m_Root.SetState(TComponentStateFlag::csReading, true);
    try {
      const Header header = ReadHeader(m_Lexer);
      if (header.ClassName != expectedClass)
        Fail(header.Line, "expected class " + expectedClass + ", found " + header.ClassName);
      if (!header.Name.empty())
        Guard(header.Line, "cannot name the root " + header.Name, [&] { m_Root.SetName(header.Name); });
      ReadComponentBody(m_Root, 1);
      // Anything after the root's closing "end" is refused.
      if (m_Lexer.Peek().Kind != TTokenKind::tkEnd)
        Fail(m_Lexer.Peek().Line, "expected end of description after 'end', found " + Describe(m_Lexer.Peek()));
      ResolveReferences();
    } catch (...) {
      // Created components are destroyed newest first; values already set on the root stay as
      // read.
      for (auto it = m_Created.rbegin(); it != m_Created.rend(); ++it)
        m_Root.DestroyComponent(*it);
      m_Root.SetState(TComponentStateFlag::csReading, false);
      m_Root.SetState(TComponentStateFlag::csLoading, false);
      throw;
    }
    m_Root.SetState(TComponentStateFlag::csReading, false);
    CallLoaded();
  }

private:
  struct Fixup {
    // A copy of the property's info, so its setter is still at hand after the publisher that made
    // it is gone.
    TPropertyInfo Property;
    std::string Path;
    std::string Target;
    int Line = 0;
  };

  TToken Expect(TTokenKind kind, const std::string &what) {
    if (m_Lexer.Peek().Kind != kind)
      Fail(m_Lexer.Peek().Line, "expected " + what + ", found " + Describe(m_Lexer.Peek()));
    return m_Lexer.Next();
  }
  void ExpectSymbol(const char *symbol, const std::string &what) {
    const TToken &next = m_Lexer.Peek();
    if (next.Kind != TTokenKind::tkSymbol || next.Text != symbol)
      Fail(next.Line, "expected " + what + ", found " + Describe(next));
    m_Lexer.Next();
  }
  bool PeekSymbol(const char *symbol) const {
    return m_Lexer.Peek().Kind == TTokenKind::tkSymbol && m_Lexer.Peek().Text == symbol;
  }
  bool PeekWord(const char *word) const { return IsWord(m_Lexer.Peek(), word); }
  // Runs an action of the object being read; its failure becomes a read error on this line.
  template <class Action> void Guard(int line, const std::string &what, Action action) {
    try {
      action();
    } catch (const EReadError &) {
      throw;
    } catch (const std::exception &e) {
      Fail(line, what + ": " + e.what());
    }
  }

  void CheckDepth(int depth, int line) {
    if (depth > MaxDescriptionNesting)
      Fail(line, "nesting deeper than " + std::to_string(MaxDescriptionNesting) + " levels");
  }

  void ReadComponentBody(TComponent &component, int depth) {
    // Properties must precede the first child block; given collects the paths read into this
    // component only.
    bool childSeen = false;
    std::unordered_set<std::string> given;
    while (true) {
      if (PeekWord("end")) {
        m_Lexer.Next();
        return;
      }
      if (PeekWord("object")) {
        ReadChild(component, depth + 1);
        childSeen = true;
        continue;
      }
      if (childSeen || m_Lexer.Peek().Kind != TTokenKind::tkIdent)
        Fail(m_Lexer.Peek().Line,
             std::string(childSeen ? "expected 'object' or 'end'" : "expected property name, 'object' or 'end'") +
                 ", found " + Describe(m_Lexer.Peek()));
      const int line = m_Lexer.Peek().Line;
      ReadProperty(component, depth, given);
      // Checked after every property, since a property can change the component's name.
      CheckNameAgainstRoot(component, line);
    }
  }

  // Names are checked within an owner only, which leaves out the root itself; a description
  // in which a component shares the root's name could not be read back.
  void CheckNameAgainstRoot(TComponent &component, int line) {
    const std::string &name = component.Name();
    if (name.empty())
      return;
    // The root's name is checked against its members, any other component's name against the
    // root's.
    if (&component == &m_Root ? m_Root.FindComponent(name) != nullptr : name == m_Root.Name())
      Fail(line, "duplicate component name " + name);
  }

  void ReadChild(TComponent &parent, int depth) {
    CheckDepth(depth, m_Lexer.Peek().Line);
    // The limit counts every component created in this description.
    if (m_Created.size() >= MaxDescriptionComponents)
      Fail(m_Lexer.Peek().Line, "more than " + std::to_string(MaxDescriptionComponents) + " components");
    const Header header = ReadHeader(m_Lexer);
    const TRegisteredClass *registered = GetClass(header.ClassName);
    if (!registered || !registered->CreateComponent)
      Fail(header.Line, "unknown component class " + header.ClassName);
    // Every child is owned by the root, however deep its block, so names are checked against the
    // root's members and the root's own name.
    if (!header.Name.empty() && (header.Name == m_Root.Name() || m_Root.FindComponent(header.Name)))
      Fail(header.Line, "duplicate component name " + header.Name);
    TComponent *child = nullptr;
    Guard(header.Line, "cannot create " + header.ClassName, [&] {
      // If SetName throws, made still holds the new component and frees it; it joins the root only
      // as the last step.
      std::unique_ptr<TComponent> made = registered->CreateComponent(&m_Root);
      made->SetState(TComponentStateFlag::csLoading, true);
      made->SetState(TComponentStateFlag::csReading, true);
      made->SetName(header.Name);
      child = made.get();
      m_Root.InsertComponent(std::move(made));
    });
    // Recorded only after insertion, so the rollback in Read destroys exactly what was inserted.
    m_Created.push_back(child);
    Guard(header.Line, "cannot place " + header.ClassName + " in its parent",
          [&] { child->SetParentComponent(&parent); });
    ReadComponentBody(*child, depth);
    // csLoading is left on until the Loaded calls.
    child->SetState(TComponentStateFlag::csReading, false);
  }

  // Reads "Path = value" into object (a component or a collection item); given holds the
  // paths already read into the same object, as a value given twice is a mistake.
  void ReadProperty(TPersistent &object, int depth, std::unordered_set<std::string> &given) {
    const TToken path = m_Lexer.Next();
    ExpectSymbol("=", "'=' after property name");
    const int line = path.Line;
    // Keyed by the full path, so "Position.X" and "Position.Y" are both allowed but "Position.X"
    // twice is not.
    if (!given.insert(path.Text).second)
      Fail(line, "property " + path.Text + " is given twice");

    // Walk the owned sub-objects named by all but the last part of the path.
    TPersistent *target = &object;
    std::size_t start = 0;
    std::size_t dot = path.Text.find('.');
    // Example: for "Position.Coordinates" the published object property Position is looked up in
    // object, and Coordinates in it.
    while (dot != std::string::npos) {
      const std::string part = path.Text.substr(start, dot - start);
      TPropertyPublisher publisher;
      target->PublishProperties(publisher);
      const TPropertyInfo *info = publisher.Find(part);
      if (!info || info->Kind != TPropertyKind::pkObject)
        Fail(line, "unknown property " + path.Text.substr(0, dot) + " of " + object.ClassName());
      target = info->Object;
      start = dot + 1;
      dot = path.Text.find('.', start);
    }
    const std::string name = path.Text.substr(start);

    TPropertyPublisher publisher;
    target->PublishProperties(publisher);
    // Published properties are looked up first; only when none matches is the name looked for
    // among defined properties.
    if (const TPropertyInfo *info = publisher.Find(name)) {
      if (info->Kind == TPropertyKind::pkObject)
        Fail(line, path.Text + " is an object: expected one of its properties");
      if (info->Kind == TPropertyKind::pkCollection)
        ReadCollection(*info->Collection, path.Text, line, depth + 1);
      else
        ReadValue(*info, path.Text, line);
      return;
    }
    TDefinedPropertyFinder finder(name);
    Guard(line, "cannot read " + path.Text, [&] { target->DefineProperties(finder); });
    // A binary definition needs a "{...}" value and a values definition a "(...)" list; otherwise
    // the name is unknown.
    if (finder.BinaryReader) {
      const TToken value = Expect(TTokenKind::tkBinary, "binary value '{' for " + path.Text);
      Guard(line, "cannot read " + path.Text, [&] { finder.BinaryReader(value.Bytes); });
    } else if (finder.ValuesReader) {
      TValueList values = ReadValueList(path.Text);
      Guard(line, "cannot read " + path.Text, [&] { finder.ValuesReader(values); });
      // Every value must be consumed: three written and two read fails with "1 values of ... were
      // not read".
      if (values.Position() != values.Values().size())
        Fail(line,
             std::to_string(values.Values().size() - values.Position()) + " values of " + path.Text + " were not read");
    } else {
      Fail(line, "unknown property " + path.Text + " of " + object.ClassName());
    }
  }

  TValueList ReadValueList(const std::string &path) {
    ExpectSymbol("(", "value list '(' for " + path);
    TValueList values;
    // An unclosed list reaches the end token and fails in the default case.
    while (!PeekSymbol(")")) {
      TToken token = m_Lexer.Next();
      TakeNamedNumber(token);
      switch (token.Kind) {
      case TTokenKind::tkInteger: {
        int64_t value = 0;
        if (!ParseInteger(token.Text, value))
          Fail(token.Line, "integer " + token.Text + " out of range");
        values.WriteInteger(value);
        break;
      }
      case TTokenKind::tkFloat: {
        double wide = 0;
        float single = 0;
        // Floats are kept as their text; the text must fit a double or a single.
        if (!ParseDouble(token.Text, wide) && !ParseSingle(token.Text, single))
          Fail(token.Line, "number " + token.Text + " out of range");
        values.WriteFloatText(token.Text);
        break;
      }
      case TTokenKind::tkString: values.WriteString(token.Text); break;
      case TTokenKind::tkIdent:
        if (token.Text != "True" && token.Text != "False")
          Fail(token.Line, "expected a value or ')' in value list, found " + Describe(token));
        values.WriteBoolean(token.Text == "True");
        break;
      default: Fail(token.Line, "expected a value or ')' in value list, found " + Describe(token));
      }
    }
    m_Lexer.Next();
    return values;
  }

  void ReadCollection(TCollection &collection, const std::string &path, int line, int depth) {
    CheckDepth(depth, line);
    // A collection read twice would destroy items whose references wait to be resolved.
    if (!m_ReadCollections.insert(&collection).second)
      Fail(line, path + " is given twice");
    ExpectSymbol("<", "'<' to open collection " + path);
    // Cleared before the items are read, so the description replaces the collection's items rather
    // than adding to them.
    Guard(line, "cannot clear " + path, [&] { collection.Clear(); });
    while (!PeekSymbol(">")) {
      if (!PeekWord("item"))
        Fail(m_Lexer.Peek().Line,
             "expected 'item' or '>' in collection " + path + ", found " + Describe(m_Lexer.Peek()));
      const int itemLine = m_Lexer.Next().Line;
      // The item limit counts items across the whole description.
      if (++m_ItemCount > MaxDescriptionItems)
        Fail(itemLine, "more than " + std::to_string(MaxDescriptionItems) + " collection items");
      TCollectionItem *item = nullptr;
      Guard(itemLine, "cannot add an item to " + path, [&] { item = &collection.Add(); });
      std::unordered_set<std::string> given;
      while (!PeekWord("end")) {
        if (m_Lexer.Peek().Kind != TTokenKind::tkIdent)
          Fail(m_Lexer.Peek().Line,
               "expected property name or 'end' in item of " + path + ", found " + Describe(m_Lexer.Peek()));
        ReadProperty(*item, depth, given);
      }
      m_Lexer.Next();
    }
    m_Lexer.Next();
  }

  // "Inf", "NaN" and "NaN($bits)" are written as names, so that a component may still be
  // called Inf; where a number is expected they become one number token.
  void TakeNamedNumber(TToken &token) {
    // "NaN" followed by "(" and a hexadecimal integer becomes one float token whose text joins the
    // parts, "NaN(" plus the integer plus ")".
    if (token.Kind != TTokenKind::tkIdent || (token.Text != "Inf" && token.Text != "NaN"))
      return;
    token.Kind = TTokenKind::tkFloat;
    if (token.Text == "Inf" || !PeekSymbol("("))
      return;
    m_Lexer.Next();
    const TToken bits = Expect(TTokenKind::tkInteger, "the bits of a NaN");
    if (!bits.Text.starts_with("$"))
      Fail(bits.Line, "expected the bits of a NaN in hexadecimal, found " + Describe(bits));
    ExpectSymbol(")", "')' after the bits of a NaN");
    token.Text += "(" + bits.Text + ")";
  }

  void ReadValue(const TPropertyInfo &info, const std::string &path, int line) {
    TToken token = m_Lexer.Next();
    if (info.Kind == TPropertyKind::pkSingle || info.Kind == TPropertyKind::pkDouble)
      TakeNamedNumber(token);
    auto wrong = [&](const std::string &expected) -> void {
      Fail(token.Line, "expected " + expected + " for " + path + ", found " + Describe(token));
    };
    TPropertyValue value;
    switch (info.Kind) {
    case TPropertyKind::pkInteger: {
      int64_t number = 0;
      // A name is accepted only when the property has integer names; a number must lie within
      // Min..Max.
      if (token.Kind == TTokenKind::tkIdent && !info.IntegerNames.empty()) {
        const auto named = NameToInteger(info.IntegerNames, token.Text);
        if (!named)
          Fail(token.Line, "unknown value " + token.Text + " for " + path);
        value = *named;
        break;
      }
      if (token.Kind != TTokenKind::tkInteger)
        wrong("an integer");
      if (!ParseInteger(token.Text, number) || number < info.Min || number > info.Max)
        Fail(token.Line, "integer " + token.Text + " out of range for " + path + " (" + std::to_string(info.Min) +
                             ".." + std::to_string(info.Max) + ")");
      value = number;
      break;
    }
    case TPropertyKind::pkSingle: {
      float number = 0;
      // Integer tokens are accepted for floating-point properties, so "3" reads as 3.0.
      if (token.Kind != TTokenKind::tkInteger && token.Kind != TTokenKind::tkFloat)
        wrong("a number");
      if (!ParseSingle(token.Text, number))
        Fail(token.Line, "number " + token.Text + " out of range for " + path);
      value = number;
      break;
    }
    case TPropertyKind::pkDouble: {
      double number = 0;
      if (token.Kind != TTokenKind::tkInteger && token.Kind != TTokenKind::tkFloat)
        wrong("a number");
      if (!ParseDouble(token.Text, number))
        Fail(token.Line, "number " + token.Text + " out of range for " + path);
      value = number;
      break;
    }
    case TPropertyKind::pkString:
      if (token.Kind != TTokenKind::tkString)
        wrong("a string");
      value = token.Text;
      break;
    case TPropertyKind::pkBoolean:
      if (token.Kind != TTokenKind::tkIdent || (token.Text != "True" && token.Text != "False"))
        wrong("True or False");
      value = token.Text == "True";
      break;
    case TPropertyKind::pkEnumeration:
      if (token.Kind != TTokenKind::tkIdent)
        wrong("a name");
      value = static_cast<int64_t>(NameIndex(info, token, path));
      break;
    case TPropertyKind::pkSet: {
      if (token.Kind != TTokenKind::tkSymbol || token.Text != "[")
        wrong("'['");
      uint64_t bits = 0;
      // "[]" gives the empty set, value 0.
      if (!PeekSymbol("]")) {
        while (true) {
          const TToken member = Expect(TTokenKind::tkIdent, "set member name in " + path);
          bits |= uint64_t(1) << NameIndex(info, member, path);
          if (PeekSymbol("]"))
            break;
          ExpectSymbol(",", "',' or ']' in set " + path);
        }
      }
      m_Lexer.Next();
      value = static_cast<int64_t>(bits);
      break;
    }
    case TPropertyKind::pkReference:
      // References are resolved after the whole text is read, so a component may be named before
      // its block appears.
      if (token.Kind != TTokenKind::tkIdent || token.Text.find('.') != std::string::npos)
        wrong("a component name");
      m_Fixups.push_back({info, path, token.Text, line});
      return;
    case TPropertyKind::pkObject:
    case TPropertyKind::pkCollection: return;
    }
    // Only plain values are set here, the setter's failure becoming a read error on this line.
    Guard(line, "cannot set " + path, [&] { info.Set(value); });
  }

  std::size_t NameIndex(const TPropertyInfo &info, const TToken &token, const std::string &path) {
    // Names match exactly and case-sensitively; the index is the value, or the bit number in a
    // set.
    for (std::size_t i = 0; i < info.Names.size(); ++i)
      if (info.Names[i] == token.Text)
        return i;
    Fail(token.Line, "unknown value " + token.Text + " for " + path);
  }

  void ResolveReferences() {
    // Every reference is checked before any is set, so that a failure leaves none pointing at
    // components about to be destroyed.
    std::vector<TComponent *> targets;
    for (const Fixup &fixup : m_Fixups) {
      // The root is matched by its name first; with an unnamed root, lookup goes only to its
      // members.
      TComponent *target = fixup.Target == m_Root.Name() ? &m_Root : m_Root.FindComponent(fixup.Target);
      if (!target)
        Fail(fixup.Line, "component " + fixup.Target + " named by " + fixup.Path + " does not exist");
      // AcceptsReference checks the target against the property's ReferenceClass before any setter
      // runs.
      if (!fixup.Property.AcceptsReference(*target))
        Fail(fixup.Line, fixup.Path + " needs a " + fixup.Property.ReferenceClass + ", but " + fixup.Target + " is a " +
                             target->ClassName());
      targets.push_back(target);
    }
    for (std::size_t i = 0; i < m_Fixups.size(); ++i)
      Guard(m_Fixups[i].Line, "cannot set " + m_Fixups[i].Path, [&] { m_Fixups[i].Property.Set(targets[i]); });
  }

  void CallLoaded() {
    std::exception_ptr first;
    // Every component gets its Loaded even if an earlier one threw; csLoading is cleared for a
    // failing one here, and the first exception is rethrown after all have run. Nothing is rolled
    // back at this stage.
    auto loaded = [&](TComponent &component) {
      try {
        component.Loaded();
      } catch (...) {
        if (!first)
          first = std::current_exception();
        component.SetState(TComponentStateFlag::csLoading, false);
      }
    };
    // The root first, then the others in the order they were created.
    loaded(m_Root);
    for (TComponent *component : m_Created)
      loaded(*component);
    if (first)
      std::rethrow_exception(first);
  }

  TLexer m_Lexer;
  TComponent &m_Root;
  std::vector<TComponent *> m_Created;
  std::vector<Fixup> m_Fixups;
  std::size_t m_ItemCount = 0;
  std::set<const TCollection *> m_ReadCollections;
};

} // namespace

// A fresh writer for each call.
std::string WriteDescription(TComponent &root) { return TDescriptionWriter(root).Write(); }

namespace {

void CheckDescriptionSize(std::size_t size) {
  // Checked before any token is scanned.
  if (size > MaxDescriptionSize)
    throw EReadError("The description of " + std::to_string(size) + " bytes is larger than the limit of " +
                     std::to_string(MaxDescriptionSize) + " bytes");
}

} // namespace

void ReadDescription(std::string_view text, TComponent &root) {
  CheckDescriptionSize(text.size());
  // The expected class is the root's own class, so a description of another class is refused.
  TDescriptionReader(text, root).Read(root.ClassName());
}

std::unique_ptr<TComponent> CreateFromDescription(std::string_view text) {
  CheckDescriptionSize(text.size());
  TLexer lexer(text);
  // The header is read once here to choose the class, and again by ReadDescription, which checks
  // it against the created root.
  const Header header = ReadHeader(lexer);
  const TRegisteredClass *registered = GetClass(header.ClassName);
  if (!registered || !registered->CreateComponent)
    Fail(header.Line, "unknown component class " + header.ClassName);
  // The root has no owner; if reading fails, root frees it as the exception leaves.
  std::unique_ptr<TComponent> root = registered->CreateComponent(nullptr);
  ReadDescription(text, *root);
  return root;
}

std::unique_ptr<TComponent> CreateFromDescriptionFile(const std::string &fileName) {
  const std::vector<uint8_t> bytes = ReadFileBytes(fileName, MaxDescriptionSize);
  // The view is used only during this call, while bytes still exists.
  return CreateFromDescription(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}
