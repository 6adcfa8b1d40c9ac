#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"

namespace engine {
struct SceneFrame;
}  // namespace engine

namespace testing_support {

// An engine with a quiet, captured log and settings kept in memory (or in a
// temporary data directory when asked), driven frame by frame.
class TestEngine {
 public:
  explicit TestEngine(std::filesystem::path sceneDir = ORV_FIXTURES_DIR,
                      std::filesystem::path dataDir = {}, uint64_t seed = 1);
  engine::Engine& operator*() { return *engine_; }
  engine::Engine* operator->() { return engine_.get(); }
  engine::Engine& get() { return *engine_; }

  // Loads a scene from JSON text (comments allowed) additively.
  engine::Scene& load(const std::string& json, const std::string& name = "Test");
  engine::SceneObject& find(const std::string& path);
  template <class T>
  T& component(const std::string& path) {
    T* c = find(path).getComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + path);
    return *c;
  }

  void frame(double dt = 1.0 / 60.0) { engine_->step(dt); }
  void frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) engine_->step(dt);
  }
  // Runs frames of `dt` until `seconds` of real time have passed.
  void run(double seconds, double dt = 1.0 / 60.0);

  bool logged(const std::string& needle) const { return engine_->log().contains(needle); }
  size_t loggedCount(const std::string& needle) const { return engine_->log().count(needle); }
  std::vector<std::string> lines() const { return engine_->log().captured(); }

 private:
  std::unique_ptr<engine::Engine> engine_;
};

// A fresh temporary directory, removed at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A file's whole contents, byte for byte; empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);

// Scene objects (a comma-separated list, for a scene's "objects"): the main
// camera at the origin looking down a row of `n` shapes; `alternate` makes
// every other one a translucent box among translucent spheres, so that no
// two neighbours far to near share a mesh and each takes a draw call.
std::string rowOfShapes(int n, bool alternate);

// How many of a gathered frame's draw items come from `o`.
size_t itemsOf(const engine::SceneFrame& f, const engine::SceneObject& o);

}  // namespace testing_support
