// The recorder's progress on standard error: on a terminal a bar redrawn in place with the
// frames done, frames per second and the time left; otherwise (a log, a pipe) one line each
// time another tenth of the work is done. Silent when quiet.
#pragma once

#include <chrono>
#include <cstdio>

class TProgress {
public:
  TProgress(int total, bool quiet);

  // done of the total frames are written. The total grows when done passes it.
  void Update(int done);
  // Ends the bar's line.
  void Finish();

private:
  std::FILE *m_Output;
  bool m_Terminal;
  int m_Total;
  int m_NextTenth = 1;
  int m_Done = 0;
  std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
};
