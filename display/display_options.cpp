/*
 * Copies and publishes the four display settings, limiting the resolution index to MaxResolution
 * whenever it is set.
 */
#include "display/display_options.h"

#include "components/properties.h"
#include "display/video_modes.h"

#include <algorithm>

void TDisplayOptions::Assign(const TPersistent *source) {
  const auto *options = dynamic_cast<const TDisplayOptions *>(source);
  if (!options) {
    // A source that is not a TDisplayOptions, including a null one, is left to the base class.
    TPersistent::Assign(source);
    return;
  }
  m_FullScreen = options->m_FullScreen;
  m_ScreenResolution = options->m_ScreenResolution;
  m_WindowAttributes = options->m_WindowAttributes;
  m_WindowFitting = options->m_WindowFitting;
}

void TDisplayOptions::PublishProperties(TPropertyPublisher &publisher) {
  TPersistent::PublishProperties(publisher);
  // Each Default matches the member's initial value, and ScreenResolution is limited to 0 ..
  // MaxResolution.
  publisher.Property("FullScreen", this, &TDisplayOptions::FullScreen, &TDisplayOptions::SetFullScreen).Default(false);
  publisher
      .Property("ScreenResolution", this, &TDisplayOptions::ScreenResolution, &TDisplayOptions::SetScreenResolution)
      .Default(0)
      .Range(0, MaxResolution);
  publisher
      .Property("WindowAttributes", this, &TDisplayOptions::WindowAttributes, &TDisplayOptions::SetWindowAttributes)
      .Default({});
  publisher.Property("WindowFitting", this, &TDisplayOptions::WindowFitting, &TDisplayOptions::SetWindowFitting)
      .Default(TWindowFitting::wfDefault);
}

void TDisplayOptions::SetScreenResolution(TResolution resolution) {
  // TResolution can hold up to 255, so for example 255 is stored as 200.
  m_ScreenResolution = std::min<TResolution>(resolution, MaxResolution);
}
