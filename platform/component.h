// The component model under every engine and application class.
//
// TPersistent is a value object that can copy itself from another (Assign) and be written to a
// description. TComponent adds an owner that owns it, a Name, a Tag, and free notifications:
// a component that holds a plain pointer to another asks to be told when that one goes away.
// An owner keeps its components as unique_ptrs and destroys them, newest first, when it dies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFiler;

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

  // The object this one belongs to, used to build property paths; nullptr at the top.
  virtual TPersistent *GetOwner() const { return nullptr; }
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
  // Gives up ownership of an owned component; it keeps its Owner() pointer cleared.
  std::unique_ptr<TComponent> RemoveComponent(TComponent *component);
  void DestroyComponent(TComponent *component);

  TComponent *Owner() const { return m_Owner; }
  TPersistent *GetOwner() const override { return m_Owner; }
  int ComponentCount() const { return static_cast<int>(m_Components.size()); }
  TComponent *Components(int index) const { return m_Components.at(index).get(); }
  int ComponentIndex() const;
  TComponent *FindComponent(const std::string &name) const;

  const std::string &Name() const { return m_Name; }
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
  // The end of loading a description: every reference in it has been resolved.
  virtual void Loaded();

protected:
  // Destroys the owned components now, newest first, while the derived parts of this one
  // still exist; the destructor does the same for whatever is left.
  void DestroyComponents();

private:
  void NotifyFreed();
  void ForgetNotifier(TComponent *component);

  TComponent *m_Owner;
  std::string m_Name;
  intptr_t m_Tag = 0;
  uint32_t m_State = 0;
  std::vector<std::unique_ptr<TComponent>> m_Components;
  std::vector<TComponent *> m_FreeNotifies;
};

bool IsValidIdent(const std::string &name);
