// The list of display modes the screen can be switched to for full-screen use, the switch
// itself, and the return to the desktop mode.
//
// The list is module state built once at program start by CollectVideoModes, before any form
// exists, and read-only afterwards: entry 0 is the desktop mode at start ("default"), entries
// 1 .. VideoModeCount() - 1 the modes found. The module owns the mode source it was collected
// from. ActiveVideoMode() names the entry the program switched to, 0 while the desktop mode is
// in force. When the program exits through exit() or a return from main (error boxes and
// termination signals end that way, see TApplication), the desktop mode is restored if, and
// only if, the program switched to another entry.
#pragma once

#include "platform/video_mode_source.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct TVideoMode {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint8_t BitsPerPixel = 0;
  // "640 x 480, 16 bpp"; "default" for entry 0.
  std::string Label;
};

// Indices 0 .. MaxResolution: the range of TResolution.
inline constexpr int MaxResolution = 200;
// VideoModeCount() never grows beyond this; further modes are ignored.
inline constexpr int MaxVideoModes = 200;

// A mode no screen has: a source that accepts it accepts anything, so its list is all there is.
inline constexpr TScreenMode ProbeVideoMode{42, 37, 8};

// Low resolutions offered after the screen's own modes unless the probe passes: each size
// with 8, 15, 16, 24 and 32 bits per pixel, in that order.
inline constexpr std::array<TScreenMode, 60> FallbackModes = [] {
  constexpr std::uint16_t sizes[12][2] = {{320, 200}, {320, 240}, {320, 350}, {320, 400}, {320, 480}, {360, 200},
                                          {360, 240}, {360, 350}, {360, 400}, {360, 480}, {400, 300}, {512, 384}};
  constexpr std::uint8_t depths[5] = {8, 15, 16, 24, 32};
  std::array<TScreenMode, 60> rows{};
  std::size_t row = 0;
  for (const auto &size : sizes)
    for (std::uint8_t depth : depths)
      rows[row++] = {size[0], size[1], depth};
  return rows;
}();

const std::array<TVideoMode, MaxResolution + 1> &VideoModes();
// The filled entries, 1 before the list is collected.
int VideoModeCount();
int ActiveVideoMode();

// Builds the list from the screen of $DISPLAY (OpenScreenModeSource).
void CollectVideoModes();
// Builds the list from the given source, which the module keeps for switching and restoring.
// A list collected before is released first (ReleaseVideoModes).
void CollectVideoModes(std::unique_ptr<TVideoModeSource> source);
// Appends a mode the source reported unless the list has it (same size and depth), the source's
// test refuses it, or the list is full.
void OfferVideoMode(const TScreenMode &mode);
// The entry that is at least width x height x bitsPerPixel with the smallest excess in all
// three at once (the later of equal entries); 0 when none is large enough.
int FindVideoMode(int width, int height, int bitsPerPixel);
// Switches the screen to entry index; on success ActiveVideoMode() becomes index. An index
// outside the filled entries fails.
bool EnterVideoMode(int index);
// Returns the screen to the desktop mode; ActiveVideoMode() is left as it is.
void RestoreDesktopMode();
// What program exit does: restores the desktop mode if ActiveVideoMode() is not 0, closes the
// source and empties the list (VideoModeCount() 1, ActiveVideoMode() 0).
void ReleaseVideoModes();
