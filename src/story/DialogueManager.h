#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Singleton.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "story/DialogueClass.h"

namespace ORV {

class ActionTriggerAI;

// What the manager needs of whoever starts a dialogue on it: the AI whose
// actions the lines play, and the end of the starter's own side effects
// after the last line. The manager knows starters only through this, so the
// dependency points one way: a dialogue trigger knows the manager.
class DialogueStarter : public engine::Component {
 public:
  virtual ActionTriggerAI* dialogueAI() const = 0;
  virtual void DlgEnd() = 0;
};

// Owns the dialogue panel and runs whichever dialogue was started last: one
// line at a time, the continue button moving on.
class DialogueManager : public engine::SceneSingleton<DialogueManager> {
 public:
  engine::Ref<engine::SceneObject> dialoguePanel;
  engine::Ref<engine::Text> dialogueText;
  engine::Ref<engine::Button> continueBtn;

  // The trigger of the running dialogue; unset until the first one starts.
  static engine::Ref<DialogueStarter> dlgTrigger;

  // Takes over a dialogue and shows its first line.
  void DuplicateDialogues(bool isplyr, ActionTriggerAI* aiction,
                          const std::vector<SharedRecord<DialogueClass>>& lol, DialogueStarter* dt);
  // Shows the next line, or ends the dialogue after the last one.
  void ContinueButton();

  void start() override;

  // The running dialogue, for tests and the state dump.
  int32_t lineCount() const { return totalDialogueCount; }
  int32_t lineIndex() const { return triggeredDialoguesCount; }
  // The line being shown; null before the first dialogue and after the end.
  const DialogueClass* currentLine() const {
    const auto i = static_cast<size_t>(triggeredDialoguesCount);
    return triggeredDialoguesCount >= 0 && i < dupDialogues.size() ? dupDialogues[i].get()
                                                                   : nullptr;
  }

 private:
  friend struct engine::Reflection<DialogueManager>;
  void TriggerDialogue(const std::string& msg, const std::string& action,
                       const engine::SceneEvent& dialogueEvent);
  void DialogueEnd();
  void ShowDialogue(const std::string& str);
  void ShowAction(const std::string& action);
  void AiActionPlay(const std::string& aiaction);
  void restartTweens(const std::string& id);

  std::vector<std::shared_ptr<DialogueClass>> dupDialogues;
  int32_t totalDialogueCount = 0;
  int32_t triggeredDialoguesCount = 0;
  engine::Ref<engine::Animator> player;
  bool isPlayer = false;
  engine::Ref<ActionTriggerAI> AI;
};

}  // namespace ORV
