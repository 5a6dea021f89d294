/*
 * Tests component ownership. An owner destroys its components before itself, last created first
 * and each with its own components, and Free destroys one at once and detaches it from its owner.
 * Names are unique per owner regardless of case, and removal is reported to siblings and to
 * FreeNotification subscribers. Further tests cover a failing AfterConstruction and the loading
 * state. Destructors write into one shared log, which SetUp clears.
 */
#include "platform/ui/Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A function-local static, so every class and test shares one log.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class TLogged : public TComponent {
 public:
  // The tag only labels the destructor's log line; it is not the component's name.
  TLogged(TComponent* AOwner, std::string tag) : TComponent(AOwner), FTag(std::move(tag)) {}
  ~TLogged() override { Log().push_back("~" + FTag); }

  std::vector<std::string> Removed;

 protected:
  // Calls the base first so its own handling still runs, then records the name of each component
  // reported as removed.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove) Removed.push_back(ToUtf8(AComponent->Name()));
  }

 private:
  std::string FTag;
};

// An owner whose own members its components use while they go.
class TOwnerWithState : public TComponent {
 public:
  explicit TOwnerWithState(TComponent* AOwner) : TComponent(AOwner) {}
  std::vector<std::string> Farewells;
};

class TUsesOwner : public TComponent {
 public:
  explicit TUsesOwner(TComponent* AOwner) : TComponent(AOwner) {}
  // The cast is valid only when the owner is a TOwnerWithState, and the owner's members must still
  // exist while this destructor runs.
  ~TUsesOwner() override { static_cast<TOwnerWithState*>(Owner())->Farewells.push_back("bye"); }
};

class TFailsAfterConstruction : public TComponent {
 public:
  explicit TFailsAfterConstruction(TComponent* AOwner) : TComponent(AOwner) {}
  ~TFailsAfterConstruction() override { Log().push_back("~failed"); }
  // Throws after construction has finished, to check that the component is destroyed and not left
  // with its owner.
  void AfterConstruction() override { throw Exception(u"no"); }
};

class TLoadable : public TComponent {
 public:
  explicit TLoadable(TComponent* AOwner) : TComponent(AOwner) {}
  bool LoadingSeenInLoaded = false;
  int LoadedCalls = 0;

 protected:
  // Records whether csLoading is still set while Loaded runs, and how often Loaded is called.
  void Loaded() override {
    LoadingSeenInLoaded = ComponentState() & csLoading;
    ++LoadedCalls;
    TComponent::Loaded();
  }
};

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override { Log().clear(); }
};

TEST_F(ComponentTest, OwnerFreesItsComponentsLastCreatedFirst) {
  {
    auto owner = MakeComponent<TLogged>("owner");
    CreateComponent<TLogged>(owner.get(), "a");
    auto* b = CreateComponent<TLogged>(owner.get(), "b");
    CreateComponent<TLogged>(b, "b1");
    CreateComponent<TLogged>(owner.get(), "c");
  }
  // b1 belongs to b, so it goes when b goes, after c and before a.
  EXPECT_EQ(Log(), (std::vector<std::string>{"~c", "~b1", "~b", "~a", "~owner"}));
}

TEST_F(ComponentTest, FreeDestroysAtOnceAndOnlyOnce) {
  auto owner = MakeComponent<TLogged>("owner");
  auto* a = CreateComponent<TLogged>(owner.get(), "a");
  CreateComponent<TLogged>(owner.get(), "b");
  a->Free();
  // Only a's destructor ran, and the count drops to 1, so the owner will not destroy a a second
  // time.
  EXPECT_EQ(Log(), std::vector<std::string>{"~a"});
  EXPECT_EQ(owner->ComponentCount(), 1);
  owner.reset();
  EXPECT_EQ(Log(), (std::vector<std::string>{"~a", "~b", "~owner"}));
}

TEST_F(ComponentTest, FreeWithoutOwnerIsRefused) {
  auto alone = MakeComponent<TLogged>("alone");
  // An unowned component held by unique_ptr cannot be freed by Free; it throws EComponentError.
  EXPECT_THROW(alone->Free(), EComponentError);
}

TEST_F(ComponentTest, NamesAreUniquePerOwnerAndFoundWithoutRegardToCase) {
  auto form = MakeComponent<TLogged>("form");
  auto* grid = CreateComponent<TLogged>(form.get(), "grid");
  grid->SetName(u"Grid101");
  auto* panel = CreateComponent<TLogged>(form.get(), "panel");
  panel->SetName(u"Panel101");

  EXPECT_EQ(form->FindComponent(u"grid101"), grid);
  EXPECT_EQ(form->FindComponent(u"PANEL101"), panel);
  EXPECT_EQ(form->FindComponent(u"Panel102"), nullptr);
  EXPECT_EQ(form->FindComponent(u""), nullptr);
  // A clash that differs only in case is refused, and the old name stays.
  EXPECT_THROW(panel->SetName(u"GRID101"), EComponentError);
  EXPECT_EQ(panel->Name(), u"Panel101");
  // Setting a component's own current name is no clash.
  EXPECT_NO_THROW(grid->SetName(u"Grid101"));

  // Another owner may use the same name; a freed component's name is free again.
  auto dialog = MakeComponent<TLogged>("dialog");
  EXPECT_NO_THROW(CreateComponent<TLogged>(dialog.get(), "x")->SetName(u"Grid101"));
  grid->Free();
  EXPECT_NO_THROW(panel->SetName(u"Grid101"));
}

TEST_F(ComponentTest, SiblingsAndSubscribersHearOfARemovedComponent) {
  auto form = MakeComponent<TLogged>("form");
  auto* watcher = CreateComponent<TLogged>(form.get(), "watcher");
  auto* target = CreateComponent<TLogged>(form.get(), "target");
  target->SetName(u"Target");
  auto other = MakeComponent<TLogged>("other owner");
  auto* far = CreateComponent<TLogged>(other.get(), "far");
  // far belongs to another owner, so only this subscription lets it hear of target's removal.
  target->FreeNotification(far);

  target->Free();
  EXPECT_EQ(watcher->Removed, std::vector<std::string>{"Target"});
  EXPECT_EQ(far->Removed, std::vector<std::string>{"Target"});

  // A subscriber that goes first is forgotten: its partner does not call it later.
  auto* second = CreateComponent<TLogged>(form.get(), "second");
  second->SetName(u"Second");
  second->FreeNotification(far);
  far->Free();
  // second hears of far's removal; far never got a name, so the recorded name is empty.
  EXPECT_EQ(second->Removed, std::vector<std::string>{""});
  // far is already gone, so this Free must not notify it; only the sibling watcher hears.
  second->Free();
  EXPECT_EQ(watcher->Removed, (std::vector<std::string>{"Target", "Second"}));
}

TEST_F(ComponentTest, ComponentsGoWhileTheirOwnerIsStillWhole) {
  auto owner = MakeComponent<TOwnerWithState>();
  CreateComponent<TUsesOwner>(owner.get());
  CreateComponent<TUsesOwner>(owner.get());
  std::vector<std::string>* farewells = &owner->Farewells;
  // Calling BeforeDestruction directly destroys the components while the owner's members still
  // exist; the vector is reached through a pointer taken beforehand.
  owner->BeforeDestruction();
  EXPECT_EQ(*farewells, (std::vector<std::string>{"bye", "bye"}));
  EXPECT_EQ(owner->ComponentCount(), 0);
}

TEST_F(ComponentTest, AFailedAfterConstructionLeavesNothingBehind) {
  auto owner = MakeComponent<TLogged>("owner");
  // The exception reaches the caller; the component's destructor ran once and the owner holds
  // nothing.
  EXPECT_THROW(CreateComponent<TFailsAfterConstruction>(owner.get()), Exception);
  EXPECT_EQ(owner->ComponentCount(), 0);
  EXPECT_EQ(Log(), std::vector<std::string>{"~failed"});
}

TEST_F(ComponentTest, EndLoadRunsLoadedOnceWhileLoadingIsStillSet) {
  auto owner = MakeComponent<TLogged>("owner");
  auto* c = CreateComponent<TLoadable>(owner.get());
  c->BeginLoad();
  EXPECT_TRUE(c->ComponentState() & csLoading);
  c->EndLoad();
  // A second EndLoad does not call Loaded again, and csLoading is cleared only after Loaded has
  // run.
  c->EndLoad();
  EXPECT_TRUE(c->LoadingSeenInLoaded);
  EXPECT_EQ(c->LoadedCalls, 1);
  EXPECT_FALSE(c->ComponentState() & csLoading);
}

}  // namespace
