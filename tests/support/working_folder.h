// The process's working folder set to a given one for a scope, and set back when the scope
// ends, a failed assertion's early return included.
#pragma once

#include <filesystem>

class TWorkingFolder {
public:
  explicit TWorkingFolder(const std::filesystem::path &folder) { std::filesystem::current_path(folder); }
  ~TWorkingFolder() { std::filesystem::current_path(m_Previous); }
  TWorkingFolder(const TWorkingFolder &) = delete;
  TWorkingFolder &operator=(const TWorkingFolder &) = delete;

private:
  // Read before the constructor's body changes it.
  std::filesystem::path m_Previous = std::filesystem::current_path();
};
