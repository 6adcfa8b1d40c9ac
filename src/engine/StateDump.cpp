/*
 * Turns a running engine into one JSON document. dumpState() gathers the clock, scenes, systems
 * and settings, and dumpObject() calls itself for the children of each object, so an object
 * skipped because it is being destroyed takes its whole subtree out of the dump. writeState()
 * turns the same document into text for a file.
 */
#include "engine/StateDump.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Reflection.h"

namespace engine {

namespace {

double rounded(float v) {
  // Widened to double before scaling, so that the quotient is the double nearest the short
  // decimal: 0.1f comes out as 0.1 rather than 0.10000000149.
  double r = std::round(static_cast<double>(v) * 10000.0) / 10000.0;
  return r == 0.0 ? 0.0 : r;  // no "-0"
}

nlohmann::json vec(glm::vec3 v) {
  return nlohmann::json::array({rounded(v.x), rounded(v.y), rounded(v.z)});
}

nlohmann::json sceneObjects(const Scene& scene) {
  nlohmann::json list = nlohmann::json::array();
  for (auto& root : scene.roots())
    if (!root->destroying()) list.push_back(dumpObject(*root));
  return list;
}

}  // namespace

nlohmann::json dumpObject(const SceneObject& o) {
  nlohmann::json j;
  j["name"] = o.name();
  j["path"] = o.path();
  j["tag"] = o.tag();
  j["activeSelf"] = o.activeSelf();
  j["activeInHierarchy"] = o.activeInHierarchy();
  j["localPosition"] = vec(o.localPosition());
  j["position"] = vec(o.position());
  j["localRotation"] = vec(toEulerDegrees(o.localRotation()));
  j["rotation"] = vec(toEulerDegrees(o.rotation()));
  j["localScale"] = vec(o.localScale());
  nlohmann::json components = nlohmann::json::array();
  for (auto& c : o.components()) {
    if (!c->alive()) continue;
    nlohmann::json cj;
    cj["type"] = c->typeName();
    cj["enabled"] = c->enabled();
    // Only the transform vectors above go through rounded(); component fields are stored as
    // writeFields() gives them.
    cj["fields"] = writeFields(c->type().fields, c.get());
    components.push_back(std::move(cj));
  }
  j["components"] = std::move(components);
  nlohmann::json children = nlohmann::json::array();
  for (auto& ch : o.children())
    if (!ch->destroying()) children.push_back(dumpObject(*ch));
  j["children"] = std::move(children);
  return j;
}

nlohmann::json dumpState(Engine& engine) {
  nlohmann::json j;
  j["format"] = 1;
  const Time& t = engine.time();
  j["time"] = {
      {"frame", t.frame}, {"time", t.time}, {"realtime", t.realtime}, {"timeScale", t.timeScale}};
  nlohmann::json scenes = nlohmann::json::array();
  for (auto& s : engine.scenes())
    scenes.push_back({{"name", s->name()}, {"objects", sceneObjects(*s)}});
  j["scenes"] = std::move(scenes);
  Scene& kept = engine.persistentScene();
  j["keptAcrossLoads"] = {{"name", kept.name()}, {"objects", sceneObjects(kept)}};
  nlohmann::json systems = nlohmann::json::object();
  for (EngineSystem* s : engine.systems()) {
    std::string key = s->name();
    // Should two systems share a name, a plain assignment would overwrite the earlier state. Three
    // called "audio" become "audio", "audio#2" and "audio#3".
    for (int n = 2; systems.contains(key); ++n)
      key = std::string(s->name()) + "#" + std::to_string(n);
    systems[key] = s->state();
  }
  j["systems"] = std::move(systems);
  // An explicit object, so that an empty store is dumped as {} rather than null.
  nlohmann::json settings = nlohmann::json::object();
  for (auto& [k, v] : engine.settings().values()) settings[k] = v;
  j["settings"] = std::move(settings);
  return j;
}

bool writeState(Engine& engine, const std::filesystem::path& file, std::string& error) {
  // Text that is not valid UTF-8 is written with substitute characters; the default handler would
  // throw before anything was written.
  return writeOutputFile(
      file, dumpState(engine).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
      error);
}

}  // namespace engine
