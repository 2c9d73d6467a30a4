#include "window/form.h"

#include "components/properties.h"
#include "fonts/cp1251.h"
#include "window/application.h"
#include "window/form_window.h"
#include "window/menus.h"
#include "window/protected_call.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/fl_utf8.h>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr int kMenuBarHeight = 25;

Atom InternAtom(const char *name) { return XInternAtom(fl_display, name, False); }

// A window manager that follows the desktop conventions announces itself on the root window.
bool WindowManagerRuns() {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char *data = nullptr;
  const int status =
      XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), InternAtom("_NET_SUPPORTING_WM_CHECK"), 0, 1,
                         False, XA_WINDOW, &type, &format, &count, &after, &data);
  const bool found = status == Success && type == XA_WINDOW && count == 1;
  if (data)
    XFree(data);
  return found;
}

// Sets or clears the maximized state of a shown window. A window manager is asked with a
// client message, and keeps the restored bounds for un-maximizing; without one the window
// carries the state itself, the caller having sized it.
void SetMaximizedState(Fl_Window &window, bool maximized, bool managed) {
  const Window xid = fl_xid(&window);
  const Atom wmState = InternAtom("_NET_WM_STATE");
  Atom states[] = {InternAtom("_NET_WM_STATE_MAXIMIZED_VERT"), InternAtom("_NET_WM_STATE_MAXIMIZED_HORZ")};
  if (managed) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = wmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = maximized ? 1 : 0; // add or remove
    event.xclient.data.l[1] = static_cast<long>(states[0]);
    event.xclient.data.l[2] = static_cast<long>(states[1]);
    event.xclient.data.l[3] = 1; // asked for by an application
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
  } else if (maximized) {
    XChangeProperty(fl_display, xid, wmState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char *>(states),
                    2);
  } else {
    XDeleteProperty(fl_display, xid, wmState);
  }
  XFlush(fl_display);
}

// The letter after a single "&" of a caption (in UTF-8), lower case; 0 when there is none.
int AcceleratorKey(const std::string &utf8Caption) {
  for (size_t i = 0; i + 1 < utf8Caption.size(); ++i) {
    if (utf8Caption[i] != '&')
      continue;
    if (utf8Caption[i + 1] == '&') {
      ++i;
      continue;
    }
    const char *next = utf8Caption.c_str() + i + 1;
    int length = 0;
    const unsigned key = fl_utf8decode(next, next + std::strlen(next), &length);
    return static_cast<int>(fl_tolower(key));
  }
  return 0;
}

} // namespace

TFormWindow::TFormWindow(TForm &form)
    : Fl_Double_Window((Fl_Group::current(nullptr), form.Left()), form.Top(), form.Width(), form.Height()),
      m_Form(form) {
  m_Client = new Fl_Group(0, 0, w(), h());
  m_Client->end();
  SetColor(form.Color());
  end();
  resizable(m_Client);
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
  if (m_MenuBar)
    m_MenuBar->menu(nullptr);
}

void TFormWindow::resize(int x, int y, int width, int height) {
  Fl_Double_Window::resize(x, y, width, height);
  m_Form.WindowResized(x, y, width, height);
}

void TFormWindow::SetColor(TColor color) {
  const std::uint32_t rgb = ColorToRGB(color);
  const Fl_Color shade = fl_rgb_color(rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF);
  this->color(shade);
  m_Client->color(shade);
  redraw();
}

void TFormWindow::SetMenu(const TMainMenu *menu) {
  if (m_MenuBar)
    m_MenuBar->menu(nullptr);
  m_Items.clear();
  m_Labels.clear();
  if (menu)
    AddItems(menu->Items());
  if (menu && !m_MenuBar) {
    m_MenuBar = new Fl_Menu_Bar(0, 0, w(), kMenuBarHeight);
    add(m_MenuBar);
  } else if (!menu && m_MenuBar) {
    remove(m_MenuBar);
    delete m_MenuBar;
    m_MenuBar = nullptr;
  }
  if (m_MenuBar) {
    m_Items.push_back({});
    m_MenuBar->menu(m_Items.data());
  }
  const int top = m_MenuBar ? kMenuBarHeight : 0;
  m_Client->resize(0, top, w(), h() - top);
  redraw();
}

void TFormWindow::AddItems(const TMenuItem &parent, bool topLevel) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem *item = parent.Items(i);
    // The toolkit reads "&" in labels as the accelerator mark, as captions mean it.
    const std::string &label = m_Labels.emplace_back(Cp1251ToUtf8(item->Caption()));
    Fl_Menu_Item entry{};
    entry.text = label.c_str();
    // The bar opens a sub-menu on Alt and its letter by itself, but chooses a command
    // placed directly on the bar only through an explicit shortcut.
    if (topLevel && item->Count() == 0)
      if (const int key = AcceleratorKey(label))
        entry.shortcut_ = FL_ALT | key;
    if (item->Count() > 0) {
      entry.flags = FL_SUBMENU;
      m_Items.push_back(entry);
      AddItems(*item, false);
      m_Items.push_back({});
    } else {
      entry.callback_ = [](Fl_Widget *, void *data) {
        auto *chosen = static_cast<TMenuItem *>(data);
        CallProtected(chosen, [chosen] { chosen->Click(); });
      };
      entry.user_data_ = item;
      m_Items.push_back(entry);
    }
  }
}

TForm::TForm(TComponent *owner) : TComponent(owner), m_Window(std::make_unique<TFormWindow>(*this)) {}

TForm::~TForm() {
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
  if (color == m_Color)
    return;
  m_Color = color;
  m_Window->SetColor(color);
}

void TForm::SetWindowState(TWindowState state) {
  if (state == m_WindowState)
    return;
  m_WindowState = state;
  if (!m_Window->shown())
    return;
  switch (state) {
  case TWindowState::wsNormal:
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
    RemoveFreeNotification(m_Menu);
  }
  m_Menu = menu;
  if (m_Menu) {
    m_Menu->SetForm(this);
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
