// A fresh folder of real files for the running test, removed with everything in it when the
// test ends, so that no run leaves files behind in the temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

class TScratchFolder {
public:
  TScratchFolder() {
    const auto *test = testing::UnitTest::GetInstance()->current_test_info();
    // ctest runs the cases side by side as processes of their own: the process keeps them apart.
    std::string name =
        "titlefly_" + std::string(test->test_suite_name()) + "_" + test->name() + "_" + std::to_string(getpid());
    std::replace(name.begin(), name.end(), '/', '_');
    m_Path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(m_Path);
    std::filesystem::create_directories(m_Path);
  }
  ~TScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
  }
  TScratchFolder(const TScratchFolder &) = delete;
  TScratchFolder &operator=(const TScratchFolder &) = delete;

  std::string File(const std::string &name) const { return (m_Path / name).string(); }
  std::string Write(const std::string &name, const std::string &bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
    return File(name);
  }

private:
  std::filesystem::path m_Path;
};
