/*
 * Plays a dialogue line by line: DuplicateDialogues takes over a starter's lines and shows the
 * first, ContinueButton advances, and past the last line DialogueEnd plays the closing tween and
 * tells the starter. Each line goes through TriggerDialogue, which sets the text, passes the
 * action to the player or the AI, and then invokes the line's event. That event may start another
 * dialogue, so the state must be complete before it runs.
 */
#include "story/DialogueManager.h"

#include "engine/ClassWide.h"
#include "engine/Engine.h"
#include "engine/tween/Tween.h"
#include "player/ActionTrigger.h"
#include "player/GameManager.h"

namespace ORV {

engine::Ref<DialogueStarter> DialogueManager::dlgTrigger;
namespace {
// The constant exists for its initialiser, which hands dlgTrigger to ClassWide during static
// initialisation; it follows the definition so that dlgTrigger is constructed first.
[[maybe_unused]] const bool kTriggerKept = engine::ClassWide::keep(DialogueManager::dlgTrigger);
}  // namespace

void DialogueManager::start() {
  player = ORV::GameManager::Instance()->player;
}

void DialogueManager::DuplicateDialogues(bool isplyr, ActionTriggerAI* aiction,
                                         const std::vector<SharedRecord<DialogueClass>>& lol,
                                         DialogueStarter* dt) {
  if (lol.empty()) {
    // Nothing to show: the running dialogue, if any, stays as it is.
    engine().log().info("Dialogue not started: " + (dt ? dt->describe() : std::string("?")) +
                        " has no lines");
    return;
  }
  totalDialogueCount = static_cast<int32_t>(lol.size());
  triggeredDialoguesCount = 0;
  dlgTrigger.reset(dt);
  AI.reset(aiction);
  isPlayer = isplyr;
  dupDialogues.clear();
  for (const auto& line : lol) dupDialogues.push_back(line.share());
  // This pointer keeps the line alive while its event runs, since the event may replace
  // dupDialogues and the arguments below are references into the record.
  const std::shared_ptr<DialogueClass> first = dupDialogues.front();
  TriggerDialogue(first->dialogueText, first->action, first->OnDialogueTrigger);
}

void DialogueManager::ContinueButton() {
  triggeredDialoguesCount += 1;
  // With three lines, two presses show indexes 1 and 2, and the third press ends the dialogue.
  if (triggeredDialoguesCount >= totalDialogueCount) {
    DialogueEnd();
    return;
  }
  // Held here: a line's event may start another dialogue and replace the list.
  const std::shared_ptr<DialogueClass> line = dupDialogues[triggeredDialoguesCount];
  TriggerDialogue(line->dialogueText, line->action, line->OnDialogueTrigger);
}

void DialogueManager::TriggerDialogue(const std::string& msg, const std::string& action,
                                      const engine::SceneEvent& dialogueEvent) {
  ShowDialogue(msg);
  if (isPlayer) ShowAction(action);
  if (AI && !isPlayer) AiActionPlay(action);
  // Last, so that a dialogue started by the event is not overwritten by this line's text or
  // action.
  dialogueEvent.invoke();
}

void DialogueManager::ShowDialogue(const std::string& str) {
  engine().log().info("dialogue: " + engine::Text::stripRichText(str));
  dialogueText->setText(str);
  restartTweens("dialogueOpenTween");
}

void DialogueManager::ShowAction(const std::string& action) {
  // A missing player is a data error; the line goes on without its action.
  engine::Animator* anim = player.get();
  ActionTrigger* trigger = anim ? anim->object().getComponent<ActionTrigger>() : nullptr;
  if (!trigger) {
    engine().reportError(this, "ShowAction",
                         anim ? "the player object has no ActionTrigger" : "no player animator");
    return;
  }
  trigger->SetAction(action);
}

void DialogueManager::AiActionPlay(const std::string& aiaction) {
  DialogueStarter* trigger = dlgTrigger.get();
  // A live starter decides which AI acts, even if it names none; the stored AI serves only when
  // the starter is unset or gone.
  ActionTriggerAI* ai = trigger ? trigger->dialogueAI() : AI.get();
  if (ai) ai->SetAction(aiaction);
}

void DialogueManager::DialogueEnd() {
  restartTweens("dialogueCloseTween");
  if (DialogueStarter* trigger = dlgTrigger.get()) trigger->DlgEnd();
}

void DialogueManager::restartTweens(const std::string& id) {
  // Through the panel's tween component, which reaches every tween with the id.
  engine::SceneObject& panel = *dialoguePanel;
  if (auto* tween = panel.getComponent<engine::Tween>())
    tween->restartAllById(id);
  else
    engine::Tweens::restartAll(engine(), id);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::DialogueManager, "DialogueManager") {
  using namespace ORV;
  t.field("dialoguePanel", &DialogueManager::dialoguePanel, engine::Need::Required)
      .field("dialogueText", &DialogueManager::dialogueText, engine::Need::Required)
      .field("continueBtn", &DialogueManager::continueBtn)
      .op("ContinueButton", &DialogueManager::ContinueButton);
}
