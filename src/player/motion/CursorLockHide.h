#pragma once

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace ORV {

// Hides the pointer cursor and keeps it locked every frame while it is
// enabled, e.g. for a cutscene; switched off, it gives the cursor back
// (shown, unlocked), so the panels after the scene can be clicked.
class CursorLockHide : public engine::Component {
 public:
  void onEnable() override;
  void start() override;
  void update() override;
  void onDisable() override;

 private:
  bool started_ = false;
};

}  // namespace ORV
