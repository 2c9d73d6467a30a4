#include "window/application.h"

#include "fonts/cp1251.h"
#include "platform/exception.h"
#include "window/fl_viewer_window.h"
#include "window/form.h"
#include "window/message_box.h"
#include "window/protected_call.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cerrno> // program_invocation_short_name
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

TApplication *Application = nullptr;

namespace {

// The X server went away or dropped this client: nothing of the display can be used any more,
// and Xlib ends the process if this returns, so the program ends here with one line.
int ConnectionLost(Display *) {
  std::fprintf(stderr, "%s: the connection to the X display was lost\n", program_invocation_short_name);
  std::_Exit(1);
}

// Errors about resources the toolkit does not know (the viewer's drawable, a text picture)
// that may have gone with a window another client destroyed. They wait for the next turn of
// the event loop, which asks the server whether the program's windows are still there: if one
// is gone, the program ends with that one line; if not, they are reported then.
std::vector<std::string> s_UnknownGone;
constexpr std::size_t kMaxHeldErrors = 64;

// A request on one of the program's own windows that another client has destroyed cannot be
// answered any more (BadWindow, BadDrawable, or GLX's own error for a drawable): the program
// ends with one line. Other errors are reported and the program goes on, as the toolkit's own
// handler does.
int XErrorArrived(Display *display, XErrorEvent *event) {
  char text[256] = "";
  XGetErrorText(display, event->error_code, text, sizeof text);
  const bool gone =
      event->error_code == BadWindow || event->error_code == BadDrawable || event->error_code >= FirstExtensionError;
  if (gone && fl_find(event->resourceid)) {
    std::fprintf(stderr, "%s: the window was destroyed by another program (%s)\n", program_invocation_short_name, text);
    std::_Exit(1);
  }
  char line[400];
  std::snprintf(line, sizeof line, "%s: X error: %s (request %d)\n", program_invocation_short_name, text,
                event->request_code);
  if (gone && s_UnknownGone.size() < kMaxHeldErrors)
    s_UnknownGone.emplace_back(line);
  else
    std::fputs(line, stderr);
  return 0;
}

// Before the loop waits: a round trip for each shown window, whose BadWindow (through the
// handler above) ends the program if it is gone; otherwise the held errors are reported.
void CheckWindowsAfterUnknownErrors(void *) {
  if (s_UnknownGone.empty())
    return;
  for (Fl_Window *window = Fl::first_window(); window; window = Fl::next_window(window)) {
    XWindowAttributes attributes;
    if (window->shown())
      XGetWindowAttributes(fl_display, fl_xid(window), &attributes);
  }
  for (const std::string &line : std::exchange(s_UnknownGone, {}))
    std::fputs(line.c_str(), stderr);
}

// Fl::wait() without an argument returns at once when no window is shown; a timeout this
// long means "until the next event or timer tick".
constexpr double kWaitForever = 1e20;

// Registered by Terminate and left in place until the loop has ended: while an idle
// callback exists the toolkit's wait does not sleep, so a Terminate from a timer handler
// (which runs just before the wait would sleep) still ends the loop at once.
void KeepLoopAwake(void *) {}

// A signal handler may not touch the toolkit or Xlib: it only writes the signal's number into
// a pipe that the event loop watches (the self-pipe), and the loop does the rest.
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
int s_SignalPipe[2] = {-1, -1};
struct sigaction s_PreviousActions[std::size(kTerminationSignals)];

void WriteSignalToPipe(int signal) {
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  // Non-blocking: with the pipe full, a request is already waiting to be read.
  [[maybe_unused]] const ssize_t written = write(s_SignalPipe[1], &number, 1);
  errno = savedErrno;
}

} // namespace

std::string ExceptionMessage(const std::exception &error) {
  if (const auto *ours = dynamic_cast<const Exception *>(&error))
    return ours->Message();
  return error.what();
}

void ReportHandlerException(TPersistent *sender, const std::exception &error) noexcept {
  if (Application)
    Application->HandleException(sender, error);
  else
    std::fprintf(stderr, "%s\n", ExceptionMessage(error).c_str());
}

TApplication::TApplication() : TComponent(nullptr), m_Title(program_invocation_short_name) {
  Application = this;
  // Viewers made from now on get windows of the toolkit.
  SetViewerWindowMaker(MakeFlViewerWindow);
}

TApplication::~TApplication() {
  ReleaseTerminationSignals();
  Fl::remove_idle(KeepLoopAwake, this);
  // The forms go while the toolkit and the global are still there for their handlers.
  DestroyComponents();
  if (Application == this) {
    Application = nullptr;
    SetViewerWindowMaker(nullptr);
  }
}

void TApplication::Initialize() {
  CatchTerminationSignals();
  // One connection serves the process, whichever application object opened it.
  if (fl_display)
    return;
  // Opened here rather than by the toolkit, which would print its own message and exit.
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    const std::string name = XDisplayName(nullptr);
    throw Exception(name.empty() ? "cannot open display (DISPLAY is not set)" : "cannot open display '" + name + "'");
  }
  fl_open_display(display);
  XSetIOErrorHandler(ConnectionLost);
  XSetErrorHandler(XErrorArrived);
  Fl::add_check(CheckWindowsAfterUnknownErrors);
  // Window managers group and match the program's windows by this class.
  Fl_Window::default_xclass(m_Title.c_str());
}

void TApplication::CatchTerminationSignals() {
  // One application in the process owns the signals.
  if (s_SignalPipe[0] >= 0 || pipe2(s_SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  m_CatchesSignals = true;
  Fl::add_fd(s_SignalPipe[0], FL_READ, TerminationSignalArrived, this);
  struct sigaction action {};
  action.sa_handler = WriteSignalToPipe;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: if the loop never comes round to it, a second signal ends the process.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i)
    sigaction(kTerminationSignals[i], &action, &s_PreviousActions[i]);
}

void TApplication::ReleaseTerminationSignals() {
  if (!m_CatchesSignals)
    return;
  for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i)
    sigaction(kTerminationSignals[i], &s_PreviousActions[i], nullptr);
  Fl::remove_fd(s_SignalPipe[0]);
  close(s_SignalPipe[0]);
  close(s_SignalPipe[1]);
  s_SignalPipe[0] = s_SignalPipe[1] = -1;
  m_CatchesSignals = false;
}

void TApplication::TerminationSignalArrived(int fd, void *application) {
  unsigned char number = 0;
  if (read(fd, &number, 1) != 1)
    return;
  auto *self = static_cast<TApplication *>(application);
  if (!self->m_TerminationSignal)
    self->m_TerminationSignal = number;
  self->Terminate();
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
  TForm *raw = form.get();
  InsertComponent(std::move(form));
  if (!m_MainForm)
    m_MainForm = raw;
  CallProtected(raw, [raw] { raw->AfterConstruction(); });
}

void TApplication::Notification(TComponent *component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == m_MainForm)
    m_MainForm = nullptr;
}

void TApplication::Run() {
  if (m_MainForm && !m_Terminated)
    m_MainForm->Show();
  m_Running = true;
  // Failures of the start-up are shown over the window they concern, which now runs.
  for (const std::string &message : std::exchange(m_StartupErrors, {}))
    if (!m_Terminated)
      RunMessageBox(TMessageBoxKind::mbError, Cp1251ToUtf8(message));
  while (!m_Terminated)
    Fl::wait(kWaitForever);
  Fl::remove_idle(KeepLoopAwake, this);
}

void TApplication::Terminate() {
  m_Terminated = true;
  if (!Fl::has_idle(KeepLoopAwake, this))
    Fl::add_idle(KeepLoopAwake, this);
  // A modal box runs its own loop until its window goes; hiding it lets that loop return,
  // and the outer loop then sees the flag.
  while (Fl_Window *modal = Fl::modal())
    modal->hide();
}

void TApplication::ProcessMessages() { Fl::check(); }

void TApplication::HandleMessage() { Fl::wait(kWaitForever); }

void TApplication::HandleException(TPersistent *sender, const std::exception &error) {
  if (OnException)
    OnException(sender, error);
  else if (!m_Running && m_MainForm)
    m_StartupErrors.push_back(ExceptionMessage(error));
  else
    ShowException(error);
}

void TApplication::ShowException(const std::exception &error) {
  RunMessageBox(TMessageBoxKind::mbError, Cp1251ToUtf8(ExceptionMessage(error)));
}
