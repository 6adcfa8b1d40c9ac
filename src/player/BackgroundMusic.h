#pragma once

#include "engine/Reflection.h"

namespace ORV {

// Keeps the music object alive across scene loads. A copy that a later
// scene brings removes itself as it wakes (a mend: the kept track plays on
// instead of a second one).
class BackgroundMusic : public engine::Component {
 public:
  void awake() override;
  void start() override;
};

// Removes its object as soon as it is created: for objects that exist only
// in the editor's view of a scene.
class DestroyOnLoad : public engine::Component {
 public:
  void awake() override;
};

}  // namespace ORV
