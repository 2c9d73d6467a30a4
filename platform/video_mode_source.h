// Where the display-mode list comes from and how the screen is switched: the screen's mode at
// start, its modes by number, a test, a switch and the return to the mode recorded at start.
//
// The display-mode list (display/video_modes.h) owns one source for the life of the program
// and asks it for nothing else, so tests hand it a scripted source and never touch a screen.
// OpenScreenModeSource gives the real one: XRandR on the screen named by $DISPLAY.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

// A mode as the screen reports or is asked for it: size in pixels and colour depth.
struct TScreenMode {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint8_t BitsPerPixel = 0;
  bool operator==(const TScreenMode &) const = default;
};

class TVideoModeSource {
public:
  virtual ~TVideoModeSource() = default;

  // The mode in force when the source was opened.
  virtual TScreenMode DesktopMode() const = 0;
  // Mode number `number` (0, 1, 2, ...); nullopt once the numbers run out. A mode offered at
  // several refresh rates may come several times.
  virtual std::optional<TScreenMode> EnumMode(int number) = 0;
  // Whether the screen could be switched to the mode, without switching it.
  virtual bool TestMode(const TScreenMode &mode) = 0;
  // Switches the screen to the mode; false when it was refused and nothing changed.
  virtual bool SetMode(const TScreenMode &mode) = 0;
  // Returns the screen to the mode in force when the source was opened.
  virtual void RestoreMode() = 0;
};

// The screen of $DISPLAY through its own X connection, kept open while the source lives.
// Without XRandR (or without a display) it lists no modes, passes no test and switches
// nothing; the desktop mode then comes from the core protocol (all zero without a display).
std::unique_ptr<TVideoModeSource> OpenScreenModeSource();
