#include "editor/SceneSource.h"

#include "engine/AtomicFile.h"
#include "engine/Engine.h"
#include "engine/JsonText.h"
#include "engine/SceneLoader.h"

namespace editor {

namespace {

// Deeper than the loader lets includes and objects nest.
constexpr int kMaxDepth = 64;

// "parts/Fence": plain names between slashes, as the loader takes them. A
// save writes where an include points, so a file changed to name
// "../../x" after the scene loaded is not followed out of the folder.
bool plainInclude(const std::string& name) {
  if (name.empty()) return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    if (!engine::Engine::isPlainSceneName(name.substr(start, slash - start))) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

JsonPath joined(JsonPath path, JsonStep step) {
  path.push_back(std::move(step));
  return path;
}

}  // namespace

bool SceneSource::read(const std::filesystem::path& sceneDir, const std::string& scene,
                       std::string& error,
                       const std::map<std::filesystem::path, std::string>& texts) {
  sceneDir_ = sceneDir;
  texts_ = &texts;
  files_.clear();
  roots_.clear();
  size_t index = 0;
  Json doc;
  if (!readFile(sceneDir / (scene + ".json"), index, doc, error)) return false;
  return readEntries(index, {std::string("objects")}, doc["objects"], roots_, 0, error);
}

bool SceneSource::readFile(const std::filesystem::path& path, size_t& index, Json& doc,
                           std::string& error) {
  std::string text;
  if (auto it = texts_->find(path); it != texts_->end()) {
    text = it->second;
  } else if (std::string why;
             !engine::readWholeFile(path, text, why, engine::SceneLoader::kMaxSceneBytes)) {
    error = path.string() + " " + why;
    return false;
  }
  if (engine::JsonError why; !engine::readJsonText(text, doc, why)) {
    error = path.string() + ": " + why.message;
    return false;
  }
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    error = path.string() + " has no \"objects\" array";
    return false;
  }
  // A part included twice is one file: a change to it shows in both places.
  for (index = 0; index < files_.size(); ++index)
    if (files_[index].path == path) return true;
  files_.push_back({path, std::move(text)});
  return true;
}

bool SceneSource::readEntries(size_t file, const JsonPath& at, const Json& entries,
                              std::vector<Object>& out, int depth, std::string& error) {
  if (depth > kMaxDepth) {
    error = files_[file].path.string() + ": nested too deep";
    return false;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const Json& entry = entries[i];
    if (!entry.is_object()) continue;
    if (auto inc = entry.find("include"); inc != entry.end()) {
      // The loader has checked the name already; a scene that did not load
      // is not edited.
      if (!inc->is_string()) continue;
      if (!plainInclude(inc->get<std::string>())) {
        error = files_[file].path.string() + ": the include \"" + inc->get<std::string>() +
                "\" is not a file of the scene folder";
        return false;
      }
      size_t part = 0;
      Json doc;
      if (!readFile(sceneDir_ / (inc->get<std::string>() + ".json"), part, doc, error) ||
          !readEntries(part, {std::string("objects")}, doc["objects"], out, depth + 1, error))
        return false;
      continue;
    }
    Object o;
    o.name = entry.value("name", "");
    o.file = file;
    o.path = joined(at, i);
    if (auto components = entry.find("components");
        components != entry.end() && components->is_array())
      for (const Json& c : *components)
        o.components.push_back(c.is_object() ? c.value("type", "") : "");
    if (auto children = entry.find("children"); children != entry.end() && children->is_array())
      if (!readEntries(file, joined(o.path, std::string("children")), *children, o.children,
                       depth + 1, error))
        return false;
    out.push_back(std::move(o));
  }
  return true;
}

}  // namespace editor
