#include "platform/file_path.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string OpenErrorText(const std::string &name, const char *reason) {
  return "Cannot open file \"" + name + "\". " + reason;
}

// Closes the descriptor on every path out of ReadFileBytes.
class TDescriptor {
public:
  explicit TDescriptor(int descriptor) : m_Descriptor(descriptor) {}
  ~TDescriptor() {
    if (m_Descriptor >= 0)
      close(m_Descriptor);
  }
  TDescriptor(const TDescriptor &) = delete;
  TDescriptor &operator=(const TDescriptor &) = delete;
  explicit operator bool() const { return m_Descriptor >= 0; }
  int Get() const { return m_Descriptor; }

private:
  int m_Descriptor;
};

// Closes the stream on every path out of WriteFileBytes.
struct TFileCloser {
  void operator()(std::FILE *file) const { std::fclose(file); }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

} // namespace

bool HasExtension(std::string fileName, const std::string &extension) {
  std::transform(fileName.begin(), fileName.end(), fileName.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return fileName.size() > extension.size() && fileName.ends_with(extension);
}

std::string NativePath(const std::string &fileName) {
  std::string path = fileName;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::vector<uint8_t> ReadFileBytes(const std::string &fileName, uint64_t maxSize) {
  const std::string path = NativePath(fileName);
  // Opening never waits (a FIFO without a writer would block open itself) and the checks
  // look at the descriptor that was opened, so a name swapped after the check cannot slip
  // a device or a pipe in.
  const TDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file)
    throw EFOpenError(OpenErrorText(path, std::strerror(errno)));
  struct stat info {};
  if (fstat(file.Get(), &info) != 0)
    throw EFOpenError(OpenErrorText(path, std::strerror(errno)));
  if (S_ISDIR(info.st_mode))
    throw EFOpenError(OpenErrorText(path, std::strerror(EISDIR)));
  if (!S_ISREG(info.st_mode))
    throw EFOpenError(OpenErrorText(path, "Not a regular file"));
  const auto size = static_cast<uint64_t>(info.st_size);
  if (size > maxSize)
    throw EFOpenError(OpenErrorText(path, ("The file is larger than " + std::to_string(maxSize) + " bytes").c_str()));
  std::vector<uint8_t> bytes(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = read(file.Get(), bytes.data() + done, size - done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      throw EFOpenError(OpenErrorText(path, std::strerror(errno)));
    if (got == 0)
      throw EFOpenError(OpenErrorText(path, "The file changed while it was read"));
    done += static_cast<size_t>(got);
  }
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
