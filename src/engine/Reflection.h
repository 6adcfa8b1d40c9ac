#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/JsonText.h"
#include "engine/Ref.h"
#include "engine/Value.h"

namespace engine {

using Json = nlohmann::json;
class SceneEvent;

// What the scene loader offers a field while it reads one: reference
// resolution (deferred until every object of the scene exists) and error
// reporting with the field's place.
class FieldReader {
 public:
  virtual ~FieldReader() = default;
  // Reports a problem with the value at the current place.
  virtual void error(const std::string& message) = 0;
  // Resolves `path` once the scene is built; `done` receives the object or
  // component (nullptr with an error already reported when unresolved).
  // `wantComponent` names the component type wanted when the path has no
  // ":Type" suffix; empty means a scene object.
  virtual void resolve(const std::string& path, const std::type_info* wantComponent,
                       std::function<void(Object*)> done) = 0;
  // The place of the value being read, for diagnostics and reference sites.
  virtual RefSite site() const = 0;
  // Nested places (array elements, record fields).
  virtual void push(const std::string& part) = 0;
  virtual void pop() = 0;
  // Binds a scene event's calls (operation lookup happens after resolution).
  virtual void bindEvent(SceneEvent& event, JsonValue calls) = 0;
};

// How a remapping clone rewrites references into the cloned subtree.
using RefRemap = std::function<Object*(Object*)>;

// Serialisation of one field type. Specialised below for the engine's value
// types; game records get it by declaring `static void fields(RecordFields<T>&)`.
template <class T, class Enable = void>
struct Codec;

// What a field's value looks like; defined in Codecs.h.
template <class T>
Json describeValue();

std::string pathOf(const Object* target);

template <class T>
class RecordFields;

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class T>
concept ReflectedRecord = requires(RecordFields<T>& f) {
  T::fields(f);
};

// Field descriptor shared by components and records.
struct FieldInfo {
  std::string name;
  bool required = false;
  // Run-time state (counters, flags, cached references): the state dump
  // shows it, scene files and input scripts may not set it.
  bool state = false;
  // Reads the field from scene data (a scene file, an input script's `set`).
  std::function<void(void*, JsonValue, FieldReader&)> read;
  std::function<Json(const void*)> write;
  std::function<bool(const void*)> isEmpty;  // for required references
  std::function<void(void*, const RefRemap&)> remap;
  std::function<void(void*, const void*)> copy;
  // Tells a reference field where it lives, for error messages.
  std::function<void(void*, const RefSite&)> bindSite;
  bool bindsSite = false;  // whether bindSite does anything (a reference field)
  // What its value looks like (see describeValue in Codecs.h).
  std::function<Json()> describe;
};

enum class Need { Optional, Required };

// Wraps the field's reading with a check of its numbers against [lo, hi].
void limitRange(FieldInfo& field, double lo, double hi);

// Why a scene file (or an input script's `set`) may not write a state field.
inline constexpr const char* kStateFieldRefusal =
    "run-time state: the state dump shows it, scene data cannot set it";

template <class T>
class RecordFields {
 public:
  // `member` may belong to a base class of T.
  template <class F, class C>
  RecordFields& field(std::string name, F C::*member, Need need = Need::Optional) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    FieldInfo f;
    f.name = std::move(name);
    f.required = need == Need::Required;
    f.read = [member](void* o, JsonValue j, FieldReader& r) {
      Codec<F>::read(j, static_cast<T*>(o)->*member, r);
    };
    f.write = [member](const void* o) {
      return Codec<F>::write(static_cast<const T*>(o)->*member);
    };
    f.isEmpty = [member](const void* o) {
      return Codec<F>::isEmpty(static_cast<const T*>(o)->*member);
    };
    f.remap = [member](void* o, const RefRemap& m) {
      Codec<F>::remap(static_cast<T*>(o)->*member, m);
    };
    f.copy = [member](void* d, const void* s) {
      static_cast<T*>(d)->*member = static_cast<const T*>(s)->*member;
    };
    f.bindSite = [member](void* o, const RefSite& site) {
      Codec<F>::bindSite(static_cast<T*>(o)->*member, site);
    };
    f.bindsSite = IsRef<F>::value;
    f.describe = [] { return describeValue<F>(); };
    fields_.push_back(std::move(f));
    return *this;
  }
  // A field of run-time state: dumped, never read from scene data.
  template <class F, class C>
  RecordFields& state(std::string name, F C::*member) {
    field(std::move(name), member);
    fields_.back().state = true;
    return *this;
  }
  // Bounds the last field's numbers (each of a vector's): a value outside
  // [lo, hi] is refused where it is read, from a scene file or a `set`
  // line, like a value of the wrong kind. For sizes that become geometry.
  RecordFields& range(double lo, double hi) {
    limitRange(fields_.back(), lo, hi);
    return *this;
  }
  std::vector<FieldInfo>& list() { return fields_; }
  const std::vector<FieldInfo>& list() const { return fields_; }

 protected:
  std::vector<FieldInfo> fields_;
};

// Reads a JSON object into a value through its field list.
void readFields(const std::vector<FieldInfo>& fields, void* target, JsonValue j, FieldReader& r,
                const char* ownerName);
Json writeFields(const std::vector<FieldInfo>& fields, const void* target);
// {"kind": "record", "fields": [{"name", "value", "required", "state",
// "default"}...]}, the defaults taken from `defaults` (a written value).
Json describeFields(const std::vector<FieldInfo>& fields, const Json& defaults);
inline Json describeRecord(const std::vector<FieldInfo>& fields, const Json& defaults) {
  return describeFields(fields, defaults);
}

template <class T>
const std::vector<FieldInfo>& recordFields() {
  static const std::vector<FieldInfo> list = [] {
    RecordFields<T> f;
    T::fields(f);
    return f.list();
  }();
  return list;
}

// ---- operations -------------------------------------------------------------

template <class A, class Enable = void>
struct ArgTraits;

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;              // of the first argument
  const std::type_info* argType = nullptr;  // the component type of an Object argument
  // Every argument; scene events wire operations of at most one, input
  // scripts call any.
  std::vector<ArgKind> args;
  std::function<void(Object&, const Value&)> invoke;
  std::function<void(Object&, const std::vector<Value>&)> invokeAll;
};

// Converts a stored object reference to what an operation takes.
Object* liveTarget(const Value& v);
SceneObject* asSceneObject(Object* o);

class TypeInfo {
 public:
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  // Whether the type overrides the per-frame hooks; the frame loop skips the
  // empty ones.
  bool hasUpdate = true;
  bool hasLateUpdate = true;

  const FieldInfo* findField(std::string_view n) const;
  const OpInfo* findOp(std::string_view n) const;
  // Among operations sharing a name, the one taking `arg` (None for no
  // argument; Text also finds an Object argument, Int a Float one).
  const OpInfo* findOp(std::string_view n, ArgKind arg) const;
  void attach(Component& c) const { c.type_ = this; }
};

template <class T>
class TypeBuilder : public RecordFields<T> {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // Pulls in the fields and operations of a reflected base type.
  template <class B>
  TypeBuilder& base();

  template <class R, class C>
  TypeBuilder& op(std::string name, R (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    OpInfo o;
    o.name = std::move(name);
    o.invoke = [fn](Object& target, const Value&) { (static_cast<T&>(target).*fn)(); };
    o.invokeAll = [fn](Object& target, const std::vector<Value>&) {
      (static_cast<T&>(target).*fn)();
    };
    info_.ops.push_back(std::move(o));
    return *this;
  }
  template <class R, class C, class A>
  TypeBuilder& op(std::string name, R (C::*fn)(A)) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    using Arg = std::remove_cvref_t<A>;
    OpInfo o;
    o.name = std::move(name);
    o.arg = ArgTraits<Arg>::kind;
    o.argType = ArgTraits<Arg>::componentType();
    o.args = {o.arg};
    o.invoke = [fn](Object& target, const Value& v) {
      (static_cast<T&>(target).*fn)(ArgTraits<Arg>::from(v));
    };
    o.invokeAll = [fn](Object& target, const std::vector<Value>& v) {
      (static_cast<T&>(target).*fn)(ArgTraits<Arg>::from(v.at(0)));
    };
    info_.ops.push_back(std::move(o));
    return *this;
  }
  template <class R, class C, class A1, class A2, class... As>
  TypeBuilder& op(std::string name, R (C::*fn)(A1, A2, As...)) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    OpInfo o;
    o.name = std::move(name);
    o.args = {ArgTraits<std::remove_cvref_t<A1>>::kind, ArgTraits<std::remove_cvref_t<A2>>::kind,
              ArgTraits<std::remove_cvref_t<As>>::kind...};
    o.arg = o.args.front();
    o.argType = ArgTraits<std::remove_cvref_t<A1>>::componentType();
    o.invoke = [](Object&, const Value&) {
      throw std::logic_error("an operation of several arguments called with one");
    };
    o.invokeAll = [fn](Object& target, const std::vector<Value>& v) {
      callWith(static_cast<T&>(target), fn, v, std::index_sequence_for<A1, A2, As...>{});
    };
    info_.ops.push_back(std::move(o));
    return *this;
  }

  template <class F, class C>
  TypeBuilder& field(std::string name, F C::*member, Need need = Need::Optional) {
    RecordFields<T>::field(std::move(name), member, need);
    return *this;
  }
  template <class F, class C>
  TypeBuilder& state(std::string name, F C::*member) {
    RecordFields<T>::state(std::move(name), member);
    return *this;
  }
  TypeBuilder& range(double lo, double hi) {
    RecordFields<T>::range(lo, hi);
    return *this;
  }

  TypeInfo& info() { return info_; }

 private:
  template <class R, class C, class... A, size_t... I>
  static void callWith(T& target, R (C::*fn)(A...), const std::vector<Value>& v,
                       std::index_sequence<I...>) {
    (target.*fn)(ArgTraits<std::remove_cvref_t<A>>::from(v.at(I))...);
  }

  TypeInfo& info_;
};

// ---- registry ---------------------------------------------------------------

class TypeRegistry {
 public:
  static TypeRegistry& instance();
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  std::vector<const TypeInfo*> all() const;
  TypeInfo& add(std::string name, std::type_index type);

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;  // listed in name order
  std::unordered_map<std::string_view, const TypeInfo*>
      lookup_;  // found once per component a load reads
  std::map<std::type_index, TypeInfo*> byType_;
};

// Specialised once per component type, next to the class (ENGINE_COMPONENT).
template <class T>
struct Reflection {
  static void describe(TypeBuilder<T>& t);
};

template <class T>
const TypeInfo& registerType(const char* name) {
  TypeInfo& info = TypeRegistry::instance().add(name, typeid(T));
  info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  // `&T::update` names Component's own hook unless T (or a base between)
  // overrides it.
  info.hasUpdate = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
  info.hasLateUpdate = !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
  TypeBuilder<T> builder(info);
  Reflection<T>::describe(builder);
  info.fields = std::move(builder.list());
  return info;
}

template <class T>
const TypeInfo& typeInfoOf() {
  const TypeInfo* info = TypeRegistry::instance().find(typeid(T));
  if (!info) throw std::logic_error("component type not registered");
  return *info;
}

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::base() {
  static_assert(std::is_base_of_v<B, T>);
  TypeInfo probe;
  TypeBuilder<B> b(probe);
  Reflection<B>::describe(b);
  for (auto& f : b.list()) {
    FieldInfo g = f;
    // Base-class fields address the base subobject.
    g.read = [r = f.read](void* o, JsonValue j, FieldReader& rd) {
      r(static_cast<B*>(static_cast<T*>(o)), j, rd);
    };
    g.write = [w = f.write](const void* o) {
      return w(static_cast<const B*>(static_cast<const T*>(o)));
    };
    g.isEmpty = [e = f.isEmpty](const void* o) {
      return e(static_cast<const B*>(static_cast<const T*>(o)));
    };
    g.remap = [m = f.remap](void* o, const RefRemap& rm) {
      m(static_cast<B*>(static_cast<T*>(o)), rm);
    };
    g.bindSite = [b = f.bindSite](void* o, const RefSite& site) {
      b(static_cast<B*>(static_cast<T*>(o)), site);
    };
    g.copy = [c = f.copy](void* d, const void* s) {
      c(static_cast<B*>(static_cast<T*>(d)), static_cast<const B*>(static_cast<const T*>(s)));
    };
    this->fields_.push_back(std::move(g));
  }
  for (auto& o : probe.ops) info_.ops.push_back(o);
  return *this;
}

}  // namespace engine

#define ENGINE_CAT_(a, b) a##b
#define ENGINE_CAT(a, b) ENGINE_CAT_(a, b)

// Registers a component type under its scene-file name and opens the body
// that declares its fields and operations:
//   ENGINE_COMPONENT(Foo, "Foo") { t.field("speed", &Foo::speed).op("Go", &Foo::Go); }
#define ENGINE_COMPONENT(Type, Name)                                     \
  template <>                                                            \
  void engine::Reflection<Type>::describe(engine::TypeBuilder<Type>& t); \
  static const engine::TypeInfo& ENGINE_CAT(engineTypeInfo_, __LINE__) = \
      engine::registerType<Type>(Name);                                  \
  template <>                                                            \
  void engine::Reflection<Type>::describe([[maybe_unused]] engine::TypeBuilder<Type>& t)

#include "engine/Codecs.h"
