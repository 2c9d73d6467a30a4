// The process-wide list of classes that descriptions may name.
//
// A class is registered under its class name with a factory; the description reader creates
// every component it meets through it. Component classes are made with their owner;
// other persistent classes (image classes chosen by name, for example) without one.
// Registering the same C++ class twice is harmless; another class under a name already taken is
// refused. The list lives until the program ends; nothing in it is owned by anyone else.
#pragma once

#include "components/component.h"
#include "components/filer.h"
#include "components/properties.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

class EClassNotFound : public EFilerError {
public:
  using EFilerError::EFilerError;
};

struct TRegisteredClass {
  std::string Name;
  std::type_index Type;
  // Set for component classes.
  std::function<std::unique_ptr<TComponent>(TComponent *owner)> CreateComponent;
  // Set for persistent classes that are not components.
  std::function<std::unique_ptr<TPersistent>()> CreatePersistent;
};

// Adds a class; raises EFilerError "A class named <name> already exists" when the name is
// taken by another class.
void RegisterClass(TRegisteredClass entry);

template <class T> void RegisterClass() {
  if constexpr (std::derived_from<T, TComponent>)
    RegisterClass(TRegisteredClass{ClassNameOf(typeid(T)), typeid(T),
                                   [](TComponent *owner) { return std::make_unique<T>(owner); }, nullptr});
  else
    RegisterClass(TRegisteredClass{ClassNameOf(typeid(T)), typeid(T), nullptr, [] { return std::make_unique<T>(); }});
}

void UnRegisterClass(const std::string &name);

// nullptr when no class has that name (exact, case-sensitive).
const TRegisteredClass *GetClass(const std::string &name);
// Raises EClassNotFound "Class <name> not found" when no class has that name.
const TRegisteredClass &FindClass(const std::string &name);
