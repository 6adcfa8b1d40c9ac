#pragma once

#include <string>
#include <vector>

#include "engine/Reflection.h"
#include "engine/SceneEvent.h"

namespace testing_support {

// Records its lifecycle calls into a journal shared by all probes, so a test
// can check the order across objects.
class Probe : public engine::Component {
 public:
  static std::vector<std::string>& journal();

  std::string label;
  int count = 0;
  float speed = 0.0f;
  bool flag = false;
  std::string text;
  engine::Ref<engine::SceneObject> target;  // required
  engine::Ref<Probe> other;
  std::vector<engine::Ref<engine::SceneObject>> list;
  engine::SceneEvent OnFire;
  int hits = 0;  // run-time state

  void Fire() { OnFire.invoke(); }
  void Add(int n) { count += n; }
  void Say(std::string s) { text = std::move(s); }
  void SetFlag(bool b) { flag = b; }
  void SetSpeed(float f) { speed = f; }
  // Two arguments: input scripts call it, scene events cannot.
  void Tune(int n, float f) {
    count = n;
    speed = f;
  }
  void Point(engine::SceneObject* o) { pointed = o; }
  // Same name, two shapes: scene data picks by the argument it gives.
  void Poke() { text = "poked"; }
  void Poke(int n) { count = n; }
  void UseTarget() {
    target->setName(target->name());
    ++count;
  }

  engine::SceneObject* pointed = nullptr;

  void awake() override { note("awake"); }
  void onEnable() override { note("onEnable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void onDisable() override { note("onDisable"); }
  void onDestroy() override { note("onDestroy"); }

 private:
  void note(const char* what) {
    journal().push_back((label.empty() ? object().name() : label) + "." + what);
  }
};

}  // namespace testing_support
