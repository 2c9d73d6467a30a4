// The window layer's behaviour that needs no display: timers, the message loop, the error
// report of handlers, form creation order and the menu tree.
#include "platform/exception.h"
#include "window/application.h"
#include "window/form.h"
#include "window/menus.h"
#include "window/timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Handles events until done() holds; a loop that never gets there is ended by the test
// runner's time limit, not by a guess here.
void RunUntil(TApplication &app, const std::function<bool()> &done) {
  // done() is checked before each message, so a condition that already holds handles none.
  while (!done())
    app.HandleMessage();
}

// An enabled timer's interval from 1 to 9 is raised to 10, while 10 and above are kept. An
// interval of 0, or a disabled timer at any interval, gives 0.
TEST(Timer, EffectiveIntervalNeverGoesBelowTenMilliseconds) {
  struct Case {
    bool enabled;
    uint32_t interval;
    uint32_t expected;
  } cases[] = {
      {true, 1, 10},      {true, 9, 10}, {true, 10, 10}, {true, 11, 11},
      {true, 1000, 1000}, {true, 0, 0},  {false, 1, 0},  {false, 1000, 0},
  };
  TApplication app;
  for (const Case &c : cases) {
    // Names the failing row as enabled (1 or 0) and interval.
    SCOPED_TRACE(std::to_string(c.enabled) + " " + std::to_string(c.interval));
    TTimer timer(nullptr);
    timer.SetInterval(c.interval);
    timer.SetEnabled(c.enabled);
    EXPECT_EQ(timer.EffectiveInterval(), c.expected);
  }
}

// Both timers ask for 1 ms. The "once" timer disables itself in its first handler, so through 20
// ticks of the other it must have fired exactly once.
TEST(Timer, TicksThroughTheLoopAndStopsWhenDisabledByItsHandler) {
  TApplication app;
  TTimer once(nullptr);
  TTimer clock(nullptr);
  int onceTicks = 0;
  int clockTicks = 0;
  once.SetInterval(1);
  once.OnTimer = [&](TPersistent *sender) {
    EXPECT_EQ(sender, &once);
    ++onceTicks;
    once.SetEnabled(false);
  };
  clock.SetInterval(1);
  clock.OnTimer = [&](TPersistent *) { ++clockTicks; };

  RunUntil(app, [&] { return clockTicks >= 20; });
  EXPECT_EQ(onceTicks, 1);
}

// The handler throws on its first two ticks, and each exception goes to OnException with the timer
// as sender. A third tick shows the timer survived both exceptions.
TEST(Timer, ExceptionFromHandlerIsReportedAndTheTimerGoesOn) {
  TApplication app;
  std::vector<std::string> reported;
  std::vector<TPersistent *> senders;
  app.OnException = [&](TPersistent *sender, const std::exception &error) {
    senders.push_back(sender);
    reported.push_back(ExceptionMessage(error));
  };
  TTimer timer(nullptr);
  timer.SetInterval(1);
  int ticks = 0;
  timer.OnTimer = [&](TPersistent *) {
    ++ticks;
    if (ticks == 1)
      throw AssertionFailure("Could not open file: files\\1.bmp", "GLGraphics", 42);
    if (ticks == 2)
      throw std::runtime_error("plain failure");
  };

  RunUntil(app, [&] { return ticks >= 3; });
  // Asserted rather than expected, so that the indexing below stays in range.
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0], "Could not open file: files\\1.bmp (GLGraphics, line 42)");
  EXPECT_EQ(reported[1], "plain failure");
  EXPECT_EQ(senders[0], &timer);
}

TEST(Application, TerminateFromAHandlerEndsRun) {
  TApplication app;
  TTimer timer(nullptr);
  timer.SetInterval(1);
  int ticks = 0;
  timer.OnTimer = [&](TPersistent *) {
    // Terminate on the second tick must make Run return with no further tick handled, hence ticks
    // equals exactly 2.
    if (++ticks == 2)
      app.Terminate();
  };
  app.Run();
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(ticks, 2);
}

// A form whose constructor builds its contents, as the main window's does.
class BuiltForm : public TForm {
public:
  explicit BuiltForm(TComponent *owner) : TForm(owner) {
    // OnCreate is assigned before m_Built is set. It can see m_Built true only if CreateForm calls
    // it after the whole constructor has returned.
    OnCreate = [this](TPersistent *sender) {
      EXPECT_EQ(sender, this);
      m_SeenAtCreate = m_Built;
      if (m_Fail)
        throw Exception("create failed");
    };
    m_Built = true;
  }
  // Static and shared by every BuiltForm, so the test sets it before each round and clears it at
  // the end.
  static inline bool m_Fail = false;
  bool m_Built = false;
  bool m_SeenAtCreate = false;
};

TEST(Application, OnCreateRunsAfterTheWholeConstructorAndItsFailureIsReported) {
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    TApplication app;
    std::vector<std::string> reported;
    app.OnException = [&](TPersistent *, const std::exception &error) { reported.push_back(ExceptionMessage(error)); };
    BuiltForm::m_Fail = fail;
    BuiltForm *form = nullptr;
    // The first form created becomes MainForm and is owned by the application. When OnCreate
    // fails, both forms' failures are reported, and the form pointers are still set.
    app.CreateForm(form);
    BuiltForm *second = nullptr;
    app.CreateForm(second);
    EXPECT_TRUE(form->m_SeenAtCreate);
    EXPECT_EQ(app.MainForm(), form);
    EXPECT_EQ(form->Owner(), &app);
    const std::vector<std::string> expected =
        fail ? std::vector<std::string>(2, "create failed") : std::vector<std::string>();
    EXPECT_EQ(reported, expected);
  }
  BuiltForm::m_Fail = false;
}

TEST(Form, RestoredBoundsAreKeptWhileMaximized) {
  TApplication app;
  TForm form(nullptr);
  // While maximized, Left, Top and Height keep the restored bounds given here, and SetWidth
  // changes the restored width to 800.
  form.SetBounds(208, 120, 783, 538);
  form.SetWindowState(TWindowState::wsMaximized);
  form.SetWidth(800);
  EXPECT_EQ(form.Left(), 208);
  EXPECT_EQ(form.Top(), 120);
  EXPECT_EQ(form.Width(), 800);
  EXPECT_EQ(form.Height(), 538);
}

TEST(Menu, ItemsLeaveTheirParentAndTheFormForgetsADestroyedMenu) {
  TApplication app;
  TForm form(nullptr);
  auto *menu = form.CreateComponent<TMainMenu>();
  auto *file = form.CreateComponent<TMenuItem>();
  auto *about = form.CreateComponent<TMenuItem>();
  file->SetCaption("&File");
  about->SetCaption("&About");
  form.SetMenu(menu);
  menu->Items().Add(file);
  menu->Items().Add(about);
  ASSERT_EQ(menu->Items().Count(), 2);
  EXPECT_EQ(about->Parent(), &menu->Items());

  file->Add(about); // moving an item takes it out of its old place
  EXPECT_EQ(menu->Items().Count(), 1);
  EXPECT_EQ(file->Count(), 1);

  // Destroying an item through its owner takes it out of its menu parent.
  form.DestroyComponent(about);
  EXPECT_EQ(file->Count(), 0);

  int clicks = 0;
  file->OnClick = [&](TPersistent *sender) {
    EXPECT_EQ(sender, file);
    ++clicks;
  };
  file->Click();
  EXPECT_EQ(clicks, 1);

  // Destroying the menu clears the form's Menu and detaches the items it held, leaving file with
  // no parent.
  form.DestroyComponent(menu);
  EXPECT_EQ(form.Menu(), nullptr);
  EXPECT_EQ(file->Parent(), nullptr);
}

} // namespace
