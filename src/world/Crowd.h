#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/Component.h"
#include "engine/render/Figure.h"
#include "engine/render/SceneDraw.h"

namespace ORV {

// Spectators watching a game, facing the object's +Z: `rows` rows of
// `seats` people along `length` metres, the front row on the object's
// origin. On a stand (`tiered`) they sit on steps that rise row by row,
// feet on the step in front and clapping now and then; off it they stand
// behind a rope, clapping, cheering and waving. Each person's look comes
// from the object's name and their place, so a crowd looks the same every
// play and no two crowds alike.
class Crowd : public engine::Component, public engine::Drawable {
 public:
  int rows = 3;
  int seats = 10;
  float length = 10.0f;
  bool tiered = true;
  glm::vec3 color{0.3f, 0.42f, 0.62f};  // the stand's steps

  // A stand's steps: each row sits `rise` above the one in front and
  // `depth` behind it.
  static constexpr float kRise = 0.42f;
  static constexpr float kDepth = 0.9f;

  struct Spectator {
    glm::vec3 feet{0.0f};  // in the object's frame
    float turn = 0.0f;     // degrees about the vertical, towards the middle
    int row = 0;
  };
  // Where everyone stands or sits, front row first.
  std::vector<Spectator> spectators() const;

  // The steps (or the rope) and the spectators, posed `seconds` in, in the
  // world.
  void solids(std::vector<engine::FigurePart>& out, double seconds) const;
  void addTo(engine::DrawList& list, const engine::LightSettings& light) const override;

 private:
  mutable std::vector<engine::Figure> figures_;  // one per spectator, made when first drawn
};

}  // namespace ORV
