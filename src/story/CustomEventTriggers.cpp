/*
 * Registers the four life-cycle events by name, so that scene data can fill in their listeners.
 */
#include "story/CustomEventTriggers.h"

ENGINE_COMPONENT(CustomEventTriggers, "CustomEventTriggers") {
  t.field("OnAwakeEvent", &CustomEventTriggers::OnAwakeEvent)
      .field("OnStartEvent", &CustomEventTriggers::OnStartEvent)
      .field("OnEnableEvent", &CustomEventTriggers::OnEnableEvent)
      .field("OnDisableEvent", &CustomEventTriggers::OnDisableEvent);
}
