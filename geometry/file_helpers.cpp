#include "geometry/file_helpers.h"

#include "platform/file_path.h"

#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

void WriteTextFile(const std::string &fileName, const std::string &text) {
  WriteFileBytes(fileName, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string ReadTextFile(const std::string &fileName) {
  // A name that cannot even be looked up (a folder without search permission) is not
  // "missing": the read below reports why.
  std::error_code error;
  if (!std::filesystem::exists(NativePath(fileName), error) && !error)
    return {};
  const std::vector<uint8_t> bytes = ReadFileBytes(fileName, std::numeric_limits<uint64_t>::max());
  return std::string(bytes.begin(), bytes.end());
}

std::int64_t FileSizeOrZero(const std::string &fileName) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(NativePath(fileName), error);
  return error ? 0 : static_cast<std::int64_t>(size);
}
