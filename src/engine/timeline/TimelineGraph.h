#pragma once

#include <memory>
#include <vector>

#include "engine/SceneEvent.h"

namespace engine {

class Engine;
class Object;
class TimelineDirector;
class TimelineGraph;
class TimelineNode;
struct TimelineAsset;
struct TimelineTrack;

// The frame a node is processed in.
struct TimelineFrame {
  double time = 0.0;       // the director's time
  double deltaTime = 0.0;  // since the previous evaluation (0 on the first)
  double localTime = 0.0;  // for clip nodes: seconds into the clip
  float weight = 0.0f;     // for clip nodes: the clip's weight
  double duration = 0.0;   // the timeline's length
  // The first evaluation after a play or a jump of the playhead.
  bool firstFrame = false;
  const TimelineTrack* track = nullptr;
};

// Logic run by the graph: a clip's behaviour, or a track's mixer (whose
// inputs are the clips' nodes, with this frame's weights).
class TimelineBehaviour {
 public:
  virtual ~TimelineBehaviour() = default;
  virtual void onGraphStart(TimelineNode& /*node*/) {}
  virtual void onGraphStop(TimelineNode& /*node*/) {}
  // Every evaluated frame; `binding` is the track's bound object or null.
  virtual void processFrame(TimelineNode& /*node*/, const TimelineFrame& /*frame*/,
                            Object* /*binding*/) {}
};

// A node of a built graph: one behaviour, and inputs with weights.
class TimelineNode {
 public:
  explicit TimelineNode(std::unique_ptr<TimelineBehaviour> behaviour)
      : behaviour_(std::move(behaviour)) {}

  TimelineBehaviour* behaviour() const { return behaviour_.get(); }
  template <class T>
  T* behaviourAs() const {
    return dynamic_cast<T*>(behaviour_.get());
  }

  int inputCount() const { return static_cast<int>(inputs_.size()); }
  TimelineNode* input(int i) const { return i >= 0 && i < inputCount() ? inputs_[i] : nullptr; }
  template <class T>
  T* inputBehaviour(int i) const {
    TimelineNode* n = input(i);
    return n ? n->behaviourAs<T>() : nullptr;
  }
  // 0 outside the range.
  float inputWeight(int i) const { return i >= 0 && i < inputCount() ? weights_[i] : 0.0f; }
  void setInputWeight(int i, float w) {
    if (i >= 0 && i < inputCount()) weights_[i] = w;
  }
  void addInput(TimelineNode* node) {
    inputs_.push_back(node);
    weights_.push_back(0.0f);
  }
  double localTime() const { return localTime_; }

 private:
  friend class TimelineGraph;
  std::unique_ptr<TimelineBehaviour> behaviour_;
  std::vector<TimelineNode*> inputs_;
  std::vector<float> weights_;
  double localTime_ = 0.0;
};

// The graph a director builds when it plays: one mixer node per track with
// a mixer (else the clips run on their own), one node per clip.
class TimelineGraph {
 public:
  TimelineGraph(TimelineDirector& director, const TimelineAsset& asset);
  ~TimelineGraph();
  TimelineGraph(const TimelineGraph&) = delete;
  TimelineGraph& operator=(const TimelineGraph&) = delete;

  TimelineDirector& director() const { return director_; }
  Engine& engine() const;
  // Sets weights and processes every node for time `t`.
  void evaluate(double t, double deltaTime, bool firstFrame);
  void start();
  void stop();
  // Scene events raised during an evaluation run after it, so that a
  // handler may stop or disable the director safely.
  void deferEvent(const SceneEvent& event) { pendingEvents_.push_back(event); }
  std::vector<SceneEvent> takeEvents() { return std::move(pendingEvents_); }

  // The mixer node of the track (null for tracks without a mixer).
  TimelineNode* mixerOf(const TimelineTrack& track) const;
  TimelineNode* clipNode(const TimelineTrack& track, size_t clip) const;

 private:
  struct TrackNodes {
    const TimelineTrack* track;
    std::unique_ptr<TimelineNode> mixer;
    std::vector<std::unique_ptr<TimelineNode>> clips;
  };
  TimelineDirector& director_;
  std::vector<TrackNodes> tracks_;
  std::vector<SceneEvent> pendingEvents_;
  bool started_ = false;
  bool stopped_ = false;
};

}  // namespace engine
