/*
 * Tests the video-mode list against TScriptedModeSource. Collect hands the source to the list and
 * keeps a reference for later tweaks, while the fixture's TModeSourceLog records every
 * enumeration, test, switch and restore the list asks for. The tests cover how FindVideoMode picks
 * an entry, duplicate removal and labels, and the probe mode with its fallback table. They also
 * check the MaxVideoModes cap, when EnterVideoMode records a switch, and when releasing or process
 * exit restores the desktop.
 */
#include "display/video_modes.h"
#include "tests/display/scripted_mode_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

void PrintTo(const TScreenMode &mode, std::ostream *out) {
  *out << mode.Width << "x" << mode.Height << "x" << int(mode.BitsPerPixel);
}

namespace {

class VideoModeList : public testing::Test {
protected:
  // Releases after each test so the next one starts from an empty list.
  void TearDown() override { ReleaseVideoModes(); }

  // Collects from a source that passes exactly its own modes plus `alsoPasses`.
  TScriptedModeSource &Collect(std::vector<TScreenMode> modes, bool passesEverything = false,
                               std::vector<TScreenMode> alsoPasses = {}) {
    // The source writes to m_Log, which the fixture owns, so the log outlives the source.
    auto source = std::make_unique<TScriptedModeSource>(m_Log, std::move(modes));
    source->PassesEverything = passesEverything;
    source->AlsoPasses = std::move(alsoPasses);
    // The reference is taken before ownership moves to the list and stays usable until the list is
    // released.
    TScriptedModeSource &raw = *source;
    CollectVideoModes(std::move(source));
    return raw;
  }

  // Starts at 1 to leave out the desktop entry.
  std::vector<TScreenMode> Listed() const {
    std::vector<TScreenMode> listed;
    for (int i = 1; i < VideoModeCount(); ++i)
      listed.push_back({VideoModes()[i].Width, VideoModes()[i].Height, VideoModes()[i].BitsPerPixel});
    return listed;
  }

  TModeSourceLog m_Log;
};

// Widths start at 640 and rise by one, so no two modes are equal: count 3 gives 640, 641 and 642
// wide, each 480 high at 32 bits.
std::vector<TScreenMode> DistinctModes(int count) {
  std::vector<TScreenMode> modes;
  modes.reserve(count);
  for (int i = 0; i < count; ++i)
    modes.push_back({static_cast<std::uint16_t>(640 + i), 480, 32});
  return modes;
}

// An entry qualifies when it is at least as large as the request in width, height and depth. A
// later entry replaces the current choice only if its excess is no greater in all three, and 0
// comes back when no listed mode qualifies.
TEST_F(VideoModeList, FindVideoModeTakesTheEntryWithNoGreaterExcessInAllThree) {
  struct Case {
    const char *name;
    std::vector<TScreenMode> list;
    int width, height, bits;
    int expected;
  };
  // Trace of the third case, asking for 640x480x16: entry 1 (800x480) has excess 160,0,0 and entry
  // 2 (640x600) has 0,120,0. The height excess is greater, so entry 1 stays. In the fourth case,
  // asking for 8 bits, entry 2's depth excess of 8 beats entry 1's 24 with equal sizes, so it
  // replaces it.
  const Case cases[] = {
      {"exact match last", {{640, 480, 8}, {800, 600, 16}, {640, 480, 32}, {640, 480, 16}}, 640, 480, 16, 4},
      {"none large enough", {{640, 480, 8}, {800, 600, 16}, {640, 480, 32}, {640, 480, 16}}, 1024, 768, 16, 0},
      {"smaller width excess but larger height excess", {{800, 480, 16}, {640, 600, 16}}, 640, 480, 16, 1},
      {"smaller depth excess replaces", {{640, 480, 32}, {640, 480, 16}}, 640, 480, 8, 2},
      {"deeper only", {{640, 480, 16}}, 640, 480, 32, 0},
      {"empty list", {}, 1, 1, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Passing everything keeps any mode from being dropped by a failed test, so only selection
    // decides the result.
    Collect(c.list, /*passesEverything=*/true);
    EXPECT_EQ(FindVideoMode(c.width, c.height, c.bits), c.expected);
  }
}

// Repeated modes are listed once, at the place they first appear. Labels read "W x H, B bpp", and
// the desktop entry is labelled "default".
TEST_F(VideoModeList, EntryZeroIsTheDesktopAndEachModeIsListedOnceWithItsLabel) {
  // 800x600 at three refresh rates, one of them after another mode; 1024x768 at 16 and 32 bits.
  Collect({{800, 600, 32}, {800, 600, 32}, {1024, 768, 16}, {800, 600, 32}, {1024, 768, 32}});
  EXPECT_EQ(VideoModes()[0].Width, 1280);
  EXPECT_EQ(VideoModes()[0].Height, 1024);
  EXPECT_EQ(VideoModes()[0].BitsPerPixel, 24);
  EXPECT_EQ(VideoModes()[0].Label, "default");
  EXPECT_THAT(Listed(),
              testing::ElementsAre(TScreenMode{800, 600, 32}, TScreenMode{1024, 768, 16}, TScreenMode{1024, 768, 32}));
  EXPECT_EQ(VideoModes()[1].Label, "800 x 600, 32 bpp");
  EXPECT_EQ(VideoModes()[2].Label, "1024 x 768, 16 bpp");
  EXPECT_EQ(ActiveVideoMode(), 0);
}

// An offered mode is tested first; the source refuses it, so only the desktop entry remains.
TEST_F(VideoModeList, ModesTheSourceRefusesAreNotListed) {
  auto source = std::make_unique<TScriptedModeSource>(m_Log, std::vector<TScreenMode>{});
  CollectVideoModes(std::move(source));
  OfferVideoMode({640, 480, 16});
  EXPECT_EQ(VideoModeCount(), 1);
  EXPECT_EQ(m_Log.Tested.back(), (TScreenMode{640, 480, 16}));
}

// A source that passes the probe mode is taken to accept anything, so no fallback rows are tried.
// The count of 2 is the desktop plus 800x600.
TEST_F(VideoModeList, AProbeThatPassesMeansTheSourceListsEverythingAndTheFallbackIsSkipped) {
  Collect({{800, 600, 32}}, /*passesEverything=*/true);
  EXPECT_EQ(m_Log.Tested.back(), ProbeVideoMode);
  EXPECT_EQ(VideoModeCount(), 2);
}

// Skipping the first test (the own 800x600 mode) leaves 61 entries: the probe and then all 60
// fallback rows in table order. The two rows that pass are listed after the own modes in table
// order, so 320x240 comes before 512x384.
TEST_F(VideoModeList, AFailedProbeOffersTheFallbackRowsInOrderAfterTheOwnModes) {
  Collect({{800, 600, 32}}, false, {{512, 384, 32}, {320, 240, 16}});
  const std::vector<TScreenMode> tested(m_Log.Tested.begin() + 1, m_Log.Tested.end());
  ASSERT_EQ(tested.size(), 61u);
  EXPECT_EQ(tested[0], ProbeVideoMode);
  EXPECT_TRUE(std::equal(FallbackModes.begin(), FallbackModes.end(), tested.begin() + 1));
  EXPECT_EQ(FallbackModes[0], (TScreenMode{320, 200, 8}));
  EXPECT_EQ(FallbackModes[59], (TScreenMode{512, 384, 32}));
  EXPECT_THAT(Listed(),
              testing::ElementsAre(TScreenMode{800, 600, 32}, TScreenMode{320, 240, 16}, TScreenMode{512, 384, 32}));
}

// MaxVideoModes includes entry 0, so at most MaxVideoModes-1 own modes fit. With 197 own modes the
// list holds 198, and only two fallback rows are tested before it is full.
TEST_F(VideoModeList, TheListStopsAtTwoHundredEntries) {
  struct Case {
    const char *name;
    int ownModes;
    bool probePasses;
    int fallbackRowsTested;
  };
  const Case cases[] = {
      {"enumeration stops asking when full", 300, false, 0},
      {"fallback fills the last slots", 197, false, 2},
      {"fallback skipped after a passing probe", 150, true, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The log is reset so that indexes into Tested count from this case's collection only.
    m_Log = {};
    std::vector<TScreenMode> fallbackPasses(FallbackModes.begin(), FallbackModes.end());
    Collect(DistinctModes(c.ownModes), c.probePasses, fallbackPasses);
    const int own = std::min(c.ownModes, MaxVideoModes - 1);
    EXPECT_EQ(VideoModeCount(), 1 + own + c.fallbackRowsTested);
    if (c.ownModes >= MaxVideoModes - 1) {
      // Enumeration numbers start at 0, so a full list last asks for number MaxVideoModes-2.
      EXPECT_EQ(m_Log.Enumerated.back(), MaxVideoModes - 2);
    }
    // The probe is tried whether or not the list is full; fallback rows only while it is not.
    EXPECT_EQ(m_Log.Tested[static_cast<std::size_t>(own)], ProbeVideoMode);
    EXPECT_EQ(static_cast<int>(m_Log.Tested.size()) - own - 1, c.fallbackRowsTested) << "rows tested after the probe";
    // Offering to a full list must not push it past the cap.
    OfferVideoMode({1, 1, 1});
    EXPECT_LE(VideoModeCount(), MaxVideoModes);
  }
}

// A switch the source refuses returns false and keeps the previous active entry. Indexes outside
// the filled entries fail without asking the source. Entering 0 asks for the desktop mode itself.
TEST_F(VideoModeList, EnterVideoModeRecordsOnlyASuccessfulSwitch) {
  TScriptedModeSource &source = Collect({{800, 600, 24}, {1024, 768, 24}});
  ASSERT_EQ(VideoModeCount(), 3);
  EXPECT_TRUE(EnterVideoMode(2));
  EXPECT_EQ(ActiveVideoMode(), 2);
  EXPECT_EQ(m_Log.Set.back(), (TScreenMode{1024, 768, 24}));

  source.RefusesSwitch = true;
  EXPECT_FALSE(EnterVideoMode(1));
  EXPECT_EQ(ActiveVideoMode(), 2);

  const std::size_t asked = m_Log.Set.size();
  source.RefusesSwitch = false;
  for (int unfilled : {-1, 3, MaxResolution, MaxResolution + 1})
    EXPECT_FALSE(EnterVideoMode(unfilled)) << unfilled;
  EXPECT_EQ(m_Log.Set.size(), asked) << "an unfilled entry is never asked for";

  EXPECT_TRUE(EnterVideoMode(0));
  EXPECT_EQ(m_Log.Set.back(), (TScreenMode{1280, 1024, 24}));
  EXPECT_EQ(ActiveVideoMode(), 0);
}

// A restore happens only after a successful switch to an entry other than 0. In every case
// releasing leaves just the desktop entry, with entry 0 active.
TEST_F(VideoModeList, ReleaseRestoresTheDesktopOnlyAfterASwitchToAnotherEntry) {
  struct Case {
    const char *name;
    int enter; // -1: no switch
    bool refused;
    int restores;
  };
  const Case cases[] = {
      {"switched", 1, false, 1},
      {"switch refused", 1, true, 0},
      {"entry zero entered", 0, false, 0},
      {"never switched", -1, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    m_Log = {};
    TScriptedModeSource &source = Collect({{800, 600, 24}});
    source.RefusesSwitch = c.refused;
    if (c.enter >= 0)
      EnterVideoMode(c.enter);
    ReleaseVideoModes();
    EXPECT_EQ(m_Log.Restores, c.restores);
    EXPECT_EQ(VideoModeCount(), 1);
    EXPECT_EQ(ActiveVideoMode(), 0);
  }
}

// The real exit path: the list's own end at process exit, in a child process.
void SwitchAndExit(bool refused) {
  TModeSourceLog log;
  auto source = std::make_unique<TScriptedModeSource>(log, std::vector<TScreenMode>{{800, 600, 24}});
  source->AnnouncesRestore = true;
  source->RefusesSwitch = refused;
  CollectVideoModes(std::move(source));
  EnterVideoMode(1);
  std::exit(0);
}

TEST_F(VideoModeList, ProcessExitRestoresTheDesktopIfAndOnlyIfSwitched) {
  // This death-test style re-runs the test binary for the child instead of forking the current
  // process as it is.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SwitchAndExit(false), testing::ExitedWithCode(0), "desktop mode restored");
  // A refused switch leaves nothing to restore, so no message appears.
  EXPECT_EXIT(SwitchAndExit(true), testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("restored")));
}

} // namespace
