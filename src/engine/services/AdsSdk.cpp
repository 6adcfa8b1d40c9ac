/*
 * Builds ad requests from key and value extras and looks those extras up by key.
 */
#include "engine/services/AdsSdk.h"

namespace engine {

AdRequest::Builder& AdRequest::Builder::addExtra(std::string key, std::string value) {
  auto it =
      std::find_if(extras_.begin(), extras_.end(), [&](const AdExtra& e) { return e.key == key; });
  if (it != extras_.end()) {
    it->value = std::move(value);
  } else {
    extras_.push_back({std::move(key), std::move(value)});
  }
  return *this;
}

AdRequest AdRequest::Builder::build() const {
  AdRequest request;
  // The extras are copied, so the builder can be changed and used again without touching requests
  // already built.
  request.extras_ = extras_;
  return request;
}

// An absent key gives nullopt, which differs from a key with an empty value.
std::optional<std::string> AdRequest::extra(std::string_view key) const {
  for (const auto& e : extras_)
    if (e.key == key) return e.value;
  return std::nullopt;
}

}  // namespace engine
