#pragma once

namespace engine {

// Held keys of a desktop keyboard, as the controls read them.
struct KeyAxes {
  bool forward = false, back = false, left = false, right = false, run = false;
  bool operator==(const KeyAxes&) const = default;
  // Held in either.
  KeyAxes operator|(const KeyAxes& o) const {
    return {forward || o.forward, back || o.back, left || o.left, right || o.right, run || o.run};
  }
};

}  // namespace engine
