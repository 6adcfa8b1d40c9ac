#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Value.h"

namespace engine {
class Component;
class Engine;
class Scene;
class SceneObject;
}  // namespace engine

namespace editor {

using Json = nlohmann::json;

// The values of an object itself that the editor changes, as a scene file
// names them.
inline constexpr const char* kObjectKeys[] = {"active", "position", "rotation", "scale"};

// Where an object of a loaded scene stands: its scene, and at each level its
// name and how many siblings of that name come before it. Outlives the
// object, so an undo finds it again, and matches the object's entry in the
// scene files.
struct ObjectAddress {
  std::string scene;
  std::vector<std::pair<std::string, size_t>> steps;
  bool operator<(const ObjectAddress& o) const {
    return std::tie(scene, steps) < std::tie(o.scene, o.steps);
  }
  bool operator==(const ObjectAddress&) const = default;
};

// An editing session over the loaded scenes: a selection, changes made
// through the same checks as scene data and an input script's `set`, undo
// and redo of each, and a save that writes each changed value back into the
// file it came from, leaving the rest of the text as it was.
class EditSession {
 public:
  explicit EditSession(engine::Engine& engine);

  void select(engine::SceneObject* object);
  engine::SceneObject* selected() const;  // null once the selected object is gone

  // A component's field. A refused value changes nothing; `why` says why.
  bool setField(engine::Component& component, const std::string& field, const Json& value,
                std::string& why);
  // One of kObjectKeys, with a value as a scene file writes it.
  bool setObjectValue(engine::SceneObject& object, const std::string& key, const Json& value,
                      std::string& why);
  // A component of a registered type with its defaults, last on `object`,
  // woken and started as a loaded one is.
  engine::Component* addComponent(engine::SceneObject& object, const std::string& type,
                                  std::string& why);
  // Removes a component as the engine destroys one: disabled, and gone for
  // every reference at once at the end of the frame. Undo puts back one of
  // its type at its place with its fields' values. Refused when a field of
  // another component (a reference, a scene event's call) refers to it, as
  // the one put back could not be theirs again, and when another of its type
  // follows it on the object: edits find a component by its place among
  // those of its type.
  bool removeComponent(engine::Component& component, std::string& why);
  // A new empty object, last under `parent` (or last of the scene's roots).
  engine::SceneObject* addObject(engine::Scene& scene, engine::SceneObject* parent,
                                 const std::string& name, std::string& why);

  // While merging (a drag under way), edits of one value in a row are one
  // step to undo.
  void setMerging(bool merging) { merging_ = merging; }

  bool canUndo() const { return done_ > 0; }
  bool canRedo() const { return done_ < edits_.size(); }
  bool undo(std::string& why);
  bool redo(std::string& why);
  // What the next undo and redo would do, for the window ("position of Yard/Gate").
  std::string undoLabel() const;
  std::string redoLabel() const;

  // A field's value as a save would write it: a scene event's calls as the
  // file (or the last edit) wrote them, targets left out or named as there;
  // any other field's live value.
  Json fieldValue(const engine::Component& component, const std::string& field) const;

  // What a scene event's call on `target` may name (a path in `owner`'s
  // scene, or empty for the owner itself): the built-in SetActive or
  // SetEnabled and the operations of one argument or none that its
  // components' types have. Empty with `why` set when the target is not there.
  struct Operation {
    std::string name;
    engine::ArgKind arg = engine::ArgKind::None;
  };
  std::vector<Operation> operationsOf(engine::SceneObject& owner, const std::string& target,
                                      std::string& why) const;

  // "set PATH:Type FIELD VALUE" of the field's value now, as an input script
  // writes it.
  std::string inputLine(const engine::Component& component, const std::string& field) const;

  // Changes not yet saved.
  bool unsaved() const;
  // Writes every change into the scene file or part it came from. Refuses,
  // writing nothing, when one of those files changed on disk since it was
  // read or the result would not load.
  bool save(std::string& why);

  static ObjectAddress addressOf(const engine::SceneObject& object);
  engine::SceneObject* resolve(const ObjectAddress& address) const;

 private:
  // What an edit changes: a component's field (by type and the count of
  // components of that type before it) or a value of the object itself;
  // an empty key is the component's or, without one, the object's being
  // there at all (added by the editor).
  struct Target {
    ObjectAddress object;
    std::string component;
    size_t componentIndex = 0;
    std::string key;
    bool operator<(const Target& o) const {
      return std::tie(object, component, componentIndex, key) <
             std::tie(o.object, o.component, o.componentIndex, o.key);
    }
  };
  struct Edit {
    Target target;
    // An added object or component: null when it is not there; a removed
    // component is {"place", "enabled", "calls"} before (its scene events'
    // calls as written), its other fields' values in `kept`.
    Json before, after;
    std::shared_ptr<engine::Component> kept;
    // A save wrote the object or component's being there or not: undoing
    // this could not be written as it stood.
    bool locked = false;
  };
  // A value as the file holds it (the live value when first changed since
  // the last save).
  struct Saved {
    Json value;          // a component's being there: true, or null
    bool added = false;  // an object the editor added and a save wrote
  };

  static Target targetOf(const engine::Component& component, const std::string& field);
  bool read(const Target& t, Json& value, std::string& why) const;
  // A scene event's value as its file holds it; nothing when the files do
  // not hold its component.
  bool writtenValue(const Target& t, Json& value) const;
  // `kept`: the fields' values of a component put back.
  bool apply(const Target& t, const Json& value, std::string& why,
             const engine::Component* kept = nullptr);
  // A field's target whose component this session removed.
  bool removedHere(const Target& t) const;
  bool record(const Target& t, const Json& before, const Json& after);
  void keepTexts(const std::string& scene);
  std::string label(const Edit& e) const;

  engine::Engine& engine_;
  std::vector<Edit> edits_;
  size_t done_ = 0;
  std::map<Target, Saved> saved_;
  // Scene events' calls as written (in a file or by an edit): what is bound
  // names each target in full, where the author may have left it out.
  mutable std::map<Target, Json> calls_;
  // Each file's text as last read or written, to tell a change made outside.
  std::map<std::filesystem::path, std::string> texts_;
  bool merging_ = false;
  bool selected_ = false;
  ObjectAddress selection_;
};

}  // namespace editor
