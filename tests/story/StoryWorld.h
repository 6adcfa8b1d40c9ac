#pragma once

#include <string>
#include <vector>

#include "engine/Reflection.h"
#include "engine/animation/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "support/TestEngine.h"

// Notes what scene events tell it, and what the controls and the player's
// body look like at that moment, into a journal shared by all of them.
class StoryProbe : public engine::Component {
 public:
  static std::vector<std::string>& journal();

  engine::Ref<engine::CanvasGroup> controls;
  engine::Ref<engine::SceneObject> mesh;
  engine::Ref<engine::Animator> player;
  engine::Ref<engine::Animator> npc;

  void Mark(std::string what);
  // "alpha=A mesh=on|off"
  void Snap();
  // "player=STATE npc=STATE": where each animator is heading on "Action".
  void SnapAction();
};

// The gameplay managers and the bits of HUD and player that the story
// talks to. Paths: HUD (UI_Manager), HUD/Controls (CanvasGroup),
// HUD/Controls/Action (Button), HUD/Subtitle (Text), Player (Animator,
// ActionTrigger), Player/Body, NPC (Animator, ActionTriggerAI), MainCamera
// (Camera, CameraBrain), Follow (VirtualCamera 10), Dialogue
// (DialogueManager) with Dialogue/Panel (open and close tweens),
// Dialogue/Panel/Text and Dialogue/Panel/Continue, Probe (StoryProbe).
// `extra` is spliced into the object list.
std::string storyWorld(const std::string& extra = "");

// Loads the world with `extra`, runs a frame so everything has started,
// and clears the journal and the log.
void loadStoryWorld(testing_support::TestEngine& e, const std::string& extra = "");

// The state an animator is in or heading to on its "Action" layer.
std::string actionOf(engine::Animator& animator);
