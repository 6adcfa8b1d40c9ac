/*
 * Decides whether a button may be pressed now, fires its click event if so, and adds an input
 * script command that presses a button by path. Both ways rely on refusal, so a script can't press
 * what a direct call would turn down.
 */
#include "engine/ui/Button.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/Reflection.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

// Returns the first reason found, or null when a press is allowed. Liveness comes first, as the
// later checks query the object.
const char* Button::refusal() const {
  if (!alive() || object().destroying()) return "destroyed";
  if (!object().activeInHierarchy()) return "not active";
  if (!enabled()) return "disabled";
  if (!interactable) return "not interactable";
  if (!CanvasGroup::allowsInput(object())) return "blocked by a canvas group";
  return nullptr;
}

bool Button::press() {
  if (refusal()) return false;
  onClick.invoke();
  return true;
}

namespace {

// "press PATH": taps the button at PATH as a finger would.
const bool kPressRegistered = [] {
  InputScript::registerCommand(
      "press", [](const std::vector<std::string>& args, std::string& error) -> InputScript::Action {
        if (args.size() != 1) {
          error = "press takes one object path";
          return {};
        }
        // Copies the path, because the action outlives args.
        return [path = args[0]](Engine& e) {
          SceneObject* o = e.findObject(path);
          if (!o || o->destroying())
            throw std::runtime_error("press " + path + ": object not found");
          Button* b = o->getComponent<Button>();
          if (!b) throw std::runtime_error("press " + path + ": the object has no Button");
          if (const char* why = b->refusal()) {
            // A refused press is only logged, while a missing object or Button throws.
            e.log().info("press " + path + ": ignored (" + why + ")");
            return;
          }
          b->press();
        };
      });
  return true;
}();

}  // namespace

}  // namespace engine

ENGINE_COMPONENT(engine::Button, "Button") {
  using engine::Button;
  t.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
  t.op("Press", &Button::Press).op("SetInteractable", &Button::SetInteractable);
}
