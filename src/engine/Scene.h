#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SceneObject.h"

namespace engine {

class Engine;

// A loaded scene: an ordered list of root objects.
class Scene {
 public:
  Scene(Engine& engine, std::string name, int handle)
      : engine_(engine), name_(std::move(name)), handle_(handle) {}
  ~Scene();

  Engine& engine() const { return engine_; }
  const std::string& name() const { return name_; }
  int handle() const { return handle_; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  // "Root/Child" from the scene's roots; where objects share a name, each is
  // tried in order, as at every depth.
  SceneObject* find(std::string_view path) const;

 private:
  friend class Engine;
  friend class SceneObject;
  friend class SceneLoader;
  friend class SceneBuilder;

  void attachRoot(std::unique_ptr<SceneObject> object, size_t index);
  std::unique_ptr<SceneObject> detachRoot(SceneObject* object);

  Engine& engine_;
  std::string name_;
  int handle_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  mutable NameIndex rootIndex_;
  bool sweepQueued_ = false;  // its roots are swept at the end of a flush
};

}  // namespace engine
