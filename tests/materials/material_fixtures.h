// Small stand-ins for what owns and links materials: a scene object that logs what reaches it,
// and a material library whose entries log how materials use them. They live at global scope
// so that their class names read in descriptions as they would in a program.
#pragma once

#include "components/properties.h"
#include "geometry/coordinates.h"
#include "geometry/update_able.h"
#include "materials/color.h"
#include "materials/material.h"
#include "materials/material_library_link.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A scene object as its material and colours see it. Publishes its material and an edge
// colour of its own, as scene objects with a colour of their own do.
class TLoggingSceneObject : public TGLUpdateAbleComponent, public TGLNodeOwner {
public:
  explicit TLoggingSceneObject(TComponent *owner = nullptr) : TGLUpdateAbleComponent(owner) {}

  void SignalChange(TPersistent *sender) override { Log.push_back("SignalChange from " + sender->ClassName()); }
  void CoordinatesChanged(TGLCoordinates &) override { Log.push_back("CoordinatesChanged"); }
  void MarkStructureChanged() override { Log.push_back("MarkStructureChanged"); }
  void PublishProperties(TPropertyPublisher &publisher) override {
    TGLUpdateAbleComponent::PublishProperties(publisher);
    publisher.Object("Material", Material);
    publisher.Object("EdgeColor", EdgeColor);
  }

  std::vector<std::string> Log;
  TGLMaterial Material{this};
  TGLColor EdgeColor{this};
};

// A library entry that logs every call it receives, with its own material owned by it.
class TLoggingLibMaterial : public TPersistent, public TGLAbstractLibMaterial {
public:
  TLoggingLibMaterial(std::string name, std::vector<std::string> &log) : Name(std::move(name)), m_Log(log) {}

  void Apply(TRenderContextInfo &) override { m_Log.push_back(Name + ".Apply"); }
  void Revert(TRenderContextInfo &) override { m_Log.push_back(Name + ".Revert"); }
  void ReleaseHandles(bool glContextLost) override {
    m_Log.push_back(Name + ".ReleaseHandles(" + (glContextLost ? "lost" : "kept") + ")");
  }
  void AddUser(TGLMaterial &material) override {
    m_Log.push_back(Name + ".AddUser");
    Users.push_back(&material);
  }
  void RemoveUser(TGLMaterial &material) override {
    m_Log.push_back(Name + ".RemoveUser");
    std::erase(Users, &material);
  }
  void NotifyUsers() override { m_Log.push_back(Name + ".NotifyUsers"); }
  bool Blends() const override { return Material.Blends(); }
  TGLAbstractLibMaterial *LinkedLibMaterial() const override { return Material.LibMaterial(); }
  std::string LibMaterialName() const override { return Name; }

  std::string Name;
  std::vector<TGLMaterial *> Users;
  TGLMaterial Material{this};

private:
  std::vector<std::string> &m_Log;
};

class TLoggingMaterialLibrary : public TGLAbstractMaterialLibrary {
public:
  TLoggingMaterialLibrary() : TGLAbstractMaterialLibrary(nullptr) {}

  TGLAbstractLibMaterial *FindLibMaterial(const std::string &name) const override {
    for (const auto &entry : Entries)
      if (entry->Name == name)
        return entry.get();
    return nullptr;
  }
  TLoggingLibMaterial &Add(const std::string &name) {
    return *Entries.emplace_back(std::make_unique<TLoggingLibMaterial>(name, Log));
  }

  std::vector<std::string> Log;
  std::vector<std::unique_ptr<TLoggingLibMaterial>> Entries;
};
