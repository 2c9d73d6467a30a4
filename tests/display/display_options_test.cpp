/*
 * Tests TDisplayOptions as a nested object inside a component. Writing a TOptionsHolder to a
 * description and creating it back must carry the full-screen flag, resolution, window attributes
 * and fitting. Defaults must stay out of the text. An out-of-range resolution is clamped by the
 * setter but refused by the reader. Assign copies all four values and refuses objects of another
 * class.
 */
#include "display/display_options.h"

#include "components/classregistry.h"
#include "components/description.h"
#include "display/video_modes.h"
#include "platform/exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using enum TWindowAttribute;
using enum TWindowFitting;

// A component that owns display options as a viewer does.
class TOptionsHolder : public TComponent {
public:
  using TComponent::TComponent;
  TDisplayOptions &DisplayOptions() { return m_Options; }
  void PublishProperties(TPropertyPublisher &publisher) override {
    TComponent::PublishProperties(publisher);
    // Publishing the options as a nested object makes each option appear in the description as a
    // "DisplayOptions."-prefixed line.
    publisher.Object("DisplayOptions", m_Options);
  }

private:
  // Constructed with the holder as its owner.
  TDisplayOptions m_Options{this};
};

namespace {

class DisplayOptions : public testing::Test {
protected:
  // Registration lets CreateFromDescription find TOptionsHolder by the class name written in the
  // text.
  void SetUp() override { RegisterClass<TOptionsHolder>(); }
};

TEST_F(DisplayOptions, RoundTripThroughADescription) {
  TOptionsHolder written(nullptr);
  written.SetName("Viewer1");
  TDisplayOptions &options = written.DisplayOptions();
  options.SetFullScreen(true);
  options.SetScreenResolution(MaxResolution);
  options.SetWindowAttributes({woDesktop, woTransparent});
  options.SetWindowFitting(wfFitScreenToWindow);
  const std::string text = WriteDescription(written);
  EXPECT_THAT(text, testing::HasSubstr("DisplayOptions.FullScreen = True\n"));
  // MaxResolution is written out as 200, the highest value the reader accepts (see the 201 case
  // below).
  EXPECT_THAT(text, testing::HasSubstr("DisplayOptions.ScreenResolution = 200\n"));
  EXPECT_THAT(text, testing::HasSubstr("DisplayOptions.WindowAttributes = [woDesktop, woTransparent]\n"));
  EXPECT_THAT(text, testing::HasSubstr("DisplayOptions.WindowFitting = wfFitScreenToWindow\n"));

  // Reading the text builds a new TOptionsHolder, whose options must equal the written ones.
  auto read = CreateFromDescription(text);
  const TDisplayOptions &back = dynamic_cast<TOptionsHolder &>(*read).DisplayOptions();
  EXPECT_TRUE(back.FullScreen());
  EXPECT_EQ(back.ScreenResolution(), MaxResolution);
  EXPECT_EQ(back.WindowAttributes(), (TWindowAttributes{woDesktop, woTransparent}));
  EXPECT_EQ(back.WindowFitting(), wfFitScreenToWindow);
}

TEST_F(DisplayOptions, DefaultsAreNotWritten) {
  TOptionsHolder holder(nullptr);
  holder.SetName("Viewer1");
  EXPECT_THAT(WriteDescription(holder), testing::Not(testing::HasSubstr("DisplayOptions")));
}

TEST_F(DisplayOptions, AResolutionBeyondTheListIsRefused) {
  TOptionsHolder holder(nullptr);
  // The setter clamps 250 down to MaxResolution instead of throwing. The reader does the opposite:
  // 201 raises EReadError, and the message starts with the number of the offending text line.
  holder.DisplayOptions().SetScreenResolution(250);
  EXPECT_EQ(holder.DisplayOptions().ScreenResolution(), MaxResolution);
  try {
    CreateFromDescription("object Viewer1: TOptionsHolder\n  DisplayOptions.ScreenResolution = 201\nend\n");
    FAIL() << "201 was read";
  } catch (const EReadError &error) {
    EXPECT_THAT(error.Message(), testing::StartsWith("Line 2: "));
  }
}

TEST_F(DisplayOptions, AssignCopiesAllFourAndRefusesOtherClasses) {
  TDisplayOptions source;
  source.SetFullScreen(true);
  source.SetScreenResolution(3);
  source.SetWindowAttributes({woStayOnTop});
  source.SetWindowFitting(wfFitWindowToScreen);
  TDisplayOptions target;
  target.Assign(&source);
  EXPECT_TRUE(target.FullScreen());
  EXPECT_EQ(target.ScreenResolution(), 3);
  EXPECT_EQ(target.WindowAttributes(), TWindowAttributes{woStayOnTop});
  EXPECT_EQ(target.WindowFitting(), wfFitWindowToScreen);

  TOptionsHolder other(nullptr);
  // A holder is a TPersistent but not a TDisplayOptions, so Assign throws EConvertError.
  EXPECT_THROW(target.Assign(&other), EConvertError);
}

} // namespace
