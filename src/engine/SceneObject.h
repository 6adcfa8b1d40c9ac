#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/NameIndex.h"
#include "engine/Ref.h"

namespace engine {

class Component;
class Engine;
class Scene;

// A node of a scene: name, tag, active flag, transform, children and
// components. Owned by its parent, or by its scene when it is a root.
class SceneObject final : public Object {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject() override;

  Engine& engine() const { return *engine_; }
  Scene* scene() const { return scene_; }

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  // Activating wakes and enables the components of every object that becomes
  // active in the hierarchy; deactivating disables them and stops their
  // sequences.
  void setActive(bool active);
  // Marked by destroy: the object reads as gone from the call on.
  bool destroying() const { return destroying_; }

  // Hierarchy. Objects nest at most kMaxDepth levels (a root is level 1), in
  // scene files and at run time alike, so that walks of the tree stay shallow.
  static constexpr int kMaxDepth = 64;
  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  SceneObject* child(size_t i) const { return children_.at(i).get(); }
  // Re-parents, keeping the world pose unless told otherwise. nullptr makes
  // the object a root of its scene. A parent among the object's own subtree,
  // or one that would nest the subtree deeper than kMaxDepth, is refused (the
  // latter with a log line) and the object stays where it is.
  void setParent(SceneObject* parent, bool keepWorldPose = true);
  bool isDescendantOf(const SceneObject* ancestor) const;
  int depth() const;          // 1 for a root
  int subtreeHeight() const;  // 1 for an object without children
  // A child path relative to this object ("Arm/Hand"). Where siblings share
  // a name, each is tried in order: the first object the whole path reaches.
  SceneObject* find(std::string_view path) const;
  // The same below a list of objects (a scene's roots), `index` beside it.
  static SceneObject* findAmong(const std::vector<std::unique_ptr<SceneObject>>& list,
                                NameIndex* index, uint64_t version, std::string_view path);
  // "Root/Child/Grandchild" inside its scene.
  std::string path() const;

  // Transform. Local values are relative to the parent.
  glm::vec3 localPosition() const { return localPosition_; }
  glm::quat localRotation() const { return localRotation_; }
  glm::vec3 localScale() const { return localScale_; }
  void setLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    moved();
  }
  void setLocalRotation(glm::quat q) {
    localRotation_ = glm::normalize(q);
    moved();
  }
  void setLocalScale(glm::vec3 s) {
    localScale_ = s;
    moved();
  }
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  void setPosition(glm::vec3 world);
  void setRotation(glm::quat world);
  void setPositionAndRotation(glm::vec3 world, glm::quat rotation);
  glm::mat4 localToWorld() const;
  // Changes each time the world pose is worked out anew after a move of this
  // object or an ancestor: what is derived from the pose (a collider's world
  // box) can be kept while it stays the same.
  uint64_t worldVersion() const {
    world();
    return worldVersion_;
  }
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  // Components, in declaration order.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;
  template <class T, class... Args>
  T& addComponent(Args&&... args);
  Component& addComponent(std::unique_ptr<Component> component);
  // Added at `index` of components() (at most its size), as addComponent adds.
  Component& insertComponent(std::unique_ptr<Component> component, size_t index);
  Component* findComponent(std::string_view typeName) const;

 private:
  friend class Engine;
  friend class Scene;
  friend class SceneLoader;
  friend class SceneBuilder;

  void attachChild(std::unique_ptr<SceneObject> child, size_t index);
  std::unique_ptr<SceneObject> detachChild(SceneObject* child);

  // The world pose, worked out from the parents when asked and kept until
  // this object or an ancestor moves: colliders and cameras ask for it many
  // times a frame, mostly of things that stand still.
  struct WorldPose {
    glm::mat4 matrix{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
  };
  const WorldPose& world() const;
  // The local pose or the parent changed. A stale object's subtree is
  // stale already, so the walk stops there.
  void moved() {
    if (!worldStale_) markSubtreeStale();
  }
  void markSubtreeStale();

  Engine* engine_;
  Scene* scene_ = nullptr;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  bool destroying_ = false;
  bool finalized_ = false;              // teardown hooks ran; freed at the end of the flush
  bool sweepQueued_ = false;            // its children list is swept at the end of the flush
  mutable uint64_t activeVersion_ = 0;  // activeCached_ holds as of this structure version
  mutable bool activeCached_ = false;
  // Beside the activity cache: both are read or written by most frame work.
  mutable bool worldStale_ = true;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  // Only for objects with many children, made on the first lookup.
  mutable std::unique_ptr<NameIndex> childIndex_;
  std::vector<std::unique_ptr<Component>> components_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  mutable WorldPose world_;
  mutable uint64_t worldVersion_ = 0;
};

}  // namespace engine
