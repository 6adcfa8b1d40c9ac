/*
 * Turns a JSON text into a checked BuildSettings, or throws a BuildSettingsError at the first
 * problem found. fromFile() reads the text and hands it to fromJson(), which checks the shape and
 * the key names before it reads values through text() and link(). of() is the entry that does not
 * throw: it prefers settings already provided to the engine and otherwise loads and provides them.
 */
#include "engine/services/BuildSettings.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"
#include "engine/Engine.h"
#include "engine/JsonText.h"
#include "engine/services/UrlOpener.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr std::string_view kKeys[] = {"game_store_url", "developer_store_url", "first_scene"};

[[noreturn]] void fail(std::string_view source, const std::string& where,
                       const std::string& problem) {
  // An empty `where` leaves out the key part: "a.json: first_scene: missing" against "a.json: not
  // valid JSON: ...".
  throw BuildSettingsError(std::string(source) + ": " + (where.empty() ? "" : where + ": ") +
                           problem);
}

std::string text(const json& root, std::string_view source, std::string_view key) {
  const std::string k(key);
  if (!root.contains(k)) fail(source, k, "missing");
  const json& v = root[k];
  if (!v.is_string()) fail(source, k, "expected a string, got " + v.dump());
  std::string s = v.get<std::string>();
  if (s.empty()) fail(source, k, "must not be empty");
  return s;
}

std::string link(const json& root, std::string_view source, std::string_view key) {
  std::string url = text(root, source, key);
  // urlRefusal() gives the reason for a refusal, and an empty reason lets the link through.
  if (std::string why = urlRefusal(url); !why.empty()) fail(source, std::string(key), why);
  return url;
}

}  // namespace

BuildSettings BuildSettings::fromJson(std::string_view text_, std::string_view source) {
  json root;
  if (JsonError error; !readJsonText(text_, root, error))
    fail(source, "", "not valid JSON: " + error.message);
  if (!root.is_object()) fail(source, "", "expected an object at the top");
  // Unknown keys are looked for before missing ones, so a misspelt key is reported by its own name
  // and not as a missing key.
  for (const auto& [key, value] : root.items()) {
    bool known = false;
    for (auto k : kKeys) known = known || key == k;
    if (!known)
      fail(source, key, "unknown key (allowed: game_store_url, developer_store_url, first_scene)");
  }
  BuildSettings s;
  s.gameStoreUrl = link(root, source, "game_store_url");
  s.developerStoreUrl = link(root, source, "developer_store_url");
  s.firstScene = text(root, source, "first_scene");
  if (!Engine::isPlainSceneName(s.firstScene))
    fail(source, "first_scene", "\"" + s.firstScene + "\" is not a plain scene name");
  return s;
}

BuildSettings BuildSettings::fromFile(const std::filesystem::path& file) {
  std::string text, error;
  if (!readWholeFile(file, text, error, size_t(1) << 20))
    throw BuildSettingsError(file.string() + ": " + error);
  return fromJson(text, file.string());
}

std::filesystem::path BuildSettings::defaultFile(const Engine& engine) {
  return engine.config().sceneDir.parent_path() / "build_settings.json";
}

const BuildSettings* BuildSettings::of(Engine& engine) {
  if (const BuildSettings* provided = engine.service<BuildSettings>()) return provided;
  try {
    auto loaded = std::make_shared<BuildSettings>(fromFile(defaultFile(engine)));
    // Reached only when loading succeeded; a failure provides nothing, so the next call reads the
    // file again.
    engine.provide<BuildSettings>(loaded);
    return loaded.get();
  } catch (const BuildSettingsError& e) {
    engine.log().error(std::string("build settings: ") + e.what());
    return nullptr;
  }
}

}  // namespace engine
