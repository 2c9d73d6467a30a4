#include "materials/lib_materials.h"

#include "materials/material_library.h"

TGLLibMaterials::TGLLibMaterials(TPersistent *owner) : TCollection(owner, ItemFactory<TGLLibMaterial>()) {}

TGLMaterialLibrary *TGLLibMaterials::MaterialLibrary() const { return dynamic_cast<TGLMaterialLibrary *>(GetOwner()); }

TGLLibMaterial *TGLLibMaterials::FindLibMaterial(const std::string &name) const {
  for (int i = 0; i < Count(); ++i)
    if (LibMaterial(i).Name() == name)
      return &LibMaterial(i);
  return nullptr;
}

std::string TGLLibMaterials::MakeUniqueName(const std::string &base, const TGLLibMaterial *except) const {
  auto taken = [&](const std::string &name) {
    for (int i = 0; i < Count(); ++i)
      if (&LibMaterial(i) != except && LibMaterial(i).Name() == name)
        return true;
    return false;
  };
  if (!taken(base))
    return base;
  for (int number = 1;; ++number)
    if (std::string name = base + std::to_string(number); !taken(name))
      return name;
}

std::vector<std::string> TGLLibMaterials::Texture2Loop(const TGLLibMaterial &entry) const {
  std::vector<std::string> names{entry.Name()};
  const TGLLibMaterial *current = &entry;
  // A loop through entry visits each entry at most once; more steps mean a loop elsewhere.
  for (int step = 0; step < Count(); ++step) {
    if (current->Texture2Name().empty())
      return {};
    current = FindLibMaterial(current->Texture2Name());
    if (!current)
      return {};
    names.push_back(current->Name());
    if (current == &entry)
      return names;
  }
  return {};
}

std::string TGLLibMaterials::LoopText(const std::vector<std::string> &loop) {
  std::string text;
  for (const std::string &name : loop)
    text += (text.empty() ? "" : " -> ") + name;
  return text;
}

std::vector<std::string> TGLLibMaterials::FinishReading() {
  for (int i = 0; i < Count(); ++i)
    LibMaterial(i).CalculateTextureMatrix();
  return CutLoops();
}

bool TGLLibMaterials::Reading() const {
  const TGLMaterialLibrary *library = MaterialLibrary();
  return library && library->HasState(TComponentStateFlag::csReading);
}

void TGLLibMaterials::Update(TCollectionItem *item) {
  TCollection::Update(item);
  if (item || Reading())
    return;
  if (TGLMaterialLibrary *library = MaterialLibrary())
    library->ReportCutLoops(CutLoops());
  else
    CutLoops();
}

std::vector<std::string> TGLLibMaterials::CutLoops() {
  std::vector<std::string> cuts;
  for (int i = 0; i < Count(); ++i) {
    TGLLibMaterial &entry = LibMaterial(i);
    const std::vector<std::string> loop = Texture2Loop(entry);
    if (loop.empty())
      continue;
    cuts.push_back("the second texture \"" + entry.Texture2Name() + "\" of \"" + entry.Name() + "\" is dropped, as " +
                   LoopText(loop) + " would never end");
    entry.SetTexture2Name("");
  }
  return cuts;
}
