// Reading descriptions: the structure of object blocks, property values and collections over
// the tokens of TDescriptionLexer, references resolved once the whole text is read (the format
// and the failure rules are described in components/description.h).
#include "components/description.h"

#include "components/classregistry.h"
#include "components/collection.h"
#include "components/description_lexer.h"
#include "components/properties.h"
#include "components/valuelist.h"
#include "components/valuetext.h"
#include "platform/file_path.h"

#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

namespace {

// Finds the property an object defines under a given name.
class TDefinedPropertyFinder : public TFiler {
public:
  // The finder is handed to an object's DefineProperties and keeps only the reader defined under
  // m_Name; the writer procs and the hasData flag play no part in reading.
  explicit TDefinedPropertyFinder(std::string name) : m_Name(std::move(name)) {}

  // A missing reader is replaced by one that ignores its bytes, so the name still counts as found.
  // The value is then read and dropped instead of being reported as an unknown property.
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
  // Once either reader is set, both Define methods ignore further definitions. The first
  // definition under the name wins, even if a later one is of the other kind, so at most one of
  // the two readers is ever set.
  bool Found() const { return BinaryReader || ValuesReader; }

  TBinaryReadProc BinaryReader;
  TValuesReadProc ValuesReader;

private:
  std::string m_Name;
};

// Name stays empty when the header gives only a class, as in "object TButton".
struct Header {
  std::string Name;
  std::string ClassName;
  int Line = 0;
};

bool IsWord(const TToken &token, const char *word) { return token.Kind == TTokenKind::tkIdent && token.Text == word; }

// Dotted paths arrive as a single tkIdent token, so "Form.Button" is rejected here by its dot. The
// token is consumed only when it passes.
TToken ExpectPlainIdent(TDescriptionLexer &lexer, const std::string &what) {
  const TToken &next = lexer.Peek();
  if (next.Kind != TTokenKind::tkIdent || next.Text.find('.') != std::string::npos)
    FailDescription(next.Line, "expected " + what + ", found " + DescribeToken(next));
  return lexer.Next();
}

// "object Name: TClass" or "object TClass".
Header ReadHeader(TDescriptionLexer &lexer) {
  if (!IsWord(lexer.Peek(), "object"))
    FailDescription(lexer.Peek().Line, "expected 'object', found " + DescribeToken(lexer.Peek()));
  lexer.Next();
  Header header;
  TToken first = ExpectPlainIdent(lexer, "component name or class name after 'object'");
  header.Line = first.Line;
  // A ':' after the first name makes that name the component's name. "object Button1: TButton"
  // gives Name Button1 and ClassName TButton, while "object TButton" leaves Name empty. Line is
  // the line of that first name, not of 'object'.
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
  // Each reader instance is used for one Read call over one text and one root.
  TDescriptionReader(std::string_view text, TComponent &root) : m_Lexer(text), m_Root(root) {}

  // Reads the root's block; its header must name expectedClass.
  void Read(const std::string &expectedClass) {
    // On failure both flags are cleared again. On success only csReading is cleared here, and
    // csLoading is cleared here only for a component whose Loaded throws.
    m_Root.SetState(TComponentStateFlag::csLoading, true);
    m_Root.SetState(TComponentStateFlag::csReading, true);
    try {
      const Header header = ReadHeader(m_Lexer);
      if (header.ClassName != expectedClass)
        FailDescription(header.Line, "expected class " + expectedClass + ", found " + header.ClassName);
      if (!header.Name.empty())
        Guard(header.Line, "cannot name the root " + header.Name, [&] { m_Root.SetName(header.Name); });
      // The root's block counts as level 1, as the writer counts it.
      ReadComponentBody(m_Root, 1);
      // Anything after the root's 'end' is an error, so two root blocks in one text fail.
      if (m_Lexer.Peek().Kind != TTokenKind::tkEnd)
        FailDescription(m_Lexer.Peek().Line,
                        "expected end of description after 'end', found " + DescribeToken(m_Lexer.Peek()));
      // References are resolved only after the whole text is read, so a reference may name a
      // component whose block comes later.
      ResolveReferences();
    } catch (...) {
      // Only the components this read created are destroyed, newest first. The root stays, and
      // properties already set on it are not restored.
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
  // A reference value waiting for its target. Path and Line serve the messages, Target is the name
  // as written, and Property is used to check and set the target.
  struct Fixup {
    TPropertyInfo Property;
    std::string Path;
    std::string Target;
    int Line = 0;
  };

  // The token is consumed only when its kind matches; otherwise the error names what was found.
  TToken Expect(TTokenKind kind, const std::string &what) {
    if (m_Lexer.Peek().Kind != kind)
      FailDescription(m_Lexer.Peek().Line, "expected " + what + ", found " + DescribeToken(m_Lexer.Peek()));
    return m_Lexer.Next();
  }
  void ExpectSymbol(const char *symbol, const std::string &what) {
    const TToken &next = m_Lexer.Peek();
    if (next.Kind != TTokenKind::tkSymbol || next.Text != symbol)
      FailDescription(next.Line, "expected " + what + ", found " + DescribeToken(next));
    m_Lexer.Next();
  }
  bool PeekSymbol(const char *symbol) const {
    return m_Lexer.Peek().Kind == TTokenKind::tkSymbol && m_Lexer.Peek().Text == symbol;
  }
  bool PeekWord(const char *word) const { return IsWord(m_Lexer.Peek(), word); }
  // Runs an action of the object being read; its failure becomes a read error on this line.
  template <class Action> void Guard(int line, const std::string &what, Action action) {
    // An EReadError passes through unchanged, so a failure that already carries a line is not
    // wrapped twice. Any other std::exception becomes "Line <n>: <what>: <its message>".
    // Exceptions not derived from std::exception pass through unwrapped.
    try {
      action();
    } catch (const EReadError &) {
      throw;
    } catch (const std::exception &e) {
      FailDescription(line, what + ": " + e.what());
    }
  }

  // A depth equal to MaxDescriptionNesting is still accepted.
  void CheckDepth(int depth, int line) {
    if (depth > MaxDescriptionNesting)
      FailDescription(line, "nesting deeper than " + std::to_string(MaxDescriptionNesting) + " levels");
  }

  // Properties must all come before the first child block. After a child has been read, only
  // 'object' or 'end' may follow. given is per object, so each block starts fresh.
  void ReadComponentBody(TComponent &component, int depth) {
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
        FailDescription(m_Lexer.Peek().Line, std::string(childSeen ? "expected 'object' or 'end'"
                                                                   : "expected property name, 'object' or 'end'") +
                                                 ", found " + DescribeToken(m_Lexer.Peek()));
      const int line = m_Lexer.Peek().Line;
      ReadProperty(component, depth, given);
      // The check runs after each property because a property such as Name may rename the
      // component while it is being read.
      CheckNameAgainstRoot(component, line);
    }
  }

  // Names are checked within an owner only, which leaves out the root itself; a description
  // in which a component shares the root's name could not be read back.
  void CheckNameAgainstRoot(TComponent &component, int line) {
    // For the root, its new name must not match any component it owns. For any other component,
    // its name must not equal the root's. For example, a child block giving Name = 'Form1' under a
    // root named Form1 fails.
    const std::string &name = component.Name();
    if (name.empty())
      return;
    if (&component == &m_Root ? m_Root.FindComponent(name) != nullptr : name == m_Root.Name())
      FailDescription(line, "duplicate component name " + name);
  }

  // Every child is owned by the root and inserted there, whatever block it appears in. The nesting
  // is kept only through SetParentComponent.
  void ReadChild(TComponent &parent, int depth) {
    CheckDepth(depth, m_Lexer.Peek().Line);
    // The limit is checked before the header is read. It counts created components only, so the
    // root is not one of the MaxDescriptionComponents.
    if (m_Created.size() >= MaxDescriptionComponents)
      FailDescription(m_Lexer.Peek().Line, "more than " + std::to_string(MaxDescriptionComponents) + " components");
    const Header header = ReadHeader(m_Lexer);
    const TRegisteredClass *registered = GetClass(header.ClassName);
    if (!registered || !registered->CreateComponent)
      FailDescription(header.Line, "unknown component class " + header.ClassName);
    // An empty name is never checked. A given name may match neither the root nor any component
    // already owned by it.
    if (!header.Name.empty() && (header.Name == m_Root.Name() || m_Root.FindComponent(header.Name)))
      FailDescription(header.Line, "duplicate component name " + header.Name);
    TComponent *child = nullptr;
    Guard(header.Line, "cannot create " + header.ClassName, [&] {
      std::unique_ptr<TComponent> made = registered->CreateComponent(&m_Root);
      // Both state flags are set before the name and parent, so the component sees them during the
      // rest of the read.
      made->SetState(TComponentStateFlag::csLoading, true);
      made->SetState(TComponentStateFlag::csReading, true);
      made->SetName(header.Name);
      child = made.get();
      m_Root.InsertComponent(std::move(made));
    });
    // A child is recorded only after it has been inserted into the root. From then on, a later
    // failure anywhere makes Read destroy it.
    m_Created.push_back(child);
    Guard(header.Line, "cannot place " + header.ClassName + " in its parent",
          [&] { child->SetParentComponent(&parent); });
    // depth is passed on unchanged because the caller already added one level for this block.
    ReadComponentBody(*child, depth);
    // csLoading stays set until CallLoaded runs after the whole text.
    child->SetState(TComponentStateFlag::csReading, false);
  }

  // Reads "Path = value" into object (a component or a collection item); given holds the
  // paths already read into the same object, as a value given twice is a mistake.
  void ReadProperty(TPersistent &object, int depth, std::unordered_set<std::string> &given) {
    // The caller has already checked that this token is a tkIdent. given is keyed by the full path
    // text, so "Font.Size" and "Size" do not clash.
    const TToken path = m_Lexer.Next();
    ExpectSymbol("=", "'=' after property name");
    const int line = path.Line;
    if (!given.insert(path.Text).second)
      FailDescription(line, "property " + path.Text + " is given twice");

    // Walk the owned sub-objects named by all but the last part of the path.
    TPersistent *target = &object;
    std::size_t start = 0;
    std::size_t dot = path.Text.find('.');
    while (dot != std::string::npos) {
      const std::string part = path.Text.substr(start, dot - start);
      TPropertyPublisher publisher;
      target->PublishProperties(publisher);
      const TPropertyInfo *info = publisher.Find(part);
      if (!info || info->Kind != TPropertyKind::pkObject)
        FailDescription(line, "unknown property " + path.Text.substr(0, dot) + " of " + object.ClassName());
      target = info->Object;
      start = dot + 1;
      dot = path.Text.find('.', start);
    }
    const std::string name = path.Text.substr(start);

    // A published property takes precedence over one the object defines itself under the same
    // name.
    TPropertyPublisher publisher;
    target->PublishProperties(publisher);
    if (const TPropertyInfo *info = publisher.Find(name)) {
      if (info->Kind == TPropertyKind::pkObject)
        FailDescription(line, path.Text + " is an object: expected one of its properties");
      if (info->Kind == TPropertyKind::pkCollection)
        ReadCollection(*info->Collection, path.Text, line, depth + 1);
      else
        ReadValue(*info, path.Text, line);
      return;
    }
    // Only when no published property matches are the object's defined properties asked. A binary
    // reader takes one {...} value, and a values reader takes one (...) list.
    TDefinedPropertyFinder finder(name);
    Guard(line, "cannot read " + path.Text, [&] { target->DefineProperties(finder); });
    if (finder.BinaryReader) {
      const TToken value = Expect(TTokenKind::tkBinary, "binary value '{' for " + path.Text);
      Guard(line, "cannot read " + path.Text, [&] { finder.BinaryReader(value.Bytes); });
    } else if (finder.ValuesReader) {
      TValueList values = ReadValueList(path.Text);
      Guard(line, "cannot read " + path.Text, [&] { finder.ValuesReader(values); });
      // The reader must consume every value in the list. If it reads 2 of 3 values, the message is
      // "1 values of <path> were not read".
      if (values.Position() != values.Values().size())
        FailDescription(line, std::to_string(values.Values().size() - values.Position()) + " values of " + path.Text +
                                  " were not read");
    } else {
      FailDescription(line, "unknown property " + path.Text + " of " + object.ClassName());
    }
  }

  TValueList ReadValueList(const std::string &path) {
    ExpectSymbol("(", "value list '(' for " + path);
    TValueList values;
    // Reaching the end of the text yields a tkEnd token, which falls to the default case and
    // fails, so the loop cannot run past the text.
    while (!PeekSymbol(")")) {
      TToken token = m_Lexer.Next();
      TakeNamedNumber(token);
      switch (token.Kind) {
      case TTokenKind::tkInteger: {
        int64_t value = 0;
        if (!ParseInteger(token.Text, value))
          FailDescription(token.Line, "integer " + token.Text + " out of range");
        values.WriteInteger(value);
        break;
      }
      case TTokenKind::tkFloat: {
        double wide = 0;
        float single = 0;
        // A float is accepted if it fits either a double or a single. It is kept as text, so the
        // reading proc converts it at its own precision.
        if (!ParseDouble(token.Text, wide) && !ParseSingle(token.Text, single))
          FailDescription(token.Line, "number " + token.Text + " out of range");
        values.WriteFloatText(token.Text);
        break;
      }
      case TTokenKind::tkString: values.WriteString(token.Text); break;
      case TTokenKind::tkIdent:
        if (token.Text != "True" && token.Text != "False")
          FailDescription(token.Line, "expected a value or ')' in value list, found " + DescribeToken(token));
        values.WriteBoolean(token.Text == "True");
        break;
      default: FailDescription(token.Line, "expected a value or ')' in value list, found " + DescribeToken(token));
      }
    }
    m_Lexer.Next();
    return values;
  }

  // Existing items are cleared before the listed ones are added. Item bodies hold properties only,
  // never child blocks.
  void ReadCollection(TCollection &collection, const std::string &path, int line, int depth) {
    CheckDepth(depth, line);
    // A collection read twice would destroy items whose references wait to be resolved.
    if (!m_ReadCollections.insert(&collection).second)
      FailDescription(line, path + " is given twice");
    ExpectSymbol("<", "'<' to open collection " + path);
    Guard(line, "cannot clear " + path, [&] { collection.Clear(); });
    while (!PeekSymbol(">")) {
      if (!PeekWord("item"))
        FailDescription(m_Lexer.Peek().Line,
                        "expected 'item' or '>' in collection " + path + ", found " + DescribeToken(m_Lexer.Peek()));
      const int itemLine = m_Lexer.Next().Line;
      // m_ItemCount counts items across every collection in the description, not per collection.
      if (++m_ItemCount > MaxDescriptionItems)
        FailDescription(itemLine, "more than " + std::to_string(MaxDescriptionItems) + " collection items");
      TCollectionItem *item = nullptr;
      Guard(itemLine, "cannot add an item to " + path, [&] { item = &collection.Add(); });
      std::unordered_set<std::string> given;
      while (!PeekWord("end")) {
        if (m_Lexer.Peek().Kind != TTokenKind::tkIdent)
          FailDescription(m_Lexer.Peek().Line, "expected property name or 'end' in item of " + path + ", found " +
                                                   DescribeToken(m_Lexer.Peek()));
        ReadProperty(*item, depth, given);
      }
      m_Lexer.Next();
    }
    // This consumes the closing '>'.
    m_Lexer.Next();
  }

  // "Inf", "NaN" and "NaN($bits)" are written as names, so that a component may still be
  // called Inf; where a number is expected they become one number token.
  void TakeNamedNumber(TToken &token) {
    // Only the names Inf and NaN are turned into numbers. "NaN($1)" becomes one tkFloat token with
    // the text "NaN($1)". "NaN(1)" fails because the bits must be hexadecimal. Inf never takes a
    // parenthesised part.
    if (token.Kind != TTokenKind::tkIdent || (token.Text != "Inf" && token.Text != "NaN"))
      return;
    token.Kind = TTokenKind::tkFloat;
    if (token.Text == "Inf" || !PeekSymbol("("))
      return;
    m_Lexer.Next();
    const TToken bits = Expect(TTokenKind::tkInteger, "the bits of a NaN");
    if (!bits.Text.starts_with("$"))
      FailDescription(bits.Line, "expected the bits of a NaN in hexadecimal, found " + DescribeToken(bits));
    ExpectSymbol(")", "')' after the bits of a NaN");
    token.Text += "(" + bits.Text + ")";
  }

  void ReadValue(const TPropertyInfo &info, const std::string &path, int line) {
    TToken token = m_Lexer.Next();
    // Names become numbers only for float properties, so an enumeration or reference may still use
    // the name Inf.
    if (info.Kind == TPropertyKind::pkSingle || info.Kind == TPropertyKind::pkDouble)
      TakeNamedNumber(token);
    auto wrong = [&](const std::string &expected) -> void {
      FailDescription(token.Line, "expected " + expected + " for " + path + ", found " + DescribeToken(token));
    };
    TPropertyValue value;
    switch (info.Kind) {
    case TPropertyKind::pkInteger: {
      int64_t number = 0;
      // With IntegerNames, a name is looked up and its value used without the Min..Max check. A
      // plain integer is still accepted and range-checked.
      if (token.Kind == TTokenKind::tkIdent && !info.IntegerNames.empty()) {
        const auto named = NameToInteger(info.IntegerNames, token.Text);
        if (!named)
          FailDescription(token.Line, "unknown value " + token.Text + " for " + path);
        value = *named;
        break;
      }
      if (token.Kind != TTokenKind::tkInteger)
        wrong("an integer");
      // With Min 0 and Max 255, "256" fails with "(0..255)" in the message, as does any text
      // ParseInteger cannot fit.
      if (!ParseInteger(token.Text, number) || number < info.Min || number > info.Max)
        FailDescription(token.Line, "integer " + token.Text + " out of range for " + path + " (" +
                                        std::to_string(info.Min) + ".." + std::to_string(info.Max) + ")");
      value = number;
      break;
    }
    case TPropertyKind::pkSingle: {
      float number = 0;
      // Integer tokens are accepted for float properties, so "3" reads as 3.
      if (token.Kind != TTokenKind::tkInteger && token.Kind != TTokenKind::tkFloat)
        wrong("a number");
      if (!ParseSingle(token.Text, number))
        FailDescription(token.Line, "number " + token.Text + " out of range for " + path);
      value = number;
      break;
    }
    case TPropertyKind::pkDouble: {
      double number = 0;
      if (token.Kind != TTokenKind::tkInteger && token.Kind != TTokenKind::tkFloat)
        wrong("a number");
      if (!ParseDouble(token.Text, number))
        FailDescription(token.Line, "number " + token.Text + " out of range for " + path);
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
      // An enumeration is stored as the index of its name in info.Names.
      value = static_cast<int64_t>(NameIndex(info, token, path));
      break;
    case TPropertyKind::pkSet: {
      if (token.Kind != TTokenKind::tkSymbol || token.Text != "[")
        wrong("'['");
      // Member i sets bit i. With Names {a, b, c}, "[a, c]" gives binary 101, which is 5. "[]"
      // gives 0, and a repeated member sets the same bit again.
      uint64_t bits = 0;
      if (!PeekSymbol("]")) {
        while (true) {
          const TToken member = Expect(TTokenKind::tkIdent, "set member name in " + path);
          bits |= uint64_t(1) << NameIndex(info, member, path);
          if (PeekSymbol("]"))
            break;
          ExpectSymbol(",", "',' or ']' in set " + path);
        }
      }
      // This consumes the closing ']'.
      m_Lexer.Next();
      value = static_cast<int64_t>(bits);
      break;
    }
    case TPropertyKind::pkReference:
      if (token.Kind != TTokenKind::tkIdent || token.Text.find('.') != std::string::npos)
        wrong("a component name");
      // A reference is only recorded here. Its property is set by ResolveReferences after the
      // whole text has been read.
      m_Fixups.push_back({info, path, token.Text, line});
      return;
    case TPropertyKind::pkObject:
    case TPropertyKind::pkCollection: return;
    }
    // Only kinds that built a value reach this step; references and objects have returned above.
    Guard(line, "cannot set " + path, [&] { info.Set(value); });
  }

  // The search is linear through info.Names. An unknown name fails with the token's line.
  std::size_t NameIndex(const TPropertyInfo &info, const TToken &token, const std::string &path) {
    for (std::size_t i = 0; i < info.Names.size(); ++i)
      if (info.Names[i] == token.Text)
        return i;
    FailDescription(token.Line, "unknown value " + token.Text + " for " + path);
  }

  void ResolveReferences() {
    // Every reference is checked before any is set, so that a failure leaves none pointing at
    // components about to be destroyed.
    std::vector<TComponent *> targets;
    for (const Fixup &fixup : m_Fixups) {
      // A reference may name the root itself. Any other name is looked up among the components the
      // root owns.
      TComponent *target = fixup.Target == m_Root.Name() ? &m_Root : m_Root.FindComponent(fixup.Target);
      if (!target)
        FailDescription(fixup.Line, "component " + fixup.Target + " named by " + fixup.Path + " does not exist");
      if (!fixup.Property.AcceptsReference(*target))
        FailDescription(fixup.Line, fixup.Path + " needs a " + fixup.Property.ReferenceClass + ", but " + fixup.Target +
                                        " is a " + target->ClassName());
      targets.push_back(target);
    }
    // The second pass sets the properties in the order the references appeared in the text.
    for (std::size_t i = 0; i < m_Fixups.size(); ++i)
      Guard(m_Fixups[i].Line, "cannot set " + m_Fixups[i].Path, [&] { m_Fixups[i].Property.Set(targets[i]); });
  }

  // Loaded is called on the root first, then on each created component in creation order. A
  // failing Loaded does not stop the others: that component's csLoading is cleared, and the first
  // exception is rethrown after all have run.
  void CallLoaded() {
    std::exception_ptr first;
    auto loaded = [&](TComponent &component) {
      try {
        component.Loaded();
      } catch (...) {
        if (!first)
          first = std::current_exception();
        component.SetState(TComponentStateFlag::csLoading, false);
      }
    };
    loaded(m_Root);
    for (TComponent *component : m_Created)
      loaded(*component);
    if (first)
      std::rethrow_exception(first);
  }

  TDescriptionLexer m_Lexer;
  TComponent &m_Root;
  // The components created by this read, in creation order, used both for the rollback and for the
  // Loaded calls.
  std::vector<TComponent *> m_Created;
  std::vector<Fixup> m_Fixups;
  std::size_t m_ItemCount = 0;
  // The collections already read, kept so that a second read of the same collection fails.
  std::set<const TCollection *> m_ReadCollections;
};

} // namespace

namespace {

void CheckDescriptionSize(std::size_t size) {
  // A text exactly MaxDescriptionSize bytes long is accepted.
  if (size > MaxDescriptionSize)
    throw EReadError("The description of " + std::to_string(size) + " bytes is larger than the limit of " +
                     std::to_string(MaxDescriptionSize) + " bytes");
}

} // namespace

void ReadDescription(std::string_view text, TComponent &root) {
  CheckDescriptionSize(text.size());
  // The header of the text must name the existing root's own class.
  TDescriptionReader(text, root).Read(root.ClassName());
}

// The header is parsed twice: once here, on a separate lexer, only to learn the class, and then
// again in full by ReadDescription.
std::unique_ptr<TComponent> CreateFromDescription(std::string_view text) {
  CheckDescriptionSize(text.size());
  TDescriptionLexer lexer(text);
  const Header header = ReadHeader(lexer);
  const TRegisteredClass *registered = GetClass(header.ClassName);
  if (!registered || !registered->CreateComponent)
    FailDescription(header.Line, "unknown component class " + header.ClassName);
  // The root is created with no owner. If ReadDescription throws, the unique_ptr destroys it
  // during unwinding.
  std::unique_ptr<TComponent> root = registered->CreateComponent(nullptr);
  ReadDescription(text, *root);
  return root;
}

std::unique_ptr<TComponent> CreateFromDescriptionFile(const std::string &fileName) {
  const std::vector<uint8_t> bytes = ReadFileBytes(fileName, MaxDescriptionSize);
  // The file's bytes are used as the text as they are, with no conversion of encoding.
  return CreateFromDescription(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}
