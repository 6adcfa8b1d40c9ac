#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/render/SceneDraw.h"

namespace engine {
class Engine;
class SceneObject;
struct CameraState;
}  // namespace engine

namespace direct {

// The moments a level is judged at.
enum class BeatKind {
  Dialogue,
  Subtitle,
  Hint,
  Focus,
  Countdown,
  GameStart,
  GameEnd,
  Complete,
  Fail,
  Play
};
// "dialogue", "focus shot", "play"...
const char* beatName(BeatKind kind);

struct Beat {
  BeatKind kind = BeatKind::Play;
  double time = 0;   // seconds of the run (real time, as input scripts count)
  std::string text;  // the line, the hint, the focus's name...
  // Who the beat is about: a dialogue line's speaker, a focus shot's target,
  // the player in play. Null when the beat has no one subject (a cutscene's
  // subtitle, a panel).
  const engine::SceneObject* subject = nullptr;
  // The line is meant to be said by someone out of the shot.
  bool offScreen = false;
  // Judged as the next beat of its kind came: the HUD is that beat's by
  // then, so only the shot is judged.
  bool replaced = false;
};

// What the director's pass looks for, one judgement each.
enum class Fault {
  Speaker,     // a line's speaker out of the shot, hidden or cut
  Player,      // in play, the player out of the shot, hidden or cut
  Focus,       // a focus shot's target out of the shot, hidden or cut
  CameraIn,    // the camera inside something drawn, or its near plane cutting it
  EmptyView,   // mostly ground or sky, with nothing of the beat
  HudOverlap,  // two HUD elements on each other
  WorldText,   // a banner, a sign or a number under the HUD
  SignCut,     // legible lettering cut by the frame's edge, part of a word showing
  HintUnder,   // a hint left up under a dialogue, cutscene or panel
  WorldEdge,   // the ground or the fog stop short of the horizon
  Floating,    // a character or a held prop in the air, or sunk
  Contrast,    // at night, a face or the player lost in the background
  DrawBudget   // on a phone, more draw calls or triangles than it draws at full rate
};
const char* faultName(Fault fault);  // "speaker", "hud-overlap"...

// What a finding points at, to be drawn on its shot.
struct Mark {
  enum class Kind {
    Object,  // a world object: who is out of the shot, what hides them, what the camera is in
    Hud,     // a HUD element's box
    Box      // a box on the screen alone (a sign's lettering)
  };
  Kind kind = Kind::Object;
  std::string role;                             // "speaker", "in the way", "HUD"...
  const engine::SceneObject* object = nullptr;  // Object and Hud
  // Hud and Box: where it stood at the aspect it was found at, as shares of
  // the screen from its top left corner.
  glm::vec2 lo{0.0f}, hi{0.0f};
};

struct Finding {
  Fault fault = Fault::Speaker;
  std::string message;               // "speaker off screen"
  std::vector<std::string> aspects;  // where it shows ("16:9", ...)
  std::vector<Mark> marks;           // those of the first aspect it shows at
};

// Judges the shot of one beat at every aspect, the HUD laid out at each.
// `frame` is the scene as gathered this frame; `view` the shot it is seen in
// (none: only the HUD is judged). Findings seen at several aspects come once.
std::vector<Finding> judge(const engine::Engine& engine, const engine::SceneFrame& frame,
                           const engine::CameraState* view, const Beat& beat);

// The shot a beat is staged in: the placed shot `staged` (the one the camera
// was on or blending to when the beat came) while the camera has not settled
// on it (a line passed before the blend is over was still meant for it),
// else what the window's camera (tagged "MainCamera", else the first) shows.
std::optional<engine::CameraState> stagedView(const engine::Engine& engine,
                                              const engine::VirtualCamera* staged);

// How a player would tell a line's speaker: the name before the colon, the
// trigger's character when it has no name or none is found.
const engine::SceneObject* speakerOf(const engine::Engine& engine, const std::string& line,
                                     const engine::SceneObject* triggerSpeaker);

// The relative luminance of a colour as the screen shows it (0 to 1: the
// sRGB values made linear, weighted 0.2126 red, 0.7152 green, 0.0722 blue),
// and its lightness L* as the eye sees it (0 black to 100 white; even steps
// look even, in the dark too, where ratios of luminance overstate).
float luminance(glm::vec3 displayed);
float lightness(glm::vec3 displayed);
// At night a face (or the player) and what lies just beside it must differ
// by at least this much lightness.
inline constexpr float kNightLightness = 10.0f;

}  // namespace direct
