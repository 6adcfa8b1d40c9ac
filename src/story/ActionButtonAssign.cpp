/*
 * Lends one shared button to a component at a time: assigning replaces the code-added click
 * listeners with its own and shows the button, cancelling removes them and hides it. A press fires
 * the scene event, hides the button and plays the tween on this object.
 */
#include "story/ActionButtonAssign.h"

#include "engine/tween/Tween.h"
#include "flow/UI_Manager.h"

namespace ORV {

void ActionButtonAssign::resolveButton() {
  if (!actionButton) actionButton = ORV::UI_Manager::Instance()->actionButton;
}

void ActionButtonAssign::_AssignEvents() {
  resolveButton();
  engine::Button& button = *actionButton;
  // Only code-added listeners go: the button's own wired calls stay.
  button.removeAllClickListeners();
  // The listener looks its owner up at press time, so a press after this component is gone does
  // nothing.
  engine::Ref<ActionButtonAssign> self(this);
  button.addClickListener([self] {
    if (ActionButtonAssign* owner = self.get()) owner->ActionButton();
  });
  button.object().setActive(true);
}

void ActionButtonAssign::_CancelEvents() {
  resolveButton();
  engine::Button& button = *actionButton;
  button.removeAllClickListeners();
  button.object().setActive(false);
}

void ActionButtonAssign::ActionButton() {
  OnButtonPress.invoke();
  actionButton->object().setActive(false);
  engine::Tweens::play(object(), "actionbtn");
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::ActionButtonAssign, "ActionButtonAssign") {
  using namespace ORV;
  t.field("actionButton", &ActionButtonAssign::actionButton)
      .field("OnButtonPress", &ActionButtonAssign::OnButtonPress)
      .op("_AssignEvents", &ActionButtonAssign::_AssignEvents)
      .op("_CancelEvents", &ActionButtonAssign::_CancelEvents);
}
