#pragma once

#include "engine/Ref.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/timeline/Timeline.h"

namespace engine {

// Shows each clip's virtual camera through the bound camera brain while the
// clip plays, cross-fading overlapping clips and easing in from (and out to)
// the brain's own pick. Bind it to a CameraBrain.
class CameraTrack : public TrackAsset {
 public:
  const std::type_info* bindingType() const override;
  std::unique_ptr<TimelineBehaviour> createMixer(TimelineGraph& graph, int inputCount) override;
  Object* resolveBinding(Object* authored) const override;
};

class CameraClip : public ClipAsset {
 public:
  Ref<VirtualCamera> camera;
  static void fields(RecordFields<CameraClip>& f) { f.field("camera", &CameraClip::camera); }
};

}  // namespace engine
