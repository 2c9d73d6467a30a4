/*
 * Keeps the registered classes in one function-local static map keyed by name, built on first use,
 * so a registration made during static initialization still finds it. A second entry of the same
 * C++ type under a taken name is ignored, one of a different type throws EFilerError; GetClass
 * answers nullptr on a miss, FindClass throws.
 */
#include "components/classregistry.h"

#include <map>

namespace {

std::map<std::string, TRegisteredClass, std::less<>> &Registry() {
  static std::map<std::string, TRegisteredClass, std::less<>> registry;
  return registry;
}

} // namespace

void RegisterClass(TRegisteredClass entry) {
  auto &registry = Registry();
  auto it = registry.find(entry.Name);
  if (it != registry.end()) {
    if (it->second.Type == entry.Type)
      return;
    throw EFilerError("A class named " + entry.Name + " already exists");
  }
  // The key is copied before entry is moved into the value, so the key never depends on the order
  // in which emplace's arguments are evaluated.
  std::string name = entry.Name;
  registry.emplace(std::move(name), std::move(entry));
}

void UnRegisterClass(const std::string &name) { Registry().erase(name); }

const TRegisteredClass *GetClass(const std::string &name) {
  auto &registry = Registry();
  auto it = registry.find(name);
  return it == registry.end() ? nullptr : &it->second;
}

const TRegisteredClass &FindClass(const std::string &name) {
  if (const TRegisteredClass *found = GetClass(name))
    return *found;
  throw EClassNotFound("Class " + name + " not found");
}
