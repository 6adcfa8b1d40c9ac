#pragma once

#include <vector>

#include "engine/Reflection.h"
#include "engine/SceneEvent.h"
#include "story/DialogueClass.h"
#include "story/DialogueManager.h"

namespace ORV {

class ActionTriggerAI;
class CinematicFocus;

// One dialogue: its lines, its speaker, and the focus shot that goes with it.
class DialogueTrigger : public DialogueStarter {
 public:
  bool isPlayer = true;
  engine::Ref<ActionTriggerAI> AI;
  engine::Ref<CinematicFocus> CineFocus;
  std::vector<SharedRecord<DialogueClass>> dialogues;
  engine::SceneEvent OnDialoguesEnd;

  // Starts this dialogue; one without lines does not start.
  void _TriggerDialogue();
  // Called by the dialogue manager after the last line.
  void DlgEnd() override;
  ActionTriggerAI* dialogueAI() const override { return AI.get(); }
};

}  // namespace ORV
