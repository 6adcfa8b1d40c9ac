/*
 * Builds a Scene from JSON text and gathers the problems it meets, each with file, object path and
 * field, instead of stopping at the first. SceneBuilder works in two passes: it first creates the
 * objects and components and queues references and event calls, then resolves the queue once the
 * whole tree stands. SceneLoader wraps it twice: build() throws SceneLoadError when anything was
 * wrong, while validate() and validateText() return the list and also check required references.
 * The builder's current place is shared state that its steps set before they report.
 */
#include "platform/SceneLoader.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/Binding.h"
#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/Reflection.h"
#include "platform/SceneEvent.h"

namespace engine {

// Empty parts print as "-", so an unreadable file gives "a.json: -: -: cannot be read".
std::string SceneProblem::format() const {
  return file + ": " + (objectPath.empty() ? "-" : objectPath) + ": " +
         (field.empty() ? "-" : field) + ": " + message;
}

namespace {
// Shows the first problem and counts the others: three problems end in "(and 2 more)".
std::string summarise(const std::vector<SceneProblem>& problems) {
  if (problems.empty()) return "bad scene";
  std::string s = problems.front().format();
  if (problems.size() > 1) s += " (and " + std::to_string(problems.size() - 1) + " more)";
  return s;
}
}  // namespace

// The base class is initialised before the member, so summarise() reads the list before it is
// moved away.
SceneLoadError::SceneLoadError(std::vector<SceneProblem> problems)
    : std::runtime_error(summarise(problems)), problems_(std::move(problems)) {}

namespace {

// A position in the scene text. It is copied into queued work so that a problem found in the
// second pass still names the spot where the value was written.
struct Place {
  std::string objectPath;
  std::string component;
  std::vector<std::string> field;
  // Joins the parts with dots, except before an index: "onClick", "[0]", "op" become
  // "onClick[0].op". A part that follows others must not be empty, since its first character is
  // read.
  std::string fieldText() const {
    std::string s;
    for (auto& p : field) {
      if (!s.empty() && p.front() != '[') s += ".";
      s += p;
    }
    return s;
  }
};

}  // namespace

// Builds one scene, collecting every problem with its place.
class SceneBuilder final : public FieldReader {
 public:
  SceneBuilder(Engine& engine, std::string file) : engine_(engine), file_(std::move(file)) {}

  std::vector<SceneProblem> problems;

  // Records and returns; the caller decides whether to go on, which is how one load can report
  // many problems.
  void error(const std::string& message) override {
    problems.push_back({file_, place_.objectPath, componentField(), message});
  }

  // Only queues the reference, because its target may stand later in the text. `done` is called
  // from resolveAll().
  void resolve(const std::string& path, const std::type_info* want,
               std::function<void(Object*)> done) override {
    deferred_.push_back({place_, path, want, std::move(done)});
  }

  RefSite site() const override {
    return {place_.objectPath, place_.component, place_.fieldText()};
  }
  // Each push() must be matched by one pop(), or later problems are reported under the wrong
  // field.
  void push(const std::string& part) override { place_.field.push_back(part); }
  void pop() override { place_.field.pop_back(); }

  void bindEvent(SceneEvent& event, const Json& calls) override {
    events_.push_back({place_, &event, calls});
  }

  // Returns null only when the root or its "objects" has the wrong shape. Otherwise the scene
  // comes back even if parts of it failed, so callers must look at `problems` too. The builder
  // serves for one scene.
  std::unique_ptr<Scene> build(const std::string& name, const Json& root) {
    scene_ = std::make_unique<Scene>(engine_, name, 0);
    if (!root.is_object()) {
      error("a scene file is a JSON object with \"objects\"");
      return nullptr;
    }
    for (auto& [k, v] : root.items()) {
      if (k != "objects" && k != "name" && k != "comment") {
        place_ = {};
        place_.field = {k};
        error("unknown key");
      }
    }
    auto it = root.find("objects");
    if (it == root.end() || !it->is_array()) {
      place_ = {};
      error("\"objects\" must be an array");
      return nullptr;
    }
    for (auto& o : *it)
      buildEntry(o, "", [&](std::unique_ptr<SceneObject> obj) {
        // Inserting at the current count appends, so roots keep the order of the text.
        scene_->attachRoot(std::move(obj), scene_->roots().size());
      });
    // Has to wait until all roots are attached, because lookup() searches the scene itself.
    resolveAll();
    return std::move(scene_);
  }

  // Required references left empty: run time reports them when read, the
  // validator before a run.
  void checkRequired(Scene& scene) {
    // Held in a std::function so that the lambda can call itself for the children. Needs a scene
    // from build(), where references are already resolved.
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
      for (auto& c : o.components()) {
        if (!c->alive()) continue;
        for (auto& f : c->type().fields)
          if (f.required && f.isEmpty(c.get()))
            problems.push_back(
                {file_, o.path(), c->typeName() + "." + f.name, "required reference is empty"});
      }
      for (auto& ch : o.children()) visit(*ch);
    };
    for (auto& r : scene.roots()) visit(*r);
  }

 private:
  struct Deferred {
    Place place;
    std::string path;
    const std::type_info* want;
    std::function<void(Object*)> done;
  };
  // Points at the event inside its component, which keeps its address while ownership moves up to
  // the scene. The calls are copied because the JSON tree of an included file is gone before
  // resolveAll() runs.
  struct PendingEvent {
    Place place;
    SceneEvent* event;
    Json calls;
  };

  // Gives "Type.field", or whichever half is present when the other is empty.
  std::string componentField() const {
    std::string f = place_.fieldText();
    if (place_.component.empty()) return f;
    return f.empty() ? place_.component : place_.component + "." + f;
  }

  using Add = std::function<void(std::unique_ptr<SceneObject>)>;

  // An object, or {"include": "parts/Name"}: the objects of another file of
  // the scene directory spliced in at this place (paths inside it are still
  // written from the including scene's root).
  void buildEntry(const Json& j, const std::string& parentPath, const Add& add) {
    if (j.is_object() && j.contains("include")) {
      // An include has no object of its own, so its problems are placed at the parent.
      place_ = {};
      place_.objectPath = parentPath;
      place_.field = {"include"};
      const Json& inc = j["include"];
      if (!inc.is_string() || !plainRelative(inc.get<std::string>()))
        return error("an include names a file of the scene directory, like \"parts/Player\"");
      // Ends files that include each other in a circle: eight levels may be open at once, and an
      // include inside the eighth is refused.
      if (includeDepth_ >= 8) return error("includes nest too deep");
      const std::string name = inc.get<std::string>();
      // The name always starts from the scene directory, not from the folder of the including
      // file.
      const auto file = engine_.config().sceneDir / (name + ".json");
      std::ifstream in(file, std::ios::binary);
      if (!in) return error("included file " + file.string() + " not found");
      std::stringstream ss;
      ss << in.rdbuf();
      Json root;
      try {
        root = Json::parse(ss.str(), nullptr, true, true);
      } catch (const Json::parse_error& e) {
        return error("included file " + file.string() + " is malformed JSON");
      }
      if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array())
        return error("included file " + file.string() + " has no \"objects\" array");
      std::string outer = file_;
      // Problems found while building these entries name the included file; the outer label is put
      // back afterwards.
      file_ = file.string();
      ++includeDepth_;
      // The same parent path and `add` are passed on, so the included objects become siblings in
      // the place of the include entry.
      for (auto& o : root["objects"]) buildEntry(o, parentPath, add);
      --includeDepth_;
      file_ = outer;
      return;
    }
    if (auto obj = buildObject(j, parentPath)) add(std::move(obj));
  }

  // Checks each piece between slashes by itself: "parts/Player" is tested as "parts" and then
  // "Player". An empty name or a leading slash is refused at once.
  static bool plainRelative(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    // With `<=`, the empty piece after a trailing slash is checked as well: "a/" tests "a" and
    // then "".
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

  // Returns null when the entry is no object or lacks a usable name. Other problems are recorded
  // and the object is still returned, so its remaining keys and children are checked too.
  std::unique_ptr<SceneObject> buildObject(const Json& j, const std::string& parentPath) {
    place_ = {};
    // Until the name is known the object shows as "?", for example "Menu/?".
    place_.objectPath = parentPath.empty() ? "?" : parentPath + "/?";
    if (!j.is_object()) {
      error("an object entry must be a JSON object");
      return nullptr;
    }
    auto nameIt = j.find("name");
    if (nameIt == j.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
      place_.field = {"name"};
      error("every object needs a non-empty name");
      return nullptr;
    }
    const std::string name = nameIt->get<std::string>();
    // Paths use '/' between objects and ':' before a component type, so a name holding either
    // could not be looked up.
    if (name.find('/') != std::string::npos || name.find(':') != std::string::npos) {
      place_.field = {"name"};
      error("object names cannot hold '/' or ':'");
      return nullptr;
    }
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    auto obj = std::make_unique<SceneObject>(engine_, name);
    for (auto& [key, value] : j.items()) {
      // Set again for each key, because building components or children leaves the place pointing
      // into them.
      place_ = {};
      place_.objectPath = path;
      place_.field = {key};
      if (key == "name" || key == "comment") continue;
      if (key == "tag") {
        if (!value.is_string())
          error("expected a text");
        else
          obj->setTag(value.get<std::string>());
      } else if (key == "active") {
        if (!value.is_boolean())
          error("expected a boolean");
        else
          obj->active_ = value.get<bool>();
      } else if (key == "position") {
        glm::vec3 p{0.0f};
        Codec<glm::vec3>::read(value, p, *this);
        obj->setLocalPosition(p);
      } else if (key == "rotation") {
        // glm takes w first here, so this is the identity rotation.
        glm::quat q{1, 0, 0, 0};
        Codec<glm::quat>::read(value, q, *this);
        obj->setLocalRotation(q);
      } else if (key == "scale") {
        glm::vec3 s{1.0f};
        Codec<glm::vec3>::read(value, s, *this);
        obj->setLocalScale(s);
      } else if (key == "components") {
        if (!value.is_array()) {
          error("expected an array of components");
          continue;
        }
        for (auto& c : value) buildComponent(*obj, c, path);
      } else if (key == "children") {
        if (!value.is_array()) {
          error("expected an array of objects");
          continue;
        }
        // The children are attached before this object joins the scene; the raw pointer stays good
        // because `obj` owns the object until the return.
        SceneObject* parent = obj.get();
        for (auto& c : value)
          buildEntry(c, path, [&](std::unique_ptr<SceneObject> child) {
            parent->attachChild(std::move(child), parent->children().size());
          });
      } else {
        error("unknown key");
      }
    }
    return obj;
  }

  // A missing or unknown type records a problem and adds no component. A bad field is recorded
  // too, but the component is still added so that its other fields are checked.
  void buildComponent(SceneObject& obj, const Json& j, const std::string& path) {
    place_ = {};
    place_.objectPath = path;
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
      place_.field = {"components"};
      error("a component needs a \"type\"");
      return;
    }
    const std::string type = j["type"].get<std::string>();
    place_.component = type;
    const TypeInfo* info = TypeRegistry::instance().find(type);
    if (!info) {
      error("unknown component type \"" + type + "\"");
      return;
    }
    auto c = info->create();
    info->attach(*c);
    c->object_ = &obj;
    for (auto& [key, value] : j.items()) {
      place_.field = {key};
      if (key == "type" || key == "comment") continue;
      if (key == "enabled") {
        if (!value.is_boolean())
          error("expected a boolean");
        else
          c->enabled_ = value.get<bool>();
        continue;
      }
      const FieldInfo* f = info->findField(key);
      if (!f) {
        error("unknown field");
        continue;
      }
      place_.field.clear();
      place_.field.push_back(key);
      // The builder passes itself as the reader, so the field's code can report at the current
      // place and queue references or events through resolve() and bindEvent().
      f->read(c.get(), value, *this);
    }
    place_.field.clear();
    // Runs over all registered fields, including those the text leaves out, so each one knows the
    // object path, type and name it belongs to.
    for (auto& f : info->fields) f.bindSite(c.get(), {path, type, f.name});
    obj.components_.push_back(std::move(c));
  }

  // "Path/To/Object" or "Path/To/Object:Type".
  Object* lookup(const std::string& path, std::string& why) {
    std::string objPath = path, typeName;
    // Object names cannot hold ':', so the last colon splits off the component type:
    // "Menu/Start:Button" looks for Button on Menu/Start.
    if (auto colon = path.rfind(':'); colon != std::string::npos) {
      objPath = path.substr(0, colon);
      typeName = path.substr(colon + 1);
    }
    SceneObject* o = scene_->find(objPath);
    if (!o) {
      why = "unresolved reference \"" + path + "\"";
      return nullptr;
    }
    // A path without a type means the scene object itself.
    if (typeName.empty()) return o;
    if (Component* c = o->findComponent(typeName)) return c;
    why = "\"" + objPath + "\" has no component " + typeName;
    return nullptr;
  }

  // The second pass: references first, then event calls, each with the place saved when it was
  // queued.
  void resolveAll() {
    for (auto& d : deferred_) {
      place_ = d.place;
      std::string why;
      Object* o = lookup(d.path, why);
      if (!o) error(why);
      // Called for a failed lookup as well, with null, after the problem is recorded.
      d.done(o);
    }
    for (auto& pe : events_) {
      place_ = pe.place;
      for (size_t i = 0; i < pe.calls.size(); ++i) {
        // Starts over from the event's own field each round; otherwise the indices would pile up
        // as "[0][1]".
        place_.field = pe.place.field;
        place_.field.push_back("[" + std::to_string(i) + "]");
        bindCall(*pe.event, pe.calls[i]);
      }
    }
  }

  // Checks one call and adds it to the event only at the very end, so a refusal on the way leaves
  // the event without it. An unknown key is recorded but does not stop the binding.
  void bindCall(SceneEvent& event, const Json& j) {
    if (!j.is_object()) return error("a call is an object with \"target\" and \"op\"");
    for (auto& [k, v] : j.items())
      if (k != "target" && k != "op" && k != "arg" && k != "comment")
        error("unknown key \"" + k + "\"");
    if (!j.contains("op") || !j["op"].is_string()) return error("a call needs an \"op\"");
    const std::string op = j["op"].get<std::string>();
    Object* target = nullptr;
    if (!j.contains("target") || j["target"].is_null()) {
      // Without a target the call goes to the object that holds the event, found by the path
      // resolveAll() has just set.
      target = scene_->find(place_.objectPath);
    } else if (!j["target"].is_string()) {
      return error("\"target\" must be an object path");
    } else {
      std::string why;
      target = lookup(j["target"].get<std::string>(), why);
      if (!target) return error(why);
    }
    // What the authored argument looks like picks among same-named operations.
    ArgKind authored = ArgKind::None;
    if (j.contains("arg") && !j["arg"].is_null()) {
      const Json& a = j["arg"];
      // JSON integers also count as numbers, so the integer test must come before the general one
      // or 3 would be taken for a float.
      authored = a.is_boolean()          ? ArgKind::Bool
                 : a.is_number_integer() ? ArgKind::Int
                 : a.is_number()         ? ArgKind::Float
                                         : ArgKind::Text;
    }
    BoundOp bound;
    std::string why;
    if (!target || !bindOperation(*target, op, bound, why, authored)) return error(why);
    SceneEvent::Call call;
    call.op = op;
    call.target.reset(bound.target);
    call.invoke = bound.invoke;
    const ArgKind kind = bound.arg;

    const bool hasArg = j.contains("arg") && !j["arg"].is_null();
    if (kind == ArgKind::None) {
      if (hasArg) return error("operation " + op + " takes no argument");
    } else {
      if (!hasArg)
        return error(std::string("operation ") + op + " takes " + argKindName(kind) + " argument");
      const Json& a = j["arg"];
      // The JSON value must have the type the operation takes; a quoted "3" is not turned into a
      // number. Float is the wider case and accepts 2 as well as 2.5.
      switch (kind) {
        case ArgKind::Bool:
          if (!a.is_boolean()) return error("operation " + op + " takes a bool argument");
          call.arg = a.get<bool>();
          break;
        case ArgKind::Int:
          if (!a.is_number_integer()) return error("operation " + op + " takes an int argument");
          if (a.get<long long>() < INT32_MIN || a.get<long long>() > INT32_MAX)
            return error("operation " + op + ": integer argument out of range");
          call.arg = a.get<int>();
          break;
        case ArgKind::Float:
          if (!a.is_number()) return error("operation " + op + " takes a float argument");
          call.arg = a.get<float>();
          break;
        case ArgKind::Text:
          if (!a.is_string()) return error("operation " + op + " takes a text argument");
          call.arg = a.get<std::string>();
          break;
        case ArgKind::Object: {
          if (!a.is_string()) return error("operation " + op + " takes an object path argument");
          std::string why;
          // Can be looked up at once, since calls are bound after the whole tree stands.
          Object* o = lookup(a.get<std::string>(), why);
          if (!o) return error(why);
          call.arg = Ref<Object>(o);
          break;
        }
        default:
          break;
      }
    }
    event.addCall(std::move(call));
  }

  Engine& engine_;
  std::string file_;
  // The spot being read now. error() stamps it on each problem, so it has to be set before any
  // check that can fail.
  Place place_;
  std::unique_ptr<Scene> scene_;
  std::vector<Deferred> deferred_;
  std::vector<PendingEvent> events_;
  int includeDepth_ = 0;
};

namespace {

// On malformed text it adds one problem and returns a JSON null, so callers must test `problems`
// and not the value. Comments in the text are allowed.
Json parse(const std::string& text, const std::string& file, std::vector<SceneProblem>& problems) {
  try {
    return Json::parse(text, nullptr, true, true);
  } catch (const Json::parse_error& e) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    problems.push_back(
        {file, "", "",
         "malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(col)});
    return nullptr;
  }
}

}  // namespace

// All or nothing: a single problem discards the scene and throws the full list. Empty required
// references are not checked here, only in validateText().
std::unique_ptr<Scene> SceneLoader::build(Engine& engine, const std::string& sceneName,
                                          const std::string& text, const std::string& fileLabel) {
  std::vector<SceneProblem> problems;
  Json root = parse(text, fileLabel, problems);
  if (!problems.empty()) throw SceneLoadError(std::move(problems));
  SceneBuilder b(engine, fileLabel);
  auto scene = b.build(sceneName, root);
  // When build() returns null it has recorded a problem first, so the exception carries at least
  // one.
  if (!b.problems.empty() || !scene) throw SceneLoadError(std::move(b.problems));
  return scene;
}

// Builds a whole scene just to check it and drops it on return. An empty list means no problem was
// found. Text that cannot be parsed yields that one problem alone.
std::vector<SceneProblem> SceneLoader::validateText(Engine& engine, const std::string& text,
                                                    const std::string& fileLabel) {
  std::vector<SceneProblem> problems;
  Json root = parse(text, fileLabel, problems);
  if (!problems.empty()) return problems;
  SceneBuilder b(engine, fileLabel);
  auto scene = b.build("validate", root);
  // Skipped when the root was too malformed to give a scene.
  if (scene) b.checkRequired(*scene);
  return std::move(b.problems);
}

std::vector<SceneProblem> SceneLoader::validate(Engine& engine, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // An unreadable file is returned as a problem like the others, not thrown.
  if (!in) return {{file.string(), "", "", "cannot be read"}};
  std::stringstream ss;
  ss << in.rdbuf();
  return validateText(engine, ss.str(), file.string());
}

}  // namespace engine
