/*
 * Converts clips between scene JSON and AudioClip: null clears the clip, a string sets only the
 * name, and an object is checked field by field.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>

namespace engine {

void Codec<AudioClip>::read(JsonValue j, AudioClip& v, FieldReader& r) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (j.is_string()) {
    v = AudioClip{std::string(j.string()), 0.0f};
    return;
  }
  if (!j.is_object())
    return r.error("expected a clip name or {\"name\", \"length\"}, got " + jsonTypeName(j));
  // Filled aside and assigned at the end, so a field missing from the object gets its default
  // instead of keeping what v held.
  AudioClip clip;
  for (const auto& [key, value] : j.items()) {
    r.push(std::string(key));
    if (key == "name") {
      if (value.is_string())
        clip.name = value.string();
      else
        r.error("expected a text, got " + jsonTypeName(value));
    } else if (key == "length") {
      if (!value.is_number() || !std::isfinite(value.number()) || value.number() < 0)
        r.error("expected a length in seconds, 0 or more");
      else
        clip.length = value.asFloat();
    } else {
      r.error("unknown field of a clip");
    }
    r.pop();
  }
  v = std::move(clip);
}

Json Codec<AudioClip>::write(const AudioClip& v) {
  // An unknown length (0) is left out, which reads back as 0.
  if (v.length > 0.0f) return Json{{"name", v.name}, {"length", v.length}};
  return v.name;
}

}  // namespace engine
