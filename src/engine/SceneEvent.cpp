/*
 * Runs an event's wired calls and code listeners, and carries the calls between scene data and
 * memory. Reading only clears the old calls and hands the JSON to the reader's bindEvent, since
 * targets can be looked up only once the scene is built. Writing and remapping then work on the
 * bound calls; listeners take no part in either.
 */
#include "engine/SceneEvent.h"

#include "engine/Engine.h"
#include "engine/Reflection.h"

namespace engine {

void SceneEvent::invoke() const {
  // Copies: a call may rewire or destroy the event's owner.
  auto calls = calls_;
  // Copied before the first call runs, so a listener that a call adds or removes makes a
  // difference only at the next invoke.
  auto listeners = listeners_;
  Engine* engine = Engine::current();
  for (auto& call : calls) {
    Object* target = call.target.get();
    if (!target || !call.invoke) continue;  // destroyed targets are skipped
    auto* where = dynamic_cast<Component*>(target);
    auto run = [&] { call.invoke(*target, call.arg); };
    if (engine)
      engine->guard(where, ("event call " + call.op).c_str(), run);
    else
      run();
  }
  for (auto& [id, fn] : listeners) {
    if (engine)
      engine->guard(nullptr, "event listener", fn);
    else
      fn();
  }
}

int SceneEvent::addListener(std::function<void()> fn) {
  // Ids count up from 1 and are not reused after a removal, so an old id cannot hit a later
  // listener.
  listeners_.emplace_back(nextListener_, std::move(fn));
  return nextListener_++;
}

void SceneEvent::removeListener(int id) {
  std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void Codec<SceneEvent>::read(JsonValue j, SceneEvent& e, FieldReader& r) {
  // The calls are scene data; listeners added by code stay.
  e.calls().clear();
  if (j.is_null()) return;
  if (!j.is_array()) return r.error("expected an array of calls, got " + jsonTypeName(j));
  r.bindEvent(e, j);
}

namespace {
Json valueToJson(const Value& v) {
  switch (kindOf(v)) {
    case ArgKind::Bool:
      return std::get<bool>(v);
    case ArgKind::Int:
      return std::get<int>(v);
    case ArgKind::Float:
      return std::get<float>(v);
    case ArgKind::Text:
      return std::get<std::string>(v);
    case ArgKind::Object:
      return pathOf(liveTarget(v));
    default:
      return nullptr;
  }
}
}  // namespace

Json Codec<SceneEvent>::write(const SceneEvent& e) {
  Json a = Json::array();
  for (auto& c : e.calls()) {
    // A call whose target is gone is still written, with null as its target.
    Json call = {{"target", c.target ? Json(pathOf(c.target.get())) : Json(nullptr)}, {"op", c.op}};
    if (kindOf(c.arg) != ArgKind::None) call["arg"] = valueToJson(c.arg);
    a.push_back(std::move(call));
  }
  return a;
}

void Codec<SceneEvent>::remap(SceneEvent& e, const RefRemap& m) {
  for (auto& c : e.calls()) {
    if (Object* t = c.target.get()) c.target.reset(m(t));
    // The argument may be a reference as well and has to follow the target into the clone; empty
    // references are left alone.
    if (auto* r = std::get_if<Ref<Object>>(&c.arg))
      if (Object* t = r->get()) r->reset(m(t));
  }
}

}  // namespace engine
