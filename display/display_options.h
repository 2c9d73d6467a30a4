// The display settings a viewer publishes as its DisplayOptions: whether it covers its parent,
// which display mode to switch to, how window and screen are fitted, and the window's
// attributes.
//
// A plain value object owned by its viewer; it reports nothing. The viewer reads it once,
// when its description has been loaded (see display/video_modes.h for the switch).
#pragma once

#include "components/component.h"
#include "components/enumeration.h"
#include "components/set.h"

#include <cstdint>

// An index into VideoModes(), 0 .. MaxResolution; 0 leaves the display mode alone.
using TResolution = std::uint8_t;

enum class TWindowAttribute : std::uint8_t { woDesktop, woStayOnTop, woTransparent };
constexpr auto EnumNames(TWindowAttribute) { return MakeEnumNames("woDesktop", "woStayOnTop", "woTransparent"); }
using TWindowAttributes = TSet<TWindowAttribute>;

enum class TWindowFitting : std::uint8_t { wfDefault, wfFitWindowToScreen, wfFitScreenToWindow };
constexpr auto EnumNames(TWindowFitting) {
  return MakeEnumNames("wfDefault", "wfFitWindowToScreen", "wfFitScreenToWindow");
}

class TDisplayOptions : public TPersistent {
public:
  explicit TDisplayOptions(TPersistent *owner = nullptr) : m_Owner(owner) {}

  // Copies all four settings of other display options; any other source goes to TPersistent.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  TPersistent *GetOwner() const override { return m_Owner; }

  bool FullScreen() const { return m_FullScreen; }
  void SetFullScreen(bool fullScreen) { m_FullScreen = fullScreen; }
  TResolution ScreenResolution() const { return m_ScreenResolution; }
  // A value above MaxResolution is taken as MaxResolution, so that it always names a slot
  // of the list and is written as a description can read it back.
  void SetScreenResolution(TResolution resolution);
  TWindowAttributes WindowAttributes() const { return m_WindowAttributes; }
  void SetWindowAttributes(TWindowAttributes attributes) { m_WindowAttributes = attributes; }
  TWindowFitting WindowFitting() const { return m_WindowFitting; }
  void SetWindowFitting(TWindowFitting fitting) { m_WindowFitting = fitting; }

private:
  TPersistent *m_Owner;
  bool m_FullScreen = false;
  TResolution m_ScreenResolution = 0;
  TWindowAttributes m_WindowAttributes;
  TWindowFitting m_WindowFitting = TWindowFitting::wfDefault;
};
