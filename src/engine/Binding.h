#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/JsonText.h"
#include "engine/Ref.h"
#include "engine/SceneEvent.h"
#include "engine/Value.h"

namespace engine {

class Component;
class Engine;
class SceneObject;

// An operation bound on a live target, the way a scene event call binds one.
struct BoundOp {
  Object* target = nullptr;        // what `invoke` runs on
  Component* component = nullptr;  // the component that runs it; null for SetActive
  std::string op;
  ArgKind arg = ArgKind::None;
  const std::type_info* argType = nullptr;  // component type of an object argument
  std::function<void(Object&, const Value&)> invoke;
  // Every argument kind (empty for none); more than one only from scripts.
  std::vector<ArgKind> args;
  std::function<void(Object&, const std::vector<Value>&)> invokeAll;
};

// A scene object target offers its built-in SetActive(bool), else the
// operation of its first component that has one by that name; a component
// target offers its built-in SetEnabled(bool), else its own operation.
// Among same-named operations, `authored` (the kind of the argument the
// caller has, None for none) picks the one that takes it.
// Returns false with `error` set when there is none.
bool bindOperation(Object& target, const std::string& op, BoundOp& out, std::string& error,
                   ArgKind authored = ArgKind::None);

// Finds a call's target, or an object argument, by the path scene data
// writes ("Root/Child" or "Root/Child:Type"); null with `why` set.
using PathLookup = std::function<Object*(const std::string& path, std::string& why)>;

// "Root/Child" or "Root/Child:Type" as scene data writes it, the object
// found by `find` (a path inside one scene): the object, or its first
// component of Type. Null with `why` set.
Object* lookupScenePath(const std::string& path,
                        const std::function<SceneObject*(std::string_view)>& find,
                        std::string& why);

// Binds one call of a scene event as scene data writes it (`target`, `op`,
// `arg`; no target is `owner`, the object whose component has the event).
// Each problem goes to `problem`; returns false when the call cannot be
// bound. An unknown key is a problem, but the call still binds.
bool bindSceneCall(JsonValue call, SceneObject& owner, const PathLookup& lookup,
                   SceneEvent::Call& out, const std::function<void(const std::string&)>& problem);

// Reads a constant argument written as text: true/false, a decimal integer,
// a finite number, or the text itself. Object arguments are paths and need a
// lookup, so they are refused here. Returns false with `error` set.
bool parseArgText(ArgKind kind, const std::string& text, Value& out, std::string& error);

// Finds a live object or component by path: "Root/Child", "Root/Child:Type"
// (a component of that type), optionally led by "Scene:" to pick one loaded
// scene. Without a scene, loaded scenes are searched in load order, then the
// scene of objects kept across loads. Returns null with `error` set.
Object* findByPath(const Engine& engine, const std::string& path, std::string& error);

}  // namespace engine
