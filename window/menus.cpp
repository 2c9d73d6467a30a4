/*
 * Keeps the menu's item tree and carries each change up to the form. Items only point at their
 * sub-items and their parent; Changed climbs from any item to the root, whose menu forwards the
 * change to the form set through SetForm. A destroyed item detaches its sub-items and leaves its
 * parent, so no pointer to it remains in the tree.
 */
#include "window/menus.h"

#include "components/store_and_report.h"
#include "window/form.h"

#include <algorithm>

TMenuItem::TMenuItem(TComponent *owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
  for (TMenuItem *item : m_Items)
    item->m_Parent = nullptr;
  if (m_Parent)
    m_Parent->Remove(this);
}

void TMenuItem::SetCaption(const std::string &caption) {
  StoreAndReport(m_Caption, caption, [this] { Changed(); });
}

// Adding an item that already has a parent moves it; adding it again to this same parent puts it
// last.
void TMenuItem::Add(TMenuItem *item) {
  if (item->m_Parent)
    item->m_Parent->Remove(item);
  item->m_Parent = this;
  m_Items.push_back(item);
  Changed();
}

void TMenuItem::Remove(TMenuItem *item) {
  const auto it = std::find(m_Items.begin(), m_Items.end(), item);
  if (it == m_Items.end())
    return;
  m_Items.erase(it);
  item->m_Parent = nullptr;
  Changed();
}

void TMenuItem::Click() {
  if (OnClick)
    OnClick(this);
}

void TMenuItem::Changed() {
  const TMenuItem *root = this;
  while (root->m_Parent)
    root = root->m_Parent;
  if (root->m_Menu)
    root->m_Menu->Changed();
}

TMainMenu::TMainMenu(TComponent *owner) : TComponent(owner), m_Items(std::make_unique<TMenuItem>(nullptr)) {
  m_Items->m_Menu = this;
}

// The form hears of the menu's end through its free notification.
TMainMenu::~TMainMenu() = default;

void TMainMenu::Notification(TComponent *component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == m_Form)
    m_Form = nullptr;
}

void TMainMenu::Changed() {
  if (m_Form)
    m_Form->MenuChanged();
}

void TMainMenu::SetForm(TForm *form) { m_Form = form; }
