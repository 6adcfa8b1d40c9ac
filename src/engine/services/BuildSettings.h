#pragma once

// Values fixed when the game is built, not stored on the device: the store
// pages the main menu links to and the scene the app starts in.
//
// File (JSON, // comments allowed), every key required:
//
//   {
//     "game_store_url": "market://details?id=...",      // rate us
//     "developer_store_url": "market://search?q=...",   // more apps
//     "first_scene": "Splash"
//   }
//
// Links must be ones the URL opener accepts (http, https, market); the first
// scene must be a plain scene name. Unknown keys are refused.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class Engine;

// A bad build settings file. The message names the file and the key.
class BuildSettingsError : public std::runtime_error {
 public:
  explicit BuildSettingsError(const std::string& what) : std::runtime_error(what) {}
};

struct BuildSettings {
  std::string gameStoreUrl;
  std::string developerStoreUrl;
  std::string firstScene;

  // Both throw BuildSettingsError. `source` names the text in messages.
  static BuildSettings fromFile(const std::filesystem::path& file);
  static BuildSettings fromJson(std::string_view text, std::string_view source);

  // Where a run finds the file: next to the scene folder.
  static std::filesystem::path defaultFile(const Engine& engine);

  // The settings provided to `engine`; when none were, reads defaultFile()
  // once and provides the result. Null, with an error line, when the file is
  // missing or bad (each call retries, so a fixed file is picked up).
  static const BuildSettings* of(Engine& engine);
};

}  // namespace engine
