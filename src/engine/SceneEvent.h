#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Value.h"

namespace engine {

struct OpInfo;

// A list of bound calls wired in scene data, invoked as a whole in order.
// Each call is guarded on its own: a call whose target is gone is skipped, and
// a data error in one call is logged without stopping the next.
class SceneEvent {
 public:
  struct Call {
    Ref<Object> target;
    std::string op;
    Value arg;
    // Bound at load: either a reflected operation or a built-in one.
    std::function<void(Object&, const Value&)> invoke;
  };

  void invoke() const;
  // Scene data wired something (code listeners do not count).
  bool isSet() const { return !calls_.empty(); }
  bool empty() const { return calls_.empty() && listeners_.empty(); }

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call>& calls() { return calls_; }
  void addCall(Call call) { calls_.push_back(std::move(call)); }

  // Listeners added by code run after the wired calls; only they can be
  // removed, wired calls stay.
  int addListener(std::function<void()> fn);
  void removeListener(int id);
  void removeAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

 private:
  std::vector<Call> calls_;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextListener_ = 1;
};

}  // namespace engine
