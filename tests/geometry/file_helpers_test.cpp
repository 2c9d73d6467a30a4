// Whole-file text helpers on real files in a scratch folder.
#include "geometry/file_helpers.h"
#include "platform/file_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct FileHelpers : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("titlefly_file_helpers_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Name(const char *leaf) const { return (dir / leaf).string(); }
};

TEST_F(FileHelpers, TextRoundTripsByteForByteAndReplacesTheOldFile) {
  // Twelve bytes, given an explicit length so the embedded NUL does not end the string, with bytes
  // above 0x7F and a CR LF pair; writing them over a 100-byte file and reading size 12 shows the
  // old contents are truncated.
  const std::string text("link\0\xC0\xFF\r\nend", 12);
  WriteTextFile(Name("a.txt"), std::string(100, 'x'));
  WriteTextFile(Name("a.txt"), text);
  EXPECT_EQ(ReadTextFile(Name("a.txt")), text);
  EXPECT_EQ(FileSizeOrZero(Name("a.txt")), 12);
  WriteTextFile(Name("empty.txt"), "");
  EXPECT_EQ(FileSizeOrZero(Name("empty.txt")), 0);
  EXPECT_TRUE(fs::exists(dir / "empty.txt"));
}

TEST_F(FileHelpers, AMissingFileReadsEmptyAndHasSizeZero) {
  EXPECT_EQ(ReadTextFile(Name("missing.txt")), "");
  EXPECT_EQ(FileSizeOrZero(Name("missing.txt")), 0);
}

// Name leaves the backslash inside one leaf string, so finding the file under files/link.txt shows
// the helpers turn backslashes into path separators on both write and read.
TEST_F(FileHelpers, NamesAreWrittenWithBackslashes) {
  fs::create_directories(dir / "files");
  WriteTextFile(Name("files\\link.txt"), "1.bmp");
  EXPECT_TRUE(fs::exists(dir / "files" / "link.txt"));
  EXPECT_EQ(ReadTextFile(Name("files\\link.txt")), "1.bmp");
  EXPECT_EQ(FileSizeOrZero(Name("files\\link.txt")), 5);
}

TEST_F(FileHelpers, WhatExistsButCannotBeUsedRaisesAFileError) {
  fs::create_directories(dir / "folder");
  // A folder exists but cannot be opened as a file, so reading throws EFOpenError; writing to it,
  // or into a folder that does not exist, throws EFCreateError.
  EXPECT_THROW(ReadTextFile(Name("folder")), EFOpenError);
  EXPECT_THROW(WriteTextFile(Name("folder"), "x"), EFCreateError);
  EXPECT_THROW(WriteTextFile(Name("no/such/folder.txt"), "x"), EFCreateError);
}

} // namespace
