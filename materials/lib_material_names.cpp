#include "materials/lib_material_names.h"

#include "materials/lib_material.h"

#include <cctype>
#include <limits>

namespace {

// The decimal numbers UniqueName appends are ints, so no more digits than these matter.
constexpr std::size_t kMaxNumberDigits = 10;

// The number UniqueName appended to base to make name; 0 when name is not made so.
int NumberAfter(const std::string &name, const std::string &base) {
  if (!name.starts_with(base) || name.size() == base.size() || name.size() - base.size() > kMaxNumberDigits ||
      name[base.size()] == '0')
    return 0;
  long long number = 0;
  for (std::size_t i = base.size(); i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i])))
      return 0;
    number = number * 10 + (name[i] - '0');
  }
  return number <= std::numeric_limits<int>::max() ? static_cast<int>(number) : 0;
}

} // namespace

std::uint64_t TLibMaterialNames::Add(const std::string &name, TGLLibMaterial &entry) {
  const std::uint64_t place = m_NextPlace++;
  m_Entries[name].emplace(place, &entry);
  return place;
}

void TLibMaterialNames::Rename(const std::string &from, const std::string &to, std::uint64_t place) {
  if (from == to)
    return;
  const auto holders = m_Entries.find(from);
  if (holders == m_Entries.end())
    return;
  const auto held = holders->second.find(place);
  if (held == holders->second.end())
    return;
  TGLLibMaterial *entry = held->second;
  m_Entries[to].emplace(place, entry);
  Remove(from, place);
}

void TLibMaterialNames::Remove(const std::string &name, std::uint64_t place) {
  const auto holders = m_Entries.find(name);
  if (holders == m_Entries.end())
    return;
  holders->second.erase(place);
  if (!holders->second.empty())
    return;
  m_Entries.erase(holders);
  Freed(name);
}

TGLLibMaterial *TLibMaterialNames::First(const std::string &name) const {
  const auto holders = m_Entries.find(name);
  return holders == m_Entries.end() ? nullptr : holders->second.begin()->second;
}

bool TLibMaterialNames::Taken(const std::string &name, const TGLLibMaterial *except) const {
  const auto holders = m_Entries.find(name);
  if (holders == m_Entries.end())
    return false;
  return holders->second.size() > 1 || holders->second.begin()->second != except;
}

std::string TLibMaterialNames::UniqueName(const std::string &base, const TGLLibMaterial *except) {
  if (!Taken(base, except))
    return base;
  int &freeFrom = m_FreeFrom.try_emplace(base, 1).first->second;
  // Every number below freeFrom is taken, but one of them may be taken by except alone, and
  // then it is the first free one for except (it holds no other name).
  if (except) {
    const std::string &own = except->Name();
    const int number = NumberAfter(own, base);
    if (number > 0 && number < freeFrom && !Taken(own, except))
      return own;
  }
  for (int number = freeFrom;; ++number)
    if (std::string name = base + std::to_string(number); !Taken(name, except)) {
      freeFrom = number;
      return name;
    }
}

void TLibMaterialNames::Freed(const std::string &name) {
  // Every split of the name into a base and a number UniqueName could have appended.
  const std::size_t size = name.size();
  for (std::size_t digits = 1; digits <= kMaxNumberDigits && digits < size; ++digits) {
    if (!std::isdigit(static_cast<unsigned char>(name[size - digits])))
      return;
    const auto hint = m_FreeFrom.find(name.substr(0, size - digits));
    if (hint == m_FreeFrom.end())
      continue;
    if (const int number = NumberAfter(name, hint->first); number > 0 && number < hint->second)
      hint->second = number;
  }
}
