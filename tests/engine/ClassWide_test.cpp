// Two engines in one process: each keeps its own class-wide values (a
// manager's one instance, the current engine) while the other's are put
// aside.

#include "engine/ClassWide.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Singleton.h"
#include "support/TestEngine.h"

using testing_support::TestEngine;

namespace {

class KeptManager : public engine::SceneSingleton<KeptManager> {};

}  // namespace

ENGINE_COMPONENT(KeptManager, "KeptManager") {}

namespace {

constexpr const char* kHolder =
    R"({"objects": [{"name": "Holder", "components": [{"type": "KeptManager"}]}]})";

TEST(ClassWide, AnEngineBesideAnotherHasItsOwnManagerAndGivesTheFirstBackItsOwn) {
  TestEngine first;
  first.load(kHolder);
  KeptManager* firsts = KeptManager::Instance();
  ASSERT_EQ(&firsts->object(), &first.find("Holder"));

  engine::ClassWide::Set beside;
  std::unique_ptr<TestEngine> second;
  {
    engine::ClassWide::Scope in(beside);
    second = std::make_unique<TestEngine>();
    second->load(kHolder);
    second->frame();
    // Not taken for a second manager of the first engine's and destroyed.
    engine::SceneObject* holder = second->get().findObject("Holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(&KeptManager::Instance()->object(), holder);
    EXPECT_EQ(engine::Engine::current(), &second->get());
  }
  EXPECT_EQ(engine::Engine::current(), &first.get());
  EXPECT_EQ(KeptManager::Instance(), firsts);
  first.frame();

  {
    engine::ClassWide::Scope in(beside);
    EXPECT_EQ(engine::Engine::current(), &second->get());
    second.reset();
  }
  EXPECT_EQ(engine::Engine::current(), &first.get());
  EXPECT_EQ(KeptManager::Instance(), firsts);
  EXPECT_TRUE(first.find("Holder").alive());
}

}  // namespace
