/*
 * Places a shape's solid in the world and registers the shape's fields and alpha setter under the
 * name "Shape".
 */
#include "engine/render/Shape.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::mat4 Shape::placement() const {
  // The translation is applied inside the object's transform, so `center` turns and scales with
  // the object.
  return glm::translate(object().localToWorld(), center);
}

}  // namespace engine

ENGINE_COMPONENT(engine::Shape, "Shape") {
  using engine::Shape;
  t.field("shape", &Shape::shape)
      .field("size", &Shape::size)
      .field("center", &Shape::center)
      .field("color", &Shape::color)
      .field("glow", &Shape::glow);
  t.op("SetAlpha", &Shape::SetAlpha);
}
