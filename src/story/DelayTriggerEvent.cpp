#include "story/DelayTriggerEvent.h"

namespace ORV {

void DelayTriggerEvent::TriggerDelayEvent() {
  startSequence(DelayRoutine());
}

engine::Sequence DelayTriggerEvent::DelayRoutine() {
  // Read now: a later change of `delay` does not move this wait.
  const float seconds = delay;
  co_await engine::wait(seconds);
  DelayEvent.invoke();
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::DelayTriggerEvent, "DelayTriggerEvent") {
  using namespace ORV;
  t.field("delay", &DelayTriggerEvent::delay)
      .field("DelayEvent", &DelayTriggerEvent::DelayEvent)
      .op("TriggerDelayEvent", &DelayTriggerEvent::TriggerDelayEvent);
}
