/*
 * Checks a JSON value against a schema and strips comments from JSON text. schemaProblem starts a
 * Checker at the path "$", and check then walks schema and value together, calling itself for
 * references, properties, items and combined schemas. An empty string means that the value
 * conforms; any other result is passed up at once, except in oneOf and if, which use it to choose.
 * The path grows on the way down, so a message can point to a place such as $.objects[2].name.
 */
#include "support/JsonSchema.h"

#include <regex>
#include <set>

namespace testing_support {

namespace {

using Json = nlohmann::json;

bool hasType(const Json& v, const std::string& t) {
  if (t == "null") return v.is_null();
  if (t == "boolean") return v.is_boolean();
  if (t == "integer") return v.is_number_integer();
  if (t == "number") return v.is_number();
  if (t == "string") return v.is_string();
  if (t == "array") return v.is_array();
  if (t == "object") return v.is_object();
  // An unknown type name matches nothing, so the value is rejected.
  return false;
}

class Checker {
 public:
  explicit Checker(const Json& root) : root_(root) {}

  std::string check(const Json& s, const Json& v, const std::string& at) const {
    static const std::set<std::string> known = {
        "$schema",   "title",    "description", "definitions", "type",
        "enum",      "const",    "properties",  "required",    "additionalProperties",
        "items",     "minItems", "maxItems",    "minimum",     "maximum",
        "minLength", "pattern",  "allOf",       "oneOf",       "if",
        "then",      "else",     "$ref"};
    // This also turns down the plain true and false that draft 7 accepts as schemas.
    if (!s.is_object()) return at + ": the schema is not an object";
    for (auto& [k, x] : s.items())
      if (!known.count(k)) return at + ": unknown schema keyword " + k;
    if (s.contains("$ref")) {
      // Only references into the root's definitions resolve: "#/definitions/vec" looks up "vec".
      // Keywords beside the reference still apply afterwards. A definition may refer to itself if
      // it steps into a child value on the way; otherwise the recursion would not end.
      const std::string ref = s["$ref"];
      const std::string prefix = "#/definitions/";
      if (!ref.starts_with(prefix) || !root_["definitions"].contains(ref.substr(prefix.size())))
        return at + ": unresolved $ref " + ref;
      if (auto p = check(root_["definitions"][ref.substr(prefix.size())], v, at); !p.empty())
        return p;
    }
    if (s.contains("type")) {
      bool ok = false;
      // A list of types is satisfied by any one of them.
      if (s["type"].is_array())
        for (auto& t : s["type"]) ok |= hasType(v, t);
      else
        ok = hasType(v, s["type"]);
      if (!ok) return at + ": expected " + s["type"].dump() + ", got " + v.dump();
    }
    if (s.contains("enum")) {
      bool ok = false;
      for (auto& e : s["enum"]) ok |= e == v;
      if (!ok) return at + ": " + v.dump() + " is not one of the allowed values";
    }
    if (s.contains("const") && s["const"] != v) return at + ": expected " + s["const"].dump();
    if (v.is_object()) {
      if (s.contains("required"))
        for (auto& r : s["required"])
          if (!v.contains(r.get<std::string>())) return at + ": missing " + r.get<std::string>();
      for (auto& [k, x] : v.items()) {
        // A listed key is checked against its own schema. An unlisted one passes unless
        // additionalProperties is exactly false.
        if (s.contains("properties") && s["properties"].contains(k)) {
          if (auto p = check(s["properties"][k], x, at + "." + k); !p.empty()) return p;
        } else if (s.contains("additionalProperties") && s["additionalProperties"] == false) {
          return at + ": unexpected key " + k;
        }
      }
    }
    if (v.is_array()) {
      if (s.contains("minItems") && v.size() < s["minItems"].get<size_t>())
        return at + ": too few items";
      if (s.contains("maxItems") && v.size() > s["maxItems"].get<size_t>())
        return at + ": too many items";
      if (s.contains("items"))
        for (size_t i = 0; i < v.size(); ++i)
          if (auto p = check(s["items"], v[i], at + "[" + std::to_string(i) + "]"); !p.empty())
            return p;
    }
    if (v.is_number()) {
      // Both limits are inclusive and compared as doubles, so an integer value can meet a
      // fractional bound.
      if (s.contains("minimum") && v.get<double>() < s["minimum"].get<double>())
        return at + ": below the minimum";
      if (s.contains("maximum") && v.get<double>() > s["maximum"].get<double>())
        return at + ": above the maximum";
    }
    if (v.is_string()) {
      const auto text = v.get<std::string>();
      if (s.contains("minLength") && text.size() < s["minLength"].get<size_t>())
        return at + ": too short";
      // The search accepts a match anywhere in the text: the pattern "b" fits "abc", and "^b$"
      // does not.
      if (s.contains("pattern") &&
          !std::regex_search(text, std::regex(s["pattern"].get<std::string>())))
        return at + ": \"" + text + "\" does not match " + s["pattern"].get<std::string>();
    }
    if (s.contains("allOf"))
      for (auto& sub : s["allOf"])
        if (auto p = check(sub, v, at); !p.empty()) return p;
    if (s.contains("oneOf")) {
      // Exactly one alternative may fit. If none does, the problem found in the last one is
      // reported, so the order of the alternatives decides which message appears.
      int matches = 0;
      std::string last;
      for (auto& sub : s["oneOf"]) {
        auto p = check(sub, v, at);
        if (p.empty())
          ++matches;
        else
          last = p;
      }
      if (matches != 1) return matches == 0 ? last : at + ": matches more than one alternative";
    }
    if (s.contains("if")) {
      // A failed condition is no problem in itself; it only selects the else branch, and its
      // message is dropped. An absent branch demands nothing.
      const bool holds = check(s["if"], v, at).empty();
      const char* branch = holds ? "then" : "else";
      if (s.contains(branch))
        if (auto p = check(s[branch], v, at); !p.empty()) return p;
    }
    return "";
  }

 private:
  // Held by reference for looking up definitions, so the root schema must outlive the Checker.
  const Json& root_;
};

}  // namespace

std::string schemaProblem(const Json& schema, const Json& value) {
  return Checker(schema).check(schema, value, "$");
}

std::string withoutComments(const std::string& text) {
  std::string out;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      out += c;
      // A backslash takes the next character along, so an escaped quote does not end the string.
      if (c == '\\' && i + 1 < text.size())
        out += text[++i];
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
      out += c;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      // The skipping loop stopped at the line break, or at the end of the text; writing a break
      // keeps the next line separate.
      out += '\n';
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      i += 2;
      while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) ++i;
      ++i;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace testing_support
