/*
 * Changes the objects of a running engine, keeps the changes as undoable edits, and writes them
 * into the text of the scene files. A `Target` names what is changed by object address, component
 * type, index and key, not by pointer, so it can be found again after an undo remakes it. Setters
 * read the old value, `apply` the new one, read it back and `record` both; `undo` and `redo` go
 * through `apply` and move `done_`. `saved_` holds values as last written, and `save` writes what
 * differs, provided the files still match `texts_`.
 */
#include "editor/EditSession.h"

#include <algorithm>

#include "editor/SceneSource.h"
#include "editor/SceneText.h"
#include "engine/AtomicFile.h"
#include "engine/Binding.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/JsonText.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/SceneEvent.h"
#include "engine/SceneLoader.h"

namespace editor {

namespace {

using engine::Component;
using engine::SceneObject;

const std::vector<std::unique_ptr<SceneObject>>& siblingsOf(const SceneObject& o) {
  return o.parent() ? o.parent()->children() : o.scene()->roots();
}

// The `occurrence`th live object named `name` among `list`.
template <class List, class NameOf>
auto nth(const List& list, const std::string& name, size_t occurrence, NameOf nameOf)
    -> decltype(&*list.begin()) {
  // The count goes down only at an item whose name matches, so occurrence 0 is the first of that
  // name and 1 the second.
  for (auto& item : list)
    if (nameOf(item) == name && occurrence-- == 0) return &item;
  return nullptr;
}

bool alive(const SceneObject& o) {
  return !o.destroying();
}

// Reads a value with a field's own codec, as a scene file's value is read.
class CheckReader final : public engine::FieldReader {
 public:
  std::string problem;
  void error(const std::string& message) override {
    if (problem.empty()) problem = message;
  }
  // References are not looked up here and `done` is never called, so this reader suits plain
  // values such as vectors and rotations.
  void resolve(const std::string&, const std::type_info*,
               std::function<void(engine::Object*)>) override {}
  engine::RefSite site() const override { return {}; }
  void push(const std::string&) override {}
  void pop() override {}
  void bindEvent(engine::SceneEvent&, engine::JsonValue) override {}
};

// The session keeps its values as JSON; fields read through the flat reader.
engine::FlatJson flat(const Json& value) {
  engine::FlatJson out;
  engine::JsonError ignored;
  // A dump of a JSON value always reads back.
  engine::readFlatJson(value.dump(), out, ignored);
  return out;
}

template <class V>
bool readAs(engine::JsonValue value, V& out, std::string& why) {
  CheckReader reader;
  engine::Codec<V>::read(value, out, reader);
  // Overwritten on success too, with empty text, so a caller's earlier message does not survive a
  // good read.
  why = reader.problem;
  return why.empty();
}

// Event fields take their own way through `read`, `apply` and `save`: their value is a list of
// calls that must be bound to objects, not a plain value to copy.
bool isEvent(const engine::FieldInfo& f) {
  return f.describe && f.describe().value("kind", "") == "scene event";
}

const engine::FieldInfo* fieldOf(const std::string& type, const std::string& field) {
  const engine::TypeInfo* info = engine::TypeRegistry::instance().find(type);
  return info ? info->findField(field) : nullptr;
}

// A path of `scene` as scene data writes it; live objects only.
engine::Object* lookupIn(const engine::Scene& scene, const std::string& path, std::string& why) {
  // An object being destroyed can still stand in the tree, so it is turned into "not found" here,
  // lest a call be bound to something about to go.
  return engine::lookupScenePath(
      path,
      [&](std::string_view p) {
        SceneObject* o = scene.find(p);
        return o && alive(*o) ? o : nullptr;
      },
      why);
}

// Binds a scene event's calls as the scene loader does, their paths in the
// owner's scene.
class CallReader final : public engine::FieldReader {
 public:
  explicit CallReader(SceneObject& owner) : owner_(owner) {}
  std::string problem;

  void error(const std::string& message) override {
    // The first error is kept, with the place it arose at in front, such as "[1]: ...".
    if (problem.empty()) problem = place_ + (place_.empty() ? "" : ": ") + message;
  }
  void resolve(const std::string& path, const std::type_info*,
               std::function<void(engine::Object*)> done) override {
    std::string why;
    engine::Object* o = lookupIn(*owner_.scene(), path, why);
    if (!o) error(why);
    // Called with null as well when the path is not found; the error has been noted by then.
    done(o);
  }
  engine::RefSite site() const override { return {}; }
  void push(const std::string& part) override {
    // Remembers the length before the part is added, so that `pop` can cut back to it: after
    // push("[2]"), `place_` is "[2]" and the mark is 0. Each push needs its pop.
    marks_.push_back(place_.size());
    place_ += part;
  }
  void pop() override {
    place_.resize(marks_.back());
    marks_.pop_back();
  }
  void bindEvent(engine::SceneEvent& event, engine::JsonValue calls) override {
    const engine::PathLookup find = [this](const std::string& path, std::string& why) {
      return lookupIn(*owner_.scene(), path, why);
    };
    // A call that fails to bind is noted and left out, and the loop goes on to the next.
    // `setEvent` reads the note to refuse the whole list.
    for (size_t i = 0; i < calls.size(); ++i) {
      push("[" + std::to_string(i) + "]");
      engine::SceneEvent::Call call;
      if (engine::bindSceneCall(calls[i], owner_, find, call,
                                [this](const std::string& m) { error(m); }))
        event.addCall(std::move(call));
      pop();
    }
  }

 private:
  SceneObject& owner_;
  std::string place_;
  std::vector<size_t> marks_;
};

// Sets a scene event's calls: bound on a fresh component first, so that a
// call that does not bind changes nothing.
bool setEvent(Component& c, const engine::FieldInfo& f, const Json& value, std::string& why) {
  const engine::FlatJson doc = flat(value);
  // The probe takes the calls in a trial run and is then dropped; paths are looked up from the
  // real owner, so the trial meets the same objects as the real read.
  auto probe = c.type().create();
  CallReader check(c.object());
  f.read(probe.get(), doc.root(), check);
  if (!check.problem.empty()) {
    // A problem inside the list starts with its index and joins on directly, as "Type.field[0]:
    // ...", while others get a colon.
    why = c.typeName() + "." + f.name + (check.problem.front() == '[' ? "" : ": ") + check.problem;
    return false;
  }
  CallReader reader(c.object());
  f.read(&c, doc.root(), reader);
  return true;
}

// A word of an input line: quoted when it holds what would split it.
std::string scriptWord(const std::string& word) {
  // A word with a blank, a quote, '#' or a backslash is quoted, and so is an empty one, which
  // would otherwise vanish from the line. For example, say "hi" becomes "say \"hi\"".
  const bool plain = !word.empty() && word.find_first_of(" \t\"#\\") == std::string::npos;
  if (plain) return word;
  std::string q = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

}  // namespace

EditSession::EditSession(engine::Engine& engine) : engine_(engine) {
  // The texts as they stand now are what `save` later compares the disk with, to notice a file
  // changed by someone else.
  for (auto& scene : engine_.scenes()) keepTexts(scene->name());
}

// Climbs from the object to its root, putting each step in front. A step is a name and how many
// live siblings of that name come before: of the siblings Lamp, Pole, Lamp, the last is {Lamp, 1}.
// Objects being destroyed are not counted, which `resolve` must match.
ObjectAddress EditSession::addressOf(const SceneObject& object) {
  ObjectAddress a;
  a.scene = object.scene() ? object.scene()->name() : "";
  for (const SceneObject* o = &object; o; o = o->parent()) {
    size_t before = 0;
    for (auto& s : siblingsOf(*o)) {
      if (s.get() == o) break;
      if (s->name() == o->name() && alive(*s)) ++before;
    }
    a.steps.insert(a.steps.begin(), {o->name(), before});
  }
  return a;
}

SceneObject* EditSession::resolve(const ObjectAddress& address) const {
  engine::Scene* scene = engine_.findScene(address.scene);
  if (!scene || address.steps.empty()) return nullptr;
  const std::vector<std::unique_ptr<SceneObject>>* list = &scene->roots();
  SceneObject* found = nullptr;
  for (auto& [name, occurrence] : address.steps) {
    // A copy, because the search counts it down at each live sibling of that name and the address
    // itself must stay as it was.
    size_t left = occurrence;
    found = nullptr;
    for (auto& o : *list)
      if (o->name() == name && alive(*o) && left-- == 0) {
        found = o.get();
        break;
      }
    if (!found) return nullptr;
    list = &found->children();
  }
  return found;
}

// Keeps an address, not a pointer, so the selection comes back when an undo or redo remakes the
// object, and `selected` gives null while it is away.
void EditSession::select(SceneObject* object) {
  selected_ = object != nullptr;
  if (object) selection_ = addressOf(*object);
}

SceneObject* EditSession::selected() const {
  return selected_ ? resolve(selection_) : nullptr;
}

// The component of a target: the componentIndex-th of its type on the object.
static Component* componentOf(SceneObject& o, const std::string& type, size_t index) {
  // Counts live components of the type alone, in the object's order, as `targetOf` does when it
  // makes the index. The two must agree or edits would land on a neighbour.
  for (auto& c : o.components())
    if (c->alive() && c->typeName() == type && index-- == 0) return c.get();
  return nullptr;
}

bool EditSession::read(const Target& t, Json& value, std::string& why) const {
  SceneObject* o = resolve(t.object);
  // An empty key asks whether the object or component is there at all. That is never an error: the
  // answer is true or null, which `save` and `unsaved` compare with the value kept.
  if (t.key.empty()) {
    const bool there = o && (t.component.empty() || componentOf(*o, t.component, t.componentIndex));
    value = there ? Json(true) : Json();
    return true;
  }
  if (!o) {
    why = "the object is gone";
    return false;
  }
  if (t.component.empty()) {
    if (t.key == "active") value = o->activeSelf();
    if (t.key == "position") value = engine::Codec<glm::vec3>::write(o->localPosition());
    if (t.key == "scale") value = engine::Codec<glm::vec3>::write(o->localScale());
    if (t.key == "rotation")
      value = engine::Codec<glm::vec3>::write(engine::toEulerDegrees(o->localRotation()));
    return true;
  }
  Component* c = componentOf(*o, t.component, t.componentIndex);
  const engine::FieldInfo* f = c ? c->type().findField(t.key) : nullptr;
  if (!f) {
    why = "the component is gone";
    return false;
  }
  if (!isEvent(*f)) {
    value = f->write(c);
    return true;
  }
  // Calls are remembered per target, from the first read or the last `apply`. Later comparisons
  // thus see the JSON that was set, not one written anew from the bound event.
  if (auto known = calls_.find(t); known != calls_.end()) {
    value = known->second;
    return true;
  }
  // As bound, where the files do not hold it.
  if (!writtenValue(t, value)) value = f->write(c);
  calls_[t] = value;
  return true;
}

// Sets a target to a value, for new edits, undo and redo alike. Empty `component` and `key` pick
// the case: a component's being there, an object's being there, an object's own value, or a
// component's field. Adding what is there or removing what is gone succeeds and changes nothing.
// `kept` matters only when an undo puts a removed component back.
bool EditSession::apply(const Target& t, const Json& value, std::string& why,
                        const Component* kept) {
  SceneObject* o = resolve(t.object);
  if (t.key.empty() && !t.component.empty()) {
    // An added component: there (true) or not (null).
    if (!o) {
      why = "the object is gone";
      return false;
    }
    Component* c = componentOf(*o, t.component, t.componentIndex);
    const engine::TypeInfo* info = engine::TypeRegistry::instance().find(t.component);
    if (c && value.is_null()) {
      engine_.destroy(*c);
    } else if (!c && !value.is_null()) {
      if (!info) {
        why = "no component type " + t.component;
        return false;
      }
      // Made as the scene loader makes one; adding it wakes and enables it
      // on an active object, and the next frame starts it.
      auto made = info->create();
      info->attach(*made);
      // A plain true means a new component with its defaults, added as the object's last. A JSON
      // object with `kept` is the record `removeComponent` made.
      if (!value.is_object() || !kept) {
        o->addComponent(std::move(made));
        return true;
      }
      // Put back as it was removed: its fields' values set before it wakes,
      // as a load sets them, before the component that followed it.
      for (const engine::FieldInfo& f : info->fields) {
        // Run-time state is not carried over from the removed component; it starts afresh.
        if (f.state) continue;
        if (!isEvent(f)) {
          f.copy(made.get(), kept);
          continue;
        }
        // Scene events bound again from their calls: the listeners code
        // added were the removed one's.
        const Json calls = value.value("calls", Json::object()).value(f.name, Json());
        CallReader reader(*o);
        if (calls.is_array()) f.read(made.get(), flat(calls).root(), reader);
      }
      // `place` counts live components, while `at` must index the full list, dead ones included.
      // With [A, dead, B] and place 1, the loop passes A, then the dead one, and stops at 2, just
      // before B. Once `place` is 0 only dead entries are passed, so it cannot wrap below zero.
      size_t place = value.value("place", size_t(0)), at = 0;
      while (at < o->components().size() && (place > 0 || !o->components()[at]->alive()))
        if (o->components()[at++]->alive()) --place;
      Component& back = o->insertComponent(std::move(made), at);
      if (!value.value("enabled", true)) back.setEnabled(false);
    }
    return true;
  }
  if (t.key.empty()) {
    // An added object: there (a name) or not (null).
    if (o && value.is_null()) {
      engine_.destroy(*o);
    } else if (!o && !value.is_null()) {
      ObjectAddress parentAddress = t.object;
      // An object's address has at least one step. When none is left after this the object is a
      // root, which the check below keeps apart from a parent that no longer resolves.
      parentAddress.steps.pop_back();
      SceneObject* parent = parentAddress.steps.empty() ? nullptr : resolve(parentAddress);
      engine::Scene* scene = engine_.findScene(t.object.scene);
      if (!scene || (!parent && !parentAddress.steps.empty())) {
        why = "the parent is gone";
        return false;
      }
      // Only the name is restored here. Values given to the object later are edits of their own,
      // and redoing those sets them again.
      const std::string name = t.object.steps.back().first;
      if (parent)
        engine_.createObject(name, parent);
      else
        engine_.createObjectIn(*scene, name);
    }
    return true;
  }
  if (!o) {
    why = "the object is gone";
    return false;
  }
  if (t.component.empty()) {
    if (t.key == "active") {
      if (!value.is_boolean()) {
        why = "active: expected true or false";
        return false;
      }
      o->setActive(value.get<bool>());
    } else if (t.key == "rotation") {
      glm::quat q;
      // The assignment is made first and the comma then yields false, so the message gets its
      // prefix in the same statement that returns.
      if (!readAs(flat(value).root(), q, why)) return why = "rotation: " + why, false;
      o->setLocalRotation(q);
    } else {
      glm::vec3 v;
      if (!readAs(flat(value).root(), v, why)) return why = t.key + ": " + why, false;
      if (t.key == "position")
        o->setLocalPosition(v);
      else
        o->setLocalScale(v);
    }
    return true;
  }
  Component* c = componentOf(*o, t.component, t.componentIndex);
  const engine::FieldInfo* f = c ? c->type().findField(t.key) : nullptr;
  if (!f) {
    why = c ? t.component + " has no field " + t.key : "the component is gone";
    return false;
  }
  if (isEvent(*f)) {
    if (!setEvent(*c, *f, value, why)) return false;
    // Remembered only after the calls have bound, so a refused list leaves both the component and
    // `calls_` as they were.
    calls_[t] = value;
    return true;
  }
  return engine::setComponentField(engine_, *c, *f, flat(value).root(), why);
}

bool EditSession::record(const Target& t, const Json& before, const Json& after) {
  keepTexts(t.object.scene);
  // A component's being there is kept as true or null, whatever puts it back.
  const bool presence = t.key.empty() && !t.component.empty();
  // The first edit of a target fixes the value held as written; later ones leave it alone. A field
  // taken from 1 to 2 to 3 keeps 1 here, and setting it back to 1 makes it count as unchanged.
  // `save` moves this value on.
  saved_.try_emplace(t, Saved{presence && !before.is_null() ? Json(true) : before, false});
  // While merging, a further change to the same target widens the last edit: 1 to 2 and then 2 to
  // 3 becomes one edit from 1 to 3. Not so when something has been undone, as the last edit is
  // then not the current one, nor for adding or removing, which need an entry of their own.
  if (merging_ && done_ > 0 && done_ == edits_.size() && !edits_.back().target.key.empty() &&
      !(edits_.back().target < t) && !(t < edits_.back().target)) {
    edits_.back().after = after;
    return true;
  }
  edits_.resize(done_);  // a new edit drops what was undone
  edits_.push_back({t, before, after, nullptr, false});
  ++done_;
  return true;
}

EditSession::Target EditSession::targetOf(const Component& component, const std::string& field) {
  Target t{addressOf(component.object()), component.typeName(), 0, field};
  // Counts the live components of the same type ahead of this one, the inverse of the search in
  // `componentOf`.
  for (auto& c : component.object().components()) {
    if (c.get() == &component) break;
    if (c->alive() && c->typeName() == t.component) ++t.componentIndex;
  }
  return t;
}

Json EditSession::fieldValue(const Component& component, const std::string& field) const {
  Json value;
  std::string why;
  return read(targetOf(component, field), value, why) ? value : Json();
}

std::vector<EditSession::Operation> EditSession::operationsOf(SceneObject& owner,
                                                              const std::string& target,
                                                              std::string& why) const {
  // An empty path stands for the owner itself. A path that is not found leaves `t` null, so
  // neither cast below matches and the list comes back empty with `why` set.
  engine::Object* t = target.empty() ? &owner : lookupIn(*owner.scene(), target, why);
  std::vector<Operation> out;
  // Two components of one object may share an operation; the pair of name and argument kind is
  // listed once.
  auto offer = [&](const std::string& name, engine::ArgKind arg) {
    for (const Operation& o : out)
      if (o.name == name && o.arg == arg) return;
    out.push_back({name, arg});
  };
  auto offerAll = [&](const Component& c) {
    for (const engine::OpInfo& op : c.type().ops)
      if (op.args.size() <= 1) offer(op.name, op.arg);
  };
  if (auto* o = dynamic_cast<SceneObject*>(t)) {
    offer("SetActive", engine::ArgKind::Bool);
    for (auto& c : o->components())
      if (c->alive()) offerAll(*c);
  } else if (auto* c = dynamic_cast<Component*>(t)) {
    offer("SetEnabled", engine::ArgKind::Bool);
    offerAll(*c);
  }
  return out;
}

Component* EditSession::addComponent(SceneObject& object, const std::string& type,
                                     std::string& why) {
  if (!engine::TypeRegistry::instance().find(type)) {
    why = "no component type " + type;
    return nullptr;
  }
  // The index ends as the number of live components of this type, which is where the new one will
  // be found once it is added last.
  Target t{addressOf(object), type, 0, ""};
  for (auto& c : object.components())
    if (c->alive() && c->typeName() == type) ++t.componentIndex;
  // Its place is that of one removed and still written: the file's entry
  // and its values would be taken for the new one's.
  if (auto s = saved_.find(t); s != saved_.end() && s->second.value == Json(true)) {
    why = "a " + type + " removed from " + object.path() +
          " is still in its file: save, or undo the removal, first";
    return nullptr;
  }
  if (!apply(t, true, why)) return nullptr;
  record(t, Json(), Json(true));
  return componentOf(object, type, t.componentIndex);
}

namespace {

// The first field of a live component, other than `target`, that refers to
// it, as "Path:Type.field"; empty when none does. Run-time state (cached
// references) is the game's, let go as the engine's destroy lets it go.
std::string referrerOf(engine::Engine& engine, const Component& target) {
  std::string found;
  // A lambda cannot name itself, so it is passed in as `self` to go down the tree. An object being
  // destroyed is skipped along with its children.
  auto visit = [&](auto& self, const SceneObject& o) -> void {
    if (o.destroying()) return;
    for (auto& c : o.components()) {
      if (!found.empty()) return;
      if (c.get() == &target || !c->alive()) continue;
      for (const engine::FieldInfo& f : c->type().fields) {
        if (f.state) continue;
        bool refers = false;
        // Visits each reference the field holds, leaving it as it was.
        f.remap(c.get(), [&](engine::Object* r) {
          refers = refers || r == &target;
          return r;
        });
        if (refers) {
          found = engine::pathOf(c.get()) + "." + f.name;
          return;
        }
      }
    }
    for (auto& child : o.children()) self(self, *child);
  };
  for (auto& scene : engine.scenes())
    for (auto& root : scene->roots()) visit(visit, *root);
  return found;
}

}  // namespace

bool EditSession::removeComponent(Component& component, std::string& why) {
  SceneObject& o = component.object();
  if (!component.alive() || o.destroying()) {
    why = "the component is gone";
    return false;
  }
  Target t{addressOf(o), component.typeName(), 0, ""};
  size_t place = 0;
  bool past = false;
  // One pass finds both numbers needed: `place` among the live components of any type, for putting
  // it back, and `componentIndex` among those of its own type, for the target.
  for (auto& c : o.components()) {
    if (!c->alive()) continue;
    if (c.get() == &component) {
      past = true;
    } else if (past && c->typeName() == t.component) {
      // Removing an earlier one would move the later one down an index, and edits already recorded
      // for it would then point at the wrong component.
      why = o.path() + " has another " + t.component + " after it: remove that one first";
      return false;
    } else if (!past) {
      ++place;
      if (c->typeName() == t.component) ++t.componentIndex;
    }
  }
  // An undo puts this component back but not the references that other components held to it, so
  // the removal waits until none is left.
  if (const std::string by = referrerOf(engine_, component); !by.empty()) {
    why = by + " refers to " + engine::pathOf(&component) + ": point it elsewhere first";
    return false;
  }
  // Its fields' values, for an undo to put back.
  const engine::TypeInfo& info = component.type();
  // A detached copy, filled before the component is destroyed. It goes into the edit and so lives
  // as long as an undo may need it.
  std::shared_ptr<Component> kept = info.create();
  info.attach(*kept);
  // The record that `apply` reads back by these same names. Event calls travel as JSON because
  // they are bound anew; the other fields are copied straight into `kept`.
  Json before = {{"place", place}, {"enabled", component.enabled()}, {"calls", Json::object()}};
  for (const engine::FieldInfo& f : info.fields)
    if (f.state)
      continue;
    else if (isEvent(f))
      before["calls"][f.name] = fieldValue(component, f.name);
    else
      f.copy(kept.get(), &component);
  engine_.destroy(component);
  record(t, before, Json());
  // The last edit is surely the one just recorded, since adding and removing never merge.
  edits_.back().kept = std::move(kept);
  return true;
}

bool EditSession::setField(Component& component, const std::string& field, const Json& value,
                           std::string& why) {
  const engine::FieldInfo* f = component.type().findField(field);
  if (!f) {
    why = component.typeName() + " has no field " + field;
    return false;
  }
  const Target t = targetOf(component, field);
  Json before, after;
  // The value is read back after it is set, so the edit holds what the component took rather than
  // what was asked for, and later comparisons with `read` agree.
  if (!read(t, before, why) || !apply(t, value, why) || !read(t, after, why)) return false;
  return record(t, before, after);
}

bool EditSession::setObjectValue(SceneObject& object, const std::string& key, const Json& value,
                                 std::string& why) {
  if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) == std::end(kObjectKeys)) {
    why = "an object has no value " + key;
    return false;
  }
  Target t{addressOf(object), "", 0, key};
  Json before, after;
  if (!read(t, before, why) || !apply(t, value, why) || !read(t, after, why)) return false;
  return record(t, before, after);
}

SceneObject* EditSession::addObject(engine::Scene& scene, SceneObject* parent,
                                    const std::string& name, std::string& why) {
  // Both characters have a meaning in paths: '/' parts the objects and ':' comes before a
  // component's type.
  if (name.empty() || name.find_first_of("/:") != std::string::npos) {
    why = "a name is non-empty text without '/' or ':'";
    return nullptr;
  }
  if (parent && parent->scene() != &scene) {
    why = "the parent is in another scene";
    return nullptr;
  }
  SceneObject& o =
      parent ? engine_.createObject(name, parent) : engine_.createObjectIn(scene, name);
  // The address is taken after the object is made, so its occurrence counts the siblings of that
  // name that came before it.
  record({addressOf(o), "", 0, ""}, Json(), Json(true));
  return &o;
}

bool EditSession::undo(std::string& why) {
  if (!canUndo()) return false;
  const Edit& e = edits_[done_ - 1];
  // Adding or removing a component that has since been saved is locked by `save`; for an object
  // the `added` mark says the same. Undoing either would leave the engine at odds with the file.
  if (e.locked || (e.target.key.empty() && e.target.component.empty() && saved_[e.target].added)) {
    why = e.target.component.empty() ? "the object is saved in the scene file now: remove it there"
          : e.before.is_null()
              ? "the component is saved in the scene file now: remove it with its x"
              : "its removal is saved in the scene file now";
    return false;
  }
  // `done_` moves only once the value is back, so after a failure the same edit is still the next
  // to undo.
  if (!apply(e.target, e.before, why, e.kept.get())) return false;
  --done_;
  return true;
}

bool EditSession::redo(std::string& why) {
  if (!canRedo()) return false;
  // No kept copy is needed: redoing a removal sets null, and redoing an addition makes a component
  // with defaults.
  if (!apply(edits_[done_].target, edits_[done_].after, why)) return false;
  ++done_;
  return true;
}

std::string EditSession::label(const Edit& e) const {
  std::string path;
  for (auto& [name, n] : e.target.object.steps) path += (path.empty() ? "" : "/") + name;
  if (e.target.key.empty() && !e.target.component.empty() && e.after.is_null())
    return "removing " + e.target.component + " from " + path;
  if (e.target.key.empty())
    return "adding " + (e.target.component.empty() ? path : e.target.component + " to " + path);
  return (e.target.component.empty() ? "" : e.target.component + ".") + e.target.key + " of " +
         path;
}

std::string EditSession::undoLabel() const {
  return canUndo() ? label(edits_[done_ - 1]) : "";
}

std::string EditSession::redoLabel() const {
  return canRedo() ? label(edits_[done_]) : "";
}

std::string EditSession::inputLine(const Component& component, const std::string& field) const {
  const engine::FieldInfo* f = component.type().findField(field);
  const Json value = f ? f->write(&component) : Json();
  // A text that would read as JSON (a number, "true") is quoted as JSON.
  std::string word;
  engine::FlatJson back;
  std::string ignored;
  // A text goes in bare only if the script reader gives the same text back. The text 12 would come
  // back as a number, so it is written as JSON with its quotes, which `scriptWord` then escapes.
  if (value.is_string() && engine::readScriptValue(value.get<std::string>(), back, ignored) &&
      back.root().toJson() == value)
    word = value.get<std::string>();
  else
    word = valueText(value);
  return "set " + scriptWord(component.object().path() + ":" + component.typeName()) + " " +
         scriptWord(field) + " " + scriptWord(word);
}

void EditSession::keepTexts(const std::string& scene) {
  SceneSource source;
  std::string why;
  if (!source.read(engine_.config().sceneDir, scene, why)) return;
  // A text already held is not replaced, so calling this at each edit cannot hide a change made on
  // disk since the first read.
  for (auto& f : source.files()) texts_.try_emplace(f.path, f.text);
}

bool EditSession::unsaved() const {
  for (auto& [t, saved] : saved_) {
    Json now;
    std::string why;
    // An object added here keeps null as its saved value even after a save; the `added` mark then
    // stands for its being in the file, so it is compared with true.
    const bool addsObject = t.key.empty() && t.component.empty();
    if (read(t, now, why) && now != (addsObject && saved.added ? Json(true) : saved.value))
      return true;
  }
  return false;
}

namespace {

// The entry of an object among a scene's source objects, by its address.
const SceneSource::Object* sourceOf(const SceneSource& source, const ObjectAddress& a) {
  // Walks the file's objects step by step as `resolve` walks the live ones, counting occurrences
  // in the order written. Null means that some step has no entry.
  const std::vector<SceneSource::Object>* list = &source.roots();
  const SceneSource::Object* found = nullptr;
  for (auto& [name, occurrence] : a.steps) {
    found = nth(*list, name, occurrence, [](const SceneSource::Object& o) { return o.name; });
    if (!found) return nullptr;
    list = &found->children;
  }
  return found;
}

std::string objectPath(const ObjectAddress& a) {
  std::string path;
  for (auto& [name, n] : a.steps) path += (path.empty() ? "" : "/") + name;
  return path;
}

// The place of the `index`th component of `type` in an object's entry.
bool componentEntry(const SceneSource::Object& entry, const std::string& type, size_t index,
                    size_t& at) {
  // Turns an index within one type into a place among all components: for Mesh, Light, Light, the
  // Light of index 1 is at 2. When nothing matches, `at` is left past the end and must not be
  // used.
  for (at = 0; at < entry.components.size(); ++at)
    if (entry.components[at] == type && index-- == 0) return true;
  return false;
}

}  // namespace

bool EditSession::writtenValue(const Target& t, Json& value) const {
  SceneSource source;
  std::string why;
  if (!source.read(engine_.config().sceneDir, t.object.scene, why, texts_)) return false;
  const SceneSource::Object* entry = sourceOf(source, t.object);
  size_t at = 0;
  if (!entry || !componentEntry(*entry, t.component, t.componentIndex, at)) return false;
  const std::string& text = source.files()[entry->file].text;
  JsonPath path = entry->path;
  path.insert(path.end(), {std::string("components"), at, t.key});
  TextSpan span;
  if (!findValue(text, path, span, why)) {
    // With the field not found, the component's own entry is looked for. If that is there the
    // field was merely left out, which counts as a written value of null.
    path.pop_back();
    if (!findValue(text, path, span, why)) return false;
    value = Json();  // left out: no calls
    return true;
  }
  engine::JsonError bad;
  return engine::readJsonText(std::string_view(text).substr(span.begin, span.end - span.begin),
                              value, bad);
}

// Works in stages: gathers what differs from `saved_`, edits copies of the texts, checks that they
// parse, writes them, and has the loader check the result. The first stages leave the disk alone,
// and a failure in the later ones puts the old texts back. The session's own records move on only
// at the end.
bool EditSession::save(std::string& why) {
  const std::filesystem::path& dir = engine_.config().sceneDir;
  // The changes by scene: adds first, so that values of added objects find
  // their entries.
  std::map<std::string, std::vector<std::pair<Target, Json>>> changes;
  for (auto& [t, saved] : saved_) {
    Json now;
    if (!read(t, now, why)) {
      // A removed component's entry goes, its values with it.
      if (removedHere(t)) continue;
      why = objectPath(t.object) + ": " + why;
      return false;
    }
    const bool addsObject = t.key.empty() && t.component.empty();
    // An added object is skipped when it has been undone or is already in the file; anything else
    // is skipped when it equals the value last written.
    if (addsObject ? now.is_null() || saved.added : now == saved.value) continue;
    changes[t.object.scene].emplace_back(t, now);
  }
  // Added objects first, then added components, then values, then removed
  // components, the later of a type first so that each one's place among
  // those of its type is still as written.
  const auto rank = [](const Target& t, const Json& now) {
    return t.key.empty() ? t.component.empty() ? 0 : now.is_null() ? 3 : 1 : 2;
  };
  for (auto& [scene, list] : changes)
    std::stable_sort(list.begin(), list.end(), [&](auto& a, auto& b) {
      const int ra = rank(a.first, a.second), rb = rank(b.first, b.second);
      // Of two Lights to remove, index 1 goes before index 0. The other way round, the second
      // would have become index 0 by the time it was looked for.
      return ra != rb ? ra < rb : ra == 3 && a.first.componentIndex > b.first.componentIndex;
    });

  std::map<std::filesystem::path, std::string> texts;  // the new texts
  for (auto& [scene, list] : changes) {
    SceneSource source;
    if (!source.read(dir, scene, why)) return false;
    for (auto& f : source.files()) {
      // Compared with the disk before any edit is made: if one file differs from the text held,
      // the whole save is refused, so that the other change is not overwritten.
      auto kept = texts_.find(f.path);
      if (kept != texts_.end() && kept->second != f.text) {
        why = f.path.string() + " changed on disk since it was read; reload the scene to edit it";
        return false;
      }
      texts.try_emplace(f.path, f.text);
    }
    for (auto& [t, value] : list) {
      // Read again before each change from the texts edited so far, because the change before may
      // have added the entry this one needs or moved the places after it.
      if (!source.read(dir, scene, why, texts)) return false;
      ObjectAddress parentAddress = t.object;
      parentAddress.steps.pop_back();
      const bool addsObject = t.key.empty() && t.component.empty();
      // A new object has no entry yet, so its parent's is looked up. None is needed for a root,
      // which goes into the "objects" list of the scene's first file.
      const SceneSource::Object* entry = sourceOf(source, addsObject ? parentAddress : t.object);
      if (!entry && !(addsObject && parentAddress.steps.empty())) {
        why = objectPath(t.object) + " is not written in the scene's files";
        return false;
      }
      std::string& text = texts[source.files()[entry ? entry->file : 0].path];
      JsonPath path = entry ? entry->path : JsonPath{};
      bool ok = false;
      if (addsObject) {
        path.push_back(std::string(entry ? "children" : "objects"));
        ok = appendElement(text, path,
                           "{\"name\": " + Json(t.object.steps.back().first).dump() + "}", why);
      } else if (t.key.empty() && value.is_null()) {
        // A removed component: its entry, with its comma and its lines.
        size_t at = 0;
        if (!componentEntry(*entry, t.component, t.componentIndex, at)) {
          why = objectPath(t.object) + ": its " + t.component +
                " is not written in the scene's files";
          return false;
        }
        path.push_back(std::string("components"));
        ok = removeElement(text, path, at, why);
      } else if (t.key.empty()) {
        // An added component: after the object's last one, with its defaults.
        path.push_back(std::string("components"));
        ok = appendElement(text, path, "{\"type\": " + Json(t.component).dump() + "}", why);
      } else {
        if (!t.component.empty()) {
          size_t at = 0;
          if (!componentEntry(*entry, t.component, t.componentIndex, at)) {
            why = objectPath(t.object) + ": its " + t.component +
                  " is not written in the scene's files";
            return false;
          }
          // The path to a component's field runs through "components" and its place there; an
          // object's own value sits directly in the object's entry.
          path.insert(path.end(), {std::string("components"), at});
        }
        path.push_back(t.key);
        const engine::FieldInfo* f = fieldOf(t.component, t.key);
        // An event's list is replaced element by element, other values as one piece of text.
        ok = f && isEvent(*f) ? replaceElements(text, path, value, why)
                              : replaceValue(text, path, valueText(value), why);
      }
      if (!ok) return false;
    }
  }

  // Nothing reaches the disk unless every new text reads as JSON.
  for (auto& [file, text] : texts) {
    engine::FlatJson doc;
    if (engine::JsonError problem; !engine::readFlatJson(text, doc, problem)) {
      why = file.string() + " would not read: " + problem.message;
      return false;
    }
  }
  std::map<std::filesystem::path, std::string> written;
  auto restore = [&] {
    std::string ignored;
    // Puts back the texts held since the last save or first read. `texts_` must therefore not move
    // on until the scenes have been checked.
    for (auto& [file, text] : written) engine::writeFileAtomically(file, texts_[file], ignored);
  };
  for (auto& [file, text] : texts) {
    // Files no change touched are not written, and so are not restored either.
    if (text == texts_[file]) continue;
    if (!engine::writeFileAtomically(file, text, why)) {
      why = file.string() + ": " + why;
      restore();
      return false;
    }
    written[file] = text;
  }
  // The scenes as written must load; if not, the old texts go back.
  for (auto& [scene, list] : changes) {
    // The check goes by the scene's path, so it has to come after the writing; that is why a
    // failure here must undo it.
    auto problems = engine::SceneLoader::validate(engine_, dir / (scene + ".json"));
    // Empty references do not stop a save. A component just added is written with its type alone,
    // so those it requires may still be empty.
    std::erase_if(problems, [](const engine::SceneProblem& p) {
      return p.message == "required reference is empty" || p.message.starts_with("empty entry");
    });
    if (!problems.empty()) {
      why = "the saved scene would not load (" + problems.front().format() + "); nothing is saved";
      restore();
      return false;
    }
  }
  for (auto& [file, text] : written) texts_[file] = text;
  for (auto& [t, saved] : saved_) {
    std::string ignored;
    Json now;
    // A target that cannot be read, such as a field of a removed component, keeps its old saved
    // value.
    if (!read(t, now, ignored)) continue;
    // The mark is never taken back, and from here on `undo` refuses to take the object away.
    if (t.key.empty() && t.component.empty()) {
      saved.added = saved.added || !now.is_null();
      continue;
    }
    // A component's being there, as written now, is no longer undone.
    if (t.key.empty() && now != saved.value)
      for (size_t i = 0; i < done_; ++i)
        if (!(edits_[i].target < t) && !(t < edits_[i].target)) edits_[i].locked = true;
    // The new starting point for `unsaved` and the next save. A later undo of a value edit
    // therefore counts as a change to be written.
    saved.value = now;
  }
  return true;
}

// Tells a component that this session added or removed, and that is now gone, from one that
// vanished some other way. Values of the first kind are dropped by `save`, while the second makes
// it stop with an error.
bool EditSession::removedHere(const Target& t) const {
  if (t.key.empty() || t.component.empty()) return false;
  const Target presence{t.object, t.component, t.componentIndex, ""};
  Json now;
  std::string why;
  return saved_.count(presence) && read(presence, now, why) && now.is_null();
}

}  // namespace editor
