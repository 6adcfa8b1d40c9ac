#pragma once

#include <memory>
#include <typeinfo>

#include "engine/Reflection.h"
#include "engine/SceneEvent.h"
#include "engine/timeline/TrackType.h"

namespace engine {

// The built-in track types.

// An object is active while a clip covers the playhead. When the director
// stops, `postPlayback` decides what it is left as.
enum class PostPlayback { Revert, Active, Inactive, LeaveAsIs };
template <>
struct EnumNames<PostPlayback> {
  static constexpr std::pair<PostPlayback, const char*> values[] = {
      {PostPlayback::Revert, "revert"},
      {PostPlayback::Active, "active"},
      {PostPlayback::Inactive, "inactive"},
      {PostPlayback::LeaveAsIs, "leaveAsIs"}};
};
class ActivationTrack : public TrackAsset {
 public:
  PostPlayback postPlayback = PostPlayback::Revert;
  const std::type_info* bindingType() const override;
  std::unique_ptr<TimelineBehaviour> createMixer(TimelineGraph& graph, int inputCount) override;
  Object* resolveBinding(Object* authored) const override;
  static void fields(RecordFields<ActivationTrack>& f) {
    f.field("postPlayback", &ActivationTrack::postPlayback);
  }
};
class ActivationClip : public ClipAsset {};

// Invokes each clip's event once when the playhead reaches the clip's start
// (a signal's time); clips have no length that matters. Needs no binding.
class SignalTrack : public TrackAsset {
 public:
  std::unique_ptr<TimelineBehaviour> createMixer(TimelineGraph& graph, int inputCount) override;
  bool pointClips() const override { return true; }
};
class SignalClip : public ClipAsset {
 public:
  SceneEvent event;
  static void fields(RecordFields<SignalClip>& f) { f.field("event", &SignalClip::event); }
};

}  // namespace engine
