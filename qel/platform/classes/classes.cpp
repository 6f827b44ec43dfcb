/*
 * TObject derives its class name from RTTI, and TPersistent assignment raises EConvertError unless
 * a subclass handles it. TComponent builds an ownership tree in which the owner keeps a list of
 * children and each child points back through owner_. InsertComponent and RemoveComponent keep
 * both sides of that link in step. Free-notification links are stored on both partners. A
 * destructor first notifies and unlinks its partners, then deletes its children, and finally
 * leaves its owner.
 */
#include <qel/platform/classes/classes.h>

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace QEL_platform {

std::string TObject::ClassName() const {
  // The name comes from the dynamic type of the object, not the static one.
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  // If demangling fails, the mangled name is used as it is.
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // Drop namespaces and template arguments: only the class's own name.
  auto angle = name.find('<');
  // Template arguments are cut first, since they may themselves contain "::". For example,
  // "QEL_vector::TVectorOf<double>" becomes "QEL_vector::TVectorOf" and then "TVectorOf".
  if (angle != std::string::npos) name.erase(angle);
  auto colon = name.rfind("::");
  if (colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

void TPersistent::Assign(const TPersistent* Source) {
  if (Source != nullptr) {
    // The source decides how to copy itself. The base AssignTo reports the error through the
    // destination.
    Source->AssignTo(this);
    return;
  }
  // A null source is reported with the name "nil".
  AssignError(Source);
}

void TPersistent::AssignTo(TPersistent* Dest) const { Dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) const {
  std::string source_name = Source != nullptr ? Source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + source_name + " to a " + ClassName());
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // The flag is set first, so the object is marked as being destroyed during the notifications
  // below.
  state_ |= csDestroying;
  // Tell everyone who asked; they drop their references to us.
  while (!free_notifies_.empty()) {
    TComponent* other = free_notifies_.back();
    free_notifies_.pop_back();
    auto& theirs = other->free_notifies_;
    // The partner's link back is removed before it is notified, so it never refers to this object
    // again.
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    other->Notification(this, TOperation::opRemove);
  }
  // Children are deleted while this object still exists as their owner.
  DestroyComponents();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return components_[static_cast<size_t>(Index)];
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  // An empty name never matches, even a child whose name is empty.
  if (AName.empty()) return nullptr;
  auto same = [&](const std::string& other) {
    return other.size() == AName.size() &&
           std::equal(other.begin(), other.end(), AName.begin(), [](char a, char b) {
             // The cast to unsigned char keeps tolower defined for bytes above 127.
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  for (TComponent* c : components_)
    if (same(c->Name())) return c;
  return nullptr;
}

void TComponent::SetDesigning(bool Value) {
  if (Value)
    state_ |= csDesigning;
  else
    state_ &= ~static_cast<uint32_t>(csDesigning);
}

void TComponent::BeginLoading() { state_ |= csLoading; }

void TComponent::EndLoading() {
  state_ &= ~static_cast<uint32_t>(csLoading);
  Loaded();
}

void TComponent::InsertComponent(TComponent* AComponent) {
  // Re-inserting into the same owner does nothing. A component with another owner is first removed
  // from that owner.
  if (AComponent == nullptr || AComponent->owner_ == this) return;
  if (AComponent->owner_ != nullptr) AComponent->owner_->RemoveComponent(AComponent);
  components_.push_back(AComponent);
  AComponent->owner_ = this;
  Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent->owner_ != this) return;
  // The owner is notified while the child is still in its list.
  Notification(AComponent, TOperation::opRemove);
  components_.erase(std::remove(components_.begin(), components_.end(), AComponent), components_.end());
  AComponent->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    // The child's destructor takes itself out of our list.
    delete last;
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  // Self-links are refused, and the add lambda below skips duplicates, so each link appears once
  // on each side.
  if (AComponent == nullptr || AComponent == this) return;
  auto add = [](std::vector<TComponent*>& list, TComponent* c) {
    if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
  };
  add(free_notifies_, AComponent);
  add(AComponent->free_notifies_, this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr) return;
  auto drop = [](std::vector<TComponent*>& list, TComponent* c) {
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
  };
  drop(free_notifies_, AComponent);
  drop(AComponent->free_notifies_, this);
}

void TComponent::Notification(TComponent*, TOperation) {}

}  // namespace QEL_platform
