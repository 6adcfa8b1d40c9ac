#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/VirtualCamera.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace editor {

// What a finding points at on its beat's shot.
struct BeatMark {
  enum class Kind {
    Object,  // a world object (the speaker out of the shot, what hides them, what the camera is in)
    Hud,     // a HUD element's box
    Box      // a box on the screen alone (a sign's lettering)
  };
  Kind kind = Kind::Object;
  std::string role;  // "speaker", "in the way", "HUD"...
  std::string path;  // the object's path (Object, Hud)
  // The object in the engine held at the beat; null in a review's list.
  const engine::SceneObject* object = nullptr;
  // Hud and Box: where it stood as shares of the screen from its top left
  // (at the first aspect the finding showed at).
  glm::vec2 lo{0.0f}, hi{0.0f};
};

struct BeatFinding {
  std::string fault;                 // "speaker", "hud-overlap"...
  std::string message;               // "speaker's head hidden by Pole"
  std::vector<std::string> aspects;  // where it shows ("16:9"...)
  std::vector<BeatMark> marks;
};

// One judged moment of a walkthrough.
struct ReviewedBeat {
  double time = 0;      // seconds of the run when it came
  double judgedAt = 0;  // ... and when its shot was judged: the time it is shown at
  uint64_t step = 0;    // the step of the run it was judged at
  std::string kind;     // "dialogue", "focus shot", "play"...
  std::string text;     // the line, the hint, the focus's name...
  // What was up on the screen then: the dialogue's and subtitles' lines,
  // the hint, the panels (by name).
  std::vector<std::string> lines, hints, panels;
  std::vector<BeatFinding> findings;
  bool hasShot = false;  // a shot was judged (else only the HUD)
  // Judged as the next beat of its kind came: the HUD up is that one's, so
  // only the shot was judged.
  bool replaced = false;
  engine::CameraState shot;
};

struct Review {
  std::filesystem::path script;
  int level = -1;
  std::vector<ReviewedBeat> beats;
  std::string error;  // the run went wrong (empty: it played)
};

// A walkthrough replayed to one beat, held there in an engine of its own
// beside the game's.
class HeldBeat {
 public:
  virtual ~HeldBeat() = default;
  // The beat as judged in this replay: its marks' objects are this engine's.
  virtual const ReviewedBeat& beat() const = 0;
  // Runs `work` with the held engine as the current one, the game's own
  // put back after.
  virtual void within(const std::function<void(engine::Engine&)>& work) = 0;
};

// The director's judgement of walkthroughs, for the editor: each runs
// headless in an engine of its own with a temporary data folder, so the
// player's game and save are never touched.
class BeatReview {
 public:
  virtual ~BeatReview() = default;
  // The walkthroughs of the game's content, as `orv direct` finds them.
  virtual std::vector<std::filesystem::path> walkthroughs() const = 0;
  // Plays one and judges its beats.
  virtual Review judge(const std::filesystem::path& script) = 0;
  // Plays it again up to the step `beat` of `review` was judged at; null
  // with `error` set when the replay does not reach it.
  virtual std::unique_ptr<HeldBeat> hold(const Review& review, size_t beat, std::string& error) = 0;
};

}  // namespace editor
