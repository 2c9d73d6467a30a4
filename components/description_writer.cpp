// Writing descriptions: one block per component, properties first, then the blocks of the
// components written inside it (the format is described in components/description.h).
#include "components/description.h"

#include "components/collection.h"
#include "components/properties.h"
#include "components/valuelist.h"
#include "components/valuetext.h"

#include <unordered_set>
#include <vector>

namespace {

// Binary values longer than this many bytes are wrapped. With 40 bytes, "Name = {" stands alone,
// then comes a line of 32 bytes, then a line of 8 bytes ending in "}". With 32 bytes or fewer, the
// whole value fits on one line as "Name = {...}".
constexpr int BinaryBytesPerLine = 32;

// The writer acts as the filer for each object's DefineProperties, so defined properties call back
// into it. m_Prefix supplies the dotted path of the object being written.
class TDescriptionWriter : public TFiler {
public:
  explicit TDescriptionWriter(TComponent &root) : m_Root(root) {}

  std::string Write() {
    // Levels are counted as the reader counts them: the root's block is level 1.
    Collect(m_Root, 1);
    WriteComponent(m_Root, 1);
    return std::move(m_Out);
  }

  void DefineBinaryProperty(const std::string &name, const TBinaryReadProc &, const TBinaryWriteProc &writer,
                            bool hasData) override {
    // A property with no data, or no writer, produces no line at all.
    if (!hasData || !writer)
      return;
    std::vector<uint8_t> data;
    writer(data);
    if (data.size() > MaxDescriptionBinary)
      throw EFilerError("Binary value " + m_Prefix + name + " is larger than a description may hold");
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = m_Prefix + name + " = {";
    const bool wrap = data.size() > BinaryBytesPerLine;
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (wrap && i % BinaryBytesPerLine == 0) {
        Line(text);
        text = std::string(2, ' ');
      }
      // Each byte is written as two uppercase hexadecimal digits, high nibble first.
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
    Line(m_Prefix + name + " = (" + values.ToText() + ")");
  }

private:
  // Every component of the description, so that references can be checked before writing.
  void Collect(TComponent &component, int depth) {
    if (depth > MaxDescriptionNesting)
      throw EFilerError("Components nest deeper than a description may hold");
    m_Members.insert(&component);
    // GetChildren is given the root, as WriteComponent gives it, so both walks visit the same
    // components.
    component.GetChildren([&](TComponent &child) { Collect(child, depth + 1); }, m_Root);
  }

  void Line(const std::string &text) {
    // Each indent level adds two spaces.
    m_Out.append(2 * static_cast<std::size_t>(m_Indent), ' ');
    m_Out += text;
    m_Out += '\n';
  }

  void WriteComponent(TComponent &component, int depth) {
    const std::string &name = component.Name();
    // The header has the two forms that ReadHeader accepts.
    Line("object " + (name.empty() ? component.ClassName() : name + ": " + component.ClassName()));
    ++m_Indent;
    WriteProperties(component, "", depth);
    // Child blocks follow all properties, as the reader requires.
    component.GetChildren([&](TComponent &child) { WriteComponent(child, depth + 1); }, m_Root);
    --m_Indent;
    Line("end");
  }

  // depth: the level of the block the properties are written in.
  void WriteProperties(TPersistent &object, const std::string &prefix, int depth) {
    // Sub-objects are flattened into dotted paths at the same depth, while collections add a
    // level. A false StoredPredicate skips even objects and collections. IsStored is consulted
    // only for plain values.
    TPropertyPublisher publisher;
    object.PublishProperties(publisher);
    for (const TPropertyInfo &info : publisher.Properties()) {
      if (info.StoredPredicate && !info.StoredPredicate())
        continue;
      if (info.Kind == TPropertyKind::pkObject)
        WriteProperties(*info.Object, prefix + info.Name + ".", depth);
      else if (info.Kind == TPropertyKind::pkCollection)
        WriteCollection(*info.Collection, prefix + info.Name, depth + 1);
      else if (info.IsStored())
        Line(prefix + info.Name + " = " + ValueText(info, prefix));
    }
    // Defined properties take the same path prefix as published ones. The previous prefix is
    // restored afterwards because WriteProperties recurses.
    const std::string saved = std::exchange(m_Prefix, prefix);
    object.DefineProperties(*this);
    m_Prefix = saved;
  }

  void WriteCollection(TCollection &collection, const std::string &name, int depth) {
    // An empty collection writes nothing, so reading the text back leaves that collection
    // untouched rather than cleared.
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
      // The last item's end is written as "end>", which also closes the collection.
      Line(i + 1 < collection.Count() ? "end" : "end>");
    }
    --m_Indent;
  }

  std::string ValueText(const TPropertyInfo &info, const std::string &prefix) {
    const TPropertyValue value = info.Get();
    switch (info.Kind) {
    case TPropertyKind::pkInteger: {
      const int64_t number = std::get<int64_t>(value);
      // A value that has a name in IntegerNames is written as that name instead of a number.
      if (const auto name = IntegerToName(info.IntegerNames, number))
        return std::string(*name);
      return std::to_string(number);
    }
    case TPropertyKind::pkSingle: return FormatSingle(std::get<float>(value));
    case TPropertyKind::pkDouble: return FormatDouble(std::get<double>(value));
    case TPropertyKind::pkString: return QuoteString(std::get<std::string>(value));
    case TPropertyKind::pkBoolean: return std::get<bool>(value) ? "True" : "False";
    case TPropertyKind::pkEnumeration: {
      const auto ordinal = static_cast<std::size_t>(std::get<int64_t>(value));
      // A negative ordinal converts to a huge size_t, so it fails this check too.
      if (ordinal >= info.Names.size())
        throw EFilerError("Property " + prefix + info.Name + " holds no valid value");
      return std::string(info.Names[ordinal]);
    }
    case TPropertyKind::pkSet: {
      const auto bits = static_cast<uint64_t>(std::get<int64_t>(value));
      std::string text = "[";
      // Only bits that have a name are written; any higher bits are dropped.
      for (std::size_t i = 0; i < info.Names.size(); ++i) {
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
      // The target must be one of the collected components and must have a name. A null target
      // fails the first test before its name is read.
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

} // namespace

// A fresh writer is used for each call, so no collected members or output carry over from one call
// to the next.
std::string WriteDescription(TComponent &root) { return TDescriptionWriter(root).Write(); }
