#pragma once

#include <string>

#include "engine/timeline/Timeline.h"

namespace ORV {

// The subtitle track of cutscenes: each clip holds one line; the mixer
// shows the line of the last clip with weight in the bound rich text
// element, at that weight's alpha.

// Clip asset of the subtitle track.
class SubtitleClip : public engine::ClipAsset {
 public:
  std::string subtitleText;

  std::unique_ptr<engine::TimelineBehaviour> createBehaviour(engine::TimelineGraph& graph) override;
  static void fields(engine::RecordFields<SubtitleClip>& f);
};

// The per-clip behaviour: the line, copied from the clip when the graph is built.
class SubtitleBehaviour : public engine::TimelineBehaviour {
 public:
  std::string subtitleText;
};

// Binds a rich text UI element; its clips are SubtitleClips.
class SubtitleTrack : public engine::TrackAsset {
 public:
  const std::type_info* bindingType() const override;
  std::unique_ptr<engine::TimelineBehaviour> createMixer(engine::TimelineGraph& graph,
                                                         int inputCount) override;
  engine::Object* resolveBinding(engine::Object* authored) const override;
};

// Writes text and colour every evaluated frame; keeps nothing between frames.
class SubtitleTrackMixer : public engine::TimelineBehaviour {
 public:
  void processFrame(engine::TimelineNode& node, const engine::TimelineFrame& frame,
                    engine::Object* binding) override;
};

}  // namespace ORV
