// The title program in its real window on the display it is given: closed in each phase of
// the animation, the loop ends at once and everything it made goes with it.
#include "app/main_window.h"
#include "objects/font_manager.h"
#include "window/application.h"
#include "window/timer.h"

#include <gtest/gtest.h>

#include <string>

TEST(TitleWindow, ClosingInEachPhaseEndsTheProgramAtOnce) {
  struct Case {
    const char *phase;
    TTimer *TForm1::*timer;
  };
  const Case cases[] = {{"fly-in", &TForm1::Timer2}, {"orbit", &TForm1::Timer5}, {"back-away", &TForm1::Timer6}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.phase);
    {
      TApplication application;
      std::vector<std::string> errors;
      application.OnException = [&](TPersistent *, const std::exception &e) { errors.push_back(ExceptionMessage(e)); };
      application.Initialize();
      RegisterMainWindowClasses();
      application.CreateForm(Form1);
      ASSERT_TRUE(errors.empty()) << errors[0] << " (the test runs where files/1.bmp is)";
      Form1->Show();
      for (int events = 0; !(Form1->*c.timer)->Enabled(); ++events) {
        ASSERT_LT(events, 100000) << "the phase never came";
        application.HandleMessage();
      }
      Form1->Close();
      EXPECT_TRUE(application.Terminated());
      EXPECT_TRUE(errors.empty());
    }
    // The window, the scene and the texts have gone, and the texts' glyphs with them.
    EXPECT_EQ(SharedFontManager().Count(), 0);
  }
  DiscardFontManager();
}
