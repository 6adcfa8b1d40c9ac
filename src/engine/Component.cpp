/*
 * Carries out what a component does through its object, type record and engine: it names itself
 * for logs, tells whether it takes part in the scene, and hands enabling and sequences over to the
 * engine.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/Reflection.h"

namespace engine {

Component::~Component() = default;

const std::string& Component::typeName() const {
  static const std::string unknown = "Component";
  return type_ ? type_->name : unknown;
}

std::string Component::describe() const {
  return (object_ ? object_->path() : std::string("?")) + " (" + typeName() + ")";
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && alive() && object_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_) engine().structureChanged();
  // On an inactive object only the flag changes; activateSubtree reads it later to decide whether
  // onEnable is due.
  if (!object_ || !object_->scene() || !object_->activeInHierarchy() || destroying_) return;
  if (enabled)
    engine().enableComponent(*this);
  else
    engine().disableComponent(*this);
}

void Component::startSequence(Sequence sequence) {
  engine().startSequence(*this, std::move(sequence));
}

void Component::stopAllSequences() {
  engine().stopSequences(*this);
}

}  // namespace engine
