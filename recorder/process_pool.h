// Runs a batch of programs as processes of their own, a few at once: the recordings of a
// --data file's rows. Each process's standard error is kept and handed back when it ends.
//
// While the batch runs, SIGINT, SIGTERM and SIGHUP stop it: no further process starts, the
// running ones get the signal, and RunProcesses returns once they have ended.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct TProcessResult {
  // The exit status, or 128 + the signal that ended it; 127 when it could not start.
  int Status = 0;
  std::string Errors;
};

// Each command is a program's path followed by its arguments. finished is called on this
// thread as each one ends, with its index in commands. Returns the stop signal, or 0 when
// every command ran.
int RunProcesses(const std::vector<std::vector<std::string>> &commands, int atOnce,
                 const std::function<void(std::size_t, const TProcessResult &)> &finished);
