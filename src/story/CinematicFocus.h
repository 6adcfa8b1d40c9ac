#pragma once

#include <cstdint>

#include "engine/Reflection.h"
#include "engine/SceneEvent.h"
#include "engine/Sequence.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"

namespace ORV {

// A short camera shot inside a level: the view blends to a placed virtual
// camera, stays for `focusTime` seconds (or until ended), and blends back.
class CinematicFocus : public engine::Component {
 public:
  int32_t focusTime = 5;
  bool endManually = false;
  bool controlsDisable = false;
  engine::Ref<engine::VirtualCamera> virtualCamera;
  int32_t priority = 11;
  engine::CameraBlend inBlend;
  engine::CameraBlend outBlend;
  int32_t fov = 44;
  int32_t farclip = 80;
  engine::SceneEvent OnFocusStart;
  engine::SceneEvent OnFocusEnd;

  void _SetCinematicFocus();
  void _EndCinematicFocus();

  void awake() override;
  void start() override;

 private:
  engine::Sequence BlendVirtualCam();

  engine::Ref<engine::CameraBrain> brain;
};

}  // namespace ORV
