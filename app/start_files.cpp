/*
 * Finds a start-up file. The name is kept as given when it is absolute, when it exists relative to
 * the working folder, or when the program's own file is unknown. Otherwise the name is looked for
 * under the data folder beside the program, and the given name is kept when it is not found there
 * either.
 */
#include "app/start_files.h"

#include "platform/file_path.h"

#include <system_error>

std::string StartFileName(const std::string &fileName, const std::filesystem::path &programFile,
                          const std::filesystem::path &dataFolder) {
  std::error_code error;
  const std::filesystem::path relative = NativePath(fileName);
  if (relative.is_absolute() || std::filesystem::exists(relative, error) || programFile.empty())
    return fileName;
  // For example, program /usr/bin/titlefly, data folder ../share/titlefly and file files/1.bmp
  // give /usr/share/titlefly/files/1.bmp once normalised.
  const std::filesystem::path installed = programFile.parent_path() / dataFolder / relative;
  if (!std::filesystem::is_regular_file(installed, error))
    return fileName;
  return installed.lexically_normal().string();
}

std::string StartFileName(const std::string &fileName) {
  std::error_code error;
  const std::filesystem::path programFile = std::filesystem::read_symlink("/proc/self/exe", error);
  // When the link cannot be read, an empty program path makes the first overload return the name
  // unchanged.
  return StartFileName(fileName, error ? std::filesystem::path() : programFile, TITLEFLY_DATA_FOLDER);
}
