#pragma once

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/ObjectPool.h"

namespace engine {

// Shared liveness flag of an engine object. References hold it, not the
// object, so they can tell that their target is gone without touching it.
struct Liveness {
  bool alive = true;
};

// Base of everything a reference can point at (scene objects, components).
class Object {
 public:
  Object() : liveness_(std::make_shared<Liveness>()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { liveness_->alive = false; }

  // Scene objects and components live in the object pool (see ObjectPool.h).
  static void* operator new(std::size_t bytes) { return object_pool::allocate(bytes); }
  static void operator delete(void* p, std::size_t bytes) noexcept {
    object_pool::release(p, bytes);
  }
  static void* operator new(std::size_t bytes, std::align_val_t align) {
    return ::operator new(bytes, align);
  }
  static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept {
    ::operator delete(p, align);
  }

  bool alive() const { return liveness_->alive; }
  const std::shared_ptr<Liveness>& liveness() const { return liveness_; }

 protected:
  friend class Engine;
  void markDead() { liveness_->alive = false; }

 private:
  std::shared_ptr<Liveness> liveness_;
};

// Raised when code reads a required reference that scene data left empty (or
// whose target is gone). The engine catches it at the boundary of the call it
// interrupted and logs it once.
class MissingReference : public std::runtime_error {
 public:
  explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

// Where a reference lives, so that a missing target can be reported by object,
// component and field. Set by the scene loader when it fills a field.
struct RefSite {
  std::string objectPath;
  std::string component;
  std::string field;
  std::string describe() const;
};

[[noreturn]] void throwMissingReference(const RefSite* site, const char* typeName);

// A weak reference to an engine object. Reads as null once the target has been
// destroyed or its scene unloaded; "set and alive" is the one test (`if (ref)`).
// Dereferencing an empty reference raises MissingReference.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }
  Ref(T& target) { reset(&target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    reset(other.get());
  }

  void reset(T* target = nullptr) {
    ptr_ = target;
    liveness_ = target ? static_cast<const Object*>(target)->liveness() : nullptr;
  }

  T* get() const { return liveness_ && liveness_->alive ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }

  T& operator*() const { return require(); }
  T* operator->() const { return &require(); }
  T& require() const {
    if (T* p = get()) return *p;
    throwMissingReference(site_.get(), typeid(T).name());
  }

  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }

  // Scene loading records where the reference was authored.
  void setSite(RefSite site) { site_ = std::make_shared<RefSite>(std::move(site)); }
  const RefSite* site() const { return site_.get(); }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Liveness> liveness_;
  std::shared_ptr<const RefSite> site_;
};

}  // namespace engine
