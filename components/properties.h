// Published properties: the typed list through which a class shows its state to the
// description writer and reader.
//
// Every class overrides TPersistent::PublishProperties, calls its base class first, then adds
// one entry per property. An entry is made from a getter and a setter (member functions or
// any callables taking the object), so the setter's own rules (store only a differing value,
// then report) apply when a description is read. The value type picks the kind:
//
//   void TGLCamera::PublishProperties(TPropertyPublisher &p) {
//     TGLBaseSceneObject::PublishProperties(p);
//     p.Property("FocalLength", this, &TGLCamera::FocalLength, &TGLCamera::SetFocalLength).Default(50.0f);
//     p.Property("CameraStyle", this, &TGLCamera::CameraStyle, &TGLCamera::SetCameraStyle)
//         .Default(TGLCameraStyle::csPerspective);
//     p.Property("TargetObject", this, &TGLCamera::TargetObject, &TGLCamera::SetTargetObject);
//     p.Object("Position", Position());
//   }
//
// Kinds: integers of up to 64 bits, float (single), double, std::string (Windows-1251 bytes),
// bool (integers may carry a table of names for some values, see .Names), enumerations with a name table
// (components/enumeration.h), TSet<E>, pointers to components (references, resolved by name after a whole description
// has been read), owned sub-objects (written as "Position.X = ..."), and collections of items.
//
// Stored rule: an entry is written unless its stored predicate says no or its value equals
// the declared default (numbers compared bit for bit, so -0 differs from 0). Without a
// default, a value is always written, except an empty string and an unassigned reference.
// A sub-object or collection entry with a stored predicate is skipped whole while it says no.
// The publisher is a short-lived list: it owns its entries; the entries point into the object
// that published them and live no longer than that object.
#pragma once

#include "components/enumeration.h"
#include "components/integer_names.h"
#include "components/set.h"

#include <bit>
#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>

class TPersistent;
class TComponent;
class TCollection;

enum class TPropertyKind : uint8_t {
  pkInteger,
  pkSingle,
  pkDouble,
  pkString,
  pkBoolean,
  pkEnumeration,
  pkSet,
  pkReference,
  pkObject,
  pkCollection
};
constexpr auto EnumNames(TPropertyKind) {
  return MakeEnumNames("pkInteger", "pkSingle", "pkDouble", "pkString", "pkBoolean", "pkEnumeration", "pkSet",
                       "pkReference", "pkObject", "pkCollection");
}

// The value of a simple property: integers, enumeration ordinals and set bits travel as
// int64_t, references as the component pointer.
using TPropertyValue = std::variant<int64_t, float, double, std::string, bool, TComponent *>;

struct TPropertyInfo {
  std::string Name;
  TPropertyKind Kind = TPropertyKind::pkInteger;
  std::function<TPropertyValue()> Get;
  std::function<void(const TPropertyValue &)> Set;
  // pkInteger: the range of the C++ type behind the property, and the names that stand for
  // some of its values (written in place of the number, read as well as the number).
  int64_t Min = 0;
  int64_t Max = 0;
  std::span<const TIntegerName> IntegerNames;
  // pkEnumeration and pkSet: the names of the enumeration, index = ordinal.
  std::span<const std::string_view> Names;
  // pkReference: the class a referenced component must be of, for messages, and the test.
  std::string ReferenceClass;
  std::function<bool(const TComponent &)> AcceptsReference;
  TPersistent *Object = nullptr;
  TCollection *Collection = nullptr;
  std::function<bool()> StoredPredicate;
  std::function<bool()> IsDefault;

  // Whether the writer writes this entry.
  bool IsStored() const;
};

template <class T> struct IsTSet : std::false_type {};
template <NamedEnum E> struct IsTSet<TSet<E>> : std::true_type {};

template <class T>
concept ComponentPointer =
    std::is_pointer_v<T> && std::derived_from<std::remove_cv_t<std::remove_pointer_t<T>>, TComponent>;

template <class T>
concept PublishableValue = std::same_as<T, bool> ||(std::integral<T> && sizeof(T) <= 8 && !std::same_as<T, uint64_t>) ||
                           std::same_as<T, float> || std::same_as<T, double> || std::same_as<T, std::string> ||
                           NamedEnum<T> || IsTSet<T>::value || ComponentPointer<T>;

// The class name of T as written in descriptions, without an object at hand.
std::string ClassNameOf(const std::type_info &type);

// Returned by TPropertyPublisher::Property to declare the stored rule of the new entry.
template <class T> class TPropertyBuilder {
public:
  TPropertyBuilder(TPropertyInfo &info, std::function<T()> get) : m_Info(info), m_Get(std::move(get)) {}

  // Not written while the value equals this one (numbers compared bit for bit).
  TPropertyBuilder &Default(T value) {
    m_Info.IsDefault = [get = m_Get, value] { return Same(get(), value); };
    return *this;
  }
  // Narrows the values a description may give an integer property to min..max.
  TPropertyBuilder &Range(int64_t min, int64_t max) requires std::integral<T> {
    m_Info.Min = min;
    m_Info.Max = max;
    return *this;
  }
  // Integer properties: the names that stand for values ("clWindowText"). The table must
  // outlive the entry; a constant table does.
  TPropertyBuilder &Names(std::span<const TIntegerName> names) requires std::integral<T> {
    m_Info.IntegerNames = names;
    return *this;
  }
  TPropertyBuilder &Stored(bool stored) {
    m_Info.StoredPredicate = [stored] { return stored; };
    return *this;
  }
  TPropertyBuilder &Stored(std::function<bool()> predicate) {
    m_Info.StoredPredicate = std::move(predicate);
    return *this;
  }

private:
  static bool Same(const T &a, const T &b) {
    if constexpr (std::same_as<T, float>)
      return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
    else if constexpr (std::same_as<T, double>)
      return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    else
      return a == b;
  }

  TPropertyInfo &m_Info;
  std::function<T()> m_Get;
};

class TPropertyPublisher {
public:
  // A simple property read by getter(*object) and written by setter(*object, value).
  template <class C, class Getter, class Setter>
  auto Property(std::string name, C *object, Getter getter, Setter setter) {
    using T = std::remove_cvref_t<std::invoke_result_t<Getter, const C &>>;
    static_assert(PublishableValue<T>, "this type cannot be published");
    TPropertyInfo &info = m_Properties.emplace_back();
    info.Name = std::move(name);
    std::function<T()> get = [object, getter] { return std::invoke(getter, std::as_const(*object)); };
    auto set = [object, setter](T value) { std::invoke(setter, *object, std::move(value)); };
    if constexpr (std::same_as<T, bool>) {
      info.Kind = TPropertyKind::pkBoolean;
      info.Get = [get] { return TPropertyValue(get()); };
      info.Set = [set](const TPropertyValue &v) { set(std::get<bool>(v)); };
    } else if constexpr (std::integral<T>) {
      info.Kind = TPropertyKind::pkInteger;
      // NOLINTNEXTLINE(bugprone-signed-char-misuse): an 8-bit property is a number (a sphere's angle)
      info.Min = static_cast<int64_t>(std::numeric_limits<T>::min());
      info.Max = static_cast<int64_t>(std::numeric_limits<T>::max());
      info.Get = [get] { return TPropertyValue(static_cast<int64_t>(get())); };
      info.Set = [set](const TPropertyValue &v) { set(static_cast<T>(std::get<int64_t>(v))); };
    } else if constexpr (std::same_as<T, float>) {
      info.Kind = TPropertyKind::pkSingle;
      info.Get = [get] { return TPropertyValue(get()); };
      info.Set = [set](const TPropertyValue &v) { set(std::get<float>(v)); };
    } else if constexpr (std::same_as<T, double>) {
      info.Kind = TPropertyKind::pkDouble;
      info.Get = [get] { return TPropertyValue(get()); };
      info.Set = [set](const TPropertyValue &v) { set(std::get<double>(v)); };
    } else if constexpr (std::same_as<T, std::string>) {
      info.Kind = TPropertyKind::pkString;
      info.Get = [get] { return TPropertyValue(get()); };
      info.Set = [set](const TPropertyValue &v) { set(std::get<std::string>(v)); };
      info.IsDefault = [get] { return get().empty(); };
    } else if constexpr (NamedEnum<T>) {
      info.Kind = TPropertyKind::pkEnumeration;
      info.Names = EnumNameSpan<T>();
      info.Get = [get] { return TPropertyValue(static_cast<int64_t>(get())); };
      info.Set = [set](const TPropertyValue &v) { set(static_cast<T>(std::get<int64_t>(v))); };
    } else if constexpr (IsTSet<T>::value) {
      info.Kind = TPropertyKind::pkSet;
      info.Names = SetNames(static_cast<T *>(nullptr));
      info.Get = [get] { return TPropertyValue(static_cast<int64_t>(get().Bits())); };
      info.Set = [set](const TPropertyValue &v) { set(T::FromBits(static_cast<uint32_t>(std::get<int64_t>(v)))); };
    } else {
      using U = std::remove_cv_t<std::remove_pointer_t<T>>;
      info.Kind = TPropertyKind::pkReference;
      info.ReferenceClass = ClassNameOf(typeid(U));
      info.AcceptsReference = [](const TComponent &c) { return dynamic_cast<const U *>(&c) != nullptr; };
      info.Get = [get] { return TPropertyValue(static_cast<TComponent *>(const_cast<U *>(get()))); };
      info.Set = [set](const TPropertyValue &v) { set(dynamic_cast<U *>(std::get<TComponent *>(v))); };
      info.IsDefault = [get] { return get() == nullptr; };
    }
    return TPropertyBuilder<T>(info, std::move(get));
  }

  // An owned sub-object whose own properties are written under "name.". The entry is returned
  // so that a StoredPredicate can be set: the sub-object is then written only while it holds.
  TPropertyInfo &Object(std::string name, TPersistent &object);
  // An owned collection, written as a list of items.
  void Collection(std::string name, TCollection &collection);

  const std::deque<TPropertyInfo> &Properties() const { return m_Properties; }
  const TPropertyInfo *Find(std::string_view name) const;

private:
  template <NamedEnum E> static std::span<const std::string_view> SetNames(TSet<E> *) { return EnumNameSpan<E>(); }

  // A deque, so that a builder's reference stays valid while later entries are added.
  std::deque<TPropertyInfo> m_Properties;
};
