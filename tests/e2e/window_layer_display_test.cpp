// The window layer on a real display: the standard error box and message boxes as the
// toolkit shows them, and what the message loop does around them.
#include "platform/exception.h"
#include "window/application.h"
#include "window/dialogs.h"
#include "window/timer.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The labels of the modal box on screen, or nothing when no box is open.
std::vector<std::string> OpenBoxLabels() {
  std::vector<std::string> labels;
  if (Fl_Window *box = Fl::modal())
    for (int i = 0; i < box->children(); ++i)
      if (const char *label = box->child(i)->label())
        labels.emplace_back(label);
  return labels;
}

class WindowLayerOnDisplay : public ::testing::Test {
protected:
  void SetUp() override { m_App.Initialize(); }
  TApplication m_App;
};

TEST_F(WindowLayerOnDisplay, ErrorBoxShowsTheMessageAndTheLoopGoesOn) {
  TTimer failing(nullptr);
  TTimer user(nullptr);
  failing.SetInterval(1);
  user.SetInterval(1);
  int failingTicks = 0;
  failing.OnTimer = [&](TPersistent *) {
    if (++failingTicks == 1)
      throw AssertionFailure("Could not open file: files\\1.bmp", "GLGraphics", 7);
    if (failingTicks == 20)
      m_App.Terminate();
  };
  std::vector<std::string> seen;
  user.OnTimer = [&](TPersistent *) {
    if (seen.empty() && Fl::modal()) {
      seen = OpenBoxLabels();
      Fl::modal()->hide(); // the user closes the box
    }
  };

  m_App.Run();
  EXPECT_EQ(failingTicks, 20);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Could not open file: files\\1.bmp (GLGraphics, line 7)"), seen.end())
      << "labels of the box: " << ::testing::PrintToString(seen);
}

TEST_F(WindowLayerOnDisplay, TerminateClosesAnOpenMessageBox) {
  TTimer about(nullptr);
  TTimer ending(nullptr);
  about.SetInterval(1);
  ending.SetInterval(1);
  bool messageReturned = false;
  about.OnTimer = [&](TPersistent *) {
    about.SetEnabled(false);
    ShowMessage("\xD6\xC0\xC2 \xCE\xD0\xD6\xC8\xCC\xC5\xCB\xC0\xCD , 2026");
    messageReturned = true;
  };
  std::vector<std::string> seen;
  ending.OnTimer = [&](TPersistent *) {
    if (Fl::modal()) {
      seen = OpenBoxLabels();
      m_App.Terminate();
    }
  };

  m_App.Run();
  EXPECT_TRUE(messageReturned);
  EXPECT_EQ(Fl::modal(), nullptr);
  ShowMessage("no box once terminated"); // would wait for a user who never comes
  EXPECT_EQ(Fl::modal(), nullptr);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "ЦАВ ОРЦИМЕЛАН , 2026"), seen.end())
      << "labels of the box: " << ::testing::PrintToString(seen);
}

} // namespace
