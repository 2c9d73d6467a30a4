#include "platform/file_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

std::string OpenErrorText(const std::string &name, const char *reason) {
  return "Cannot open file \"" + name + "\". " + reason;
}

// Closes the stream on every path out of the helpers below.
struct TFileCloser {
  void operator()(std::FILE *file) const { std::fclose(file); }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

} // namespace

std::string NativePath(const std::string &fileName) {
  std::string path = fileName;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::vector<uint8_t> ReadFileBytes(const std::string &fileName, uint64_t maxSize) {
  const std::string path = NativePath(fileName);
  TFileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file)
    throw EFOpenError(OpenErrorText(path, std::strerror(errno)));
  // fopen succeeds on a directory; fstat tells it apart before any read.
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0)
    throw EFOpenError(OpenErrorText(path, std::strerror(errno)));
  if (S_ISDIR(info.st_mode))
    throw EFOpenError(OpenErrorText(path, std::strerror(EISDIR)));
  if (!S_ISREG(info.st_mode))
    throw EFOpenError(OpenErrorText(path, "Not a regular file"));
  const auto size = static_cast<uint64_t>(info.st_size);
  if (size > maxSize)
    throw EFOpenError(OpenErrorText(path, ("The file is larger than " + std::to_string(maxSize) +
                                           " bytes").c_str()));
  std::vector<uint8_t> bytes(size);
  if (size > 0 && std::fread(bytes.data(), 1, size, file.get()) != size)
    throw EFOpenError(OpenErrorText(path, std::ferror(file.get()) ? std::strerror(errno)
                                                                  : "The file changed while it was read"));
  return bytes;
}

void WriteFileBytes(const std::string &fileName, const std::vector<uint8_t> &bytes) {
  const std::string path = NativePath(fileName);
  TFileHandle file(std::fopen(path.c_str(), "wb"));
  if (!file)
    throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
  // An empty vector may hand out a null pointer, which fwrite must not see.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // Closing flushes; a full disk may only show here.
  const bool closed = std::fclose(file.release()) == 0;
  if (!written || !closed)
    throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
}
