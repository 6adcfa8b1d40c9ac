/*
 * Runs RunCountdown321 as a sequence owned by this component, passing it the address of the
 * manualActivation list and a callback that invokes OnStart, and registers these members for
 * reflection.
 */
#include "minigames/The321Sequence.h"

#include "minigames/Countdown321.h"

namespace ORV {

void The321Sequence::BeginSequence() {
  startSequence(Sequence321());
}

engine::Sequence The321Sequence::Sequence321() {
  return RunCountdown321(&manualActivation, [this] { OnStart.invoke(); });
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::The321Sequence, "The321Sequence") {
  using namespace ORV;
  t.field("manualActivation", &The321Sequence::manualActivation)
      .field("OnStart", &The321Sequence::OnStart);
  t.op("BeginSequence", &The321Sequence::BeginSequence);
}
