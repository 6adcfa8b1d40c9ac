/*
 * Runs a small state machine on each layer: a current state with its clock and, during a fade, a
 * next state with a clock of its own. Requests come in through crossFade() and play(), which only
 * set up the layer; update() then moves the layers forward through advance(), which finishes fades
 * and follows a state's `next` once it has played out. Both routes start a state through
 * enterState(), which resets the layer's clocks and fade. Integer and bool parameters are stored
 * and looked up by name but do not steer the states here.
 */
#include "engine/animation/Animator.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

void AnimatorState::fields(RecordFields<AnimatorState>& f) {
  f.field("name", &AnimatorState::name)
      .field("length", &AnimatorState::length)
      .field("loop", &AnimatorState::loop)
      .field("next", &AnimatorState::next)
      .field("exitDuration", &AnimatorState::exitDuration);
}

// time, nextTime, fadeSeconds and held are not registered, so code going through the field list
// neither sees nor sets them.
void AnimatorLayer::fields(RecordFields<AnimatorLayer>& f) {
  f.field("name", &AnimatorLayer::name)
      .field("states", &AnimatorLayer::states)
      .field("weight", &AnimatorLayer::weight)
      .field("state", &AnimatorLayer::state)
      .field("next", &AnimatorLayer::next)
      .field("transition", &AnimatorLayer::transition);
}

const AnimatorState* AnimatorLayer::findState(std::string_view stateName) const {
  for (const auto& s : states)
    if (s.name == stateName) return &s;
  return nullptr;
}

void AnimatorIntParameter::fields(RecordFields<AnimatorIntParameter>& f) {
  f.field("name", &AnimatorIntParameter::name).field("value", &AnimatorIntParameter::value);
}

void AnimatorBoolParameter::fields(RecordFields<AnimatorBoolParameter>& f) {
  f.field("name", &AnimatorBoolParameter::name).field("value", &AnimatorBoolParameter::value);
}

void AnimatorBone::fields(RecordFields<AnimatorBone>& f) {
  f.field("bone", &AnimatorBone::bone).field("transform", &AnimatorBone::transform);
}

int Animator::getLayerIndex(std::string_view name) const {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name) return static_cast<int>(i);
  return -1;
}

const AnimatorLayer* Animator::layer(int index) const {
  if (index < 0 || index >= layerCount()) return nullptr;
  return &layers[static_cast<size_t>(index)];
}

bool Animator::hasState(std::string_view state, int layerIndex) const {
  if (layerIndex == -1)
    return std::any_of(layers.begin(), layers.end(),
                       [&](const AnimatorLayer& l) { return l.findState(state) != nullptr; });
  const AnimatorLayer* l = layer(layerIndex);
  return l && l->findState(state);
}

// The path is appended directly, so `what` has to end in "on " or "of ".
void Animator::missing(const std::string& what) const {
  engine().log().warning("Animator: " + what + object().path());
}

void Animator::crossFade(const std::string& state, int layerIndex,
                         float normalizedTransitionDuration) {
  // -1 stands for any layer: the first one holding the state is used, even if later layers have it
  // too.
  if (layerIndex == -1) {
    for (size_t i = 0; i < layers.size(); ++i)
      if (layers[i].findState(state)) {
        layerIndex = static_cast<int>(i);
        break;
      }
    if (layerIndex == -1) return missing("state \"" + state + "\" not found on any layer of ");
  }
  if (!layer(layerIndex)) return missing("layer " + std::to_string(layerIndex) + " not found on ");
  AnimatorLayer& l = layers[static_cast<size_t>(layerIndex)];
  if (!l.findState(state))
    return missing("state \"" + state + "\" not found on layer " + std::to_string(layerIndex) +
                   " of ");

  // An interrupted fade leaves from the state it was fading into.
  if (!l.next.empty()) {
    // With a fade from A to B under way, a request for C drops A and leaves from B at the time B
    // had reached.
    l.state = l.next;
    l.time = l.nextTime;
  }
  const AnimatorState* leaving = l.findState(l.state);
  // The duration is a fraction of the leaving state's length: 0.25 of a 2 second state fades for
  // 0.5 seconds. With no known current state, a zero length or a negative duration the result is 0
  // and the new state starts at once.
  const float seconds =
      leaving ? std::max(0.0f, normalizedTransitionDuration) * leaving->length : 0;
  if (seconds <= 0.0f) return enterState(l, state);
  l.next = state;
  l.nextTime = 0.0f;
  l.transition = 0.0f;
  l.fadeSeconds = seconds;
}

void Animator::play(const std::string& state, int layerIndex) {
  crossFade(state, layerIndex, 0.0f);
}

void Animator::enterState(AnimatorLayer& l, const std::string& state) {
  // Has to come ahead of clearing `next`: advance() passes l.next itself as `state`, which would
  // be empty by then.
  l.state = state;
  l.time = 0.0f;
  l.next.clear();
  l.nextTime = 0.0f;
  l.transition = 0.0f;
  l.fadeSeconds = 0.0f;
  l.held = false;
}

std::string Animator::currentState(int layerIndex) const {
  const AnimatorLayer* l = layer(layerIndex);
  return l ? l->state : std::string();
}

std::string Animator::nextState(int layerIndex) const {
  const AnimatorLayer* l = layer(layerIndex);
  return l ? l->next : std::string();
}

float Animator::transitionProgress(int layerIndex) const {
  const AnimatorLayer* l = layer(layerIndex);
  return l && !l->next.empty() ? l->transition : 0.0f;
}

float Animator::normalizedTime(int layerIndex) const {
  const AnimatorLayer* l = layer(layerIndex);
  if (!l) return 0.0f;
  const AnimatorState* s = l->findState(l->state);
  // The time is not wrapped, so a looping 2 second state played for 5 seconds gives 2.5.
  return s && s->length > 0.0f ? l->time / s->length : 0.0f;
}

void Animator::setInteger(std::string_view name, int value) {
  for (auto& p : integers)
    if (p.name == name) {
      p.value = value;
      return;
    }
  missing("integer parameter \"" + std::string(name) + "\" not found on ");
}

int Animator::getInteger(std::string_view name) const {
  for (const auto& p : integers)
    if (p.name == name) return p.value;
  missing("integer parameter \"" + std::string(name) + "\" not found on ");
  return 0;
}

void Animator::setBool(std::string_view name, bool value) {
  for (auto& p : bools)
    if (p.name == name) {
      p.value = value;
      return;
    }
  missing("bool parameter \"" + std::string(name) + "\" not found on ");
}

bool Animator::getBool(std::string_view name) const {
  for (const auto& p : bools)
    if (p.name == name) return p.value;
  missing("bool parameter \"" + std::string(name) + "\" not found on ");
  return false;
}

bool Animator::hasParameter(std::string_view name) const {
  return std::any_of(integers.begin(), integers.end(), [&](auto& p) { return p.name == name; }) ||
         std::any_of(bools.begin(), bools.end(), [&](auto& p) { return p.name == name; });
}

SceneObject* Animator::getBoneTransform(HumanBone bone) const {
  for (const auto& b : bones)
    if (b.bone == bone) return b.transform.get();
  return nullptr;
}

void Animator::awake() {
  for (size_t i = 0; i < layers.size(); ++i) {
    AnimatorLayer& l = layers[i];
    // Checked ahead of the default below, so that a layer with an unknown start state falls back
    // to its first state.
    if (!l.state.empty() && !l.findState(l.state)) {
      missing("start state \"" + l.state + "\" not found on layer " + std::to_string(i) + " of ");
      l.state.clear();
    }
    if (l.state.empty() && !l.states.empty()) l.state = l.states.front().name;
    // A fade authored into the scene would have no length to run by.
    if (!l.next.empty() && !l.findState(l.next)) l.next.clear();
  }
}

void Animator::update() {
  const float dt = static_cast<float>(engine().time().deltaTime);
  for (auto& l : layers) advance(l, dt);
}

void Animator::advance(AnimatorLayer& l, float dt) {
  l.time += dt;
  if (!l.next.empty()) {
    l.nextTime += dt;
    // A `next` set in the scene data arrives with fadeSeconds at 0 and so finishes on the first
    // update.
    l.transition = l.fadeSeconds > 0.0f ? std::min(1.0f, l.transition + dt / l.fadeSeconds) : 1.0f;
    if (l.transition >= 1.0f) {
      // Saved because enterState() zeroes both clocks. A 0.5 second fade with steps of 0.2 ends on
      // the third, and the new state goes on from 0.6.
      const float carried = l.nextTime;
      enterState(l, l.next);
      l.time = carried;
    }
    return;
  }
  const AnimatorState* s = l.findState(l.state);
  // A state with no `next`, or one already held, lets its time run on past its length.
  if (!s || s->loop || s->next.empty() || l.held || l.time < s->length) return;
  const std::string after = s->next;
  const int index = static_cast<int>(&l - layers.data());
  if (!l.findState(after)) {
    missing("next state \"" + after + "\" of \"" + s->name + "\" not found on layer " +
            std::to_string(index) + " of ");
    // Played once: hold the last pose without asking again every frame.
    l.held = true;
    return;
  }
  // exitDuration is a fraction of the finished state's length, whose clock keeps running during
  // the fade. With 0 the next state begins at time 0 and the overshoot is dropped.
  crossFade(after, index, s->exitDuration);
}

}  // namespace engine

ENGINE_COMPONENT(engine::Animator, "Animator") {
  using engine::Animator;
  t.field("layers", &Animator::layers)
      .field("integers", &Animator::integers)
      .field("bools", &Animator::bools)
      .field("bones", &Animator::bones)
      .field("applyRootMotion", &Animator::applyRootMotion);
  t.op("Play", &Animator::Play);
}
