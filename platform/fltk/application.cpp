#include "platform/application.h"

#include "platform/cp1251.h"
#include "platform/exception.h"
#include "platform/fltk/message_box.h"
#include "platform/fltk/protected_call.h"
#include "platform/form.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cerrno> // program_invocation_short_name
#include <cstdio>

TApplication *Application = nullptr;

namespace {

// Fl::wait() without an argument returns at once when no window is shown; a timeout this
// long means "until the next event or timer tick".
constexpr double kWaitForever = 1e20;

// Registered by Terminate and left in place until the loop has ended: while an idle
// callback exists the toolkit's wait does not sleep, so a Terminate from a timer handler
// (which runs just before the wait would sleep) still ends the loop at once.
void KeepLoopAwake(void *) {}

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
}

TApplication::~TApplication() {
  Fl::remove_idle(KeepLoopAwake, this);
  // The forms go while the toolkit and the global are still there for their handlers.
  DestroyComponents();
  if (Application == this)
    Application = nullptr;
}

void TApplication::Initialize() {
  // One connection serves the process, whichever application object opened it.
  if (fl_display)
    return;
  // Opened here rather than by the toolkit, which would print its own message and exit.
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    const std::string name = XDisplayName(nullptr);
    throw Exception(name.empty() ? "cannot open display (DISPLAY is not set)"
                                 : "cannot open display '" + name + "'");
  }
  fl_open_display(display);
  // Window managers group and match the program's windows by this class.
  Fl_Window::default_xclass(m_Title.c_str());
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
  else
    ShowException(error);
}

void TApplication::ShowException(const std::exception &error) {
  RunMessageBox(TMessageBoxKind::mbError, Cp1251ToUtf8(ExceptionMessage(error)));
}
