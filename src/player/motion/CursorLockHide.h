#pragma once

#include "platform/Component.h"
#include "platform/Reflection.h"

// Hides the pointer cursor when it starts and keeps it locked every frame.
class CursorLockHide : public engine::Component {
 public:
  void start() override;
  void update() override;
};
