/*
 * Reports progress from Update's count of done frames against the total, timed from construction.
 * When quiet, m_Output is null and the terminal flag is false, so nothing is written.
 */
#include "recorder/progress.h"

#include <algorithm>
#include <string>
#include <unistd.h>

TProgress::TProgress(int total, bool quiet)
    : m_Output(quiet ? nullptr : stderr), m_Terminal(!quiet && isatty(STDERR_FILENO) != 0), m_Total(total) {}

void TProgress::Update(int done) {
  m_Done = done;
  m_Total = std::max(m_Total, done);
  if (!m_Output || m_Total <= 0)
    return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
  const double rate = seconds > 0 ? done / seconds : 0;
  const double left = rate > 0 ? (m_Total - done) / rate : 0;
  if (m_Terminal) {
    constexpr int kWidth = 30;
    // The bar has 30 cells, so 45 of 90 frames fill 15.
    const int filled = done * kWidth / m_Total;
    std::fprintf(m_Output, "\r[%s%s] %d/%d frames, %.1f frames/s, %.0f s left ",
                 std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(), done, m_Total, rate, left);
    std::fflush(m_Output);
    return;
  }
  // Prints only once done reaches the next tenth; with 250 frames that is at 25, 50 and so on.
  // m_NextTenth then moves past every tenth already reached, so a jump from 20 to 130 prints once.
  if (done * 10 < m_NextTenth * m_Total)
    return;
  m_NextTenth = done * 10 / m_Total + 1;
  std::fprintf(m_Output, "%d %%: %d/%d frames, %.1f frames/s, %.0f s left\n", done * 100 / m_Total, done, m_Total, rate,
               left);
}

void TProgress::Finish() {
  if (m_Terminal)
    std::fputc('\n', m_Output);
}
