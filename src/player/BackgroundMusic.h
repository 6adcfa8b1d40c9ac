#pragma once

#include "platform/Reflection.h"

// Keeps the music object alive across scene loads.
class BackgroundMusic : public engine::Component {
 public:
  void start() override;
};

// Removes its object as soon as it is created: for objects that exist only
// in the editor's view of a scene.
class DestroyOnLoad : public engine::Component {
 public:
  void awake() override;
};
