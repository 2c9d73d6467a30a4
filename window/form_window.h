// The toolkit's window behind a form: a menu bar on top and the client area below it, which
// takes every change of size. Windows placed on the form (a viewer's) are children of the
// client area. Internal to the window layer.
#pragma once

#include "components/system_colors.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>

#include <deque>
#include <string>
#include <vector>

class TForm;
class TMainMenu;
class TMenuItem;

class TFormWindow : public Fl_Double_Window {
public:
  explicit TFormWindow(TForm &form);
  ~TFormWindow() override;

  void resize(int x, int y, int width, int height) override;

  void SetColor(TColor color);
  // Rebuilds the menu bar from the form's menu; no menu, no bar.
  void SetMenu(const TMainMenu *menu);
  Fl_Group &Client() { return *m_Client; }

private:
  void AddItems(const TMenuItem &parent, bool topLevel = true);

  TForm &m_Form;
  Fl_Group *m_Client = nullptr;
  Fl_Menu_Bar *m_MenuBar = nullptr;
  std::vector<Fl_Menu_Item> m_Items;
  std::deque<std::string> m_Labels; // the items point into these
};
