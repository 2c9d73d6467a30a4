// TGLLibMaterials: the entries of a material library, in order, owned by the collection,
// which the library owns.
//
// Besides the collection's own work it finds entries by name, makes unique names, follows
// second-texture names from entry to entry, and finishes the entries once the library has
// been read from a description.
#pragma once

#include "components/collection.h"
#include "materials/lib_material.h"
#include "materials/lib_material_names.h"

#include <string>
#include <vector>

class TGLMaterialLibrary;

class TGLLibMaterials : public TCollection {
public:
  // owner: the library, returned by GetOwner.
  explicit TGLLibMaterials(TPersistent *owner);
  ~TGLLibMaterials() override;

  TGLLibMaterial &Add() { return static_cast<TGLLibMaterial &>(TCollection::Add()); }
  TGLLibMaterial &LibMaterial(int index) const { return ItemsAs<TGLLibMaterial>(index); }
  // The library that owns the collection, nullptr when the owner is none.
  TGLMaterialLibrary *MaterialLibrary() const;

  // The first entry named exactly so (case-sensitive), or nullptr.
  TGLLibMaterial *FindLibMaterial(const std::string &name) const;
  // base itself when no entry but except has it, else base followed by 1, 2... the first free.
  std::string MakeUniqueName(const std::string &base, const TGLLibMaterial *except = nullptr) const;

  // The names of a loop of second textures through entry: entry's name, the name of the
  // entry it takes its second texture from, and so on back to entry's name. Empty when the
  // chain ends (an empty name, or one no entry has) or only loops elsewhere.
  std::vector<std::string> Texture2Loop(const TGLLibMaterial &entry) const;
  // "A -> B -> A".
  static std::string LoopText(const std::vector<std::string> &loop);

  // After the library was read: every entry's texture matrix, then any second-texture loop
  // the description made is cut at the entry that closes it. Returns a message per cut.
  std::vector<std::string> FinishReading();
  // The library is being read from a description.
  bool Reading() const;

protected:
  // After entries came or went (an entry of a duplicated name deleted lets the name reach
  // another entry, which may close a loop): such a loop is cut and reported to the library.
  void Update(TCollectionItem *item) override;

private:
  friend class TGLLibMaterial;

  std::vector<std::string> CutLoops();

  // Kept by the entries themselves (they are made, renamed and destroyed one by one).
  mutable TLibMaterialNames m_Names;
};
