// The component model under every engine and application class.
//
// TPersistent is a value object that can copy itself from another (Assign) and be written to a
// description. TComponent adds an owner that owns it, a Name, a Tag, and free notifications:
// a component that holds a plain pointer to another asks to be told when that one goes away.
// An owner keeps its components as unique_ptrs and destroys them, newest first, when it dies.
//
// Both show their state through PublishProperties (components/properties.h) and, for values
// they encode themselves, DefineProperties (components/filer.h); the description writer and
// reader (components/description.h) use nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TFiler;
class TPropertyPublisher;

class TPersistent {
public:
  TPersistent() = default;
  TPersistent(const TPersistent &) = delete;
  TPersistent &operator=(const TPersistent &) = delete;
  virtual ~TPersistent() = default;

  // The class name as written in descriptions and messages ("TGLCoordinates").
  std::string ClassName() const;

  virtual void AssignTo(TPersistent &dest) const;
  // Binary properties that the class writes itself (for example "Coordinates").
  virtual void DefineProperties(TFiler &filer);
  virtual void Assign(const TPersistent *source);
  // Adds this class's published properties; overrides call their base class first.
  virtual void PublishProperties(TPropertyPublisher &publisher);

  // The object this one belongs to, used to build property paths; nullptr at the top.
  virtual TPersistent *GetOwner() const { return nullptr; }
  // The path by which a designer or message names this object; the class name by default.
  virtual std::string GetNamePath() const { return ClassName(); }
};

enum class TOperation : uint8_t { opInsert, opRemove };

enum class TComponentStateFlag : uint8_t { csLoading, csReading, csDestroying, csDesigning };

class TComponent : public TPersistent {
public:
  explicit TComponent(TComponent *owner);
  ~TComponent() override;

  // Makes a component owned by this one; the returned pointer stays valid until the owner
  // destroys it (DestroyComponent, or the owner's own destruction).
  template <class T, class... Args> T *CreateComponent(Args &&...args) {
    auto component = std::make_unique<T>(this, std::forward<Args>(args)...);
    T *raw = component.get();
    InsertComponent(std::move(component));
    return raw;
  }
  void InsertComponent(std::unique_ptr<TComponent> component);
  // Gives up ownership of a member, which leaves the owner with its Owner() pointer cleared;
  // a lent member is first given back by its holder (ReturnToOwner).
  std::unique_ptr<TComponent> RemoveComponent(TComponent *component);
  void DestroyComponent(TComponent *component);

  // Hands the lifetime of an owned member to another holder; the member keeps this owner for
  // its name and notifications. nullptr when component is not owned here.
  std::unique_ptr<TComponent> LendComponent(TComponent *component);
  // Takes back the lifetime of a lent member.
  void ReclaimComponent(std::unique_ptr<TComponent> component);
  bool OwnsComponent(const TComponent *component) const;

  TComponent *Owner() const { return m_Owner; }
  TPersistent *GetOwner() const override { return m_Owner; }
  int ComponentCount() const { return static_cast<int>(m_Components.size()); }
  TComponent *Components(int index) const { return m_Components.at(index); }
  int ComponentIndex() const;
  TComponent *FindComponent(const std::string &name) const;

  const std::string &Name() const { return m_Name; }
  std::string GetNamePath() const override { return m_Name; }
  // Refuses a name that is not an identifier or that another component of the owner has.
  virtual void SetName(const std::string &name);
  intptr_t Tag() const { return m_Tag; }
  void SetTag(intptr_t tag) { m_Tag = tag; }

  bool HasState(TComponentStateFlag flag) const { return m_State & (1u << static_cast<int>(flag)); }
  void SetState(TComponentStateFlag flag, bool on);

  // Asks to receive Notification(component, opRemove) when component is destroyed; both
  // sides remember each other, so the request is dropped when either goes away.
  void FreeNotification(TComponent *component);
  void RemoveFreeNotification(TComponent *component);

  // Called for owned components being inserted or removed and for free notifications.
  virtual void Notification(TComponent *component, TOperation operation);
  // The end of loading a description: every reference in it has been resolved. Clears
  // csLoading; overrides call the base.
  virtual void Loaded();

  // Publishes Tag (default 0). Name is published but not stored: the description carries it
  // in the object's header.
  void PublishProperties(TPropertyPublisher &publisher) override;

  // The tree a description is written in. A component that has a parent (a scene object in
  // its scene, a control in its window) is written inside its parent's block; the others
  // inside their owner's block. GetChildren passes the components written inside this one;
  // the base passes, when this is the root being written, its owned components that have no
  // parent. SetParentComponent is called by the reader on every component it creates, with
  // the component whose block encloses it (the root for top-level blocks).
  virtual bool HasParent() const { return false; }
  virtual TComponent *GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent *parent);
  virtual void GetChildren(const std::function<void(TComponent &)> &proc, TComponent &root);

protected:
  // A lent component leaves its holder and goes back to its owner (ReclaimComponent). The
  // base has no holder to leave.
  virtual void ReturnToOwner() {}

  // Destroys the owned components now, newest first, while the derived parts of this one
  // still exist; the destructor does the same for whatever is left.
  void DestroyComponents();

private:
  void NotifyFreed();
  void ForgetNotifier(TComponent *component);
  void ForgetMember(TComponent *component);
  void IndexName(TComponent *component);
  void UnindexName(TComponent *component);

  TComponent *m_Owner;
  std::string m_Name;
  intptr_t m_Tag = 0;
  uint32_t m_State = 0;
  // Members in the order they joined; m_Owned holds those whose lifetime is not lent out.
  std::vector<TComponent *> m_Components;
  std::vector<std::unique_ptr<TComponent>> m_Owned;
  // Members by name: the first of each name, as they come in m_Components.
  std::unordered_map<std::string, TComponent *> m_ComponentsByName;
  // Members inserted under a name that another one already had; while there are any,
  // removing a member looks for the next one of its name.
  int m_NameClashes = 0;
  // Whether this component is in its owner's member list (it may name an owner before it is).
  bool m_Member = false;
  std::vector<TComponent *> m_FreeNotifies;
};

bool IsValidIdent(const std::string &name);
