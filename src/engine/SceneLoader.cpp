/*
 * Turns scene JSON into a Scene, or into a list of problems that each carry a file, object path
 * and field. The text is parsed into a FlatJson, then SceneBuilder creates objects and components
 * in file order and only queues references and event calls, since their targets may come later.
 * Once the roots are attached it works off the queues, references first. place_ and file_ say
 * where reading stands and must be set before anything that may report. A bad field does not stop
 * the walk: build throws everything collected, validateText returns it.
 */
#include "engine/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/AtomicFile.h"
#include "engine/Binding.h"
#include "engine/Engine.h"
#include "engine/JsonText.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/SceneEvent.h"

namespace engine {

// Empty parts print as "-", so the line keeps its four parts: a problem with the file as a whole
// reads "a.json: -: -: message".
std::string SceneProblem::format() const {
  return file + ": " + (objectPath.empty() ? "-" : objectPath) + ": " +
         (field.empty() ? "-" : field) + ": " + message;
}

namespace {
std::string summarise(const std::vector<SceneProblem>& problems) {
  if (problems.empty()) return "bad scene";
  std::string s = problems.front().format();
  // With three problems the text is the first one followed by "(and 2 more)".
  if (problems.size() > 1) s += " (and " + std::to_string(problems.size() - 1) + " more)";
  return s;
}
}  // namespace

// The base class is initialised before problems_, so the summary is made before the list is moved
// away.
SceneLoadError::SceneLoadError(std::vector<SceneProblem> problems)
    : std::runtime_error(summarise(problems)), problems_(std::move(problems)) {}

namespace {

// Where the builder is: "items[2].target" of a component on an object.
struct Place {
  std::string objectPath;
  std::string component;
  std::string field;
};

// Reads one file's text; each duplicate key is a problem of its own.
bool parseSceneText(const std::string& text, const std::string& file, FlatJson& root,
                    std::vector<SceneProblem>& problems) {
  std::vector<std::string> duplicates;
  JsonReadOptions options;
  options.duplicateKeys = &duplicates;
  JsonError error;
  if (!readFlatJson(text, root, error, options)) {
    problems.push_back({file, "", "", (error.located ? "malformed JSON at " : "") + error.message});
    return false;
  }
  // Duplicate keys still count as a successful parse. SceneLoader::build refuses the scene because
  // the list is not empty, while validateText goes on to collect further problems.
  for (auto& d : duplicates) problems.push_back({file, "", "", "duplicate key " + d});
  return true;
}

}  // namespace

// Builds one scene, collecting every problem with its place.
class SceneBuilder final : public FieldReader {
 public:
  SceneBuilder(Engine& engine, std::string file) : engine_(engine), file_(std::move(file)) {}

  std::vector<SceneProblem> problems;

  void error(const std::string& message) override {
    problems.push_back({file_, place_.objectPath, componentField(), message});
  }

  void resolve(const std::string& path, const std::type_info* want,
               std::function<void(Object*)> done) override {
    // The place is stored by value, because place_ will have moved on by the time resolveAll
    // reports a failure.
    deferred_.push_back({place_, path, want, std::move(done)});
  }

  RefSite site() const override { return {place_.objectPath, place_.component, place_.field}; }
  void push(const std::string& part) override {
    // Remembering the old length lets pop cut the part off again. Pushing "items", "[2]" and
    // "target" gives "items[2].target": an index gets no dot before it, a name does.
    marks_.push_back(place_.field.size());
    if (!place_.field.empty() && !part.empty() && part.front() != '[') place_.field += '.';
    place_.field += part;
  }
  void pop() override {
    // setField drops the marks, so a pop that comes after it has nothing to undo.
    if (marks_.empty()) return;
    place_.field.resize(marks_.back());
    marks_.pop_back();
  }

  void bindEvent(SceneEvent& event, JsonValue calls) override {
    // The event is held by address until resolveAll, so it must not move before then; its
    // component is owned through a pointer and stays put when the component list grows.
    events_.push_back({place_, &event, calls, componentsOf_});
  }

  // Returns null only when the root is no object or "objects" is no array. Otherwise the scene
  // comes back even if problems were found, so callers must look at `problems` too. The scene is
  // moved out at the end, which makes a builder good for one build.
  std::unique_ptr<Scene> build(const std::string& name, FlatJson::Value root, size_t textBytes) {
    scene_ = std::make_unique<Scene>(engine_, name, 0);
    bytesRead_ = textBytes;
    if (!root.is_object()) {
      error("a scene file is a JSON object with \"objects\"");
      return nullptr;
    }
    for (size_t i = 0; i < root.size(); ++i) {
      const std::string_view k = root.key(i);
      if (k != "objects" && k != "name" && k != "comment") {
        at("", k);
        error("unknown key");
      }
    }
    const FlatJson::Value objects = root.find("objects");
    if (!objects.is_array()) {
      at("", "");
      error("\"objects\" must be an array");
      return nullptr;
    }
    scene_->roots_.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
      buildEntry(objects[i], "", 1, [&](std::unique_ptr<SceneObject> obj) {
        // The position is the current root count, not the entry's index, as one include entry may
        // add several objects. If entry 0 brings in three, entry 1 lands at index 3.
        scene_->attachRoot(std::move(obj), scene_->roots().size());
      });
    // Has to follow the loop: a reference may name an object that stands later in the file.
    resolveAll();
    return std::move(scene_);
  }

  // Required references left empty: run time reports them when read, the
  // validator before a run.
  void checkRequired(Scene& scene) {
    // An explicit stack takes the place of recursion. Roots and children are pushed in reverse, so
    // objects are popped, and their problems listed, in scene order with each parent before its
    // children.
    std::vector<SceneObject*> todo;
    for (auto it = scene.roots().rbegin(); it != scene.roots().rend(); ++it)
      todo.push_back(it->get());
    while (!todo.empty()) {
      SceneObject& o = *todo.back();
      todo.pop_back();
      for (auto& c : o.components()) {
        if (!c->alive()) continue;
        for (auto& f : c->type().fields) {
          if (f.required && f.isEmpty(c.get()))
            problems.push_back(
                {file_, o.path(), c->typeName() + "." + f.name, "required reference is empty"});
          // An array of references: an empty entry is reported here, and
          // the game skips it at run time.
          const Json kind = f.describe ? f.describe() : Json();
          if (!f.state && kind.value("kind", "") == "array" &&
              kind["of"].value("kind", "") == "reference") {
            // Goes by the written form, in which an empty reference in an array shows up as null;
            // the index in the message is the entry's own.
            const Json entries = f.write(c.get());
            for (size_t i = 0; i < entries.size(); ++i)
              if (entries[i].is_null())
                problems.push_back({file_, o.path(),
                                    c->typeName() + "." + f.name + "[" + std::to_string(i) + "]",
                                    "empty entry (the game skips it)"});
          }
        }
      }
      for (auto it = o.children().rbegin(); it != o.children().rend(); ++it)
        todo.push_back(it->get());
    }
  }

 private:
  struct Deferred {
    Place place;
    std::string path;
    const std::type_info* want;
    std::function<void(Object*)> done;
  };
  struct PendingEvent {
    Place place;
    SceneEvent* event;
    JsonValue calls;     // in the file's document, kept until the scene is built
    SceneObject* owner;  // the object whose component has the event
  };

  std::string componentField() const {
    const std::string& f = place_.field;
    if (place_.component.empty()) return f;
    return f.empty() ? place_.component : place_.component + "." + f;
  }

  // A new place on an object, outside any component.
  void at(std::string_view objectPath, std::string_view field) {
    // Clearing the component matters: left over from the last component read, it would be put in
    // front of the next object's field in the message.
    place_.objectPath.assign(objectPath);
    place_.component.clear();
    setField(field);
  }
  void setField(std::string_view field) {
    place_.field.assign(field);
    marks_.clear();
  }

  using Add = std::function<void(std::unique_ptr<SceneObject>)>;

  // An object, or {"include": "parts/Name"}: the objects of another file of
  // the scene directory spliced in at this place (paths inside it are still
  // written from the including scene's root).
  void buildEntry(FlatJson::Value j, const std::string& parentPath, int depth, const Add& add) {
    // Handled before the depth check because an include adds no level of its own. The objects it
    // brings in come back through here at the same depth and are checked then.
    if (j.is_object() && j.contains("include")) return include(j, parentPath, depth, add);
    if (depth > kMaxObjectDepth) {
      at(parentPath, "children");
      // Reported once per scene, however many objects lie too deep; the others are dropped without
      // a message, and the one problem is enough to refuse the scene.
      if (!depthReported_)
        error("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
      depthReported_ = true;
      return;
    }
    if (auto obj = buildObject(j, parentPath, depth)) add(std::move(obj));
  }

  void include(FlatJson::Value j, const std::string& parentPath, int depth, const Add& add) {
    at(parentPath, "include");
    const FlatJson::Value inc = j.find("include");
    const std::string name(inc.is_string() ? inc.string() : std::string_view());
    if (!inc.is_string() || !plainRelative(name))
      return error("an include names a file of the scene directory, like \"parts/Player\"");
    // The chain holds the includes open right now, so using one part twice side by side is fine.
    // If parts/A includes parts/B and that includes parts/A, the message shows "parts/A -> parts/B
    // -> parts/A".
    if (std::find(includeChain_.begin(), includeChain_.end(), name) != includeChain_.end()) {
      std::string chain;
      for (auto& n : includeChain_) chain += n + " -> ";
      return error("include cycle: " + chain + name);
    }
    if (includeChain_.size() >= kMaxIncludeDepth)
      return error("includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " levels");
    // Counts includes over the whole scene, not the nesting. The 257th is reported and later ones
    // are skipped silently, so a runaway file gives one message instead of thousands.
    if (++includes_ > kMaxIncludes) {
      if (includes_ == kMaxIncludes + 1)
        error("more than " + std::to_string(kMaxIncludes) + " included parts in one scene");
      return;
    }
    const auto file = engine_.config().sceneDir / (name + ".json");
    std::string text;
    FileReadError why;
    // The scene and its parts share one byte budget, and a part may use what is left of it. The
    // min keeps the unsigned subtraction from wrapping round to a huge limit.
    if (!readWholeFile(
            file, text, why,
            SceneLoader::kMaxSceneBytes - std::min(bytesRead_, SceneLoader::kMaxSceneBytes))) {
      if (why.kind == FileReadError::Kind::TooLarge) {
        // Marks the budget as spent, so each later part is read with a limit of zero.
        bytesRead_ = SceneLoader::kMaxSceneBytes;
        why.message = "makes the scene and its parts larger than " +
                      std::to_string(SceneLoader::kMaxSceneBytes) + " bytes";
      }
      return error("included file " + file.string() + " " + why.message);
    }
    bytesRead_ += text.size();
    // Kept until the scene is built: scene events are bound from it last.
    const FlatJson& doc = *included_.emplace_back(std::make_unique<FlatJson>());
    // Parse problems are gathered apart and reported again through error(), which gives them the
    // place of the include entry in the including file. Duplicate keys are reported this way too,
    // but the objects are still built.
    std::vector<SceneProblem> found;
    const bool parsed = parseSceneText(text, file.string(), *included_.back(), found);
    for (auto& p : found) error("included file " + p.file + ": " + p.message);
    if (!parsed) return;
    const FlatJson::Value objects = doc.root().find("objects");
    if (!objects.is_array())
      return error("included file " + file.string() + " has no \"objects\" array");
    std::string outer = file_;
    // While the part's entries are built, problems name the part's own file; the outer name is put
    // back below.
    file_ = file.string();
    includeChain_.push_back(name);
    // Parent path, depth and `add` are passed on unchanged, so the part's objects become siblings
    // of the entries around the include.
    for (size_t i = 0; i < objects.size(); ++i) buildEntry(objects[i], parentPath, depth, add);
    includeChain_.pop_back();
    file_ = outer;
  }

  static bool plainRelative(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    // Checks each piece between slashes: "parts/Player" gives "parts" and "Player". With <= a
    // trailing slash still yields a last, empty piece, which is checked like the others.
    while (start <= name.size()) {
      size_t slash = name.find('/', start);
      std::string part =
          name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      if (!Engine::isPlainSceneName(part)) return false;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return true;
  }

  std::unique_ptr<SceneObject> buildObject(FlatJson::Value j, const std::string& parentPath,
                                           int depth) {
    // An object without a usable name is reported as "Parent/?".
    auto unnamed = [&](std::string_view field, const std::string& message) {
      // The parent's path is the best place there is, since the object has no name to add to it.
      at(parentPath.empty() ? "?" : parentPath + "/?", field);
      error(message);
      return nullptr;
    };
    if (!j.is_object()) return unnamed("", "an object entry must be a JSON object");
    const FlatJson::Value nameValue = j.find("name");
    if (!nameValue.is_string() || nameValue.string().empty())
      return unnamed("name", "every object needs a non-empty name");
    const std::string name(nameValue.string());
    // References use '/' between path steps and ':' before a component type, so a name holding
    // either could not be written in one.
    if (name.find('/') != std::string::npos || name.find(':') != std::string::npos)
      return unnamed("name", "object names cannot hold '/' or ':'");
    // From here on the object is returned whatever its fields hold. Bad fields are reported and
    // skipped, so one pass finds as many problems as it can.
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    auto obj = std::make_unique<SceneObject>(engine_, name);
    bool placed = false;  // components and children leave the place elsewhere
    for (size_t i = 0; i < j.size(); ++i) {
      const std::string_view k = j.key(i);
      const FlatJson::Value value = j[i];
      // The object path needs setting only for the first key and after components or children,
      // which move the place; for other keys changing the field is enough.
      if (placed)
        setField(k);
      else
        at(path, k);
      placed = true;
      if (k == "name" || k == "comment") continue;
      if (k == "tag") {
        if (!value.is_string())
          error("expected a text");
        else
          obj->setTag(std::string(value.string()));
      } else if (k == "active") {
        if (!value.is_boolean())
          error("expected a boolean");
        else
          obj->active_ = value.boolean();
      } else if (k == "position") {
        obj->setLocalPosition(readVector(value, glm::vec3(0.0f)));
      } else if (k == "rotation") {
        obj->setLocalRotation(readRotation(value));
      } else if (k == "scale") {
        obj->setLocalScale(readVector(value, glm::vec3(1.0f)));
      } else if (k == "components") {
        if (!value.is_array()) {
          error("expected an array of components");
          continue;
        }
        obj->components_.reserve(obj->components_.size() + value.size());
        for (size_t c = 0; c < value.size(); ++c) buildComponent(*obj, value[c], path);
        placed = false;
      } else if (k == "children") {
        if (!value.is_array()) {
          error("expected an array of objects");
          continue;
        }
        SceneObject* parent = obj.get();
        parent->children_.reserve(parent->children_.size() + value.size());
        placed = false;
        for (size_t c = 0; c < value.size(); ++c)
          buildEntry(value[c], path, depth + 1, [&](std::unique_ptr<SceneObject> child) {
            // Appends at the current child count, for the same reason as for roots: an include
            // among the children can add several.
            parent->attachChild(std::move(child), parent->children().size());
          });
      } else {
        error("unknown key");
      }
    }
    return obj;
  }

  void buildComponent(SceneObject& obj, FlatJson::Value j, const std::string& path) {
    at(path, "");
    // bindEvent stores this as the owner of any event read below, and bindCall needs it after all
    // objects are built.
    componentsOf_ = &obj;
    const FlatJson::Value typeValue = j.find("type");
    if (!typeValue.is_string()) {
      setField("components");
      error("a component needs a \"type\"");
      return;
    }
    const std::string type(typeValue.string());
    // Set before the type is looked up, so that the message about an unknown type carries the
    // type's name.
    place_.component = type;
    const TypeInfo* info = TypeRegistry::instance().find(type);
    if (!info) {
      error("unknown component type \"" + type + "\"");
      return;
    }
    auto c = info->create();
    info->attach(*c);
    // Type and owner are in place before any field is read; the object's own list receives the
    // component only at the end.
    c->attachTo(obj);
    // Reference fields the file sets learn their place as they are read.
    authored_.assign(info->fields.size(), false);
    for (size_t i = 0; i < j.size(); ++i) {
      const std::string_view k = j.key(i);
      const FlatJson::Value value = j[i];
      setField(k);
      if (k == "type" || k == "comment") continue;
      if (k == "enabled") {
        if (!value.is_boolean())
          error("expected a boolean");
        else
          c->enabled_ = value.boolean();
        continue;
      }
      const FieldInfo* f = info->findField(k);
      if (!f) {
        error("unknown field");
        continue;
      }
      if (f->state) {
        error(kStateFieldRefusal);
        continue;
      }
      setField(k);
      // The pointer difference is the field's index, which holds as long as findField returns an
      // element of info->fields. For the third field it is 2.
      authored_[static_cast<size_t>(f - info->fields.data())] = true;
      f->read(c.get(), value, *this);
    }
    setField("");
    // Unauthored references learn where they live too.
    for (size_t i = 0; i < info->fields.size(); ++i) {
      const FieldInfo& f = info->fields[i];
      // State fields are covered as well: scene data cannot set them, so they still count as
      // unauthored here and learn their place if they are references.
      if (f.bindsSite && !authored_[i]) f.bindSite(c.get(), {path, type, f.name});
    }
    obj.components_.push_back(std::move(c));
  }

  // Position, rotation and scale: a plain array of finite numbers is read
  // here, anything else through the field reading of its type, which
  // reports it.
  static bool plainFloats(FlatJson::Value v, float* out, size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
      const FlatJson::Value e = v[i];
      if (!e.is_number()) return false;
      out[i] = e.asFloat();
      // A number that is not finite as a float takes the slow way too. `out` may be partly filled
      // when false is returned, so callers must not use it then.
      if (!std::isfinite(out[i])) return false;
    }
    return true;
  }
  glm::vec3 readVector(FlatJson::Value v, glm::vec3 unset) {
    if (float f[3]; plainFloats(v, f, 3)) return {f[0], f[1], f[2]};
    // `unset` is passed in as the target, so it is what the caller gets unless the codec writes
    // another value.
    Codec<glm::vec3>::read(v, unset, *this);
    return unset;
  }
  glm::quat readRotation(FlatJson::Value v) {
    float f[4];
    // The length decides how a rotation is read: four numbers or three, with the count handed on
    // to authoredRotation. Anything else goes to the codec, starting from the identity rotation.
    if (plainFloats(v, f, 4)) return authoredRotation(f, 4);
    if (plainFloats(v, f, 3)) return authoredRotation(f, 3);
    glm::quat q{1, 0, 0, 0};
    Codec<glm::quat>::read(v, q, *this);
    return q;
  }

  // "Path/To/Object" or "Path/To/Object:Type".
  Object* lookup(const std::string& path, std::string& why) {
    return lookupScenePath(
        path, [this](std::string_view p) { return find(p); }, why);
  }

  // The scene's find, through an index of the roots by name: a scene of many
  // roots resolves each reference without scanning them. A name that several
  // roots share goes the scene's own way, which tries them in order.
  SceneObject* find(std::string_view path) const {
    const auto slash = path.find('/');
    // Without a slash the head is the whole path. "Root/Child/Leaf" looks up "Root" in the index
    // and leaves "Child/Leaf" to that object's own find.
    const auto head = path.substr(0, slash);
    auto it = rootsByName_.find(head);
    if (it == rootsByName_.end()) return nullptr;
    // Null marks a shared name, which is not the same as a missing one: the first root of that
    // name may lack the rest of the path while the second has it.
    if (!it->second) return scene_->find(path);
    if (slash == std::string_view::npos) return it->second;
    return it->second->find(path.substr(slash + 1));
  }

  void indexRoots() {
    rootsByName_.clear();
    rootsByName_.reserve(scene_->roots().size());
    for (auto& r : scene_->roots()) {
      // The first root of a name is stored and any further one turns the entry to null. It stays
      // null for a third, because the entry itself remains. The keys are views, so the roots'
      // names must not change while the index is in use.
      auto [it, added] = rootsByName_.try_emplace(r->name(), r.get());
      if (!added) it->second = nullptr;
    }
  }

  void resolveAll() {
    indexRoots();
    // `done` runs even for a failed lookup, with null and after the error. It must not queue
    // another reference, since growing deferred_ would invalidate this loop.
    for (auto& d : deferred_) {
      place_ = d.place;
      marks_.clear();
      std::string why;
      Object* o = lookup(d.path, why);
      if (!o) error(why);
      d.done(o);
    }
    for (auto& pe : events_) {
      place_ = pe.place;
      for (size_t i = 0; i < pe.calls.size(); ++i) {
        // Starts afresh for each call, dropping the index of the one before: the second call of
        // "onOpen" is reported at "onOpen[1]".
        setField(pe.place.field);
        push("[" + std::to_string(i) + "]");
        bindCall(*pe.event, pe.calls[i], *pe.owner);
      }
    }
  }

  void bindCall(SceneEvent& event, JsonValue j, SceneObject& owner) {
    SceneEvent::Call call;
    const auto find = [this](const std::string& path, std::string& why) {
      return lookup(path, why);
    };
    // Only a call that binds fully joins the event; a failed one leaves its problem at the place
    // set by resolveAll.
    if (bindSceneCall(j, owner, find, call, [this](const std::string& m) { error(m); }))
      event.addCall(std::move(call));
  }

  Engine& engine_;
  std::string file_;
  Place place_;
  SceneObject* componentsOf_ = nullptr;  // the object whose components are read
  std::vector<size_t> marks_;            // the field's length before each push
  std::unique_ptr<Scene> scene_;
  std::unordered_map<std::string_view, SceneObject*> rootsByName_;  // null: shared name
  std::vector<Deferred> deferred_;
  std::vector<PendingEvent> events_;
  std::vector<bool> authored_;  // of the component being read, by field
  // Bounds no real level comes near; past them a file is refused, not walked.
  static constexpr int kMaxObjectDepth = SceneObject::kMaxDepth;
  static constexpr size_t kMaxIncludeDepth = 8;
  static constexpr int kMaxIncludes = 256;
  std::vector<std::string> includeChain_;
  std::vector<std::unique_ptr<FlatJson>> included_;  // the parts' documents
  int includes_ = 0;
  size_t bytesRead_ = 0;
  bool depthReported_ = false;
};

std::unique_ptr<Scene> SceneLoader::build(Engine& engine, const std::string& sceneName,
                                          const std::string& text, const std::string& fileLabel) {
  std::vector<SceneProblem> problems;
  FlatJson root;
  // Unlike validation, loading gives up here on duplicate keys alone and never builds such a
  // scene.
  if (!parseSceneText(text, fileLabel, root, problems) || !problems.empty())
    throw SceneLoadError(std::move(problems));
  // `root` is declared before the builder and outlives it, which the queued event calls need as
  // they point into this document.
  SceneBuilder b(engine, fileLabel);
  auto scene = b.build(sceneName, root.root(), text.size());
  // A scene built with problems is destroyed as the error is thrown, so callers get a complete
  // scene or none. Empty required references are not checked here and do not stop a load.
  if (!b.problems.empty() || !scene) throw SceneLoadError(std::move(b.problems));
  return scene;
}

std::vector<SceneProblem> SceneLoader::validateText(Engine& engine, const std::string& text,
                                                    const std::string& fileLabel) {
  std::vector<SceneProblem> problems;
  FlatJson root;
  if (!parseSceneText(text, fileLabel, root, problems)) return problems;
  SceneBuilder b(engine, fileLabel);
  auto scene = b.build("validate", root.root(), text.size());
  // Runs after build has resolved the references; before that, each one set in the file would
  // still look empty. There is no scene to check when the top level had the wrong shape.
  if (scene) b.checkRequired(*scene);
  problems.insert(problems.end(), b.problems.begin(), b.problems.end());
  return problems;
}

std::vector<SceneProblem> SceneLoader::validate(Engine& engine, const std::filesystem::path& file) {
  std::string text, why;
  // A file that cannot be read, or is over the size limit, comes back as a single problem with no
  // object or field.
  if (!readWholeFile(file, text, why, kMaxSceneBytes)) return {{file.string(), "", "", why}};
  return validateText(engine, text, file.string());
}

}  // namespace engine
