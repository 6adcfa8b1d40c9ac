/*
 * Turns names, JSON and text into things that can be run: an operation name on a live object
 * becomes a BoundOp, a scene event's JSON becomes a SceneEvent::Call, and a path becomes an object
 * or component pointer. bindSceneCall finds the target through the caller's lookup, passes it to
 * bindOperation with the kind of the authored argument, then checks that argument against the kind
 * the chosen operation declares. parseArgText makes similar checks on plain text, and findByPath
 * searches the whole engine rather than one scene. Failures come back as false or null with a
 * message.
 */
#include "engine/Binding.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/Charconv.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"

namespace engine {

// The built-in names are tested before the registered operations, so a component operation called
// SetActive cannot be reached through its scene object, nor one called SetEnabled through its
// component.
bool bindOperation(Object& target, const std::string& op, BoundOp& out, std::string& error,
                   ArgKind authored) {
  // Clears whatever an earlier binding left in a reused `out`. After a failure `op`, and for a
  // component target also the pointers, are already set, so only the return value tells whether
  // the result can be used.
  out = {};
  out.op = op;
  if (auto* so = dynamic_cast<SceneObject*>(&target)) {
    if (op == "SetActive") {
      out.target = so;
      out.arg = ArgKind::Bool;
      // The cast holds because `target` is this same scene object. std::get throws if the value is
      // not a bool, so callers must pass a value of the kind in `arg`.
      out.invoke = [](Object& o, const Value& v) {
        static_cast<SceneObject&>(o).setActive(std::get<bool>(v));
      };
      out.args = {ArgKind::Bool};
      // Captures a copy of `invoke`, not a reference into `out`, so it still works after the
      // BoundOp is copied, moved or reset.
      out.invokeAll = [inv = out.invoke](Object& o, const std::vector<Value>& v) {
        inv(o, v.at(0));
      };
      return true;
    }
    // Components are tried in list order and the search ends at the first living one for which
    // findOp returns something; later components are not compared with it.
    for (auto& c : so->components()) {
      if (!c->alive()) continue;
      if (const OpInfo* info = c->type().findOp(op, authored)) {
        // A registered operation runs on the component, not on the scene object that was named, so
        // both pointers go to the component.
        out.target = out.component = c.get();
        out.arg = info->arg;
        out.argType = info->argType;
        out.invoke = info->invoke;
        out.args = info->args;
        out.invokeAll = info->invokeAll;
        return true;
      }
    }
    error = "no component of \"" + so->path() + "\" has an operation " + op;
    return false;
  }
  if (auto* comp = dynamic_cast<Component*>(&target)) {
    out.target = out.component = comp;
    if (op == "SetEnabled") {
      out.arg = ArgKind::Bool;
      out.invoke = [](Object& o, const Value& v) {
        static_cast<Component&>(o).setEnabled(std::get<bool>(v));
      };
      out.args = {ArgKind::Bool};
      out.invokeAll = [inv = out.invoke](Object& o, const std::vector<Value>& v) {
        inv(o, v.at(0));
      };
      return true;
    }
    if (const OpInfo* info = comp->type().findOp(op, authored)) {
      out.arg = info->arg;
      out.argType = info->argType;
      out.invoke = info->invoke;
      out.args = info->args;
      out.invokeAll = info->invokeAll;
      return true;
    }
    error = comp->typeName() + " has no operation " + op;
    return false;
  }
  // Reached when the target is neither a scene object nor a component.
  error = "unresolved call target";
  return false;
}

// Splits at the last colon: "Root/Child:Door" looks for "Root/Child" and then its component Door,
// while "A:B:Door" looks for an object "A:B". With no colon, or nothing after it, the object
// itself is returned.
Object* lookupScenePath(const std::string& path,
                        const std::function<SceneObject*(std::string_view)>& find,
                        std::string& why) {
  std::string objPath = path, typeName;
  if (auto colon = path.rfind(':'); colon != std::string::npos) {
    objPath = path.substr(0, colon);
    typeName = path.substr(colon + 1);
  }
  SceneObject* o = find(objPath);
  if (!o) {
    why = "unresolved reference \"" + path + "\"";
    return nullptr;
  }
  if (typeName.empty()) return o;
  if (Component* c = o->findComponent(typeName)) return c;
  why = "\"" + objPath + "\" has no component " + typeName;
  return nullptr;
}

bool bindSceneCall(JsonValue j, SceneObject& owner, const PathLookup& lookup, SceneEvent::Call& out,
                   const std::function<void(const std::string&)>& problem) {
  auto fail = [&](const std::string& message) {
    problem(message);
    return false;
  };
  if (!j.is_object()) return fail("a call is an object with \"target\" and \"op\"");
  // Runs before the later refusals, so an unknown key is reported even if the call then fails. A
  // misspelt "target" is reported here and the call goes on with `owner`, as if no target were
  // given.
  for (const auto& [k, v] : j.items())
    if (k != "target" && k != "op" && k != "arg" && k != "comment")
      problem("unknown key \"" + std::string(k) + "\"");
  const JsonValue opValue = j.find("op");
  if (!opValue.is_string()) return fail("a call needs an \"op\"");
  const std::string op(opValue.string());
  const JsonValue targetValue = j.find("target");
  Object* target = nullptr;
  if (targetValue.is_null()) {
    // The event's own object, as it is: its path may be shared by a sibling.
    target = &owner;
  } else if (!targetValue.is_string()) {
    return fail("\"target\" must be an object path");
  } else {
    std::string why;
    target = lookup(std::string(targetValue.string()), why);
    if (!target) return fail(why);
  }
  // What the authored argument looks like picks among same-named operations.
  const JsonValue a = j.find("arg");
  // An explicit null counts as no argument.
  const bool hasArg = !a.is_null();
  // Integers are tested before numbers in general, so 3 is Int and 3.5 is Float. Whatever is left
  // becomes Text, object paths included, as they are strings too; the switch below does the strict
  // check.
  ArgKind authored = ArgKind::None;
  if (hasArg)
    authored = a.is_boolean()          ? ArgKind::Bool
               : a.is_number_integer() ? ArgKind::Int
               : a.is_number()         ? ArgKind::Float
                                       : ArgKind::Text;
  BoundOp bound;
  std::string why;
  if (!bindOperation(*target, op, bound, why, authored))
    return fail(why.empty() ? "operation " + op + " has no target" : why);
  if (bound.args.size() > 1)
    return fail("operation " + op + " takes " + std::to_string(bound.args.size()) +
                " arguments; a scene event call passes at most one");
  SceneEvent::Call call;
  call.op = op;
  // For an operation found on a component of the named object this is the component, so the call
  // does not search for it again.
  call.target.reset(bound.target);
  call.invoke = bound.invoke;
  // From here the declared kind decides, not the authored one: 3 given to a Float operation is
  // stored as a float, while 3.5 given to an Int operation is refused.
  const ArgKind kind = bound.arg;

  if (kind == ArgKind::None) {
    if (hasArg) return fail("operation " + op + " takes no argument");
  } else {
    if (!hasArg)
      return fail(std::string("operation ") + op + " takes " + argKindName(kind) + " argument");
    switch (kind) {
      case ArgKind::Bool:
        if (!a.is_boolean()) return fail("operation " + op + " takes a bool argument");
        call.arg = a.boolean();
        break;
      case ArgKind::Int:
        if (!a.is_number_integer()) return fail("operation " + op + " takes an int argument");
        // Each signedness is compared through its own accessor, so a huge unsigned value cannot
        // wrap into range. With a 32-bit int, 3000000000 is refused; what passes fits, so the
        // signed read below is exact.
        if (a.is_number_unsigned() ? !std::in_range<int>(a.unsignedInteger())
                                   : !std::in_range<int>(a.integer()))
          return fail("operation " + op + ": integer argument out of range");
        call.arg = static_cast<int>(a.integer());
        break;
      case ArgKind::Float:
        if (!a.is_number()) return fail("operation " + op + " takes a float argument");
        // Tested as a double before narrowing: 4e38 is finite here but above the largest float,
        // about 3.4e38.
        if (!std::isfinite(a.number()) ||
            std::fabs(a.number()) > double(std::numeric_limits<float>::max()))
          return fail("operation " + op + " takes a finite float argument, got " + a.dump());
        call.arg = a.asFloat();
        break;
      case ArgKind::Text:
        if (!a.is_string()) return fail("operation " + op + " takes a text argument");
        call.arg = std::string(a.string());
        break;
      case ArgKind::Object: {
        if (!a.is_string()) return fail("operation " + op + " takes an object path argument");
        Object* o = lookup(std::string(a.string()), why);
        if (!o) return fail(why);
        call.arg = Ref<Object>(o);
        break;
      }
      default:
        break;
    }
  }
  // Assigned only once everything has passed, so a refused call leaves `out` as the caller had it.
  out = std::move(call);
  return true;
}

// `out` is written only on success. The number cases demand that parsing ends exactly at `last`,
// which refuses "12abc" and "12 " although both begin with a valid number.
bool parseArgText(ArgKind kind, const std::string& text, Value& out, std::string& error) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  switch (kind) {
    case ArgKind::None:
      error = "takes no argument";
      return false;
    case ArgKind::Bool:
      if (text == "true" || text == "false") {
        out = text == "true";
        return true;
      }
      error = "expected true or false, got \"" + text + "\"";
      return false;
    case ArgKind::Int: {
      int v = 0;
      auto [end, ec] = std::from_chars(first, last, v);
      // Tested first because an overflow has its own message: "99999999999" is out of range, not
      // malformed.
      if (ec == std::errc::result_out_of_range) {
        error = "integer out of range: \"" + text + "\"";
        return false;
      }
      if (text.empty() || ec != std::errc() || end != last) {
        error = "expected an integer, got \"" + text + "\"";
        return false;
      }
      out = v;
      return true;
    }
    case ArgKind::Float: {
      double v = 0;
      auto [end, ec] = fromChars(first, last, v);
      // from_chars accepts "inf" and "nan", so isfinite has to turn them away. Overflow has no
      // message of its own here: "1e999" and "1e39" are both refused as not finite numbers.
      if (text.empty() || ec != std::errc() || end != last || !std::isfinite(v) ||
          std::fabs(v) > std::numeric_limits<float>::max()) {
        error = "expected a finite number, got \"" + text + "\"";
        return false;
      }
      out = static_cast<float>(v);
      return true;
    }
    case ArgKind::Text:
      out = text;
      return true;
    case ArgKind::Object:
      error = "an object argument is a path to look up";
      return false;
  }
  error = "unknown argument kind";
  return false;
}

namespace {

// Keeps empty parts, so the result has one part more than the path has colons: "" gives one empty
// part, "A:" gives "A" and "".
std::vector<std::string> splitColons(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t colon = path.find(':', start);
    parts.push_back(
        path.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) return parts;
    start = colon + 1;
  }
}

// An empty path finds nothing. With a scene only that scene is searched; with null the engine is
// asked.
SceneObject* findObjectIn(const Engine& engine, const Scene* scene, const std::string& path) {
  if (path.empty()) return nullptr;
  if (scene) return scene->find(path);
  return engine.findObject(path);
}

Object* pickComponent(SceneObject& object, const std::string& typeName, std::string& error) {
  if (Component* c = object.findComponent(typeName)) return c;
  error = "\"" + object.path() + "\" has no component " + typeName;
  return nullptr;
}

}  // namespace

// The number of colons selects the reading: none is a path, one is ambiguous, two is scene, path
// and type. Unlike in lookupScenePath, every colon separates, so "A:B:Door" means object B in
// scene A.
Object* findByPath(const Engine& engine, const std::string& path, std::string& error) {
  const auto parts = splitColons(path);
  auto noObject = [&](const std::string& p) -> Object* {
    error = "no object \"" + p + "\"";
    return nullptr;
  };
  if (parts.size() == 1) {
    if (SceneObject* o = findObjectIn(engine, nullptr, path)) return o;
    return noObject(path);
  }
  if (parts.size() == 2) {
    // "Path:Type" as in scene files, else "Scene:Path".
    const bool isType = TypeRegistry::instance().find(parts[1]) != nullptr;
    // The type reading comes first and is final once its object exists: a missing component is
    // then an error, and the scene reading is not tried. If Door is a registered type, "Main:Door"
    // means scene Main only when no object Main is found.
    if (isType) {
      if (SceneObject* o = findObjectIn(engine, nullptr, parts[0]))
        return pickComponent(*o, parts[1], error);
    }
    if (const Scene* scene = engine.findScene(parts[0])) {
      if (SceneObject* o = findObjectIn(engine, scene, parts[1])) return o;
      // When the second part is also a type name, control falls through, so the error names the
      // object missing from the type reading.
      if (!isType) {
        error = "no object \"" + parts[1] + "\" in scene " + parts[0];
        return nullptr;
      }
    }
    if (isType) return noObject(parts[0]);
    error =
        "no object \"" + parts[0] + "\" with a component " + parts[1] + " (no such component type)";
    return nullptr;
  }
  if (parts.size() == 3) {
    const Scene* scene = engine.findScene(parts[0]);
    if (!scene) {
      error = "no loaded scene " + parts[0];
      return nullptr;
    }
    SceneObject* o = findObjectIn(engine, scene, parts[1]);
    if (!o) {
      error = "no object \"" + parts[1] + "\" in scene " + parts[0];
      return nullptr;
    }
    return pickComponent(*o, parts[2], error);
  }
  // Four or more parts end here, since splitColons returns at least one.
  error = "bad object path \"" + path + "\"";
  return nullptr;
}

}  // namespace engine
