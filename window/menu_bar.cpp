// The menu bar of a form's window, rebuilt from the form's menu: captions converted for the
// toolkit, sub-menus nested, and the bar's own accelerators for commands placed on it.
#include "window/form_window.h"

#include "fonts/cp1251.h"
#include "window/menus.h"
#include "window/protected_call.h"

#include <FL/fl_utf8.h>

#include <cstring>

namespace {

constexpr int kMenuBarHeight = 25;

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
