// The title program played off-screen on a virtual clock: the application object, Form1 made
// from its compiled-in description, its viewer drawing into a small off-screen surface.
#pragma once

#include "app/main_window.h"
#include "app/virtual_clock.h"
#include "objects/font_manager.h"
#include "scene/stage_viewer.h"
#include "window/application.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct TTitleFixture {
  explicit TTitleFixture(int width = 64, int height = 36) {
    Application.OnException = [this](TPersistent *, const std::exception &error) {
      Errors.push_back(ExceptionMessage(error));
    };
    RegisterMainWindowClasses();
    Application.CreateForm(Form1);
    Form = Form1;
    Clock = std::make_unique<TVirtualClock>(
        std::vector<TTimer *>{Form->Timer1, Form->Timer2, Form->Timer3, Form->Timer4, Form->Timer5, Form->Timer6});
    Form->GLStageViewer1->AttachOffscreen(width, height);
    Form->GLStageViewer1->PaintFrame();
  }
  ~TTitleFixture() { DiscardFontManager(); }

  // One tick and its frame; the timer that ticked.
  TTimer *Step() {
    TTimer *timer = Clock->Tick();
    Form->GLStageViewer1->PaintFrame();
    return timer;
  }

  TApplication Application;
  TForm1 *Form = nullptr;
  std::unique_ptr<TVirtualClock> Clock;
  std::vector<std::string> Errors;
};
