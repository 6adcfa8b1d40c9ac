/*
 * Supplies the mixers behind the activation, signal and camera tracks and registers the track
 * types. A track's resolveBinding turns the authored object into the kind its mixer works on, and
 * createMixer builds the mixer, whose processFrame then applies the clips. Activation and signals
 * go by the frame's time, the camera by the node's input weights. When the graph stops, the
 * activation and camera mixers settle what they changed, while signals have nothing to undo.
 */
#include <cmath>

#include "engine/Engine.h"
#include "engine/camera/CameraBrain.h"
#include "engine/timeline/CameraTrack.h"
#include "engine/timeline/Timeline.h"

namespace engine {

namespace {

// ---- activation -----------------------------------------------------------------

class ActivationMixer final : public TimelineBehaviour {
 public:
  explicit ActivationMixer(PostPlayback post) : post_(post) {}

  void processFrame(TimelineNode&, const TimelineFrame& f, Object* binding) override {
    SceneObject* target = asSceneObject(binding);
    if (!target || !f.track) return;
    // The starting state is read once per target, before the first setActive below. Reading it
    // each frame would pick up the mixer's own changes, and Revert would restore those instead.
    if (target_.get() != target) {
      target_.reset(target);
      initial_ = target->activeSelf();
    }
    bool covered = false;
    // The end is exclusive: a clip from 2 to 5 covers 2 but not 5, so back-to-back clips hand over
    // without a gap.
    for (auto& c : f.track->clips)
      if (c.duration > 0 && f.time >= c.start && f.time < c.end()) covered = true;
    if (target->activeSelf() != covered) target->setActive(covered);
  }

  void onGraphStop(TimelineNode&) override {
    SceneObject* target = target_.get();
    if (!target) return;
    switch (post_) {
      case PostPlayback::Revert:
        target->setActive(initial_);
        break;
      case PostPlayback::Active:
        target->setActive(true);
        break;
      case PostPlayback::Inactive:
        target->setActive(false);
        break;
      case PostPlayback::LeaveAsIs:
        break;
    }
  }

 private:
  PostPlayback post_;
  Ref<SceneObject> target_;
  bool initial_ = false;
};

// ---- signals --------------------------------------------------------------------

class SignalMixer final : public TimelineBehaviour {
 public:
  explicit SignalMixer(TimelineGraph& graph) : graph_(graph) {}

  void processFrame(TimelineNode&, const TimelineFrame& f, Object*) override {
    if (!f.track) return;
    const double t = f.time;
    // Fires signals in the range up to and including its end; the start counts only on request.
    // Otherwise a signal at 2.0 would fire twice when one frame ends at 2.0 and the next starts
    // there.
    auto fire = [&](double from, double to, bool includeFrom) {
      for (auto& c : f.track->clips) {
        const SignalClip* s = c.assetAs<SignalClip>();
        if (!s) continue;
        bool after = includeFrom ? c.start >= from : c.start > from;
        if (after && c.start <= to) graph_.deferEvent(s->event);
      }
    };
    if (f.firstFrame || !haveLast_) {
      // A play or a jump: only signals exactly at the playhead.
      fire(t, t, true);
    } else if (t >= last_) {
      fire(last_, t, false);
    } else {
      // Looped past the end.
      fire(last_, f.duration, false);
      // With a duration of 10, going from 9.8 to 0.3 fires what lies after 9.8 up to 10, then 0 to
      // 0.3. Zero is included so that a signal at the very start fires on each loop.
      fire(0.0, t, true);
    }
    last_ = t;
    haveLast_ = true;
  }

 private:
  TimelineGraph& graph_;
  double last_ = 0.0;
  bool haveLast_ = false;
};

// ---- camera ---------------------------------------------------------------------

class CameraMixer final : public TimelineBehaviour {
 public:
  void processFrame(TimelineNode& node, const TimelineFrame& f, Object* binding) override {
    auto* brain = dynamic_cast<CameraBrain*>(binding);
    // On a change of binding the old brain must be released first, as the reference to it is about
    // to be overwritten.
    if (brain_.get() != brain) {
      if (CameraBrain* old = brain_.get()) old->clearOverride(this);
      brain_.reset(brain);
    }
    if (!brain || !f.track) return;
    // The last two clips with weight: an earlier one fading out, a later one in.
    int a = -1, b = -1;
    // Input i is taken to belong to clip i, so the node's inputs and the track's clips must stay
    // in the same order and number.
    for (int i = 0; i < node.inputCount(); ++i) {
      if (node.inputWeight(i) <= 0) continue;
      const CameraClip* clip = f.track->clips[i].assetAs<CameraClip>();
      if (!clip || !clip->camera) continue;
      a = b;
      b = i;
    }
    if (b < 0) return brain->clearOverride(this);
    VirtualCamera* to = f.track->clips[b].assetAs<CameraClip>()->camera.get();
    // A single weighted clip has no camera to blend from, so its own weight is passed with a null
    // origin.
    if (a < 0) return brain->setOverride(this, nullptr, to, node.inputWeight(b));
    VirtualCamera* from = f.track->clips[a].assetAs<CameraClip>()->camera.get();
    const float wa = node.inputWeight(a), wb = node.inputWeight(b);
    // Rescales the pair so the blend is the later clip's share: weights 0.25 and 0.5 give about
    // 0.67. Both are above zero here, so the sum cannot be zero.
    brain->setOverride(this, from, to, wb / (wa + wb));
  }

  void onGraphStop(TimelineNode&) override {
    if (CameraBrain* b = brain_.get()) b->clearOverride(this);
  }
  // Covers a mixer destroyed without a stop; the override was set under this object's address,
  // which must not stay with the brain.
  ~CameraMixer() override {
    if (CameraBrain* b = brain_.get()) b->clearOverride(this);
  }

 private:
  Ref<CameraBrain> brain_;
};

}  // namespace

const std::type_info* ActivationTrack::bindingType() const {
  return &typeid(SceneObject);
}
Object* ActivationTrack::resolveBinding(Object* authored) const {
  return asSceneObject(authored);
}
// The setting is copied into the mixer, so changing it on the track later does not affect a mixer
// already made.
std::unique_ptr<TimelineBehaviour> ActivationTrack::createMixer(TimelineGraph&, int) {
  return std::make_unique<ActivationMixer>(postPlayback);
}

// The mixer keeps a reference to the graph, which therefore has to outlive it.
std::unique_ptr<TimelineBehaviour> SignalTrack::createMixer(TimelineGraph& graph, int) {
  return std::make_unique<SignalMixer>(graph);
}

const std::type_info* CameraTrack::bindingType() const {
  return &typeid(CameraBrain);
}
Object* CameraTrack::resolveBinding(Object* authored) const {
  return componentBinding<CameraBrain>(authored);
}
std::unique_ptr<TimelineBehaviour> CameraTrack::createMixer(TimelineGraph&, int) {
  return std::make_unique<CameraMixer>();
}

}  // namespace engine

// The signal and camera clip types paired here are the ones the mixers request through assetAs;
// clips for which that yields null are skipped.
ENGINE_TRACK_TYPE(engine::ActivationTrack, engine::ActivationClip, "ActivationTrack");
ENGINE_TRACK_TYPE(engine::SignalTrack, engine::SignalClip, "SignalTrack");
ENGINE_TRACK_TYPE(engine::CameraTrack, engine::CameraClip, "CameraTrack");
