/*
 * Implements the out-of-line parts of the property publisher: class names for reference entries,
 * the stored test, sub-object and collection entries, and look-up by name. Find returns the first
 * entry with a matching name, so a duplicate published later is never found.
 */
#include "components/properties.h"

#include <cxxabi.h>
#include <memory>

std::string ClassNameOf(const std::type_info &type) {
  int status = 0;
  // The demangler allocates its buffer with malloc, so it is freed with std::free; if demangling
  // fails, the mangled name is returned.
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

bool TPropertyInfo::IsStored() const {
  if (StoredPredicate && !StoredPredicate())
    return false;
  // An entry that has no IsDefault and passes its predicate is always written.
  return !(IsDefault && IsDefault());
}

TPropertyInfo &TPropertyPublisher::Object(std::string name, TPersistent &object) {
  TPropertyInfo &info = m_Properties.emplace_back();
  info.Name = std::move(name);
  info.Kind = TPropertyKind::pkObject;
  info.Object = &object;
  return info;
}

void TPropertyPublisher::Collection(std::string name, TCollection &collection) {
  TPropertyInfo &info = m_Properties.emplace_back();
  info.Name = std::move(name);
  info.Kind = TPropertyKind::pkCollection;
  info.Collection = &collection;
}

const TPropertyInfo *TPropertyPublisher::Find(std::string_view name) const {
  for (const TPropertyInfo &info : m_Properties)
    if (info.Name == name)
      return &info;
  return nullptr;
}
