// A form's main menu and its items.
//
// Items are components of the form (or of whoever made them); a menu and a parent item only
// point at the items added to them, and an item leaves its parent when it is destroyed. A change of a caption
// or of the item tree reports to the menu, and the menu to the form that shows it, which
// rebuilds its menu bar. Captions are Windows-1251 text in which "&" marks the next letter
// as the keyboard accelerator ("&About" shows "About" with the A underlined, Alt+A chooses it);
// "&&" is a literal ampersand. A top-level item without sub-items is chosen directly from the
// menu bar.
#pragma once

#include "components/component.h"
#include "components/notify_event.h"

#include <memory>
#include <string>
#include <vector>

class TForm;
class TMainMenu;

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent *owner);
  ~TMenuItem() override;

  const std::string &Caption() const { return m_Caption; }
  void SetCaption(const std::string &caption);

  // Sub-items, in menu order.
  void Add(TMenuItem *item);
  void Remove(TMenuItem *item);
  int Count() const { return static_cast<int>(m_Items.size()); }
  TMenuItem *Items(int index) const { return m_Items.at(index); }
  TMenuItem *Parent() const { return m_Parent; }

  TNotifyEvent OnClick;
  // Raises OnClick; the menu bar calls it when the user chooses the item.
  virtual void Click();

private:
  friend class TMainMenu;
  void Changed();

  std::string m_Caption;
  std::vector<TMenuItem *> m_Items;
  TMenuItem *m_Parent = nullptr;
  TMainMenu *m_Menu = nullptr; // set on the menu's root item only
};

class TMainMenu : public TComponent {
public:
  explicit TMainMenu(TComponent *owner);
  ~TMainMenu() override;

  // The invisible root whose sub-items are the entries of the menu bar.
  TMenuItem &Items() { return *m_Items; }
  const TMenuItem &Items() const { return *m_Items; }

  void Notification(TComponent *component, TOperation operation) override;

private:
  friend class TMenuItem;
  friend class TForm;
  void Changed();
  void SetForm(TForm *form);

  std::unique_ptr<TMenuItem> m_Items;
  TForm *m_Form = nullptr;
};
