#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/SceneEvent.h"

namespace engine {

// A UI button. Clicks come from presses (a finger, the input script, or code
// acting as one) and invoke `onClick`: first the calls wired in scene data,
// then the listeners code added.
class Button : public Component {
 public:
  bool interactable = true;
  SceneEvent onClick;

  // A press as a finger would make it: clicks only when the button's object
  // is active in the hierarchy, the button is enabled and interactable, and
  // no canvas group above it turns input off. Returns whether it clicked.
  bool press();
  // Why a press would not click; nullptr when it would.
  const char* refusal() const;
  bool pressable() const { return refusal() == nullptr; }

  void setInteractable(bool value) { interactable = value; }
  void SetInteractable(bool value) { interactable = value; }
  // For scene events: the same rules as a press.
  void Press() { press(); }

  // Code-added click listeners; removing them all leaves the wired calls.
  int addClickListener(std::function<void()> fn) { return onClick.addListener(std::move(fn)); }
  void removeClickListener(int handle) { onClick.removeListener(handle); }
  void removeAllClickListeners() { onClick.removeAllListeners(); }
  size_t clickListenerCount() const { return onClick.listenerCount(); }
};

}  // namespace engine
