#pragma once

#include "engine/Reflection.h"
#include "engine/SceneEvent.h"
#include "engine/ui/Button.h"

namespace ORV {

// Binds the HUD's one action button to this place in the story: the last
// component to assign owns it, and a press fires OnButtonPress.
class ActionButtonAssign : public engine::Component {
 public:
  // Left unset in scene data, it is filled with the HUD's action button.
  engine::Ref<engine::Button> actionButton;
  engine::SceneEvent OnButtonPress;

  void _AssignEvents();
  void _CancelEvents();

 private:
  void resolveButton();
  void ActionButton();
};

}  // namespace ORV
