/*
 * Implements the scene tree node: moving subtrees between owners, finding objects by path, and
 * working out activity and world transforms on demand. Two caches carry most reads. Activity is
 * stored with the engine's structure version, so edits that call structureChanged() outdate it
 * everywhere at once, while the world pose has a stale flag that moved() pushes down the subtree.
 * Re-parenting ties these together: it reads pose and activity, hands the owning pointer over,
 * restores the pose and then tells the engine if activity changed.
 */
#include "engine/SceneObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {}

// Components are popped one by one because a vector does not promise the order in which it
// destroys its elements.
SceneObject::~SceneObject() {
  markDead();
  // Children before components, components in reverse order of creation.
  children_.clear();
  while (!components_.empty()) components_.pop_back();
}

bool SceneObject::activeInHierarchy() const {
  if (destroying_) return false;
  // Asked for every component in every pass of a frame: the walk up the
  // parents is done once per structure change.
  if (activeVersion_ == engine_->structureVersion_) return activeCached_;
  bool active = true;
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_) {
      active = false;
      break;
    }
  activeVersion_ = engine_->structureVersion_;
  activeCached_ = active;
  return active;
}

void SceneObject::setActive(bool active) {
  if (active_ == active) return;
  const bool parentActive = !parent_ || parent_->activeInHierarchy();
  // The flag changes before the version moves on, so activity asked for under the new version is
  // worked out from the new flag.
  active_ = active;
  engine_->structureChanged();
  // Under an inactive parent the effective state stays false either way, so just the flag is
  // recorded; it counts once the parent becomes active.
  if (!parentActive || destroying_ || !scene_) return;
  if (active)
    engine_->activateSubtree(*this);
  else
    engine_->deactivateSubtree(*this);
}

bool SceneObject::isDescendantOf(const SceneObject* ancestor) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

int SceneObject::depth() const {
  int d = 1;
  for (const SceneObject* o = parent_; o; o = o->parent_) ++d;
  return d;
}

int SceneObject::subtreeHeight() const {
  int height = 0;
  // An explicit stack replaces recursion; each entry carries its level, so a child with one child
  // of its own gives this object height 3.
  std::vector<std::pair<const SceneObject*, int>> todo{{this, 1}};
  while (!todo.empty()) {
    auto [o, level] = todo.back();
    todo.pop_back();
    height = std::max(height, level);
    for (auto& ch : o->children_) todo.emplace_back(ch.get(), level + 1);
  }
  return height;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  if (parent == this || (parent && parent->isDescendantOf(this))) return;  // would make a cycle
  // A parent at depth 60 can take a subtree of height 4, which ends at level 64; height 5 would
  // reach 65 and is refused.
  if (parent && parent->depth() + subtreeHeight() > kMaxDepth) {
    engine_->log().warning("setParent: " + path() + " under " + parent->path() +
                           " would nest objects deeper than " + std::to_string(kMaxDepth) +
                           " levels; it stays where it is");
    return;
  }
  // Pose and activity must be read before the detach, which clears parent_ and with it the old
  // ancestors they depend on.
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();
  const bool wasActive = activeInHierarchy();

  std::unique_ptr<SceneObject> self =
      parent_ ? parent_->detachChild(this) : (scene_ ? scene_->detachRoot(this) : nullptr);
  if (!self) return;
  if (parent) {
    parent->attachChild(std::move(self), parent->children_.size());
  } else {
    scene_->attachRoot(std::move(self), scene_->roots_.size());
  }
  if (keepWorldPose) {
    setPositionAndRotation(worldPos, worldRot);
    // Divides per axis: world scale 6 under a parent of scale 2 gives local 3. The floor keeps a
    // parent scale of 0 from dividing by zero.
    const glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1.0f);
    setLocalScale(worldScale / glm::max(ps, glm::vec3(1e-6f)));
  }
  // Runs last, so the engine is called with the object already in its new place and pose.
  const bool nowActive = activeInHierarchy();
  if (wasActive != nowActive) {
    if (nowActive)
      engine_->activateSubtree(*this);
    else
      engine_->deactivateSubtree(*this);
  }
}

void SceneObject::attachChild(std::unique_ptr<SceneObject> child, size_t index) {
  SceneObject* c = child.get();
  engine_->structureChanged();
  c->parent_ = this;
  c->moved();
  // The whole subtree takes over this object's scene, which may be null. A std::function is used
  // because the lambda has to call itself.
  std::function<void(SceneObject&)> setScene = [&](SceneObject& o) {
    o.scene_ = scene_;
    for (auto& ch : o.children_) setScene(*ch);
  };
  setScene(*c);
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

// Passes ownership to the caller, or returns null if the object is not a direct child. The child's
// scene_ is left set, and setParent relies on it to attach the object as a root.
std::unique_ptr<SceneObject> SceneObject::detachChild(SceneObject* child) {
  auto it =
      std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == child; });
  if (it == children_.end()) return nullptr;
  engine_->structureChanged();
  auto owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  owned->moved();
  return owned;
}

SceneObject* SceneObject::find(std::string_view path) const {
  if (path.empty()) return const_cast<SceneObject*>(this);
  if (children_.size() >= NameIndex::kMinListSize && !childIndex_)
    childIndex_ = std::make_unique<NameIndex>();
  return findAmong(children_, childIndex_.get(), engine_->structureVersion(), path);
}

SceneObject* SceneObject::findAmong(const std::vector<std::unique_ptr<SceneObject>>& list,
                                    NameIndex* index, uint64_t version, std::string_view path) {
  // "Arm/Hand" splits into head "Arm" and rest "Hand". For "Arm/" the rest is empty, and find() on
  // an empty path returns the object itself, so a trailing slash is harmless.
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  // Depth first: in a tree each object is reached once, so a path costs at
  // most the objects that share its names, never more.
  auto reach = [&](SceneObject* o) -> SceneObject* {
    if (o->name_ != head || o->destroying_) return nullptr;
    return slash == std::string_view::npos ? o : o->find(rest);
  };
  // The size is tested again because an index made earlier outlives a list that has since shrunk.
  if (index && list.size() >= NameIndex::kMinListSize) {
    for (SceneObject* o : index->named(head, list, version))
      if (SceneObject* found = reach(o)) return found;
    return nullptr;
  }
  for (auto& o : list)
    if (SceneObject* found = reach(o.get())) return found;
  return nullptr;
}

void SceneObject::setName(std::string name) {
  name_ = std::move(name);
  engine_->structureChanged();  // name indexes are rebuilt
}

std::string SceneObject::path() const {
  std::string p = name_;
  for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

const SceneObject::WorldPose& SceneObject::world() const {
  if (!worldStale_) return world_;
  const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                          glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
  if (parent_) {
    // Refreshes stale ancestors first, so an object with a current pose has ancestors with current
    // poses. moved() needs this to stop at an object that is already stale.
    const WorldPose& p = parent_->world();
    world_.matrix = p.matrix * local;
    world_.rotation = glm::normalize(p.rotation * localRotation_);
    // Scales multiply per axis without regard to rotation, so under a rotated, unevenly scaled
    // parent this is an approximation; the matrix is exact.
    world_.scale = p.scale * localScale_;
  } else {
    world_ = {local, localRotation_, localScale_};
  }
  worldStale_ = false;
  ++worldVersion_;
  return world_;
}

void SceneObject::markSubtreeStale() {
  worldStale_ = true;
  for (auto& c : children_) c->moved();
}

glm::mat4 SceneObject::localToWorld() const {
  return world().matrix;
}

glm::vec3 SceneObject::position() const {
  if (!parent_) return localPosition_;
  // Needs just the parent's matrix, so this object's own cached pose is not rebuilt. With a parent
  // at x = 10 and scale 2, local x = 1 gives 12.
  return glm::vec3(parent_->world().matrix * glm::vec4(localPosition_, 1.0f));
}

glm::quat SceneObject::rotation() const {
  return parent_ ? world().rotation : localRotation_;
}

glm::vec3 SceneObject::lossyScale() const {
  return parent_ ? world().scale : localScale_;
}

void SceneObject::setPosition(glm::vec3 world) {
  if (!parent_) {
    setLocalPosition(world);
    return;
  }
  setLocalPosition(glm::vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(world, 1.0f)));
}

void SceneObject::setRotation(glm::quat world) {
  // World rotation is parent times local, so the parent's inverse goes on the left.
  localRotation_ =
      parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
  moved();
}

void SceneObject::setPositionAndRotation(glm::vec3 world, glm::quat rot) {
  setPosition(world);
  setRotation(rot);
}

Component& SceneObject::addComponent(std::unique_ptr<Component> component) {
  return insertComponent(std::move(component), components_.size());
}

Component& SceneObject::insertComponent(std::unique_ptr<Component> component, size_t index) {
  // The reference stays valid after the move below, since the pointer changes hands and the
  // component itself stays put.
  Component& c = *component;
  c.attachTo(*this);
  engine_->structureChanged();
  if (!c.type_) {
    if (const TypeInfo* info = TypeRegistry::instance().find(typeid(c))) c.type_ = info;
  }
  // A component made by code has no file place: its references name the
  // object, type and field they belong to instead.
  if (c.type_) {
    std::string where;
    for (auto& f : c.type_->fields) {
      if (!f.bindsSite) continue;
      // The path is built once, at the first field that needs it, and shared by the later ones.
      if (where.empty()) where = path();
      f.bindSite(&c, {where, c.type_->name, f.name});
    }
  }
  components_.insert(
      components_.begin() + static_cast<std::ptrdiff_t>(std::min(index, components_.size())),
      std::move(component));
  // Comes after the insertion, so the engine finds the component already in the list.
  if (scene_) engine_->componentAdded(c);
  return c;
}

Component* SceneObject::findComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (c->alive() && c->typeName() == typeName) return c.get();
  return nullptr;
}

}  // namespace engine
