#include "story/TriggerEvent.h"

#include "engine/SceneObject.h"

void TriggerEvent::entered(engine::SceneObject& other) {
  if (other.tag() == triggerTag) onTriggerEnter.invoke();
}

void TriggerEvent::left(engine::SceneObject& other) {
  if (other.tag() == triggerTag) onTriggerExit.invoke();
}

ENGINE_COMPONENT(TriggerEvent, "TriggerEvent") {
  t.field("triggerTag", &TriggerEvent::triggerTag)
      .field("onTriggerEnter", &TriggerEvent::onTriggerEnter)
      .field("onTriggerExit", &TriggerEvent::onTriggerExit);
}
