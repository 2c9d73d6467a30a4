// The display-mode list on a real X server: a private Xvfb, whose RandR output the set-up
// gives a few more modes, is listed, switched, and restored at process exit.
#include "display/video_modes.h"
#include "tests/display/xvfb_screen.h"
#include "window/application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ostream>

// Lets gtest print a mode as WxHxBits in failure messages.
void PrintTo(const TScreenMode &mode, std::ostream *out) {
  *out << mode.Width << "x" << mode.Height << "x" << int(mode.BitsPerPixel);
}

namespace {

// The server is started as 1280x1024 at depth 24.
constexpr TScreenMode kDesktop{1280, 1024, 24};

// Another client switching the screen.
void SwitchFromOutside(std::uint16_t width, std::uint16_t height) {
  // Opens a mode source separate from the list, so the switch is made as another client would make
  // it and the list does not record it.
  ASSERT_TRUE(OpenScreenModeSource()->SetMode({width, height, 24}));
}

class ScreenModes : public testing::Test {
protected:
  // Runs once per suite so the RandR output has the extra modes that the listing test expects
  // (800x600 and 1024x768).
  static void SetUpTestSuite() { ASSERT_TRUE(AddExtraModes()); }
  // Releases the list first, then puts the server back to the desktop size if it is still
  // switched, so a test that leaves the screen switched does not affect the next one.
  void TearDown() override {
    ReleaseVideoModes();
    if (ScreenSize() != std::pair{int(kDesktop.Width), int(kDesktop.Height)})
      SwitchFromOutside(kDesktop.Width, kDesktop.Height);
  }
};

// Starts at 1 because entry 0 is the desktop entry.
std::vector<TScreenMode> Listed() {
  std::vector<TScreenMode> listed;
  for (int i = 1; i < VideoModeCount(); ++i)
    listed.push_back({VideoModes()[i].Width, VideoModes()[i].Height, VideoModes()[i].BitsPerPixel});
  return listed;
}

// Collecting must not switch the screen: the size stays 1280x1024 and entry 0 stays active. The
// desktop size also shows up among the listed RandR modes.
TEST_F(ScreenModes, ListsTheScreensOwnModesOnceEachWithoutSwitching) {
  CollectVideoModes();
  const TVideoMode &desktop = VideoModes()[0];
  EXPECT_EQ((TScreenMode{desktop.Width, desktop.Height, desktop.BitsPerPixel}), kDesktop);
  EXPECT_EQ(desktop.Label, "default");
  EXPECT_THAT(Listed(), testing::UnorderedElementsAre(kDesktop, TScreenMode{800, 600, 24}, TScreenMode{1024, 768, 24}));
  EXPECT_EQ(ScreenSize(), (std::pair{1280, 1024}));
  EXPECT_EQ(ActiveVideoMode(), 0);
}

TEST_F(ScreenModes, SwitchesAndRestoresTheScreen) {
  CollectVideoModes();
  // An entry other than 0 means a mode at least 800x600 at depth 24 was found.
  const int small = FindVideoMode(800, 600, 24);
  ASSERT_NE(small, 0);
  ASSERT_TRUE(EnterVideoMode(small));
  EXPECT_EQ(ActiveVideoMode(), small);
  EXPECT_EQ(ScreenSize(), (std::pair{800, 600}));

  // No mode is exactly 1000x700, so the 1024x768 entry is chosen as one that is large enough, and
  // entering it switches the screen to that size.
  const int larger = FindVideoMode(1000, 700, 24);
  ASSERT_TRUE(EnterVideoMode(larger));
  EXPECT_EQ(ScreenSize(), (std::pair{1024, 768}));

  // Restores the desktop directly. Releasing after a second switch must also restore the screen.
  RestoreDesktopMode();
  EXPECT_EQ(ScreenSize(), (std::pair{1280, 1024}));
  ASSERT_TRUE(EnterVideoMode(small));
  ReleaseVideoModes();
  EXPECT_EQ(ScreenSize(), (std::pair{1280, 1024}));
}

// Child processes (forked from a process that holds no X connection, so each opens its own):
// the program's own ways to end while the screen is switched.
enum class TEnding { Exit, ExitAfterError, Signal };

// Runs in the child: the application is initialized before switching. Exit code 99 marks a failed
// switch, apart from every expected status. For a signal, Run is expected to return and the child
// exits with 128 plus the signal that ended it.
[[noreturn]] void SwitchThenEnd(TEnding ending, int signal) {
  TApplication application;
  application.Initialize();
  CollectVideoModes();
  if (!EnterVideoMode(FindVideoMode(800, 600, 24)))
    std::exit(99);
  if (ending == TEnding::Exit)
    std::exit(0);
  if (ending == TEnding::ExitAfterError)
    std::exit(1);
  std::raise(signal);
  application.Run();
  std::exit(128 + application.TerminationSignal());
}

TEST_F(ScreenModes, EveryEndingOfTheProgramRestoresASwitchedScreen) {
  struct Case {
    const char *name;
    TEnding ending;
    int signal;
    int status;
  };
  const Case cases[] = {
      {"exit", TEnding::Exit, 0, 0},
      {"exit after an error", TEnding::ExitAfterError, 0, 1},
      {"SIGTERM", TEnding::Signal, SIGTERM, 128 + SIGTERM},
      {"SIGINT", TEnding::Signal, SIGINT, 128 + SIGINT},
      {"SIGHUP", TEnding::Signal, SIGHUP, 128 + SIGHUP},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // After each child ends, the parent checks that the child's way out restored the desktop size.
    EXPECT_EXIT(SwitchThenEnd(c.ending, c.signal), testing::ExitedWithCode(c.status), "");
    EXPECT_EQ(ScreenSize(), (std::pair{1280, 1024}));
  }
}

// The list is collected but never switched; only the outside client changes the screen before the
// child exits.
[[noreturn]] void ExitWhileSwitchedByAnother() {
  CollectVideoModes();
  SwitchFromOutside(1024, 768);
  std::exit(0);
}

TEST_F(ScreenModes, AScreenTheProgramDidNotSwitchIsLeftAsItIs) {
  EXPECT_EXIT(ExitWhileSwitchedByAnother(), testing::ExitedWithCode(0), "");
  // The child's exit leaves the other client's 1024x768 in place; TearDown switches it back.
  EXPECT_EQ(ScreenSize(), (std::pair{1024, 768}));
}

// Run on a server started without RandR.
TEST(ScreenWithoutRandR, ListsOnlyTheDesktopAndSwitchesNothing) {
  // Without RandR only the desktop entry exists, and even entering entry 0 reports failure.
  CollectVideoModes();
  EXPECT_EQ(VideoModeCount(), 1);
  EXPECT_EQ(VideoModes()[0].Width, kDesktop.Width);
  EXPECT_EQ(VideoModes()[0].Height, kDesktop.Height);
  EXPECT_EQ(VideoModes()[0].BitsPerPixel, kDesktop.BitsPerPixel);
  EXPECT_FALSE(EnterVideoMode(0));
  ReleaseVideoModes();
}

} // namespace
