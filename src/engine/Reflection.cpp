/*
 * Moves component data between JSON and C++ fields, and finds component types by name or by C++
 * type. Data enters at readFields(), which matches each key to a FieldInfo and hands the value to
 * that field's own read function; problems are reported to the FieldReader passed along with it.
 * limitRange() wraps such a function in a bounds check. TypeRegistry owns the TypeInfo records,
 * and its lookups hand out pointers to them, null when nothing matches.
 */
#include "engine/Reflection.h"

#include <cxxabi.h>

#include <cstdlib>
#include <glm/gtx/euler_angles.hpp>
#include <sstream>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/SceneEvent.h"

namespace engine {

// ---- references -------------------------------------------------------------

std::string RefSite::describe() const {
  std::string s = objectPath.empty() ? std::string("?") : objectPath;
  if (!component.empty()) s += ": " + component;
  if (!field.empty()) s += ": " + field;
  return s;
}

void throwMissingReference(const RefSite* site, const char* typeName) {
  // A recorded site names the exact field in the data; without one, the C++ type is all there is
  // to report.
  if (site) throw MissingReference("missing reference " + site->describe());
  std::string type = typeName ? typeName : "?";
  int status = -1;
  if (char* plain = abi::__cxa_demangle(type.c_str(), nullptr, nullptr, &status)) {
    if (status == 0) type = plain;
    // The demangler allocates its result with malloc, so it is released with free, not delete.
    std::free(plain);
  }
  throw MissingReference("missing reference to a " + type + " (held by code, not scene data)");
}

// ---- values -----------------------------------------------------------------

const char* argKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "no";
    case ArgKind::Bool:
      return "a bool";
    case ArgKind::Int:
      return "an int";
    case ArgKind::Float:
      return "a float";
    case ArgKind::Text:
      return "a text";
    case ArgKind::Object:
      return "an object";
  }
  return "?";
}

ArgKind kindOf(const Value& v) {
  // The cases are positions in the variant, so reordering the alternatives of Value would change
  // the kinds reported here without a compile error.
  switch (v.index()) {
    case 1:
      return ArgKind::Bool;
    case 2:
      return ArgKind::Int;
    case 3:
      return ArgKind::Float;
    case 4:
      return ArgKind::Text;
    case 5:
      return ArgKind::Object;
    default:
      return ArgKind::None;
  }
}

// Null has two causes here: the value holds no reference, or its target is gone.
Object* liveTarget(const Value& v) {
  if (auto* r = std::get_if<Ref<Object>>(&v)) return r->get();
  return nullptr;
}

// A component stands for the object it sits on.
SceneObject* asSceneObject(Object* o) {
  if (!o) return nullptr;
  if (auto* so = dynamic_cast<SceneObject*>(o)) return so;
  if (auto* c = dynamic_cast<Component*>(o)) return &c->object();
  return nullptr;
}

std::string pathOf(const Object* target) {
  if (!target) return {};
  if (auto* so = dynamic_cast<const SceneObject*>(target)) return so->path();
  if (auto* c = dynamic_cast<const Component*>(target))
    return c->object().path() + ":" + c->typeName();
  return {};
}

std::string jsonTypeName(JsonValue j) {
  switch (j.kind()) {
    case FlatJson::Kind::Null:
      return "null";
    case FlatJson::Kind::Boolean:
      return "a boolean";
    case FlatJson::Kind::Integer:
    case FlatJson::Kind::Unsigned:
      return "an integer";
    case FlatJson::Kind::Float:
      return "a number";
    case FlatJson::Kind::String:
      return "a text";
    case FlatJson::Kind::Array:
      return "an array";
    case FlatJson::Kind::Object:
      return "an object";
  }
  return "an unknown value";
}

// Elements before a bad one are already in `out` when this returns false, so callers read into a
// scratch array and copy on success, as the rotation codec does.
bool readFloats(JsonValue j, float* out, size_t n, FieldReader& r) {
  if (!j.is_array() || j.size() != n) {
    r.error("expected an array of " + std::to_string(n) + " numbers, got " + jsonTypeName(j));
    return false;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) {
      r.error("expected an array of " + std::to_string(n) + " numbers");
      return false;
    }
    out[i] = j[i].asFloat();
    // A number such as 1e39 fits a double but not a float, so the check comes after the
    // conversion.
    if (!std::isfinite(out[i])) {
      r.error("expected finite numbers");
      return false;
    }
  }
  return true;
}

glm::quat eulerDegrees(glm::vec3 deg) {
  // Yaw about Y, then pitch about X, then roll about Z, as a character turns.
  const glm::vec3 rad = glm::radians(deg);
  // A quaternion product applies its right factor to a vector first, so this order means turns
  // about the object's own, already turned axes. toEulerDegrees() extracts in the same Y, X, Z
  // order; change both together.
  return glm::normalize(glm::angleAxis(rad.y, glm::vec3(0, 1, 0)) *
                        glm::angleAxis(rad.x, glm::vec3(1, 0, 0)) *
                        glm::angleAxis(rad.z, glm::vec3(0, 0, 1)));
}

// Replaces the field's read and describe functions with wrappers that call the old ones, so both
// must be set beforehand. Limiting a field twice enforces both ranges, but the description shows
// the later one.
void limitRange(FieldInfo& field, double lo, double hi) {
  field.read = [read = std::move(field.read), lo, hi](void* o, JsonValue j, FieldReader& r) {
    // Kinds are the codec's to check; only numbers are bounded here.
    auto inRange = [&](JsonValue n) {
      return !n.is_number() || (n.number() >= lo && n.number() <= hi);
    };
    bool ok = inRange(j);
    // Elements are checked one level deep. With limits 0 and 1, [0.5, 2] is refused whole and the
    // target is left untouched, because the wrapped read is not reached.
    if (j.is_array())
      for (size_t i = 0; i < j.size(); ++i) ok = ok && inRange(j[i]);
    if (!ok) {
      std::ostringstream text;
      text << "must be from " << lo << " to " << hi << ", got " << j.dump();
      return r.error(text.str());
    }
    read(o, j, r);
  };
  field.describe = [describe = std::move(field.describe), lo, hi] {
    Json d = describe();
    d["min"] = lo;
    d["max"] = hi;
    return d;
  };
}

glm::vec3 toEulerDegrees(const glm::quat& q) {
  float y, x, z;
  // The outputs come in the order of the rotation, Y first, and are put back as x, y, z below.
  glm::extractEulerAngleYXZ(glm::mat4_cast(q), y, x, z);
  return glm::degrees(glm::vec3(x, y, z));
}

glm::quat authoredRotation(const float* f, size_t n) {
  // The data order is x, y, z, w, while this glm constructor takes w first. Any count other than 4
  // is read as three angles.
  return n == 4 ? glm::normalize(glm::quat(f[3], f[0], f[1], f[2]))
                : eulerDegrees({f[0], f[1], f[2]});
}

void Codec<glm::quat>::read(JsonValue j, glm::quat& q, FieldReader& r) {
  float f[4];
  if (j.is_array() && j.size() == 4) {
    if (readFloats(j, f, 4, r)) q = authoredRotation(f, 4);
    return;
  }
  // Whatever is not an array of four lands here, so an array of five is reported as needing 3
  // numbers. On failure `q` keeps its old value.
  if (readFloats(j, f, 3, r)) q = authoredRotation(f, 3);
}

Json Codec<glm::quat>::write(const glm::quat& q) {
  glm::vec3 e = toEulerDegrees(q);
  // Rounding to thousandths hides the float noise of the conversion: 89.99999 is written as 90. A
  // rotation read from four numbers is also written as three angles.
  auto round = [](float v) { return std::round(v * 1000.0f) / 1000.0f; };
  return Json::array({round(e.x), round(e.y), round(e.z)});
}

// ---- fields -----------------------------------------------------------------

void readFields(const std::vector<FieldInfo>& fields, void* target, JsonValue j, FieldReader& r,
                const char* ownerName) {
  if (!j.is_object()) return r.error(std::string("expected an object for the ") + ownerName);
  // Walks the keys of the data, not the field table, so a field missing from the data keeps its
  // present value and `required` is not tested here.
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string_view key = j.key(i);
    const FieldInfo* f = nullptr;
    for (auto& candidate : fields)
      if (candidate.name == key) f = &candidate;
    r.push(std::string(key));
    if (!f)
      r.error("unknown field");
    else if (f->state)
      r.error(kStateFieldRefusal);
    else
      f->read(target, j[i], r);
    r.pop();
  }
}

Json writeFields(const std::vector<FieldInfo>& fields, const void* target) {
  Json out = Json::object();
  // State fields are written too, although readFields() refuses them, so a record that has any
  // cannot be read back whole through it.
  for (auto& f : fields) out[f.name] = f.write(target);
  return out;
}

Json describeFields(const std::vector<FieldInfo>& fields, const Json& defaults) {
  Json list = Json::array();
  for (auto& f : fields) {
    Json d = {{"name", f.name},
              {"value", f.describe ? f.describe() : Json{{"kind", "any"}}},
              {"required", f.required},
              {"state", f.state}};
    // A default appears only when `defaults` is an object holding this field's name.
    if (defaults.is_object() && defaults.contains(f.name)) d["default"] = defaults[f.name];
    list.push_back(std::move(d));
  }
  return {{"kind", "record"}, {"fields", std::move(list)}};
}

// The comparison is on the exact type. A type that was not registered gets the general word
// "component".
std::string referenceTargetName(const std::type_info& type) {
  if (type == typeid(SceneObject)) return "object";
  if (type == typeid(Object)) return "object or component";
  if (const TypeInfo* t = TypeRegistry::instance().find(std::type_index(type))) return t->name;
  return "component";
}

// ---- registry ---------------------------------------------------------------

TypeRegistry& TypeRegistry::instance() {
  // Built on the first call, so code that registers types during static initialisation finds it
  // ready whatever the order of the source files.
  static TypeRegistry registry;
  return registry;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = lookup_.find(name);
  return it == lookup_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : byName_) out.push_back(t.get());
  return out;
}

TypeInfo& TypeRegistry::add(std::string name, std::type_index type) {
  if (byName_.count(name)) throw std::logic_error("component type registered twice: " + name);
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = type;
  // The record lives on the heap, so this reference and the pointers in both indexes stay good
  // after its owner moves into the map.
  TypeInfo& ref = *info;
  auto [at, added] = byName_.emplace(name, std::move(info));
  lookup_[at->first] = &ref;  // the map's key outlives the index
  byType_[type] = &ref;
  return ref;
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

// With several ops of one name, the first in the list is returned; the overload below chooses by
// argument.
const OpInfo* TypeInfo::findOp(std::string_view n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

// An exact argument kind wins wherever it stands in the list. Next comes the first loose match, a
// text for an object or an int for a float, and last the first op of that name. Given one name
// taking a bool and then a float, an int picks the float and a text falls back to the bool. A
// result therefore proves only the name; the caller must still compare the argument kind.
const OpInfo* TypeInfo::findOp(std::string_view n, ArgKind arg) const {
  const OpInfo* first = nullptr;
  const OpInfo* loose = nullptr;
  for (auto& o : ops) {
    if (o.name != n) continue;
    if (!first) first = &o;
    if (o.arg == arg) return &o;
    if (!loose && ((arg == ArgKind::Text && o.arg == ArgKind::Object) ||
                   (arg == ArgKind::Int && o.arg == ArgKind::Float)))
      loose = &o;
  }
  return loose ? loose : first;
}

}  // namespace engine
