/*
 * Shows a title in a window that plays it on a timer, optionally reading the file again on each
 * save. The constructor builds the form from its description and hooks the viewer's render and the
 * timer. Open sizes the window and starts the title; each Tick rereads a changed file through
 * ReadAgain, then plays at the time since the first frame with a title was drawn.
 */
#include "app/title_window.h"

#include "components/description.h"
#include "platform/command_line.h"
#include "platform/exception.h"
#include "scene/stage_viewer.h"
#include "window/timer.h"

#include <algorithm>
#include <cstdio>

TTitleWindow *TitleWindow = nullptr;

namespace {

// The viewer fills the client area; the timer runs at the shortest period timers offer.
constexpr const char *kDescription = R"(object TitleWindow: TTitleWindow
  Caption = 'titlefly'
  Left = 80
  Top = 60
  Width = 960
  Height = 540
  object Viewer: TGLStageViewer
    Width = 960
    Height = 540
    DisplayOptions.FullScreen = True
  end
  object Timer: TTimer
    Interval = 10
  end
end
)";

// The window's width on screen; its height follows the design's aspect ratio.
constexpr int kWindowWidth = 960;

} // namespace

TTitleWindow::TTitleWindow(TComponent *owner) : TForm(owner) {
  SetName("TitleWindow");
  ReadDescription(kDescription, *this);
  Viewer = dynamic_cast<TGLStageViewer *>(FindComponent("Viewer"));
  Timer = dynamic_cast<TTimer *>(FindComponent("Timer"));
  if (!Viewer || !Timer)
    throw Exception("The title window's description has no Viewer or Timer");
  Timer->OnTimer = [this](TPersistent *) { Tick(); };
  Viewer->AfterRender = [this](TPersistent *) {
    // Only the first render after a title is shown sets the clock's start; until then Tick plays
    // nothing.
    if (!m_FirstFrame && m_Player->HasTitle())
      m_FirstFrame = std::chrono::steady_clock::now();
  };
  m_Player = std::make_unique<TTitlePlayer>(*Viewer);
}

TTitleWindow::~TTitleWindow() {
  // The render hook uses this window and its player, so it is removed before the player is
  // destroyed.
  if (Viewer)
    Viewer->AfterRender = nullptr;
  m_Player.reset();
}

void TTitleWindow::Open(TTitle title, const std::string &fileName, std::vector<TFieldSetting> settings, bool watch) {
  m_FileName = fileName;
  m_Settings = std::move(settings);
  if (watch)
    m_Watch.emplace(fileName);
  const TTitleView view = TitleView(*title.Root);
  SetBounds(Left(), Top(), kWindowWidth,
            std::max(1, static_cast<int>(static_cast<long long>(kWindowWidth) * view.DesignHeight / view.DesignWidth)));
  m_Player->Show(std::move(title));
  ShowCaption();
}

void TTitleWindow::ShowCaption() {
  std::string caption = "titlefly - " + ShownName(m_FileName);
  if (!m_LastError.empty())
    caption += " - " + m_LastError;
  SetCaption(caption);
}

void TTitleWindow::ReadAgain() {
  try {
    // The file is read with the settings it was opened with; on failure the player keeps the
    // previous title.
    m_Player->Show(LoadTitle(m_FileName, m_Settings));
    m_LastError.clear();
    std::fprintf(stderr, "titlefly: read '%s' again\n", m_FileName.c_str());
  } catch (const Exception &error) {
    m_LastError = error.Message();
    std::fprintf(stderr, "titlefly: %s (the last good title plays on)\n", m_LastError.c_str());
  }
  ShowCaption();
}

void TTitleWindow::Tick() {
  if (m_Watch && m_Watch->Changed())
    ReadAgain();
  // m_FirstFrame is kept across rereads, so a new title continues from the same elapsed time.
  if (m_FirstFrame)
    m_Player->Play(std::chrono::duration<double>(std::chrono::steady_clock::now() - *m_FirstFrame).count());
}
