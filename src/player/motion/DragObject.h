#pragma once

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace ORV {

// Follows the pointer while it drags this object: in the plane parallel to
// the screen at the depth where it was grabbed, keeping the grab offset. No
// physics is involved.
class DragObject : public engine::Component {
 public:
  void onPointerDown(const engine::PointerEvent& e) override;
  void onPointerDrag(const engine::PointerEvent& e) override;

 private:
  friend struct engine::Reflection<DragObject>;
  glm::vec3 GetMouseAsWorldPoint() const;

  glm::vec3 mOffset{0.0f};
  float mZCoord = 0.0f;
};

}  // namespace ORV
