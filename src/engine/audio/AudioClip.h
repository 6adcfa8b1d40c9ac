#pragma once

#include <string>

#include "engine/Reflection.h"

namespace engine {

// A sound asset, authored by name. Scene files write either the name
// ("door_open") or {"name": "door_open", "length": 1.2}; the length in
// seconds lets a source tell when a clip that does not loop has ended
// (0: unknown, plays until stopped).
struct AudioClip {
  std::string name;
  float length = 0.0f;

  bool empty() const { return name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

template <>
struct Codec<AudioClip> : PlainCodec<AudioClip> {
  static void read(JsonValue j, AudioClip& v, FieldReader& r);
  static Json write(const AudioClip& v);
};

// Operations taking a clip are wired with its name as a text argument.
template <>
struct ArgTraits<AudioClip> {
  static constexpr ArgKind kind = ArgKind::Text;
  static const std::type_info* componentType() { return nullptr; }
  static AudioClip from(const Value& v) { return AudioClip{std::get<std::string>(v), 0.0f}; }
};

}  // namespace engine
