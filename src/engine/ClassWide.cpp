#include "engine/ClassWide.h"

namespace engine {

std::vector<ClassWide::Slot>& ClassWide::slots() {
  static std::vector<Slot> all;
  return all;
}

ClassWide::Set::Set() {
  for (const Slot& s : slots()) values_.push_back(s.fresh());
}

void ClassWide::Set::swap() {
  // Values registered after the set was made (none once the program has
  // started) stay as they are.
  const std::vector<Slot>& all = slots();
  for (size_t i = 0; i < values_.size() && i < all.size(); ++i) all[i].exchange(values_[i].get());
}

}  // namespace engine
