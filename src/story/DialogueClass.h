#pragma once

#include <memory>
#include <string>

#include "engine/Reflection.h"
#include "engine/SceneEvent.h"

namespace ORV {

// One line of a dialogue.
struct DialogueClass {
  std::string dialogueText;  // may carry rich-text markup
  std::string action;        // animation action of the speaker; empty for none
  engine::SceneEvent OnDialogueTrigger;
  // Said by someone out of the shot (a voice from off, a call): the director's
  // pass then does not look for the speaker on screen.
  bool offScreen = false;

  static void fields(engine::RecordFields<DialogueClass>& f);
};

// A record held by reference: the dialogue manager's copy of a trigger's
// list holds the very same line records, so a changed line shows in the
// running dialogue while a changed list does not. Copying the holder (as
// cloning an object does) copies the record.
template <class T>
class SharedRecord {
 public:
  SharedRecord() : p_(std::make_shared<T>()) {}
  explicit SharedRecord(T value) : p_(std::make_shared<T>(std::move(value))) {}
  SharedRecord(const SharedRecord& o) : p_(std::make_shared<T>(*o.p_)) {}
  SharedRecord& operator=(const SharedRecord& o) {
    if (this != &o) p_ = std::make_shared<T>(*o.p_);
    return *this;
  }
  SharedRecord(SharedRecord&&) noexcept = default;
  SharedRecord& operator=(SharedRecord&&) noexcept = default;

  T& operator*() const { return *p_; }
  T* operator->() const { return p_.get(); }
  // The record itself, for holders that share it.
  std::shared_ptr<T> share() const { return p_; }

 private:
  std::shared_ptr<T> p_;
};

}  // namespace ORV

namespace engine {
template <class T>
struct Codec<::ORV::SharedRecord<T>> {
  static void read(JsonValue j, ORV::SharedRecord<T>& v, FieldReader& r) {
    Codec<T>::read(j, *v, r);
  }
  static Json write(const ORV::SharedRecord<T>& v) { return Codec<T>::write(*v); }
  static bool isEmpty(const ORV::SharedRecord<T>&) { return false; }
  static void bindSite(ORV::SharedRecord<T>&, const RefSite&) {}
  static void remap(ORV::SharedRecord<T>& v, const RefRemap& m) { Codec<T>::remap(*v, m); }
};
}  // namespace engine
