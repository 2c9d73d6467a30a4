/*
 * Keeps one function-local TVideoModeList reached through List(), and every function here reads or
 * changes it. CollectVideoModes fills the list through OfferVideoMode, which skips duplicates and
 * has the source test each mode before adding it. EnterVideoMode switches the screen and records
 * the entry in Active. Release restores the screen only if Active is not 0, then drops the source
 * and resets the list. The list's destructor runs Release at program exit.
 */
#include "display/video_modes.h"

#include <cstdio>

namespace {

struct TVideoModeList {
  TVideoModeList() { Reset(); }
  // Program exit: a switched screen goes back before the connection to it closes.
  ~TVideoModeList() { Release(); }

  void Reset() {
    // Clearing the whole array drops the sizes and labels of an earlier collection.
    Modes = {};
    Modes[0].Label = "default";
    Count = 1;
    Active = 0;
  }

  void Release() {
    if (Active != 0 && Source)
      Source->RestoreMode();
    Source.reset();
    Reset();
  }

  // 201 slots cover every TResolution index up to 200, while Count stops at MaxVideoModes, so slot
  // 200 stays empty.
  std::array<TVideoMode, MaxResolution + 1> Modes;
  int Count = 1;
  int Active = 0;
  std::unique_ptr<TVideoModeSource> Source;
};

// Made on first use (CollectVideoModes at program start), so it is destroyed after everything
// made later: the application and its windows are gone when the screen is restored.
TVideoModeList &List() {
  static TVideoModeList list;
  return list;
}

std::string ModeLabel(const TScreenMode &mode) {
  char text[48];
  std::snprintf(text, sizeof text, "%d x %d, %d bpp", mode.Width, mode.Height, mode.BitsPerPixel);
  return text;
}

} // namespace

const std::array<TVideoMode, MaxResolution + 1> &VideoModes() { return List().Modes; }

int VideoModeCount() { return List().Count; }

int ActiveVideoMode() { return List().Active; }

void CollectVideoModes() { CollectVideoModes(OpenScreenModeSource()); }

void CollectVideoModes(std::unique_ptr<TVideoModeSource> source) {
  TVideoModeList &list = List();
  // Releasing first lets the old source restore a mode it switched to before it is replaced.
  list.Release();
  list.Source = std::move(source);
  const TScreenMode desktop = list.Source->DesktopMode();
  list.Modes[0].Width = desktop.Width;
  list.Modes[0].Height = desktop.Height;
  list.Modes[0].BitsPerPixel = desktop.BitsPerPixel;

  // number counts the source's modes, not list slots, because a refused or duplicate mode takes no
  // slot; the loop ends when the source has no more or the list is full.
  for (int number = 0; list.Count < MaxVideoModes; ++number) {
    const std::optional<TScreenMode> mode = list.Source->EnumMode(number);
    if (!mode)
      break;
    OfferVideoMode(*mode);
  }
  // A source that accepts the impossible probe would accept every fallback untested, so none are
  // added.
  if (list.Source->TestMode(ProbeVideoMode))
    return;
  for (const TScreenMode &mode : FallbackModes) {
    if (list.Count >= MaxVideoModes)
      break;
    OfferVideoMode(mode);
  }
}

void OfferVideoMode(const TScreenMode &mode) {
  TVideoModeList &list = List();
  if (list.Count >= MaxVideoModes || !list.Source)
    return;
  // The scan starts at 1, so the desktop size can still be added as a switchable entry.
  for (int i = 1; i < list.Count; ++i) {
    const TVideoMode &known = list.Modes[i];
    if (known.BitsPerPixel == mode.BitsPerPixel && known.Width == mode.Width && known.Height == mode.Height)
      return;
  }
  if (!list.Source->TestMode(mode))
    return;
  TVideoMode &entry = list.Modes[list.Count++];
  entry.Width = mode.Width;
  entry.Height = mode.Height;
  entry.BitsPerPixel = mode.BitsPerPixel;
  entry.Label = ModeLabel(mode);
}

int FindVideoMode(int width, int height, int bitsPerPixel) {
  const TVideoModeList &list = List();
  int best = 0;
  int bestWidthExcess = 9999;
  int bestHeightExcess = 9999;
  int bestDepthExcess = 99;
  // Asking for 640x480x16 with 800x600x16 (excess 160, 120, 0) followed by 640x480x32 (0, 0, 16)
  // keeps the first, because the second's depth excess 16 is not <= 0. An entry must match or beat
  // the best in all three excesses at once, and a width excess above 9999 is never picked.
  for (int i = 1; i < list.Count; ++i) {
    const TVideoMode &mode = list.Modes[i];
    const int widthExcess = mode.Width - width;
    const int heightExcess = mode.Height - height;
    const int depthExcess = mode.BitsPerPixel - bitsPerPixel;
    if (widthExcess < 0 || heightExcess < 0 || depthExcess < 0)
      continue;
    if (widthExcess <= bestWidthExcess && heightExcess <= bestHeightExcess && depthExcess <= bestDepthExcess) {
      best = i;
      bestWidthExcess = widthExcess;
      bestHeightExcess = heightExcess;
      bestDepthExcess = depthExcess;
    }
  }
  return best;
}

bool EnterVideoMode(int index) {
  TVideoModeList &list = List();
  if (index < 0 || index >= list.Count || !list.Source)
    return false;
  const TVideoMode &mode = list.Modes[index];
  if (!list.Source->SetMode({mode.Width, mode.Height, mode.BitsPerPixel}))
    return false;
  // Active changes only when the source accepted the switch.
  list.Active = index;
  return true;
}

void RestoreDesktopMode() {
  // Active keeps its value, so program exit still restores once more through Release.
  if (TVideoModeList &list = List(); list.Source)
    list.Source->RestoreMode();
}

void ReleaseVideoModes() { List().Release(); }
