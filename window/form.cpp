/*
 * Holds a form's state (bounds, caption, colour, window state, menu) in TForm and mirrors it onto
 * TFormWindow, a double-buffered toolkit window whose client group fills it and hosts child
 * windows. Data flows both ways: setters push to the window, and the window's resize and close
 * control call back into the form. While the form is maximized or minimized, its stored bounds are
 * the restored ones, and they are applied on the return to normal. A menu is tied to the form
 * through free notification, so a menu destroyed first detaches itself.
 */
#include "window/form.h"

#include "components/properties.h"
#include "components/store_and_report.h"
#include "fonts/cp1251.h"
#include "window/application.h"
#include "window/form_window.h"
#include "window/menus.h"
#include "window/protected_call.h"
#include "window/window_manager.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/x.H>

#include <deque>
#include <string>
#include <vector>

// The comma expression clears the toolkit's current group before the base constructor runs, so the
// new window is never added as a child of some group that is still open.
TFormWindow::TFormWindow(TForm &form)
    : Fl_Double_Window((Fl_Group::current(nullptr), form.Left()), form.Top(), form.Width(), form.Height()),
      m_Form(form) {
  // The client group starts at the window's full size and is made resizable below, so it keeps
  // following the window.
  m_Client = new Fl_Group(0, 0, w(), h());
  m_Client->end();
  SetColor(form.Color());
  end();
  resizable(m_Client);
  // The form is passed as the callback's data, so the lambda needs no capture and can be a plain
  // function pointer.
  callback(
      [](Fl_Widget *, void *data) {
        auto *owner = static_cast<TForm *>(data);
        // The toolkit also calls back for Escape; only the close control ends the window.
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
          return;
        CallProtected(owner, [owner] { owner->Close(); });
      },
      &form);
}

TFormWindow::~TFormWindow() {
  // The bar's item list is cleared before the bar is destroyed, so the bar holds no pointer to
  // items owned elsewhere.
  if (m_MenuBar)
    m_MenuBar->menu(nullptr);
}

void TFormWindow::resize(int x, int y, int width, int height) {
  Fl_Double_Window::resize(x, y, width, height);
  // The base resize runs first, and then the form records the result; WindowResized ignores it
  // unless the state is normal.
  m_Form.WindowResized(x, y, width, height);
}

void TFormWindow::SetColor(TColor color) {
  const std::uint32_t rgb = ColorToRGB(color);
  // Red comes from the low byte and blue from the third: for example, rgb 0x0000FF gives
  // fl_rgb_color(255, 0, 0).
  const Fl_Color shade = fl_rgb_color(rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF);
  this->color(shade);
  m_Client->color(shade);
  redraw();
}

TForm::TForm(TComponent *owner) : TComponent(owner), m_Window(std::make_unique<TFormWindow>(*this)) {}

TForm::~TForm() {
  // The flag makes MenuChanged skip the window, both during DestroyComponents (a menu's removal
  // notice) and in SetMenu(nullptr).
  SetState(TComponentStateFlag::csDestroying, true);
  // The components may still talk to the window (a menu item detaching from the bar).
  DestroyComponents();
  SetMenu(nullptr);
}

void TForm::SetCaption(const std::string &caption) {
  m_Caption = caption;
  m_Window->copy_label(Cp1251ToUtf8(caption).c_str());
}

void TForm::PublishProperties(TPropertyPublisher &publisher) {
  TComponent::PublishProperties(publisher);
  publisher.Property("Caption", this, &TForm::Caption, &TForm::SetCaption);
  publisher.Property("Left", this, &TForm::Left, &TForm::SetLeft);
  publisher.Property("Top", this, &TForm::Top, &TForm::SetTop);
  publisher.Property("Width", this, &TForm::Width, &TForm::SetWidth);
  publisher.Property("Height", this, &TForm::Height, &TForm::SetHeight);
  publisher.Property("WindowState", this, &TForm::WindowState, &TForm::SetWindowState).Default(TWindowState::wsNormal);
  publisher.Property("Color", this, &TForm::Color, &TForm::SetColor).Names(ColorNames).Default(clBtnFace);
}

void TForm::SetBounds(int left, int top, int width, int height) {
  m_Left = left;
  m_Top = top;
  m_Width = width;
  m_Height = height;
  if (m_WindowState == TWindowState::wsNormal)
    m_Window->resize(left, top, width, height);
}

void TForm::WindowResized(int left, int top, int width, int height) {
  // While maximized the restored bounds stay as they are.
  if (m_WindowState != TWindowState::wsNormal)
    return;
  m_Left = left;
  m_Top = top;
  m_Width = width;
  m_Height = height;
}

void TForm::SetColor(TColor color) {
  StoreAndReport(m_Color, color, [&] { m_Window->SetColor(color); });
}

void TForm::SetWindowState(TWindowState state) {
  if (state == m_WindowState)
    return;
  m_WindowState = state;
  // A form that is not shown only records the state; Show applies it later.
  if (!m_Window->shown())
    return;
  switch (state) {
  case TWindowState::wsNormal:
    // An iconized window is no longer visible, so it is shown again before being unmaximized.
    if (!m_Window->visible())
      m_Window->show();
    SetMaximizedState(*m_Window, false, WindowManagerRuns());
    m_Window->resize(m_Left, m_Top, m_Width, m_Height);
    break;
  case TWindowState::wsMinimized: m_Window->iconize(); break;
  case TWindowState::wsMaximized: Show(); break;
  }
}

void TForm::Show() {
  using enum TWindowState;
  if (m_WindowState == wsMinimized) {
    m_Window->iconize();
    return;
  }
  if (m_WindowState == wsNormal) {
    m_Window->show();
    return;
  }
  // WindowManagerRuns asks the display, which may not be open yet before the first show.
  fl_open_display();
  const bool managed = WindowManagerRuns();
  if (!managed) {
    // Nobody else will size the window: cover the work area ourselves.
    int x = 0, y = 0, width = 0, height = 0;
    Fl::screen_work_area(x, y, width, height, m_Left, m_Top);
    m_Window->resize(x, y, width, height);
  }
  m_Window->show();
  SetMaximizedState(*m_Window, true, managed);
}

void TForm::Hide() { m_Window->hide(); }

bool TForm::Visible() const { return m_Window->shown() && m_Window->visible(); }

void TForm::Close() {
  if (Application && Application->MainForm() == this)
    Application->Terminate();
  else
    Hide();
}

void TForm::AfterConstruction() {
  if (OnCreate)
    OnCreate(this);
}

void TForm::SetMenu(TMainMenu *menu) {
  if (menu == m_Menu)
    return;
  if (m_Menu) {
    m_Menu->SetForm(nullptr);
    // The form stops watching the old menu, so that menu's later destruction sends no notice here.
    RemoveFreeNotification(m_Menu);
  }
  m_Menu = menu;
  if (m_Menu) {
    m_Menu->SetForm(this);
    // The form asks to be notified when the new menu is freed, which lets Notification clear
    // m_Menu and detach it from the window.
    FreeNotification(m_Menu);
  }
  MenuChanged();
}

void TForm::MenuChanged() {
  if (!HasState(TComponentStateFlag::csDestroying))
    m_Window->SetMenu(m_Menu);
}

void TForm::Notification(TComponent *component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == m_Menu) {
    m_Menu = nullptr;
    MenuChanged();
  }
}
