#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// What a class keeps for all its instances (a manager's one instance, the
// trigger of the dialogue playing, the engine the game runs in) belongs to
// one run of the game as much as its objects do. Each such value is kept
// here, so that a second engine beside the first (a walkthrough replayed for
// review while the game plays) has values of its own: a Set holds one
// engine's values while they are out of place, and a Scope puts them in
// place for a while and back after.
class ClassWide {
 public:
  // Registers a static value; returns true, for a static's initialiser:
  //   static inline Ref<T> instance_;
  //   static inline const bool kept_ = ClassWide::keep(instance_);
  template <class T>
  static bool keep(T& value) {
    slots().push_back({[] { return std::make_shared<T>(); },
                       [&value](void* other) {
                         using std::swap;
                         swap(value, *static_cast<T*>(other));
                       }});
    return true;
  }
  template <class T>
  static bool keep(std::atomic<T>& value) {
    slots().push_back({[] { return std::make_shared<T>(); },
                       [&value](void* other) {
                         T& kept = *static_cast<T*>(other);
                         kept = value.exchange(kept);
                       }});
    return true;
  }

  // One engine's values, as a fresh run starts with them.
  class Set {
   public:
    Set();
    // Exchanges the values in place with this set's.
    void swap();

   private:
    std::vector<std::shared_ptr<void>> values_;
  };

  // The set's values in place while it lives, the others back after.
  class Scope {
   public:
    explicit Scope(Set& set) : set_(set) { set_.swap(); }
    ~Scope() { set_.swap(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Set& set_;
  };

 private:
  struct Slot {
    std::function<std::shared_ptr<void>()> fresh;
    std::function<void(void*)> exchange;
  };
  static std::vector<Slot>& slots();
};

}  // namespace engine
