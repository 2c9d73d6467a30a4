// The program entry: open the display, make the main window, run the message loop until the
// window is closed or the animation terminates the application.
#include "animation/title_player.h"
#include "app/main_window.h"
#include "app/title_fields.h"
#include "app/title_window.h"
#include "components/classregistry.h"
#include "display/video_modes.h"
#include "geometry/engine_warnings.h"
#include "materials/image_dialogs.h"
#include "platform/command_line.h"
#include "platform/exception.h"
#include "window/application.h"
#include "window/dialogs.h"
#include "window/timer.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

const char *const kHelp = R"(usage: titlefly [FILE.title [--set NAME=VALUE]... [--watch]]

Without a file, plays the program's own title animation in a window on the X display and
ends by itself when it is over; it reads the floor picture files/1.bmp from the folder it
runs in. With a title file, plays that title in a window until the window is closed.
  FILE.title         the title to play (docs/titles.md)
  --set NAME=VALUE   gives the title's field NAME the value VALUE (repeatable)
  --watch            reads the file again whenever it is saved and goes on from the same
                     time; a save that cannot be read is reported and the last good title
                     plays on
  --help             this text
  --version          the program's version
)";

struct TOptions {
  std::string File;
  // NAME=VALUE as given; the title decides how its values are encoded (app/title_fields.h).
  std::vector<std::string> Settings;
  bool Watch = false;
};

TOptions ParseOptions(TCommandLine &commandLine) {
  TOptions options;
  std::string argument;
  while (commandLine.Next(argument)) {
    if (argument == "--set") {
      options.Settings.push_back(commandLine.Value(argument));
      try {
        ParseFieldSetting(options.Settings.back());
      } catch (const EFieldSetting &error) {
        commandLine.Refuse(error.Message());
      }
    } else if (argument == "--watch") {
      options.Watch = true;
    } else if (argument.starts_with("-")) {
      commandLine.Refuse("unknown argument " + argument + " (see --help)");
    } else if (options.File.empty()) {
      options.File = argument;
    } else {
      commandLine.Refuse("one title file only");
    }
  }
  if (options.File.empty() && (options.Watch || !options.Settings.empty()))
    commandLine.Refuse(std::string(options.Watch ? "--watch" : "--set") + " needs a FILE.title (see --help)");
  return options;
}

// Opens the display, or says on standard error why it cannot. From then on, what the engine
// does without (no OpenGL library, for example) is said on standard error too.
bool OpenDisplay(TApplication &application) {
  try {
    application.Initialize();
  } catch (const Exception &error) {
    std::fprintf(stderr, "titlefly: %s\n", error.Message().c_str());
    return false;
  }
  SetEngineWarningHandler([](const std::string &message) { std::fprintf(stderr, "titlefly: %s\n", message.c_str()); });
  return true;
}

// The title's window in place of the program's own; the title is read before any work.
int PlayTitle(TCommandLine &commandLine, TApplication &application, const TOptions &options) {
  RegisterTitleClasses();
  RegisterClass<TTimer>();
  RegisterClass<TTitleWindow>();
  TTitle title;
  std::vector<TFieldSetting> settings;
  try {
    title = LoadTitleWithArguments(options.File, options.Settings, &settings);
  } catch (const Exception &error) {
    commandLine.Refuse(error.Message());
  }
  if (!OpenDisplay(application))
    return 1;
  try {
    application.CreateForm(TitleWindow);
    TitleWindow->Open(std::move(title), options.File, std::move(settings), options.Watch);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "titlefly: %s\n", ExceptionMessage(error).c_str());
    return 1;
  }
  application.Run();
  return application.TerminationSignal() ? 128 + application.TerminationSignal() : 0;
}

} // namespace

int main(int argc, char **argv) {
  TCommandLine commandLine("titlefly", argc, argv, kHelp);
  const TOptions options = ParseOptions(commandLine);
  TApplication application;
  if (!options.File.empty())
    return PlayTitle(commandLine, application, options);
  if (!OpenDisplay(application))
    return 1;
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
