// How characters look: the one place the scene gather hands a character
// over to be drawn.

#include <glm/gtc/matrix_transform.hpp>

#include "platform/SceneObject.h"
#include "platform/render/SceneDraw.h"

namespace engine {

// For now a capsule of the body's size in the character's own colour.
void addCharacter(DrawList& list, const SceneObject& character, const CharacterBody& body) {
  list.capsule(glm::translate(character.localToWorld(), body.center), body.diameter, body.height,
               body.color, &character);
}

}  // namespace engine
