// The object model every library class stands on.
//
// TObject is the polymorphic root; it knows its class name. TPersistent adds
// Assign/AssignTo, the copy protocol between objects of possibly different
// classes: a.Assign(b) asks b to copy itself into a when a does not know b's
// class, and raises EConvertError when neither side knows the other.
// TComponent adds ownership: a component created with an owner is deleted by
// that owner, and a component deleted first leaves its owner's list, so both
// orders of destruction are safe. Events are std::function objects taking the
// sender first; an empty function means "no handler".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <qel/platform/sysutils/sysutils.h>

namespace QEL_platform {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The unqualified name of the dynamic class, e.g. "TVector".
  std::string ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TPersistent : public TObject {
 public:
  // Copies Source into this object. The default hands the work to
  // Source->AssignTo(this); a class that knows how to copy some sources
  // overrides Assign and calls the inherited one for the rest.
  virtual void Assign(const TPersistent* Source);

 protected:
  // Copies this object into Dest. The default raises EConvertError
  // ("Cannot assign a <this class> to a <dest class>").
  virtual void AssignTo(TPersistent* Dest) const;

 private:
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};

// Flags of a component's state. Loading is set while a component reads its
// settings from a stream; Designing marks design-time use; Destroying is set
// once destruction has begun.
enum TComponentStateFlag : uint32_t {
  csLoading = 1u << 0,
  csReading = 1u << 1,
  csWriting = 1u << 2,
  csDestroying = 1u << 3,
  csDesigning = 1u << 4,
};
using TComponentState = uint32_t;

enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // 0-based, as the platform's component list is.
  TComponent* Components(int Index) const;
  // The owned component with this name (case-insensitive), or null.
  TComponent* FindComponent(const std::string& AName) const;

  const std::string& Name() const { return name_; }
  virtual void SetName(const std::string& NewName) { name_ = NewName; }
  intptr_t Tag = 0;

  TComponentState ComponentState() const { return state_; }
  bool IsLoading() const { return (state_ & csLoading) != 0; }
  bool IsDesigning() const { return (state_ & csDesigning) != 0; }
  void SetDesigning(bool Value);
  // Brackets reading settings: Loading is set between the two; Loaded() runs
  // at the end so the component can recompute what depends on its properties.
  void BeginLoading();
  void EndLoading();

  // Adds/removes a component to this owner's list (ownership moves with it).
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Deletes every owned component, last first.
  void DestroyComponents();

  // Asks to be told (through Notification) when AComponent is destroyed,
  // even if this component does not own it.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

 protected:
  // Called on the owner when a component is inserted or removed, and on
  // every component that asked for a free notification when one goes away.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  virtual void Loaded() {}

 private:
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> free_notifies_;
  std::string name_;
  TComponentState state_ = 0;
};

}  // namespace QEL_platform
