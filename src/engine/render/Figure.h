#pragma once

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/animation/Pose.h"
#include "engine/render/Appearance.h"

namespace engine {

// The solids a figure is made of, centred on the origin: a unit box, a
// sphere of diameter 1, an upright cylinder of diameter and height 1.
enum class PartShape { Box, Sphere, Cylinder };

// One solid of a posed figure (or of a car), in world space.
struct FigurePart {
  PartShape shape = PartShape::Box;
  glm::mat4 model{1.0f};
  glm::vec3 color{1.0f};
  Joint joint = Joint::Hips;  // the joint it moves with
  bool glow = false;          // lit by nothing (a lamp)
};

// Which hands of a figure are closed round something (a prop, a handle, a
// hand poser's grip); the others hang open.
struct HandGrips {
  bool left = false, right = false;
};

// A character's low-poly body built from its look: the joints' pivots and
// the solids on each, scaled by height, shoulders and girth. Figure space
// has its origin on the ground between the feet, +X right, +Y up, +Z the way
// the character faces.
class Figure {
 public:
  explicit Figure(const Look& look);
  const Look& look() const { return look_; }

  static Joint parentOf(Joint j);  // Hips is the root and its own parent

  // Every joint's frame in figure space, posed.
  using Frames = std::array<glm::mat4, kJointCount>;
  Frames frames(const Pose& pose) const;

  // Bends an arm so that its hand's grip reaches `target` (figure space) by
  // `weight` (0 leaves the pose, 1 reaches as far as the arm goes). The
  // elbow points down and out, as a person's does.
  void reach(Pose& pose, bool left, glm::vec3 target, float weight) const;

  // Where a hand holds things, in figure space: at the palm, its +Y along
  // the way the fist points (a held bottle stands out of it).
  glm::mat4 grip(const Frames& frames, bool left) const;

  // The posed solids, placed in the world by `toWorld` (figure to world).
  void parts(const Frames& frames, const glm::mat4& toWorld, std::vector<FigurePart>& out,
             HandGrips grips = {}) const;

 private:
  // A mitten's fingers and thumb are drawn one way open and another closed.
  enum class Hand { Any, Open, Closed };
  struct Solid {
    Joint joint;
    PartShape shape;
    glm::vec3 center;  // in the joint's frame
    glm::vec3 size;
    glm::vec3 color;
    glm::quat turn{1, 0, 0, 0};  // about its centre, in the joint's frame
    Hand hand = Hand::Any;
  };
  void build();
  void buildHand(Joint hand, float side);

  Look look_;
  std::array<glm::vec3, kJointCount> pivot_;  // in the parent's frame; the hips' in figure space
  std::vector<Solid> solids_;
};

}  // namespace engine
