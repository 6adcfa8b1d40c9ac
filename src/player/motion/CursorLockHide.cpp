#include "player/motion/CursorLockHide.h"

#include "platform/Engine.h"
#include "platform/input/Pointer.h"

void CursorLockHide::start() {
  engine().system<engine::PointerSystem>().setCursorVisible(false);
}

void CursorLockHide::update() {
  engine().system<engine::PointerSystem>().setCursorLock(engine::CursorLockMode::Locked);
}

ENGINE_COMPONENT(CursorLockHide, "CursorLockHide") {}
