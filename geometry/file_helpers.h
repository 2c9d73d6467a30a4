// Whole-file text helpers for the texture images' link files.
//
// Names are taken as the program writes them ("files\1.bmp") and resolved like every other
// file name of the program (platform/file_path.h). Text is bytes: nothing is converted and no
// terminator is added. A file that exists but cannot be read raises EFOpenError; one that
// cannot be created or written raises EFCreateError.
#pragma once

#include <cstdint>
#include <string>

// Creates the file (replacing an existing one) holding exactly the text's bytes.
void WriteTextFile(const std::string &fileName, const std::string &text);
// The whole file, byte for byte; empty when the file does not exist.
std::string ReadTextFile(const std::string &fileName);
// The file's size in bytes; 0 when it does not exist.
std::int64_t FileSizeOrZero(const std::string &fileName);
