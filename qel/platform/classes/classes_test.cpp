/*
 * Tests the object model with GoogleTest: destruction order under ownership, a child freed before
 * its owner, moving ownership, free notifications, the loading bracket, and the Assign/AssignTo
 * fallback. Probe writes its name into a shared log from its destructor and records every
 * Notification it receives, so each test reads order and notices back after the fact.
 */
#include <qel/platform/classes/classes.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace QEL_platform {
namespace {

// Records its own destruction so tests can see who deleted whom, and when.
class Probe : public TComponent {
 public:
  Probe(TComponent* owner, std::vector<std::string>* log, std::string name) : TComponent(owner), log_(log) {
    SetName(name);
  }
  // The log must outlive every Probe; each test declares it first, so it is destroyed last.
  ~Probe() override { log_->push_back(Name()); }
  std::vector<std::pair<std::string, TOperation>> notes;

 protected:
  // Keeps notices in arrival order; tests read the last one or count them.
  void Notification(TComponent* c, TOperation op) override { notes.emplace_back(c->Name(), op); }

 private:
  std::vector<std::string>* log_;
};

TEST(Component, OwnerDeletesWhatItOwnsLastFirst) {
  std::vector<std::string> log;
  auto owner = std::make_unique<Probe>(nullptr, &log, "owner");
  new Probe(owner.get(), &log, "a");
  // Probes are created with new and never deleted here: the owner frees them.
  auto* b = new Probe(owner.get(), &log, "b");
  new Probe(b, &log, "b1");  // grandchild
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->FindComponent("B"), b);  // names compare without case
  EXPECT_EQ(owner->FindComponent(""), nullptr);
  // The trace: owner's body logs "owner", then its base frees the last child b; b's body logs "b"
  // before b's own base frees b1; then a is freed.
  owner.reset();
  // A destructor's own body runs before the base class frees the children.
  EXPECT_EQ(log, (std::vector<std::string>{"owner", "b", "b1", "a"}));
}

TEST(Component, ChildDeletedFirstLeavesItsOwner) {
  std::vector<std::string> log;
  Probe owner(nullptr, &log, "owner");
  auto* a = new Probe(&owner, &log, "a");
  auto* b = new Probe(&owner, &log, "b");
  // a's destructor logs "a", then its base takes it out of owner's list, and owner is told with
  // opRemove.
  delete a;
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), b);
  // After the removal only index 0 exists, so index 1 must raise EListError.
  EXPECT_THROW(owner.Components(1), EListError);
  EXPECT_EQ(owner.notes.back(), std::make_pair(std::string("a"), TOperation::opRemove));
}

TEST(Component, InsertMovesOwnership) {
  std::vector<std::string> log;
  Probe first(nullptr, &log, "first");
  Probe second(nullptr, &log, "second");
  auto* child = new Probe(&first, &log, "child");
  // Inserting into a second owner must also take the child out of the first one's list.
  second.InsertComponent(child);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(child->Owner(), &second);
}

TEST(Component, FreeNotificationReachesNonOwners) {
  std::vector<std::string> log;
  Probe watcher(nullptr, &log, "watcher");
  auto watched = std::make_unique<Probe>(nullptr, &log, "watched");
  watcher.FreeNotification(watched.get());
  watched.reset();
  ASSERT_EQ(watcher.notes.size(), 1u);
  EXPECT_EQ(watcher.notes[0].first, "watched");
  // The watcher going away first must not leave a dangling entry behind.
  auto w2 = std::make_unique<Probe>(nullptr, &log, "w2");
  Probe target(nullptr, &log, "target");
  w2->FreeNotification(&target);
  // target is destroyed at scope end, after w2; it must not call the freed w2.
  w2.reset();
}

TEST(Component, LoadingStateBracketsLoaded) {
  struct Loader : TComponent {
    int loaded = 0;
    void Loaded() override { ++loaded; }
  } c;
  // Loaded runs once, from EndLoading, after the Loading flag is cleared.
  c.BeginLoading();
  EXPECT_TRUE(c.IsLoading());
  c.EndLoading();
  EXPECT_FALSE(c.IsLoading());
  EXPECT_EQ(c.loaded, 1);
  c.SetDesigning(true);
  EXPECT_TRUE(c.IsDesigning());
}

class Celsius : public TPersistent {
 public:
  double value = 0;
  void Assign(const TPersistent* source) override {
    if (auto* c = dynamic_cast<const Celsius*>(source)) {
      value = c->value;
      return;
    }
    TPersistent::Assign(source);
  }
};

class Fahrenheit : public TPersistent {
 public:
  double value = 0;

 protected:
  // Fahrenheit knows how to write itself into a Celsius, not the reverse.
  void AssignTo(TPersistent* dest) const override {
    if (auto* c = dynamic_cast<Celsius*>(dest)) {
      c->value = (value - 32) * 5 / 9;
      return;
    }
    TPersistent::AssignTo(dest);
  }
};

TEST(Persistent, AssignFallsBackToAssignToAndRaisesOnStrangers) {
  Celsius c;
  Fahrenheit f;
  f.value = 212;
  // Celsius::Assign does not know Fahrenheit, so the inherited Assign calls f.AssignTo(&c): (212 −
  // 32) · 5 / 9 = 100.
  c.Assign(&f);
  EXPECT_DOUBLE_EQ(c.value, 100);
  try {
    // Fahrenheit has no Assign override and Celsius no AssignTo override, so the default AssignTo
    // raises with both class names.
    f.Assign(&c);
    FAIL() << "expected EConvertError";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a Celsius to a Fahrenheit");
  }
  // A null source is not a Celsius; the inherited Assign must raise rather than copy.
  EXPECT_THROW(c.Assign(nullptr), EConvertError);
  EXPECT_EQ(c.ClassName(), "Celsius");
}

}  // namespace
}  // namespace QEL_platform
