// Where the program's start-up files are found: the working folder first, then the data folder
// installed beside the program's bin folder.
#include "app/start_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A prefix with bin/ and share/titlefly/, and a working folder; the test runs in the latter.
class StartFiles : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/start-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Top = pattern;
    fs::create_directories(m_Top / "prefix/bin");
    fs::create_directories(m_Top / "prefix/share/titlefly/files");
    fs::create_directories(m_Top / "work");
    m_Previous = fs::current_path();
    fs::current_path(m_Top / "work");
  }
  void TearDown() override {
    fs::current_path(m_Previous);
    fs::remove_all(m_Top);
  }
  static void Touch(const fs::path &path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "BM";
  }
  fs::path Program() const { return m_Top / "prefix/bin/titlefly"; }
  fs::path Installed() const { return m_Top / "prefix/share/titlefly/files/1.bmp"; }
  std::string Find() const { return StartFileName("files\\1.bmp", Program(), "../share/titlefly"); }

  fs::path m_Top;
  fs::path m_Previous;
};

TEST_F(StartFiles, TheWorkingFolderWinsOverTheInstalledCopy) {
  Touch("files/1.bmp");
  Touch(Installed());
  EXPECT_EQ(Find(), "files\\1.bmp");
}

TEST_F(StartFiles, AMissingFileIsTakenFromTheInstalledDataFolder) {
  Touch(Installed());
  EXPECT_EQ(Find(), Installed().string());
}

TEST_F(StartFiles, AFileFoundNowhereKeepsTheNameTheProgramAskedFor) {
  EXPECT_EQ(Find(), "files\\1.bmp");
  // A folder in the installed file's place is not the file.
  fs::create_directories(Installed());
  EXPECT_EQ(Find(), "files\\1.bmp");
  // Without the program's own location there is no data folder to look in.
  fs::remove(Installed());
  Touch(Installed());
  EXPECT_EQ(StartFileName("files\\1.bmp", fs::path(), "../share/titlefly"), "files\\1.bmp");
}

} // namespace
