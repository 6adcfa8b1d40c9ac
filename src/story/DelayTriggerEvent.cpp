#include "story/DelayTriggerEvent.h"

void DelayTriggerEvent::TriggerDelayEvent() {
  startSequence(DelayRoutine());
}

engine::Sequence DelayTriggerEvent::DelayRoutine() {
  // Read now: a later change of `delay` does not move this wait.
  const float seconds = delay;
  co_await engine::wait(seconds);
  DelayEvent.invoke();
}

ENGINE_COMPONENT(DelayTriggerEvent, "DelayTriggerEvent") {
  t.field("delay", &DelayTriggerEvent::delay)
      .field("DelayEvent", &DelayTriggerEvent::DelayEvent)
      .op("TriggerDelayEvent", &DelayTriggerEvent::TriggerDelayEvent);
}
