/*
 * Registers the four scene events so that scene data can fill them; the header's life-cycle
 * overrides fire them.
 */
#include "story/CustomEventTriggers.h"

ENGINE_COMPONENT(ORV::CustomEventTriggers, "CustomEventTriggers") {
  using namespace ORV;
  t.field("OnAwakeEvent", &CustomEventTriggers::OnAwakeEvent)
      .field("OnStartEvent", &CustomEventTriggers::OnStartEvent)
      .field("OnEnableEvent", &CustomEventTriggers::OnEnableEvent)
      .field("OnDisableEvent", &CustomEventTriggers::OnDisableEvent);
}
