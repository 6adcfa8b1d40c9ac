/*
 * Moves values between JSON and typed fields, and from stored Values to typed operation arguments.
 * The compiler picks a Codec or ArgTraits specialisation by type; codecs for arrays and records
 * call those of their elements and fields, so nested types work by recursion. Bad input is
 * reported through the FieldReader instead of being returned. References are filled by a callback
 * given to the reader, so a field being read must keep its address until that has run. Codec,
 * FieldReader, Ref and the JSON types must be declared before this is included.
 */
#pragma once
// Field codecs and argument conversions for the engine's value types.
// Included by Reflection.h.

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// "a boolean", "an integer", "a text"...: what a value is, for messages.
std::string jsonTypeName(JsonValue j);

// What a field's value looks like, for the type catalogue and the scene
// schema: {"kind": "bool" | "integer" | "number" | "text" | "vector" |
// "rotation" | "name" | "array" | "record" | "reference" | "scene event" |
// "any", ...details}. Codecs without a description read as "any".
template <class T>
Json describeValue() {
  // Decided at compile time, so a codec may simply leave describe() out.
  if constexpr (requires { Codec<T>::describe(); })
    return Codec<T>::describe();
  else
    return Json{{"kind", "any"}};
}

// The registered name of a component type, "object" for scene objects.
std::string referenceTargetName(const std::type_info& type);

// Base for codecs of types that hold no references: binding a site and remapping do nothing. The
// value does not count as empty, not even false, 0 or "", so a derived codec needs only read,
// write and describe.
template <class T>
struct PlainCodec {
  static void bindSite(T&, const RefSite&) {}
  static bool isEmpty(const T&) { return false; }
  static void remap(T&, const RefRemap&) {}
};

template <>
struct Codec<bool> : PlainCodec<bool> {
  static void read(JsonValue j, bool& v, FieldReader& r) {
    // No conversion is attempted, so 0, 1 and "true" are refused. As in the other plain codecs
    // here, the early return leaves the field with the value it had.
    if (!j.is_boolean()) return r.error("expected a boolean, got " + jsonTypeName(j));
    v = j.boolean();
  }
  static Json write(bool v) { return v; }
  static Json describe() { return {{"kind", "bool"}}; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
    : PlainCodec<T> {
  static void read(JsonValue j, T& v, FieldReader& r) {
    if (!j.is_number_integer()) return r.error("expected an integer, got " + jsonTypeName(j));
    // Compared as written: an unsigned 2^64-1 read as signed would be -1.
    bool fits;
    // The std comparisons work on the mathematical values, whatever the signedness. For an
    // unsigned 8-bit T, 300 fails the upper limit and -1 fails in_range; an unsigned source needs
    // no lower test.
    if (j.is_number_unsigned())
      fits = std::cmp_less_equal(j.unsignedInteger(), std::numeric_limits<T>::max());
    else
      fits = std::in_range<T>(j.integer());
    if (!fits) return r.error("integer out of range");
    // Uses the accessor that the range test used, so the cast starts from the very number that was
    // checked.
    v = j.is_number_unsigned() ? static_cast<T>(j.unsignedInteger()) : static_cast<T>(j.integer());
  }
  static Json write(T v) { return v; }
  static Json describe() {
    return {{"kind", "integer"},
            {"min", static_cast<long long>(std::numeric_limits<T>::min())},
            {"max", static_cast<long long>(std::numeric_limits<T>::max())}};
  }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> : PlainCodec<T> {
  static void read(JsonValue j, T& v, FieldReader& r) {
    if (!j.is_number()) return r.error("expected a number, got " + jsonTypeName(j));
    // Kept as a double until the limit is tested, then narrowed. Whole numbers are numbers too, so
    // 3 fills a float field with 3.0.
    const double d = j.number();
    // 1e39 is a double but no float: it would load as infinity.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<T>::max()))
      return r.error("expected a finite number, got " + j.dump());
    v = static_cast<T>(d);
  }
  static Json write(T v) { return v; }
  static Json describe() { return {{"kind", "number"}}; }
};

template <>
struct Codec<std::string> : PlainCodec<std::string> {
  static void read(JsonValue j, std::string& v, FieldReader& r) {
    if (!j.is_string()) return r.error("expected a text, got " + jsonTypeName(j));
    v.assign(j.string());
  }
  static Json write(const std::string& v) { return v; }
  static Json describe() { return {{"kind", "text"}}; }
};

// `out` must have room for `n` floats. The caller uses them only when this returns true.
bool readFloats(JsonValue j, float* out, size_t n, FieldReader& r);

template <glm::length_t N>
struct Codec<glm::vec<N, float, glm::defaultp>> : PlainCodec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static void read(JsonValue j, V& v, FieldReader& r) {
    // Read into a local array first, so a refused value leaves the vector whole instead of half
    // overwritten.
    float f[N];
    if (readFloats(j, f, N, r))
      for (glm::length_t i = 0; i < N; ++i) v[i] = f[i];
  }
  static Json write(const V& v) {
    Json a = Json::array();
    for (glm::length_t i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
  static Json describe() { return {{"kind", "vector"}, {"size", N}}; }
};

// A rotation as authored: a quaternion [x, y, z, w] (n = 4) or Euler angles
// in degrees [x, y, z] (n = 3).
glm::quat authoredRotation(const float* f, size_t n);

// Rotations are authored as Euler angles in degrees [x, y, z].
template <>
struct Codec<glm::quat> : PlainCodec<glm::quat> {
  static void read(JsonValue j, glm::quat& q, FieldReader& r);
  static Json write(const glm::quat& q);
  static Json describe() { return {{"kind", "rotation"}}; }
};

// Reading replaces the whole vector, and T must be default-constructible. An element that cannot
// be read keeps its default and its place: [1, "x", 3] read into a vector of int reports one error
// and gives 1, 0, 3.
template <class T>
struct Codec<std::vector<T>> {
  static void read(JsonValue j, std::vector<T>& v, FieldReader& r) {
    if (!j.is_array()) return r.error("expected an array, got " + jsonTypeName(j));
    // Sized once before reading: deferred reference fills keep element addresses.
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      // Gives the reader the element's position, such as "[2]", while it is read. The pop must
      // match the push, or the next element would be placed under this one.
      r.push("[" + std::to_string(i) + "]");
      Codec<T>::read(j[i], v[i], r);
      r.pop();
    }
  }
  static Json write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(Codec<T>::write(e));
    return a;
  }
  // Nests the element's description: a vector of float gives {"kind": "array", "of": {"kind":
  // "number"}}.
  static Json describe() { return {{"kind", "array"}, {"of", describeValue<T>()}}; }
  // False even for a vector without elements; contrast Ref, where null counts as empty.
  static bool isEmpty(const std::vector<T>&) { return false; }
  static void bindSite(std::vector<T>&, const RefSite&) {}
  // The elements may hold references, so the remapping is passed on to each of them.
  static void remap(std::vector<T>& v, const RefRemap& m) {
    for (auto& e : v) Codec<T>::remap(e, m);
  }
};

// Reading takes two steps: the reference is emptied and given its site at once, then the callback
// passed to resolve sets the target.
template <class T>
struct Codec<Ref<T>> {
  static void read(JsonValue j, Ref<T>& v, FieldReader& r) {
    // Cleared before the checks, so null, a value that is not a string or a path that finds
    // nothing leaves a null reference, not the previous target.
    v.reset();
    v.setSite(r.site());
    if (j.is_null()) return;
    if (!j.is_string()) return r.error("expected an object path, got " + jsonTypeName(j));
    const std::type_info* want = nullptr;
    // `want` names the component type for the lookup. It stays null for SceneObject and Object,
    // which ask for no particular component.
    if constexpr (!std::is_same_v<T, SceneObject> && !std::is_same_v<T, Object>) want = &typeid(T);
    Ref<T>* slot = &v;
    // The callback holds the address of the reference and a reference to the reader, so both must
    // outlive it and stay where they are. A null object leaves the reference empty without a
    // message from here.
    r.resolve(std::string(j.string()), want, [slot, &r](Object* o) {
      if (!o) return;
      // A path may lead straight to the wanted object or component, which is taken as it is. If it
      // leads to a scene object while T is a component type, the object's component of that type
      // is used instead.
      if (T* t = dynamic_cast<T*>(o)) {
        slot->reset(t);
      } else if (SceneObject* so = asSceneObject(o)) {
        if constexpr (std::is_base_of_v<Component, T>) {
          if (T* c = so->getComponent<T>()) return slot->reset(c);
        }
        r.error("the referenced object has no component of the wanted type");
      }
    });
  }
  // A null reference is written as JSON null, which read turns back into a null reference.
  static Json write(const Ref<T>& v) { return v ? Json(pathOf(v.get())) : Json(nullptr); }
  static Json describe() { return {{"kind", "reference"}, {"to", referenceTargetName(typeid(T))}}; }
  static bool isEmpty(const Ref<T>& v) { return !v; }
  // Fills in a site only where none is set, so one given during reading is kept.
  static void bindSite(Ref<T>& v, const RefSite& site) {
    if (!v.site()) v.setSite(site);
  }
  // A reference with no target is skipped. The replacement is cast back to T, so one of another
  // type makes the reference null.
  static void remap(Ref<T>& v, const RefRemap& m) {
    if (T* t = v.get()) v.reset(dynamic_cast<T*>(m(t)));
  }
};

// Handles a struct through its table of fields, recordFields<T>(), so a record can hold arrays,
// references or further records.
template <ReflectedRecord T>
struct Codec<T> {
  static void read(JsonValue j, T& v, FieldReader& r) {
    readFields(recordFields<T>(), &v, j, r, "record");
  }
  static Json write(const T& v) { return writeFields(recordFields<T>(), &v); }
  // Writes a default-constructed T to pass the fields' default values along, so a record must be
  // default-constructible.
  static Json describe() { return describeRecord(recordFields<T>(), Codec<T>::write(T{})); }
  static bool isEmpty(const T&) { return false; }
  static void bindSite(T&, const RefSite&) {}
  static void remap(T& v, const RefRemap& m) {
    for (auto& f : recordFields<T>()) f.remap(&v, m);
  }
};

// Enumerations read from their names: specialise EnumNames<E> with a
// `static constexpr std::pair<E, const char*> values[]`.
template <class E>
struct EnumNames;

// Needs a specialisation of EnumNames for E, without which the codec does not compile when used.
// Names must match exactly, including case, and numbers are not accepted.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCodec<E> {
  static void read(JsonValue j, E& v, FieldReader& r) {
    if (j.is_string()) {
      for (auto& [value, name] : EnumNames<E>::values)
        if (j.string() == name) {
          v = value;
          return;
        }
      return r.error("unknown value \"" + std::string(j.string()) + "\"");
    }
    r.error("expected a name, got " + jsonTypeName(j));
  }
  // If a value is listed under two names, the first is written, though read accepts both. A value
  // with no name is written as its number.
  static Json write(E v) {
    for (auto& [value, name] : EnumNames<E>::values)
      if (value == v) return name;
    return static_cast<int>(v);
  }
  static Json describe() {
    Json names = Json::array();
    for (auto& [value, name] : EnumNames<E>::values) names.push_back(name);
    return {{"kind", "name"}, {"values", names}};
  }
};

// The event's calls hold references to their targets, so it has a remap of its own where
// PlainCodec's does nothing.
template <>
struct Codec<SceneEvent> {
  static void read(JsonValue j, SceneEvent& e, FieldReader& r);
  static Json write(const SceneEvent& e);
  static Json describe() { return {{"kind", "scene event"}}; }
  static bool isEmpty(const SceneEvent&) { return false; }
  static void bindSite(SceneEvent&, const RefSite&) {}
  static void remap(SceneEvent& e, const RefRemap& m);
};

// ---- operation arguments ----------------------------------------------------

template <>
struct ArgTraits<bool> {
  static constexpr ArgKind kind = ArgKind::Bool;
  static const std::type_info* componentType() { return nullptr; }
  // std::get throws when the value holds another kind, so the value must already match `kind`.
  static bool from(const Value& v) { return std::get<bool>(v); }
};
template <>
struct ArgTraits<int> {
  static constexpr ArgKind kind = ArgKind::Int;
  static const std::type_info* componentType() { return nullptr; }
  static int from(const Value& v) { return std::get<int>(v); }
};
template <>
struct ArgTraits<float> {
  static constexpr ArgKind kind = ArgKind::Float;
  static const std::type_info* componentType() { return nullptr; }
  // An int is not widened here. bindSceneCall and parseArgText already store a float for a Float
  // operation, even when 3 was written.
  static float from(const Value& v) { return std::get<float>(v); }
};
template <>
struct ArgTraits<std::string> {
  static constexpr ArgKind kind = ArgKind::Text;
  static const std::type_info* componentType() { return nullptr; }
  // Returns a copy, so the operation's text does not depend on the Value staying alive.
  static std::string from(const Value& v) { return std::get<std::string>(v); }
};
template <>
struct ArgTraits<SceneObject*> {
  static constexpr ArgKind kind = ArgKind::Object;
  // Null means that no component type is asked for.
  static const std::type_info* componentType() { return nullptr; }
  static SceneObject* from(const Value& v) { return asSceneObject(liveTarget(v)); }
};
template <class T>
struct ArgTraits<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr ArgKind kind = ArgKind::Object;
  static const std::type_info* componentType() { return &typeid(T); }
  // Accepts the component itself or a scene object that has one, so a call may name either. The
  // result is null when neither fits, and an operation taking a pointer must expect that.
  static T* from(const Value& v) {
    Object* o = liveTarget(v);
    if (T* t = dynamic_cast<T*>(o)) return t;
    if (SceneObject* so = asSceneObject(o)) return so->getComponent<T>();
    return nullptr;
  }
};
template <class T>
struct ArgTraits<Ref<T>> {
  static constexpr ArgKind kind = ArgKind::Object;
  // Relies on the pointer's traits for both type and conversion, so T must be SceneObject or a
  // component; a null pointer becomes a null Ref.
  static const std::type_info* componentType() { return ArgTraits<T*>::componentType(); }
  static Ref<T> from(const Value& v) { return Ref<T>(ArgTraits<T*>::from(v)); }
};

}  // namespace engine
