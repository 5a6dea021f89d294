#pragma once
// Components: objects that an owner frees together with itself, last created first, and
// that carry a name unique among their owner's components (language files and dialogs
// reach a control by it).
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/String.h"

KP_DECLARE_EXCEPTION(EComponentError, Exception)

inline constexpr char16_t kSDuplicateName[] = u"A component named %s already exists";
inline constexpr char16_t kSNotOwned[] = u"Component %s has no owner to free it";

class TComponent;

using TNotifyEvent = std::function<void(TComponent* Sender)>;

enum TComponentStateFlag : unsigned {
  csLoading = 1,     // between BeginLoad and EndLoad
  csDestroying = 2,  // destruction has begun
};

enum class TOperation { opInsert, opRemove };

class TComponent {
 public:
  explicit TComponent(TComponent* AOwner);
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  virtual ~TComponent();

  TComponent* Owner() const { return FOwner; }

  const String& Name() const { return FName; }
  // Raises EComponentError when another component of the owner has the name (compared
  // without regard to ASCII case).
  virtual void SetName(const String& value);
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  unsigned ComponentState() const { return FComponentState; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const;  // raises EListError outside 0..Count-1
  // The owned component of that name (ASCII case ignored); null when none or empty.
  TComponent* FindComponent(StringView name) const;

  // Frees this component now; only an owned component can be freed this way.
  void Free();

  // Both components are told (Notification with opRemove) when the other one goes.
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);

  // Brackets the setting of properties as a form description would; EndLoad runs Loaded.
  void BeginLoad() { FComponentState |= csLoading; }
  void EndLoad();

  // Run by the factories below and by owners; not meant to be called otherwise.
  virtual void AfterConstruction() {}
  virtual void BeforeDestruction();

 protected:
  virtual void Loaded();
  // A component is going (opRemove) or came (opInsert). The owner's version passes the
  // news on to all its components.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Frees the owned components, last inserted first.
  void DestroyComponents();
  // Takes ownership of a component made for this owner.
  void InsertComponent(std::unique_ptr<TComponent> component);

 private:
  template <class T, class... Args>
  friend T* CreateComponent(TComponent* owner, Args&&... args);

  std::unique_ptr<TComponent> ExtractComponent(TComponent* component);

  TComponent* FOwner;
  String FName;
  int FTag = 0;
  unsigned FComponentState = 0;
  std::vector<std::unique_ptr<TComponent>> FComponents;
  std::vector<TComponent*> FFreeNotifies;
};

// Makes a component owned by owner (never null), runs its AfterConstruction and returns
// it. The owner frees it, or it is freed earlier with Free.
template <class T, class... Args>
T* CreateComponent(TComponent* owner, Args&&... args) {
  if (!owner) throw EComponentError(u"CreateComponent needs an owner");
  auto component = std::make_unique<T>(owner, std::forward<Args>(args)...);
  T* result = component.get();
  owner->InsertComponent(std::move(component));
  try {
    result->AfterConstruction();
  } catch (...) {
    result->Free();
    throw;
  }
  return result;
}

// A component without owner, held by whoever made it.
struct TComponentDeleter {
  void operator()(TComponent* component) const;
};
template <class T>
using TComponentPtr = std::unique_ptr<T, TComponentDeleter>;

template <class T, class... Args>
TComponentPtr<T> MakeComponent(Args&&... args) {
  TComponentPtr<T> result(new T(nullptr, std::forward<Args>(args)...));
  result->AfterConstruction();
  return result;
}
