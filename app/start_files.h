// Where the program finds the files it reads at start-up ("files\1.bmp"). They are named
// relative to the folder the program runs from, and that folder wins, as it always has. A file
// missing there is looked for in the installed data folder, found from the program's own
// location (share/titlefly beside its bin folder), so that an installed program started from
// any folder has its floor. A file found in neither place keeps its relative name, so the
// failure to read it names the file the way the program asked for it.
#pragma once

#include <filesystem>
#include <string>

// programFile is the running program's file; dataFolder is the installed data folder relative
// to the program's folder.
std::string StartFileName(const std::string &fileName, const std::filesystem::path &programFile,
                          const std::filesystem::path &dataFolder);

// The same for this process: /proc/self/exe and the data folder the build was configured with.
std::string StartFileName(const std::string &fileName);
