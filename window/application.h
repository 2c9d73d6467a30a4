// The application object: it opens the display, makes the forms, runs the message loop and
// reports the exceptions that escape event handlers.
//
// From Initialize until it dies, the application that opened the display turns SIGTERM,
// SIGINT and SIGHUP into Terminate, so that such a signal ends the program through the same
// orderly return from main as closing the main window (exit handlers then run: a switched
// display mode is restored). A second signal of the same kind ends the process at once.
//
// main() makes exactly one and the global Application points at it while it lives. It owns
// the forms made with CreateForm and destroys them, newest first, when it dies; the first one
// becomes the MainForm, whose closing terminates the loop. Exceptions that escape a handler
// reach HandleException, which raises OnException when it is assigned and otherwise shows
// the standard error box; either way the program goes on.
#pragma once

#include "components/component.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  // Opens the X display named by $DISPLAY; raises Exception ("cannot open display ':0'")
  // when there is none to open.
  void Initialize();

  // Makes a form owned by the application, stores it in reference and then completes it
  // (its OnCreate runs, after the whole constructor). The first form is the main form.
  template <class T> T *CreateForm(T *&reference) {
    auto form = std::make_unique<T>(this);
    reference = form.get();
    AddForm(std::move(form));
    return reference;
  }

  // Shows the main form and handles events until Terminate is called.
  void Run();
  // Ends the message loop once the current handler returns; open message boxes close, so
  // that quitting never waits for a user to dismiss one.
  void Terminate();
  bool Terminated() const { return m_Terminated; }
  // The termination signal that ended the loop, 0 when none did.
  int TerminationSignal() const { return m_TerminationSignal; }

  // Handles the events that are pending without waiting for more.
  void ProcessMessages();
  // Waits for the next event or timer tick and handles it.
  void HandleMessage();

  TForm *MainForm() const { return m_MainForm; }
  // The title of message and error boxes (Windows-1251); the executable's name by default.
  const std::string &Title() const { return m_Title; }
  void SetTitle(const std::string &title) { m_Title = title; }

  // Replaces the error box for exceptions that escape handlers. Without it, a failure while the
  // main form is being made (its OnCreate) is shown once Run has shown the form.
  std::function<void(TPersistent *sender, const std::exception &error)> OnException;
  void HandleException(TPersistent *sender, const std::exception &error);
  // The standard error box: the exception's message with an error icon.
  void ShowException(const std::exception &error);

  void Notification(TComponent *component, TOperation operation) override;

private:
  void AddForm(std::unique_ptr<TForm> form);
  void CatchTerminationSignals();
  void ReleaseTerminationSignals();
  static void TerminationSignalArrived(int fd, void *application);

  TForm *m_MainForm = nullptr;
  std::string m_Title;
  bool m_Terminated = false;
  bool m_Running = false;
  std::vector<std::string> m_StartupErrors;
  bool m_CatchesSignals = false;
  int m_TerminationSignal = 0;
};

extern TApplication *Application;

// The text of an exception as boxes show it: Message() for ours, what() for the others.
std::string ExceptionMessage(const std::exception &error);
