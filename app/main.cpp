// The program entry: open the display, make the main window, run the message loop until the
// window is closed or the animation terminates the application.
#include "app/main_window.h"
#include "display/video_modes.h"
#include "materials/image_dialogs.h"
#include "platform/exception.h"
#include "window/application.h"
#include "window/dialogs.h"

#include <cstdio>

int main() {
  TApplication application;
  try {
    application.Initialize();
  } catch (const Exception &error) {
    std::fprintf(stderr, "titlefly: %s\n", error.Message().c_str());
    return 1;
  }
  RegisterMainWindowClasses();
  // Once, before any window: the list of display modes the viewer may switch to.
  CollectVideoModes();
  // Texture images ask the user for a file or a name through the window layer's dialogs.
  ImageDialogs() = {OpenPictureDialog, InputBox};
  try {
    application.CreateForm(Form1);
  } catch (const std::exception &error) {
    // A failure while the window is being built ends the program after the error box.
    application.ShowException(error);
    return 1;
  }
  application.Run();
  // Ended by a termination signal: the status a shell shows for a death by that signal.
  return application.TerminationSignal() ? 128 + application.TerminationSignal() : 0;
}
