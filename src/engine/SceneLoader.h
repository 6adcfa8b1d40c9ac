#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class Engine;
class Scene;

// One problem found in a scene file.
struct SceneProblem {
  std::string file;
  std::string objectPath;
  std::string field;
  std::string message;
  std::string format() const;  // "file: object path: field: message"
};

class SceneLoadError : public std::runtime_error {
 public:
  explicit SceneLoadError(std::vector<SceneProblem> problems);
  const std::vector<SceneProblem>& problems() const { return problems_; }

 private:
  std::vector<SceneProblem> problems_;
};

// Builds scenes from scene files (JSON with comments). Nothing of a bad file
// stays: the scene is built aside and handed over only when it is clean.
class SceneLoader {
 public:
  // The most text one load reads: the scene file and all its parts.
  static constexpr size_t kMaxSceneBytes = size_t(4) << 20;

  // Builds the scene without waking anything; throws SceneLoadError.
  static std::unique_ptr<Scene> build(Engine& engine, const std::string& sceneName,
                                      const std::string& text, const std::string& fileLabel);
  // Every problem of a file, including required references left empty.
  static std::vector<SceneProblem> validate(Engine& engine, const std::filesystem::path& file);
  static std::vector<SceneProblem> validateText(Engine& engine, const std::string& text,
                                                const std::string& fileLabel);
};

}  // namespace engine
