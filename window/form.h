// A top-level window of the program, with an optional main menu above its client area.
//
// A form is owned by the application (or by whoever made it) and owns the components placed
// on it. Left, Top, Width and Height are the restored bounds: they are kept while the window
// is maximized. Closing the main form terminates the application; closing another hides it.
// OnCreate is raised once the whole constructor has run (AfterConstruction); an exception
// from it goes to the application's error report and the form stays usable.
#pragma once

#include "components/component.h"
#include "components/enumeration.h"
#include "components/notify_event.h"
#include "components/system_colors.h"

#include <cstdint>
#include <memory>
#include <string>

class TMainMenu;
class TFormWindow;

enum class TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
constexpr auto EnumNames(TWindowState) { return MakeEnumNames("wsNormal", "wsMinimized", "wsMaximized"); }

class TForm : public TComponent {
public:
  explicit TForm(TComponent *owner);
  ~TForm() override;

  // Windows-1251 text of the title bar.
  const std::string &Caption() const { return m_Caption; }
  void SetCaption(const std::string &caption);

  int Left() const { return m_Left; }
  int Top() const { return m_Top; }
  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  void SetLeft(int left) { SetBounds(left, m_Top, m_Width, m_Height); }
  void SetTop(int top) { SetBounds(m_Left, top, m_Width, m_Height); }
  void SetWidth(int width) { SetBounds(m_Left, m_Top, width, m_Height); }
  void SetHeight(int height) { SetBounds(m_Left, m_Top, m_Width, height); }
  void SetBounds(int left, int top, int width, int height);

  TWindowState WindowState() const { return m_WindowState; }
  void SetWindowState(TWindowState state);

  // The colour of the client area; a system colour resolves through the fixed scheme.
  TColor Color() const { return m_Color; }
  void SetColor(TColor color);

  TMainMenu *Menu() const { return m_Menu; }
  void SetMenu(TMainMenu *menu);

  TNotifyEvent OnCreate;

  // Runs OnCreate; the application calls it when the form is complete.
  virtual void AfterConstruction();

  void Show();
  void Hide();
  bool Visible() const;
  void Close();

  void Notification(TComponent *component, TOperation operation) override;
  // Caption, the restored bounds, WindowState and Color.
  void PublishProperties(TPropertyPublisher &publisher) override;

  // The toolkit's window, for the window layer's own controls placed on the form.
  TFormWindow &NativeWindow() const { return *m_Window; }

private:
  friend class TMainMenu;
  friend class TFormWindow;
  // The menu's items or captions changed: the menu bar is rebuilt.
  void MenuChanged();
  // The window manager or the user moved or sized the window.
  void WindowResized(int left, int top, int width, int height);

  std::string m_Caption;
  int m_Left = 0;
  int m_Top = 0;
  int m_Width = 320;
  int m_Height = 240;
  TWindowState m_WindowState = TWindowState::wsNormal;
  TColor m_Color = clBtnFace;
  TMainMenu *m_Menu = nullptr;
  // Last, so that it is made from the bounds above.
  std::unique_ptr<TFormWindow> m_Window;
};
