// How characters look: the one place the scene gather hands a character
// over to be drawn.

#include <glm/gtc/matrix_transform.hpp>

#include "engine/SceneObject.h"
#include "engine/render/SceneDraw.h"

namespace engine {

void addSolids(DrawList& list, const std::vector<FigurePart>& solids, const SceneObject* source) {
  for (const FigurePart& s : solids) {
    DrawItem item;
    item.mesh = s.shape == PartShape::Box      ? Mesh::Box
                : s.shape == PartShape::Sphere ? Mesh::Sphere
                                               : Mesh::Cylinder;
    item.model = s.model;
    item.color = {s.color, 1.0f};
    item.emissive = s.glow;
    item.source = source;
    list.add(item);
  }
}

// The character's posed figure; a capsule of its body's size while the
// figures have not met it yet.
void addCharacter(DrawList& list, const SceneObject& character, const CharacterBody& body,
                  const CharacterFigures& figures) {
  std::vector<FigurePart> solids;
  if (figures.find(character)) {
    figures.parts(character, solids);
    addSolids(list, solids, &character);
    return;
  }
  list.capsule(glm::translate(character.localToWorld(), body.center), body.diameter, body.height,
               body.color, &character);
}

}  // namespace engine
