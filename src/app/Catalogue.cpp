// `orv types` and `orv schema`: what the registered component types offer to
// scene files and input scripts, as text, as data and as a JSON Schema.

#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/Commands.h"
#include "engine/Reflection.h"

namespace orv {

namespace {

using Json = nlohmann::json;

// A kind without a case here reads as "none", so a kind added to `ArgKind` shows up that way until
// it gets its own word.
const char* kindWord(engine::ArgKind kind) {
  switch (kind) {
    case engine::ArgKind::Bool:
      return "bool";
    case engine::ArgKind::Int:
      return "integer";
    case engine::ArgKind::Float:
      return "number";
    case engine::ArgKind::Text:
      return "text";
    case engine::ArgKind::Object:
      return "object";
    default:
      return "none";
  }
}

// The defaults are read off a newly created component, so they are whatever its construction
// leaves in the fields. A type that throws on the way gives an empty object, and the catalogue
// still lists it; `printText` prints a default only where there is one.
Json defaultsOf(const engine::TypeInfo& type) {
  try {
    auto probe = type.create();
    return engine::writeFields(type.fields, probe.get());
  } catch (const std::exception&) {
    return Json::object();
  }
}

// Builds the one record of a type that the text, the JSON and the scene schema are all made from,
// so a change to its keys reaches `printText` and `componentSchema` alike.
Json describeType(const engine::TypeInfo& type) {
  Json fields = engine::describeFields(type.fields, defaultsOf(type))["fields"];
  Json ops = Json::array();
  for (auto& o : type.ops) {
    Json args = Json::array();
    for (size_t i = 0; i < o.args.size(); ++i) {
      std::string word = kindWord(o.args[i]);
      // Only the first argument can name its target type: an operation taking an object shows that
      // type's name in place of "object".
      if (i == 0 && o.argType) word = engine::referenceTargetName(*o.argType);
      args.push_back(word);
    }
    ops.push_back({{"name", o.name}, {"args", args}});
  }
  Json events = Json::array();
  // A scene event stays in "fields" and is named again in "events".
  for (auto& f : fields)
    if (f["value"]["kind"] == "scene event") events.push_back(f["name"]);
  return {{"name", type.name}, {"fields", fields}, {"operations", ops}, {"events", events}};
}

// "array of reference to WorldText", "integer", "name (idle, walk)".
std::string valueText(const Json& v) {
  // Recurses through "of" and "fields", so an array of three-number vectors reads "array of vector
  // of 3". `v` is const, and `[]` on a const Json needs the key to exist: each kind must come with
  // the keys its branch reads.
  const std::string kind = v.value("kind", "any");
  if (kind == "array") return "array of " + valueText(v["of"]);
  if (kind == "reference") return "reference to " + v["to"].get<std::string>();
  if (kind == "vector") return "vector of " + std::to_string(v["size"].get<int>());
  if (kind == "name") {
    std::string s = "name (";
    for (size_t i = 0; i < v["values"].size(); ++i)
      s += (i ? ", " : "") + v["values"][i].get<std::string>();
    return s + ")";
  }
  if (kind == "record") {
    std::string s = "record {";
    for (size_t i = 0; i < v["fields"].size(); ++i)
      s += (i ? ", " : "") + v["fields"][i]["name"].get<std::string>() + ": " +
           valueText(v["fields"][i]["value"]);
    return s + "}";
  }
  // The remaining kinds have no detail to add and stand for themselves, such as "rotation" or
  // "scene event".
  return kind;
}

// ---- the scene schema -------------------------------------------------------

// A number, within the field's range when it has one.
Json number(const Json& v) {
  // Either limit may be missing, and both are inclusive: a min of 0 alone gives {"type": "number",
  // "minimum": 0}.
  Json n = {{"type", "number"}};
  if (v.contains("min")) n["minimum"] = v["min"];
  if (v.contains("max")) n["maximum"] = v["max"];
  return n;
}

// Equal bounds fix the length: `numbers(3, 3)` takes exactly three items, `numbers(3, 4)` takes
// three or four.
Json numbers(int min, int max, const Json& item = {{"type", "number"}}) {
  return {{"type", "array"}, {"items", item}, {"minItems", min}, {"maxItems", max}};
}

// Follows the same kinds as `valueText`, so a new kind belongs in both. An integer must carry
// "min" and "max", while a number may lack them.
Json valueSchema(const Json& v) {
  const std::string kind = v.value("kind", "any");
  if (kind == "bool") return {{"type", "boolean"}};
  if (kind == "integer") return {{"type", "integer"}, {"minimum", v["min"]}, {"maximum", v["max"]}};
  if (kind == "number") return number(v);
  if (kind == "text") return {{"type", "string"}};
  // The size fixes the length, and the field's range applies to each item, not to the vector as a
  // whole.
  if (kind == "vector") return numbers(v["size"], v["size"], number(v));
  if (kind == "rotation") return numbers(3, 4);
  if (kind == "name") return {{"enum", v["values"]}};
  if (kind == "array") return {{"type", "array"}, {"items", valueSchema(v["of"])}};
  if (kind == "reference") return {{"type", {"string", "null"}}};
  if (kind == "scene event")
    return {
        {"oneOf",
         {{{"type", "null"}}, {{"type", "array"}, {"items", {{"$ref", "#/definitions/call"}}}}}}};
  if (kind == "record") {
    // State fields are left out of the properties, and with "additionalProperties" false a scene
    // that sets one is refused.
    Json props = Json::object();
    for (auto& f : v["fields"])
      if (!f["state"].get<bool>()) props[f["name"].get<std::string>()] = valueSchema(f["value"]);
    return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
  }
  // An empty schema accepts any value, so an unknown kind is let through rather than rejected.
  return Json::object();
}

// Takes a record from `describeType`. "enabled" and "comment" are allowed on every component
// beside its own fields; any other key, such as a misspelt field, fails the schema.
Json componentSchema(const Json& type) {
  Json props = {{"type", {{"const", type["name"]}}},
                {"enabled", {{"type", "boolean"}}},
                {"comment", Json::object()}};
  Json required = Json::array({"type"});
  for (auto& f : type["fields"]) {
    if (f["state"].get<bool>()) continue;  // scene files may not set it
    const std::string name = f["name"];
    Json s = valueSchema(f["value"]);
    // A required reference left empty is a problem `orv validate` reports.
    if (f["required"].get<bool>() && f["value"]["kind"] == "reference") {
      // Replaces the string-or-null form of `valueSchema`, so that null no longer fits, and the
      // key itself becomes mandatory.
      s = {{"type", "string"}};
      required.push_back(name);
    }
    // Set after the swap above, which would otherwise drop it.
    s["description"] = valueText(f["value"]);
    props[name] = std::move(s);
  }
  return {{"type", "object"},
          {"properties", props},
          {"required", required},
          {"additionalProperties", false}};
}

// The definitions refer to each other by name: an entry is an include or an object, an object
// holds components and, through "children", further entries to any depth. Scene event fields lead
// to "call".
Json sceneSchema() {
  Json defs = Json::object();
  Json names = Json::array(), dispatch = Json::array();
  // These two are accepted even if no registered type declares them. The set keeps each name once,
  // though several types may share an operation.
  std::set<std::string> ops = {"SetActive", "SetEnabled"};
  for (const engine::TypeInfo* t : engine::TypeRegistry::instance().all()) {
    const Json type = describeType(*t);
    names.push_back(t->name);
    defs["type." + t->name] = componentSchema(type);
    // Only the branch whose "type" matches puts its "then" to work; the others pass. A component
    // without "type" would match every "if", which is why "component" requires it.
    dispatch.push_back({{"if", {{"properties", {{"type", {{"const", t->name}}}}}}},
                        {"then", {{"$ref", "#/definitions/type." + t->name}}}});
    // A call has a single "arg", so operations with two or more arguments are not offered.
    for (auto& o : t->ops)
      if (o.args.size() <= 1) ops.insert(o.name);
  }
  const Json vec3 = numbers(3, 3);
  // The presence of "include" decides the branch. An entry with both "include" and "name" is held
  // to the include form and fails there on "name".
  defs["entry"] = {{"if", {{"type", "object"}, {"required", {"include"}}}},
                   {"then", {{"$ref", "#/definitions/include"}}},
                   {"else", {{"$ref", "#/definitions/object"}}}};
  // The pattern allows names joined by single slashes and no dots: "parts/door" passes, "../door",
  // "/door" and "door.json" do not.
  defs["include"] = {
      {"type", "object"},
      {"properties",
       {{"include", {{"type", "string"}, {"pattern", "^[A-Za-z0-9_ -]+(/[A-Za-z0-9_ -]+)*$"}}},
        {"comment", Json::object()}}},
      {"required", {"include"}},
      {"additionalProperties", false}};
  defs["object"] = {
      {"type", "object"},
      {"properties",
       {{"name", {{"type", "string"}, {"minLength", 1}, {"pattern", "^[^/:]+$"}}},
        {"tag", {{"type", "string"}}},
        {"active", {{"type", "boolean"}}},
        {"position", vec3},
        {"rotation", numbers(3, 4)},
        {"scale", vec3},
        {"components", {{"type", "array"}, {"items", {{"$ref", "#/definitions/component"}}}}},
        {"children", {{"type", "array"}, {"items", {{"$ref", "#/definitions/entry"}}}}},
        {"comment", Json::object()}}},
      {"required", {"name"}},
      {"additionalProperties", false}};
  // The enum refuses an unknown type, which no branch of `dispatch` would catch.
  defs["component"] = {{"type", "object"},
                       {"properties", {{"type", {{"enum", names}}}}},
                       {"required", {"type"}},
                       {"allOf", dispatch}};
  // The operation is checked against the names of all types together, so one that the target's
  // components lack still passes here. The argument is a single plain value, never a list or
  // object.
  defs["call"] = {{"type", "object"},
                  {"properties",
                   {{"target", {{"type", {"string", "null"}}}},
                    {"op", {{"enum", Json(ops)}}},
                    {"arg", {{"type", {"boolean", "number", "string", "null"}}}},
                    {"comment", Json::object()}}},
                  {"required", {"op"}},
                  {"additionalProperties", false}};
  // The definitions sit at the root because every "$ref" starts with "#/definitions/".
  return {
      {"$schema", "http://json-schema.org/draft-07/schema#"},
      {"title", "ORV scene file"},
      {"description", "A scene file, or a part that scenes include (written without comments)."},
      {"type", "object"},
      {"properties",
       {{"objects", {{"type", "array"}, {"items", {{"$ref", "#/definitions/entry"}}}}},
        {"name", {{"type", "string"}}},
        {"comment", Json::object()}}},
      {"required", {"objects"}},
      {"additionalProperties", false},
      {"definitions", defs}};
}

void printText(const Json& types) {
  for (auto& t : types) {
    std::printf("%s\n", t["name"].get<std::string>().c_str());
    for (auto& f : t["fields"]) {
      std::string line = "  field " + f["name"].get<std::string>() + ": " + valueText(f["value"]);
      // State wins over required: a field with both marks is shown only as read-only.
      if (f["state"].get<bool>())
        line += " (run-time state, read-only)";
      else if (f["required"].get<bool>())
        line += " (required)";
      else
        line += " (optional)";
      if (f.contains("default") && f["value"]["kind"] != "scene event")
        line += ", default " + f["default"].dump();
      std::printf("%s\n", line.c_str());
    }
    for (auto& o : t["operations"]) {
      std::string args;
      for (auto& a : o["args"]) args += (args.empty() ? "" : ", ") + a.get<std::string>();
      std::printf("  operation %s(%s)\n", o["name"].get<std::string>().c_str(), args.c_str());
    }
    for (auto& e : t["events"]) std::printf("  scene event %s\n", e.get<std::string>().c_str());
  }
}

}  // namespace

int runTypes(bool json) {
  Json types = Json::array();
  for (const engine::TypeInfo* t : engine::TypeRegistry::instance().all())
    types.push_back(describeType(*t));
  if (json)
    std::printf("%s\n", Json({{"types", types}}).dump(2).c_str());
  else
    printText(types);
  return kExitOk;
}

int runSchema() {
  std::printf("%s\n", sceneSchema().dump(2).c_str());
  return kExitOk;
}

}  // namespace orv
