/*
 * Keeps each component's owned children as a vector of unique_ptr, frees them last first, and
 * links pairs of components that want to hear when the other goes. Owners take children through
 * InsertComponent and give them up through ExtractComponent. Free pulls a component out of its
 * owner's list before destroying it, so the owner never frees it a second time. An owner's
 * Notification passes each insert or removal on to its other components. BeforeDestruction frees
 * the children while the object is still whole; the destructor runs DestroyComponents again, which
 * finds the list empty unless components were inserted in between.
 */
#include "platform/ui/Component.h"

#include <algorithm>

#include "platform/base/ObjectList.h"

namespace {

// Replaces the first "%s" in pattern with name, so kSDuplicateName with "Edit1" gives "A component
// named Edit1 already exists".
String WithName(const char16_t* pattern, const String& name) {
  String message(pattern);
  message.replace(message.find(u"%s"), 2, name);
  return message;
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {}

TComponent::~TComponent() {
  FComponentState |= csDestroying;
  DestroyComponents();
  // Whoever still listens is told, and forgets us.
  std::vector<TComponent*> listeners;
  // The list is swapped out before the loop, so a listener that calls RemoveFreeNotification(this)
  // from its Notification only erases from an empty vector and does not disturb the loop.
  listeners.swap(FFreeNotifies);
  for (TComponent* other : listeners) {
    std::erase(other->FFreeNotifies, this);
    other->Notification(this, TOperation::opRemove);
  }
  // By now this component is out of the owner's list, since Free extracts it and DestroyComponents
  // pops it before the reset, so the owner passes the news only to the components that remain.
  if (FOwner) FOwner->Notification(this, TOperation::opRemove);
}

void TComponent::BeforeDestruction() {
  FComponentState |= csDestroying;
  // While this object is still whole, so that components may still use their owner.
  DestroyComponents();
}

void TComponent::SetName(const String& value) {
  if (value == FName) return;
  // Unowned components and empty names skip the check, so any number of components may have no
  // name.
  if (FOwner && !value.empty()) {
    TComponent* other = FOwner->FindComponent(value);
    // The comparison ignores ASCII case, so renaming "edit1" to "Edit1" finds this same component
    // and is allowed.
    if (other && other != this) throw EComponentError(WithName(kSDuplicateName, value));
  }
  FName = value;
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) throw ListIndexError(index);
  return FComponents[static_cast<size_t>(index)].get();
}

TComponent* TComponent::FindComponent(StringView name) const {
  if (name.empty()) return nullptr;
  for (const auto& component : FComponents)
    if (SameText(component->FName, name)) return component.get();
  return nullptr;
}

void TComponent::Free() {
  if (!FOwner) throw EComponentError(WithName(kSNotOwned, FName));
  std::unique_ptr<TComponent> self = FOwner->ExtractComponent(this);
  // Null when the owner's list no longer holds it, as after DestroyComponents has already popped
  // it.
  if (!self) return;  // the owner is already freeing it
  self->BeforeDestruction();
  self.reset();
}

void TComponent::FreeNotification(TComponent* other) {
  if (!other || other == this) return;
  // Links both sides at once, so the pair stays symmetric; a second call for the same pair adds
  // nothing.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), other) == FFreeNotifies.end()) {
    FFreeNotifies.push_back(other);
    other->FFreeNotifies.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* other) {
  if (!other) return;
  std::erase(FFreeNotifies, other);
  std::erase(other->FFreeNotifies, this);
}

void TComponent::EndLoad() {
  // Without a matching BeginLoad nothing happens; otherwise Loaded, which subclasses override,
  // clears csLoading.
  if (!(FComponentState & csLoading)) return;
  Loaded();
}

void TComponent::Loaded() { FComponentState &= ~csLoading; }

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  for (const auto& component : FComponents)
    if (component.get() != AComponent) component->Notification(AComponent, Operation);
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    std::unique_ptr<TComponent> last = std::move(FComponents.back());
    // The component leaves the list before it is destroyed, so a Free it triggers finds nothing to
    // extract; the loop rereads back() because destruction can change the list.
    FComponents.pop_back();
    if (!last) continue;
    last->BeforeDestruction();
    last.reset();
  }
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
  TComponent* inserted = component.get();
  // On a duplicate name the throw leaves the by-value parameter, which then deletes the component.
  if (!inserted->FName.empty() && FindComponent(inserted->FName))
    throw EComponentError(WithName(kSDuplicateName, inserted->FName));
  FComponents.push_back(std::move(component));
  // The component is in the list before the news goes out; the owner's Notification skips it and
  // tells every other component.
  Notification(inserted, TOperation::opInsert);
}

std::unique_ptr<TComponent> TComponent::ExtractComponent(TComponent* component) {
  auto it = std::find_if(FComponents.begin(), FComponents.end(),
                         [component](const std::unique_ptr<TComponent>& c) { return c.get() == component; });
  if (it == FComponents.end()) return nullptr;
  std::unique_ptr<TComponent> result = std::move(*it);
  FComponents.erase(it);
  return result;
}

void TComponentDeleter::operator()(TComponent* component) const {
  if (!component) return;
  // Components held without an owner get the same BeforeDestruction step that Free gives owned
  // ones.
  component->BeforeDestruction();
  delete component;
}
