// A mode source that plays a script instead of a screen: the modes it enumerates, which tests
// pass, whether switches succeed, and a log that outlives the source (the list owns it).
#pragma once

#include "platform/video_mode_source.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

struct TModeSourceLog {
  std::vector<int> Enumerated;
  std::vector<TScreenMode> Tested;
  std::vector<TScreenMode> Set;
  int Restores = 0;
};

class TScriptedModeSource final : public TVideoModeSource {
public:
  TScriptedModeSource(TModeSourceLog &log, std::vector<TScreenMode> modes) : m_Log(log), m_Modes(std::move(modes)) {}

  TScreenMode Desktop{1280, 1024, 24};
  // Passes every test, the impossible probe mode included.
  bool PassesEverything = false;
  // Passed besides the enumerated modes.
  std::vector<TScreenMode> AlsoPasses;
  bool RefusesSwitch = false;
  // Restoring also says so on stderr, for checks on a process that exits.
  bool AnnouncesRestore = false;

  TScreenMode DesktopMode() const override { return Desktop; }
  std::optional<TScreenMode> EnumMode(int number) override {
    m_Log.Enumerated.push_back(number);
    if (number < 0 || static_cast<std::size_t>(number) >= m_Modes.size())
      return std::nullopt;
    return m_Modes[static_cast<std::size_t>(number)];
  }
  bool TestMode(const TScreenMode &mode) override {
    m_Log.Tested.push_back(mode);
    return PassesEverything || std::find(m_Modes.begin(), m_Modes.end(), mode) != m_Modes.end() ||
           std::find(AlsoPasses.begin(), AlsoPasses.end(), mode) != AlsoPasses.end();
  }
  bool SetMode(const TScreenMode &mode) override {
    m_Log.Set.push_back(mode);
    return !RefusesSwitch;
  }
  void RestoreMode() override {
    ++m_Log.Restores;
    if (AnnouncesRestore)
      std::fprintf(stderr, "desktop mode restored\n");
  }

private:
  TModeSourceLog &m_Log;
  std::vector<TScreenMode> m_Modes;
};
