/*
 * Forwards crossings of the trigger volume to scene events, but only for objects whose tag equals
 * triggerTag; entering and leaving are checked separately, with nothing remembered between them.
 */
#include "story/TriggerEvent.h"

#include "engine/SceneObject.h"

namespace ORV {

void TriggerEvent::entered(engine::SceneObject& other) {
  if (other.tag() == triggerTag) onTriggerEnter.invoke();
}

void TriggerEvent::left(engine::SceneObject& other) {
  if (other.tag() == triggerTag) onTriggerExit.invoke();
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::TriggerEvent, "TriggerEvent") {
  using namespace ORV;
  t.field("triggerTag", &TriggerEvent::triggerTag)
      .field("onTriggerEnter", &TriggerEvent::onTriggerEnter)
      .field("onTriggerExit", &TriggerEvent::onTriggerExit);
}
