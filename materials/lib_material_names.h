// TLibMaterialNames: the names of a material library's entries, for finding an entry by name
// and making unique names without going through every entry.
//
// The entries collection owns it; each entry adds its name when it is made, moves it when it
// is renamed and takes it out when it is destroyed. Entries are only ever appended to their
// collection, so the order in which they were added is collection order, and the first of
// several entries of one name is the one added first.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

class TGLLibMaterial;

class TLibMaterialNames {
public:
  // Returns the entry's place in the order of adding, which the other calls take back.
  std::uint64_t Add(const std::string &name, TGLLibMaterial &entry);
  void Rename(const std::string &from, const std::string &to, std::uint64_t place);
  void Remove(const std::string &name, std::uint64_t place);

  // The first entry of that name, or nullptr.
  TGLLibMaterial *First(const std::string &name) const;
  // Some entry but except has the name.
  bool Taken(const std::string &name, const TGLLibMaterial *except) const;
  // base when no entry but except has it, else base followed by the first free number from 1.
  std::string UniqueName(const std::string &base, const TGLLibMaterial *except);

private:
  // A name lost its last entry: the numbers it frees may again be the first free ones.
  void Freed(const std::string &name);

  std::unordered_map<std::string, std::map<std::uint64_t, TGLLibMaterial *>> m_Entries;
  // Per base: every number below it was taken when it was last looked for. Unnamed entries of
  // a stored library are LibMaterial, LibMaterial1, ... LibMaterialN: without this, each new
  // one would try every number before its own.
  std::unordered_map<std::string, int> m_FreeFrom;
  std::uint64_t m_NextPlace = 0;
};
