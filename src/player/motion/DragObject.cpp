/*
 * A press records the grab depth and the offset from the pointer to the object, and each drag
 * event turns the pointer back into a world point at that depth and adds the offset.
 */
#include "player/motion/DragObject.h"

#include "engine/Engine.h"
#include "engine/input/Pointer.h"

namespace ORV {

namespace {

engine::CameraView mainView(const engine::Component& c) {
  auto view = c.engine().system<engine::PointerSystem>().mainCameraView();
  if (!view) throw engine::MissingReference(c.describe() + " needs a main camera");
  return *view;
}

}  // namespace

void DragObject::onPointerDown(const engine::PointerEvent&) {
  // The depth must be stored first, because GetMouseAsWorldPoint on the next line unprojects at
  // mZCoord.
  mZCoord = engine::worldToScreen(mainView(*this), object().position()).z;
  mOffset = object().position() - GetMouseAsWorldPoint();
}

void DragObject::onPointerDrag(const engine::PointerEvent&) {
  object().setPosition(GetMouseAsWorldPoint() + mOffset);
}

glm::vec3 DragObject::GetMouseAsWorldPoint() const {
  const glm::vec2 pointer = engine().system<engine::PointerSystem>().position();
  return engine::screenToWorld(mainView(*this), glm::vec3(pointer, mZCoord));
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::DragObject, "DragObject") {
  using namespace ORV;
  t.state("mOffset", &DragObject::mOffset).state("mZCoord", &DragObject::mZCoord);
}
