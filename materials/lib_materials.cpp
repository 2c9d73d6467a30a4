#include "materials/lib_materials.h"

#include "materials/material_library.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

TGLLibMaterials::TGLLibMaterials(TPersistent *owner) : TCollection(owner, ItemFactory<TGLLibMaterial>()) {}

TGLLibMaterials::~TGLLibMaterials() {
  // The collection's own destructor destroys the entries after the names are gone.
  for (int i = 0; i < Count(); ++i)
    LibMaterial(i).m_Names = nullptr;
}

TGLMaterialLibrary *TGLLibMaterials::MaterialLibrary() const { return dynamic_cast<TGLMaterialLibrary *>(GetOwner()); }

TGLLibMaterial *TGLLibMaterials::FindLibMaterial(const std::string &name) const { return m_Names.First(name); }

std::string TGLLibMaterials::MakeUniqueName(const std::string &base, const TGLLibMaterial *except) const {
  return m_Names.UniqueName(base, except);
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
  // Each entry leads to at most one other, so the loops are found in one pass: follow each
  // chain until it ends, meets a chain already followed, or meets itself. A loop is cut at
  // its first entry in collection order, as a walk from each entry in turn would cut it.
  const int count = Count();
  std::unordered_map<const TGLLibMaterial *, int> indexOf;
  indexOf.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    indexOf.emplace(&LibMaterial(i), i);
  auto next = [&](int i) {
    const std::string &name = LibMaterial(i).Texture2Name();
    const TGLLibMaterial *second = name.empty() ? nullptr : FindLibMaterial(name);
    return second ? indexOf.at(second) : -1;
  };
  enum class TSeen : std::uint8_t { no, onPath, done };
  std::vector<TSeen> seen(static_cast<std::size_t>(count), TSeen::no);
  std::vector<int> closing;
  std::vector<int> path;
  for (int start = 0; start < count; ++start) {
    path.clear();
    int i = start;
    while (i >= 0 && seen[i] == TSeen::no) {
      seen[i] = TSeen::onPath;
      path.push_back(i);
      i = next(i);
    }
    if (i >= 0 && seen[i] == TSeen::onPath) {
      int first = i;
      for (int j = next(i); j != i; j = next(j))
        first = std::min(first, j);
      closing.push_back(first);
    }
    for (const int j : path)
      seen[j] = TSeen::done;
  }
  std::ranges::sort(closing);

  std::vector<std::string> cuts;
  for (const int i : closing) {
    TGLLibMaterial &entry = LibMaterial(i);
    const std::vector<std::string> loop = Texture2Loop(entry);
    cuts.push_back("the second texture \"" + entry.Texture2Name() + "\" of \"" + entry.Name() + "\" is dropped, as " +
                   LoopText(loop) + " would never end");
    entry.SetTexture2Name("");
  }
  return cuts;
}
