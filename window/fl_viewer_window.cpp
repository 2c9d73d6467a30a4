#define FL_INTERNALS
#include "window/fl_viewer_window.h"

#include "window/form.h"
#include "window/form_window.h"
#include "window/protected_call.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>

namespace {

// The desktop's own scale: Xft.dpi from the resource database the session loaded.
int ScreenPixelsPerInch() {
  constexpr int kDefault = 96;
  fl_open_display();
  const char *resources = XResourceManagerString(fl_display);
  if (!resources)
    return kDefault;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  int dpi = kDefault;
  char *type = nullptr;
  XrmValue value{};
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    const double parsed = std::strtod(value.addr, nullptr);
    if (parsed >= 1 && parsed <= 10000)
      dpi = static_cast<int>(std::lround(parsed));
  }
  XrmDestroyDatabase(database);
  return dpi;
}

// The X window of a viewer. The toolkit calls show() for it when its form is shown; the X
// window is then made with the visual the client asks for. Its background is None, so X
// never clears it either: every pixel comes from OpenGL.
class TViewerFlWindow : public Fl_Window {
public:
  TViewerFlWindow(TViewerWindowClient &client, int width, int height)
      : Fl_Window((Fl_Group::current(nullptr), 0), 0, width, height), m_Client(client) {
    end();
  }

  ~TViewerFlWindow() override {
    if (shown())
      hide();
  }

  void show() override {
    if (shown()) {
      Fl_Window::show();
      return;
    }
    if (parent() && !parent()->window()->shown())
      return; // made when the form is shown
    auto *visual = static_cast<XVisualInfo *>(m_Client.ChooseVisual(fl_display, fl_screen));
    if (visual) {
      const Colormap colormap =
          XCreateColormap(fl_display, RootWindow(fl_display, fl_screen), visual->visual, AllocNone);
      Fl_X::make_xid(this, visual, colormap);
      XFree(visual);
    } else {
      Fl_X::make_xid(this, fl_visual, fl_colormap);
    }
    XSetWindowBackgroundPixmap(fl_display, fl_xid(this), None);
    CallProtected(nullptr, [this] { m_Client.Created(fl_display, fl_xid(this)); });
  }

  void hide() override {
    if (shown())
      CallProtected(nullptr, [this] { m_Client.Destroying(); });
    Fl_Window::hide();
  }

  void resize(int x, int y, int width, int height) override {
    const bool sized = width != w() || height != h();
    Fl_Window::resize(x, y, width, height);
    if (sized && shown())
      CallProtected(nullptr, [this] { m_Client.Resized(w(), h()); });
  }

  // The paint: nothing is drawn by the toolkit.
  void flush() override { draw(); }
  void draw() override {
    CallProtected(nullptr, [this] { m_Client.Paint(); });
  }

  bool Exists() { return shown(); }

private:
  TViewerWindowClient &m_Client;
};

class TFlViewerWindow final : public TViewerWindow {
public:
  TFlViewerWindow(TViewerWindowClient &client, TForm *form) : m_Window(client, 100, 100) { SetParentForm(form); }

  ~TFlViewerWindow() override { SetParentForm(nullptr); }

  // Places the window on form (nullptr: none) at its bounds within the client area.
  void SetParentForm(TForm *form) {
    if (m_Form) {
      Fl_Group &client = m_Form->NativeWindow().Client();
      if (client.resizable() == &m_Window)
        client.resizable(nullptr);
      client.remove(m_Window);
    }
    m_Form = form;
    if (m_Form) {
      Fl_Group &client = m_Form->NativeWindow().Client();
      m_Window.position(client.x() + m_Left, client.y() + m_Top);
      client.add(m_Window);
      if (m_Fill)
        FillParent();
    }
  }

  void SetBounds(int left, int top, int width, int height) override {
    m_Left = left;
    m_Top = top;
    const int x = m_Form ? m_Form->NativeWindow().Client().x() + left : left;
    const int y = m_Form ? m_Form->NativeWindow().Client().y() + top : top;
    m_Window.resize(x, y, width, height);
  }

  void FillParent() override {
    m_Fill = true;
    m_Left = m_Top = 0;
    if (m_Desktop) {
      // The desktop is a pop-up's parent: maximized, it covers the work area of its screen.
      int x = 0, y = 0, width = 0, height = 0;
      Fl::screen_work_area(x, y, width, height, m_Window.x(), m_Window.y());
      m_Window.resize(x, y, width, height);
      return;
    }
    if (!m_Form)
      return;
    Fl_Group &client = m_Form->NativeWindow().Client();
    m_Window.resize(client.x(), client.y(), client.w(), client.h());
    client.resizable(&m_Window);
  }

  void SetVisible(bool visible) override {
    if (visible)
      m_Window.set_visible();
    else
      m_Window.clear_visible();
  }

  // A top-level window without a frame: what a pop-up over the desktop is on X.
  void SetDesktop(bool desktop) override {
    if (!desktop)
      return;
    // A viewer without a form is a top-level window already; it becomes a pop-up all the same.
    if (m_Form)
      SetParentForm(nullptr);
    m_Window.border(0);
    m_Desktop = true;
  }

  void HandleNeeded() override {
    if (!m_Window.Exists())
      m_Window.show();
  }
  void DestroyHandle() override { m_Window.hide(); }
  bool HandleAllocated() override { return m_Window.Exists(); }
  void Invalidate() override { m_Window.redraw(); }

  // X keeps only top-level windows above others, and only through the window manager: the
  // form's window, or the viewer's own when it has no form, is asked to stay above.
  void StayOnTop() override {
    Fl_Window &topLevel = m_Form ? static_cast<Fl_Window &>(m_Form->NativeWindow()) : m_Window;
    if (!topLevel.shown())
      return;
    const Window window = fl_xid(&topLevel);
    const Atom state = XInternAtom(fl_display, "_NET_WM_STATE", False);
    const Atom above = XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False);
    XWindowAttributes attributes{};
    XGetWindowAttributes(fl_display, window, &attributes);
    if (attributes.map_state == IsUnmapped) {
      // Not yet managed: the window manager reads the state when the window is mapped.
      Atom value = above;
      XChangeProperty(fl_display, window, state, XA_ATOM, 32, PropModeAppend, reinterpret_cast<unsigned char *>(&value),
                      1);
      return;
    }
    // Managed: the state changes only on a request to the window manager (EWMH).
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // _NET_WM_STATE_ADD
    event.xclient.data.l[1] = static_cast<long>(above);
    event.xclient.data.l[3] = 1; // from a normal application
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(fl_display);
  }

  int Left() const override { return m_Form ? m_Window.x() - m_Form->NativeWindow().Client().x() : m_Window.x(); }
  int Top() const override { return m_Form ? m_Window.y() - m_Form->NativeWindow().Client().y() : m_Window.y(); }
  int Width() const override { return m_Window.w(); }
  int PixelsPerInch() const override { return ScreenPixelsPerInch(); }
  int Height() const override { return m_Window.h(); }

private:
  TViewerFlWindow m_Window;
  TForm *m_Form = nullptr;
  int m_Left = 0;
  int m_Top = 0;
  bool m_Fill = false;
  bool m_Desktop = false;
};

} // namespace

std::unique_ptr<TViewerWindow> MakeFlViewerWindow(TViewerWindowClient &client, TComponent *owner) {
  return std::make_unique<TFlViewerWindow>(client, dynamic_cast<TForm *>(owner));
}
