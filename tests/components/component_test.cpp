#include "components/component.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

namespace {

// Records every notification it receives and can point at another component.
class Watcher : public TComponent {
public:
  using TComponent::TComponent;
  void Notification(TComponent *component, TOperation operation) override {
    if (operation == TOperation::opRemove && component == m_Target)
      m_Target = nullptr;
    if (operation == TOperation::opRemove)
      ++m_Removals;
  }
  void SetTarget(TComponent *target) {
    m_Target = target;
    FreeNotification(target);
  }
  TComponent *m_Target = nullptr;
  int m_Removals = 0;
};

TEST(Component, OwnerDestroysItsComponentsAndTheyTellTheirWatchers) {
  Watcher outside(nullptr);
  {
    auto form = std::make_unique<TComponent>(nullptr);
    TComponent *child = form->CreateComponent<TComponent>();
    child->SetName("Cube1");
    outside.SetTarget(child);
    EXPECT_EQ(form->FindComponent("Cube1"), child);
    EXPECT_EQ(child->Owner(), form.get());
  }
  EXPECT_EQ(outside.m_Target, nullptr);
}

TEST(Component, RemovedWatcherIsNotToldAgain) {
  TComponent form(nullptr);
  auto *watcher = form.CreateComponent<Watcher>();
  auto *target = form.CreateComponent<TComponent>();
  watcher->SetTarget(target);
  form.DestroyComponent(watcher);
  form.DestroyComponent(target); // must not reach the destroyed watcher
  EXPECT_EQ(form.ComponentCount(), 0);
}

TEST(Component, NamesMustBeIdentifiersAndUniquePerOwner) {
  TComponent form(nullptr);
  auto *a = form.CreateComponent<TComponent>();
  auto *b = form.CreateComponent<TComponent>();
  a->SetName("Timer1");
  EXPECT_THROW(b->SetName("Timer1"), Exception);
  EXPECT_THROW(b->SetName("1Timer"), Exception);
  b->SetName("Timer2");
  EXPECT_EQ(b->Name(), "Timer2");
}

// FindComponent goes through an index of names, which must follow every rename, removal and
// insertion, and keep giving the first component of a name that two were inserted under.
TEST(Component, FindComponentFollowsRenamesRemovalsAndClashes) {
  TComponent form(nullptr);
  auto *a = form.CreateComponent<TComponent>();
  a->SetName("A");
  a->SetName("B");
  EXPECT_EQ(form.FindComponent("A"), nullptr);
  EXPECT_EQ(form.FindComponent("B"), a);
  auto named = std::make_unique<TComponent>(nullptr);
  named->SetName("B");
  TComponent *clash = named.get();
  form.InsertComponent(std::move(named));
  EXPECT_EQ(form.FindComponent("B"), a); // the first one keeps the name
  std::unique_ptr<TComponent> removed = form.RemoveComponent(a);
  EXPECT_EQ(form.FindComponent("B"), clash);
  EXPECT_EQ(removed->Owner(), nullptr);
  removed->SetName("C"); // no longer owned: the old owner's index is not touched
  EXPECT_EQ(form.FindComponent("C"), nullptr);
  form.DestroyComponent(clash);
  EXPECT_EQ(form.FindComponent("B"), nullptr);
  EXPECT_EQ(form.FindComponent(""), nullptr);
}

TEST(Persistent, AssignFromAnUnknownSourceIsAConvertError) {
  TComponent a(nullptr), b(nullptr);
  try {
    a.Assign(&b);
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TComponent to a TComponent");
  }
}

TEST(Exception, AssertionMessageNamesUnitAndLine) {
  EXPECT_EQ(AssertionFailure("DeactivateRenderingContext: unbalanced activations", "OpenGL12", 4995).Message(),
            "DeactivateRenderingContext: unbalanced activations (OpenGL12, line 4995)");
}

} // namespace
