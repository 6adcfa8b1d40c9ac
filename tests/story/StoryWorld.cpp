/*
 * Supplies the scene that story tests share and the probe that records what its events do.
 * storyWorld writes the scene as JSON, and loadStoryWorld loads it, runs one frame and empties the
 * records. From then on, scene events call the probe's operations by name and each call appends
 * one journal entry, so a test can compare the whole sequence in order.
 */
#include "StoryWorld.h"

#include <sstream>

#include "engine/Engine.h"

// One list for the whole process, created on first use. It outlives every engine, so entries stay
// until someone clears them.
std::vector<std::string>& StoryProbe::journal() {
  static std::vector<std::string> j;
  return j;
}

void StoryProbe::Mark(std::string what) {
  journal().push_back(std::move(what));
}

// Needs `controls` and `mesh` to be bound. The entry also goes to the log, where its place among
// other log lines shows what happened before it.
void StoryProbe::Snap() {
  std::ostringstream s;
  s << "alpha=" << controls->alpha << " mesh=" << (mesh->activeSelf() ? "on" : "off");
  journal().push_back(s.str());
  engine().log().info("snap " + s.str());
}

void StoryProbe::SnapAction() {
  journal().push_back("player=" + actionOf(*player) + " npc=" + actionOf(*npc));
}

// A transition's target wins over the state being left: while Idle fades to Wave this returns
// "Wave", so callers need not wait for the fade to end. With no transition, nextState is empty and
// the current state is returned.
std::string actionOf(engine::Animator& animator) {
  const int layer = animator.getLayerIndex("Action");
  std::string next = animator.nextState(layer);
  return next.empty() ? animator.currentState(layer) : next;
}

// These strings are the keys and operation names used in the scene JSON, so renaming one here
// breaks the events that refer to it.
ENGINE_COMPONENT(StoryProbe, "StoryProbe") {
  t.field("controls", &StoryProbe::controls)
      .field("mesh", &StoryProbe::mesh)
      .field("player", &StoryProbe::player)
      .field("npc", &StoryProbe::npc)
      .op("Mark", &StoryProbe::Mark)
      .op("Snap", &StoryProbe::Snap)
      .op("SnapAction", &StoryProbe::SnapAction);
}

namespace {
// Shared by Player and NPC. The "Action" layer is the one actionOf looks up by name.
const char* kAnimator = R"({"type": "Animator", "layers": [
  {"name": "Base", "states": [{"name": "Idle", "length": 1}]},
  {"name": "Action", "states": [{"name": "Idle", "length": 1}, {"name": "Talk", "length": 1},
                                 {"name": "Wave", "length": 1}, {"name": "Point", "length": 1}]}]})";
}

// `extra` must be complete JSON objects separated by commas, with no comma at either end.
std::string storyWorld(const std::string& extra) {
  std::string s = R"({"objects": [
    {"name": "HUD", "components": [{"type": "UI_Manager",
       "PlayerControls": "HUD/Controls:CanvasGroup", "actionButton": "HUD/Controls/Action:Button",
       "hintPanel": "HUD/Hint", "hintText": "HUD/Hint:Text"}],
     "children": [
       {"name": "Controls", "components": [{"type": "CanvasGroup"}], "children": [
         {"name": "Action", "components": [{"type": "Button"}]}]},
       {"name": "Hint", "components": [{"type": "Text"}]},
       {"name": "Subtitle", "components": [{"type": "Text", "color": [1, 0, 0, 1]}]}]},
    {"name": "Player", "tag": "Player", "components": [)" +
                  std::string(kAnimator) + R"(, {"type": "ActionTrigger", "animState": "Wave"}],
     "children": [{"name": "Body"}]},
    {"name": "NPC", "components": [)" +
                  std::string(kAnimator) + R"(, {"type": "ActionTriggerAI", "action": "Idle"}]},
    {"name": "GameManager", "components": [{"type": "GameManager", "player": "Player:Animator", "playerMesh": "Player/Body"}]},
    {"name": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraBrain"}]},
    {"name": "Follow", "components": [{"type": "VirtualCamera", "priority": 10}]},
    {"name": "CameraManager", "components": [{"type": "CameraManager", "brain": "MainCamera:CameraBrain"}]},
    {"name": "Dialogue", "components": [{"type": "DialogueManager", "dialoguePanel": "Dialogue/Panel",
       "dialogueText": "Dialogue/Panel/Text:Text", "continueBtn": "Dialogue/Panel/Continue:Button"}],
     "children": [
       {"name": "Panel", "components": [
         {"type": "Tween", "id": "dialogueOpenTween", "property": "localScale", "from": [0, 0, 0, 0],
          "to": [1, 1, 1, 0], "duration": 0.3, "autoPlay": false},
         {"type": "Tween", "id": "dialogueCloseTween", "property": "localScale", "from": [1, 1, 1, 0],
          "to": [0, 0, 0, 0], "duration": 0.3, "autoPlay": false}],
        "children": [
          {"name": "Text", "components": [{"type": "Text"}]},
          {"name": "Continue", "components": [{"type": "Button", "onClick": [
            {"target": "Dialogue:DialogueManager", "op": "ContinueButton"}]}]}]}]},
    {"name": "Probe", "components": [{"type": "StoryProbe", "controls": "HUD/Controls:CanvasGroup",
       "mesh": "Player/Body", "player": "Player:Animator", "npc": "NPC:Animator"}]})";
  // The comma is added only when something follows, as a trailing comma would make the list
  // invalid JSON.
  if (!extra.empty()) s += ",\n" + extra;
  s += "\n]}";
  return s;
}

void loadStoryWorld(testing_support::TestEngine& e, const std::string& extra) {
  e.load(storyWorld(extra));
  e.frame();
  // Cleared after the frame, so marks made by start-up events are dropped too.
  StoryProbe::journal().clear();
  e->log().clearCapture();
}
