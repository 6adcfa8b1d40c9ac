#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class SceneObject;

// The objects of one list (a scene's roots, an object's children) by name,
// in list order, so that a path names its object without a scan of every
// sibling. Built on the first lookup, and again after the engine's structure
// changed (objects added, removed or renamed) or the list's length did.
class NameIndex {
 public:
  // Shorter lists are scanned: their index would cost more than it saves.
  static constexpr size_t kMinListSize = 32;

  using List = std::vector<std::unique_ptr<SceneObject>>;
  // The objects of `list` named `name`, in list order; `version` is the
  // engine's structure version.
  const std::vector<SceneObject*>& named(std::string_view name, const List& list, uint64_t version);

 private:
  uint64_t version_ = 0;
  size_t size_ = 0;
  // Keys view the objects' own names, which outlive every use of the index.
  std::unordered_map<std::string_view, std::vector<SceneObject*>> byName_;
};

}  // namespace engine
