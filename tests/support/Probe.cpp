/*
 * Registers Probe with the engine, so that scene JSON can set its fields and call its ops by name,
 * and holds the journal that all probes write to. Nothing here empties the journal; its lines stay
 * until a caller clears them.
 */
#include "support/Probe.h"

namespace testing_support {
std::vector<std::string>& Probe::journal() {
  static std::vector<std::string> j;
  return j;
}
}  // namespace testing_support

using testing_support::Probe;

ENGINE_COMPONENT(Probe, "Probe") {
  t.field("label", &Probe::label)
      .field("count", &Probe::count)
      .field("speed", &Probe::speed)
      .field("flag", &Probe::flag)
      .field("text", &Probe::text)
      .field("target", &Probe::target, engine::Need::Required)
      .field("other", &Probe::other)
      .field("list", &Probe::list)
      .field("OnFire", &Probe::OnFire)
      .state("hits", &Probe::hits);
  // Poke is overloaded, so each registration needs a cast to say which one it means.
  t.op("Fire", &Probe::Fire)
      .op("Add", &Probe::Add)
      .op("Say", &Probe::Say)
      .op("SetFlag", &Probe::SetFlag)
      .op("SetSpeed", &Probe::SetSpeed)
      .op("Tune", &Probe::Tune)
      .op("Point", &Probe::Point)
      .op("UseTarget", &Probe::UseTarget)
      .op("Poke", static_cast<void (Probe::*)()>(&Probe::Poke))
      .op("Poke", static_cast<void (Probe::*)(int)>(&Probe::Poke));
}
