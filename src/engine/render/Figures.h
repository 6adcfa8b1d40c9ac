#pragma once

#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "engine/animation/Pose.h"
#include "engine/render/Figure.h"

namespace engine {

class Animator;
class Engine;
class SceneObject;

// The figures of the live scene's characters, posed frame after frame. Each
// one follows its character's motion over game time (so a paused game
// stands still), takes its pose from the animator, reaches with its hands
// for the targets of the character's IK solver, and knows where its bones
// are drawn, so that what hangs from a bone (a prop in the hand) goes along.
// An animator switched off holds the last pose, unless the character has a
// ragdoll switch (a "RagDoll" component), which drops it to the ground.
class CharacterFigures {
 public:
  struct Posed {
    Figure figure{Look{}};
    Pose animated;  // as the animator poses it (held while it is off)
    Pose pose;      // with the hands' reach
    Figure::Frames frames{};
    glm::mat4 world{1.0f};  // figure space to world
    bool shown = true;
    MotionTracker motion;
    float fallen = -1.0f;   // seconds on the way down; negative while standing
    float fellFor = -1.0f;  // seconds into a fall the animator last played; negative: none
    HandGrips grips;        // the hands closed round something
    bool seen = false;
  };

  // Once a drawn frame, before `parts` and `carried`.
  void update(const Engine& engine);

  // Appends the solids of `character`'s figure; false (nothing appended)
  // when it is no character or its figure is hidden.
  bool parts(const SceneObject& character, std::vector<FigurePart>& out) const;

  // What moves the drawing of `o` from its scene place to where its
  // character holds it: for objects on or below a character's bone, the
  // bone's scene frame to the figure's joint (a hand's grip); identity for
  // anything else.
  glm::mat4 carried(const SceneObject& o) const;

  const Posed* find(const SceneObject& character) const;
  size_t size() const { return posed_.size(); }

 private:
  void pose(const SceneObject& character, Posed& p, float dt);
  void carry(const Animator& animator, const Posed& p);
  static HandGrips grips(const SceneObject& character, const Animator& animator);

  std::unordered_map<const SceneObject*, Posed> posed_;
  std::unordered_map<const SceneObject*, glm::mat4> carry_;
  double lastTime_ = -1.0;
};

}  // namespace engine
