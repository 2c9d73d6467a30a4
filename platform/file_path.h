// File names as the program writes them, and whole-file reads and writes for the picture layer.
//
// The program names its files the way its description was written, with `\` between folders
// ("files\1.bmp"). NativePath turns such a name into the one the file system understands: it
// stays relative to the current directory and every `\` becomes `/`. The read and write
// helpers report a file that cannot be opened with EFOpenError / EFCreateError, naming the
// file and the system's reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/exception.h"

// A file could not be opened for reading: "Cannot open file "<name>". <reason>".
class EFOpenError : public Exception {
public:
  using Exception::Exception;
};

// A file could not be created or written: "Cannot create file "<name>". <reason>".
class EFCreateError : public Exception {
public:
  using Exception::Exception;
};

std::string NativePath(const std::string &fileName);

// Whether fileName ends with extension (".png") in any letter case, after at least one other
// character.
bool HasExtension(std::string fileName, const std::string &extension);

// The whole content of a regular file. Anything else (a directory, a pipe, a device) is
// refused at once with EFOpenError, without waiting for data; so is a file larger than
// maxSize bytes, before anything is read, so that a caller never holds more than it has
// agreed to.
std::vector<uint8_t> ReadFileBytes(const std::string &fileName, uint64_t maxSize);

// Replaces the file with the given bytes.
void WriteFileBytes(const std::string &fileName, const std::vector<uint8_t> &bytes);
