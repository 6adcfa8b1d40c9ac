/*
 * Groups a list's objects by name and answers lookups from that map; a rebuild happens when
 * version or length differs, and invalidates the vectors returned before it.
 */
#include "engine/NameIndex.h"

#include "engine/SceneObject.h"

namespace engine {

const std::vector<SceneObject*>& NameIndex::named(std::string_view name, const List& list,
                                                  uint64_t version) {
  if (version != version_ || list.size() != size_) {
    byName_.clear();
    for (auto& o : list) byName_[o->name()].push_back(o.get());
    version_ = version;
    size_ = list.size();
  }
  static const std::vector<SceneObject*> kNone;
  auto it = byName_.find(name);
  return it == byName_.end() ? kNone : it->second;
}

}  // namespace engine
