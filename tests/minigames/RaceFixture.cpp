/*
 * Writes the scene that race tests load and reads back which action a character is playing. The
 * scene text is joined from raw JSON pieces: a looped track, a countdown, cameras, tap buttons,
 * three racers and the race component that refers to them all by name. Renaming an object
 * therefore means changing the references to it as well.
 */
#include "minigames/RaceFixture.h"

namespace minigames_tests {

namespace {

// The z value becomes the cart's position on the path, not a coordinate of the object. Text in
// extra lands inside the components array after the PathCart, so it must be empty or begin with a
// comma.
std::string racer(const std::string& name, float z, const std::string& extra) {
  return R"({"name": ")" + name + R"(", "components": [
      {"type": "Animator", "layers": [{"name": "Base", "states": [{"name": "Idle"}]},
        {"name": "Action", "states": [{"name": "Idle"}, {"name": "JoggingLoop"}, {"name": "SprintLoop"},
          {"name": "RunLoop"}, {"name": "SwimFast"}, {"name": "SwimEnd", "loop": false}]}]},
      {"type": "ActionTriggerAI", "action": "Idle"},
      {"type": "PathCart", "path": "Track:Path", "position": )" +
         std::to_string(z) + "}" + extra + "]}";
}

}  // namespace

// The type names the race component, and exactly "SwimmingScript" also adds Cam321 and a height
// tween on the player's racer alone. The tuning text is pasted between two fields, so it must be
// empty or end with a comma, as in "field": 3, for example.
std::string raceScene(const std::string& type, const std::string& tuning) {
  const bool swim = type == "SwimmingScript";
  std::string s = R"({"objects": [
    {"name": "Track", "components": [{"type": "Path", "looped": true,
      "waypoints": [[0,0,0], [50,0,0], [50,0,20], [0,0,20]]}]},
    {"name": "Countdown", "children": [
      {"name": "Banner", "active": false}, {"name": "Three", "active": false}, {"name": "Two", "active": false},
      {"name": "One", "active": false}, {"name": "Go", "active": false}]},
    {"name": "RaceCam", "components": [{"type": "Tween", "id": "racecamtween", "property": "localPosition",
      "to": [0, 5, 0, 0], "duration": 4, "autoPlay": false}]},
    {"name": "Cam321"},
    {"name": "HUD", "active": false, "children": [
      {"name": "Tap1", "components": [{"type": "Button", "onClick": [{"target": "Race", "op": "Tap1"}]}]},
      {"name": "Tap2", "active": false, "components": [{"type": "Button", "onClick": [{"target": "Race", "op": "Tap2"}]}]}]},
    {"name": "PFX", "active": false},
    )";
  const std::string heightTween =
      R"(, {"type": "Tween", "id": "AdjustHeight", "property": "localPosition", "relative": true,
           "to": [0, -0.5, 0, 0], "duration": 1, "autoPlay": false})";
  s += racer("PlayerRacer", 1, swim ? heightTween : "") + ",\n";
  s += racer("Ai1", 2, "") + ",\n" + racer("Ai2", 3, "") + ",\n";
  s += R"({"name": "Race", "components": [{"type": ")" + type + R"(",
      "manualActivation": ["Countdown/Banner", "Countdown/Three", "Countdown/Two", "Countdown/One", "Countdown/Go"],
      "raceCamTween": "RaceCam:Tween", "taptapBtns": "HUD", "tap1": "HUD/Tap1", "tap2": "HUD/Tap2", "PFX": "PFX",)";
  if (swim) s += R"("Cam321": "Cam321",)";
  s += tuning;
  s += R"("player": "PlayerRacer:PathCart", "ai1": "Ai1:PathCart", "ai2": "Ai2:PathCart",
      "playerAnim": "PlayerRacer:ActionTriggerAI", "ai1Anim": "Ai1:ActionTriggerAI", "ai2Anim": "Ai2:ActionTriggerAI"}]}
  ]})";
  return s;
}

// During a transition the state being entered counts as the action, so a test can check a change
// without waiting for the blend to end.
std::string actionOf(engine::Animator& animator) {
  const int layer = animator.getLayerIndex("Action");
  const std::string next = animator.nextState(layer);
  return next.empty() ? animator.currentState(layer) : next;
}

std::string actionOf(testing_support::TestEngine& e, const std::string& path) {
  return actionOf(e.component<engine::Animator>(path));
}

}  // namespace minigames_tests
