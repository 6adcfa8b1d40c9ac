#include "player/motion/CursorLockHide.h"

#include "engine/Engine.h"
#include "engine/input/Pointer.h"

namespace ORV {

void CursorLockHide::onEnable() {
  // The first time round the cursor goes when the component starts.
  if (started_) engine().system<engine::PointerSystem>().setCursorVisible(false);
}

void CursorLockHide::start() {
  started_ = true;
  engine().system<engine::PointerSystem>().setCursorVisible(false);
}

void CursorLockHide::update() {
  engine().system<engine::PointerSystem>().setCursorLock(engine::CursorLockMode::Locked);
}

void CursorLockHide::onDisable() {
  if (!started_) return;  // never took the cursor
  auto& pointer = engine().system<engine::PointerSystem>();
  pointer.setCursorVisible(true);
  pointer.setCursorLock(engine::CursorLockMode::None);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::CursorLockHide, "CursorLockHide") {}
