// The window of a title file (titlefly FILE.title): a form whose viewer covers the client area
// and plays the title on a timer, its clock starting at 0 on the first frame drawn.
//
// Watching, the file is read again whenever it is saved and the title goes on from the same
// time; a save that cannot be read is reported on standard error and in the window's caption
// while the last good title keeps playing.
#pragma once

#include "animation/fields.h"
#include "animation/title_player.h"
#include "window/form.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TGLStageViewer;
class TTimer;

class TTitleWindow : public TForm {
public:
  explicit TTitleWindow(TComponent *owner);
  ~TTitleWindow() override;

  // Starts playing title, read from fileName with settings; watch: read again on every save.
  void Open(TTitle title, const std::string &fileName, std::vector<TFieldSetting> settings, bool watch);

  TGLStageViewer *Viewer = nullptr;
  TTimer *Timer = nullptr;
  TTitlePlayer &Player() { return *m_Player; }
  // What the last reading of a save refused, or "" when it was read.
  const std::string &LastError() const { return m_LastError; }

  // One tick: a new save is read, and the title moves to the time played.
  void Tick();

private:
  void ReadAgain();
  void ShowCaption();

  std::unique_ptr<TTitlePlayer> m_Player;
  std::string m_FileName;
  std::vector<TFieldSetting> m_Settings;
  std::optional<TFileWatch> m_Watch;
  std::optional<std::chrono::steady_clock::time_point> m_FirstFrame;
  std::string m_LastError;
};

extern TTitleWindow *TitleWindow;
