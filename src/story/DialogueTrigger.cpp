/*
 * Hands a scene object's authored lines to the dialogue manager and pairs the dialogue with a
 * focus shot: starting it sets the focus, and the manager's call at the end releases it and then
 * fires the scene event.
 */
#include "story/DialogueTrigger.h"

#include "engine/Engine.h"
#include "player/ActionTrigger.h"
#include "story/CinematicFocus.h"
#include "story/DialogueManager.h"

namespace ORV {

void DialogueClass::fields(engine::RecordFields<DialogueClass>& f) {
  f.field("dialogueText", &DialogueClass::dialogueText)
      .field("action", &DialogueClass::action)
      .field("OnDialogueTrigger", &DialogueClass::OnDialogueTrigger)
      .field("offScreen", &DialogueClass::offScreen);
}

void DialogueTrigger::_TriggerDialogue() {
  if (dialogues.empty()) {
    // Line 0 would be past the end: the dialogue and its focus do not start.
    engine().log().info("Dialogue not started: " + describe() + " has no lines");
    return;
  }
  // Passing this as the starter is what lets the manager reach DlgEnd on the right trigger after
  // the last line.
  DialogueManager::Instance()->DuplicateDialogues(isPlayer, AI.get(), dialogues, this);
  if (CinematicFocus* focus = CineFocus.get()) focus->_SetCinematicFocus();
}

void DialogueTrigger::DlgEnd() {
  // The focus is released before the event, so listeners run with the shot already ended; without
  // a focus set, only the event fires.
  if (CinematicFocus* focus = CineFocus.get()) focus->_EndCinematicFocus();
  OnDialoguesEnd.invoke();
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::DialogueTrigger, "DialogueTrigger") {
  using namespace ORV;
  t.field("isPlayer", &DialogueTrigger::isPlayer)
      .field("AI", &DialogueTrigger::AI)
      .field("CineFocus", &DialogueTrigger::CineFocus)
      .field("dialogues", &DialogueTrigger::dialogues)
      .field("OnDialoguesEnd", &DialogueTrigger::OnDialoguesEnd)
      .op("_TriggerDialogue", &DialogueTrigger::_TriggerDialogue)
      .op("DlgEnd", &DialogueTrigger::DlgEnd);
}
