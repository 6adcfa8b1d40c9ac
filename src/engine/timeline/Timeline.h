#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Component.h"
#include "engine/EngineSystem.h"
#include "engine/Reflection.h"
#include "engine/SceneEvent.h"

// Timelines: tracks of timed clips, played by a director. A track type pairs
// a track asset (its mixer, its binding type) with a clip asset (each clip's
// behaviour); both are registered by name, so game code adds its own types
// next to the built-in activation, signal and camera tracks. See
// docs/timeline.md for authoring.

namespace engine {

class TimelineDirector;
class TimelineGraph;
class TimelineNode;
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

// Per-clip data of a track type (a subtitle line, a shot...).
class ClipAsset {
 public:
  virtual ~ClipAsset() = default;
  // The behaviour the graph runs for this clip; the default does nothing.
  virtual std::unique_ptr<TimelineBehaviour> createBehaviour(TimelineGraph& graph);
};

// Per-track data of a track type.
class TrackAsset {
 public:
  virtual ~TrackAsset() = default;
  // What the track binds to: a component type, SceneObject, or null for
  // anything. Bindings authored as paths resolve to this type.
  virtual const std::type_info* bindingType() const { return nullptr; }
  // The mixer, given as many inputs as the track has clips; null for none.
  virtual std::unique_ptr<TimelineBehaviour> createMixer(TimelineGraph& graph, int inputCount);
  // Turns an authored binding (a path to an object or a component) into
  // what the track binds; the default keeps it as written.
  virtual Object* resolveBinding(Object* authored) const { return authored; }
  // Clips that are points in time (signals): only their start counts
  // toward the timeline's length.
  virtual bool pointClips() const { return false; }

  // For resolveBinding: the T on an object (or the component itself), else
  // the binding as authored, for the mixer to judge.
  template <class T>
  static Object* componentBinding(Object* authored) {
    if (dynamic_cast<T*>(authored)) return authored;
    if (auto* o = dynamic_cast<SceneObject*>(authored))
      if (T* t = o->getComponent<T>()) return t;
    return authored;
  }
};

struct TrackType;

// A value-typed holder of a polymorphic asset: copies deep.
template <class A>
class AssetPtr {
 public:
  AssetPtr() = default;
  AssetPtr(std::unique_ptr<A> p, const TrackType* type) : p_(std::move(p)), type_(type) {}
  AssetPtr(const AssetPtr& o) : type_(o.type_) { copyFrom(o); }
  AssetPtr& operator=(const AssetPtr& o) {
    if (this != &o) {
      type_ = o.type_;
      copyFrom(o);
    }
    return *this;
  }
  AssetPtr(AssetPtr&&) noexcept = default;
  AssetPtr& operator=(AssetPtr&&) noexcept = default;

  A* get() const { return p_.get(); }
  A* operator->() const { return p_.get(); }
  explicit operator bool() const { return static_cast<bool>(p_); }

 private:
  void copyFrom(const AssetPtr& o);
  std::unique_ptr<A> p_;
  const TrackType* type_ = nullptr;
};

// One authored clip: timing, eases, and the type's clip asset.
struct TimelineClip {
  std::string name;
  double start = 0.0;
  double duration = 1.0;
  double easeIn = 0.0;   // seconds of rising weight at the start
  double easeOut = 0.0;  // seconds of falling weight at the end
  AssetPtr<ClipAsset> asset;

  double end() const { return start + duration; }
  template <class T>
  T* assetAs() const {
    return dynamic_cast<T*>(asset.get());
  }
};

// One authored track: type, output name, binding and clips.
struct TimelineTrack {
  std::string type;  // registered track type name
  std::string name;  // the output's stream name
  Ref<Object> binding;
  bool muted = false;
  std::vector<TimelineClip> clips;
  AssetPtr<TrackAsset> asset;

  // The weight of clip `i` at time `t`: eases ramp it linearly, and where
  // clips overlap the overlap cross-fades them (it replaces their eases).
  float clipWeight(size_t i, double t) const;
  template <class T>
  T* assetAs() const {
    return dynamic_cast<T*>(asset.get());
  }
};

// Tracks read their type first, then its track and clip fields.
template <>
struct Codec<TimelineTrack> {
  static void read(const Json& j, TimelineTrack& v, FieldReader& r);
  static Json write(const TimelineTrack& v);
  static bool isEmpty(const TimelineTrack&) { return false; }
  static void bindSite(TimelineTrack&, const RefSite&) {}
  static void remap(TimelineTrack& v, const RefRemap& m);
};

// One output of a timeline: a track under its stream name.
struct TimelineOutput {
  std::string streamName;
  const TimelineTrack* source = nullptr;
  const std::type_info* bindingType = nullptr;
};

// A timeline asset: its tracks, authored inside a director's fields.
struct TimelineAsset {
  std::string name;
  // Seconds; a negative value means up to the end of the last clip.
  double duration = -1.0;
  std::vector<TimelineTrack> tracks;

  double length() const;
  // One per track, in track order.
  std::vector<TimelineOutput> outputs() const;
  const TimelineTrack* track(std::string_view name) const;

  static void fields(RecordFields<TimelineAsset>& f) {
    f.field("name", &TimelineAsset::name)
        .field("duration", &TimelineAsset::duration)
        .field("tracks", &TimelineAsset::tracks);
  }
};

// A registered track type.
struct TrackType {
  std::string name;
  std::function<std::unique_ptr<TrackAsset>()> createTrack;
  std::function<std::unique_ptr<ClipAsset>()> createClip;
  std::function<std::unique_ptr<TrackAsset>(const TrackAsset&)> copyTrack;
  std::function<std::unique_ptr<ClipAsset>(const ClipAsset&)> copyClip;
  std::vector<FieldInfo> trackFields;  // of the TrackAsset subclass
  std::vector<FieldInfo> clipFields;   // of the ClipAsset subclass

  static const TrackType* find(std::string_view name);
  static std::vector<std::string> names();
  static const TrackType& add(TrackType type);
};

template <class A>
void AssetPtr<A>::copyFrom(const AssetPtr& o) {
  p_.reset();
  if (!o.p_ || !o.type_) return;
  if constexpr (std::is_same_v<A, ClipAsset>)
    p_ = o.type_->copyClip(*o.p_);
  else
    p_ = o.type_->copyTrack(*o.p_);
}

template <class T>
std::vector<FieldInfo> assetFieldsOf() {
  if constexpr (ReflectedRecord<T>)
    return recordFields<T>();
  else
    return {};
}

// Registers a track type under `name`, from its track and clip asset
// classes (each may declare `static void fields(RecordFields<T>&)`).
template <class Track, class Clip>
bool registerTrackType(const char* name) {
  static_assert(std::is_base_of_v<TrackAsset, Track> && std::is_base_of_v<ClipAsset, Clip>);
  TrackType t;
  t.name = name;
  t.createTrack = [] { return std::unique_ptr<TrackAsset>(std::make_unique<Track>()); };
  t.createClip = [] { return std::unique_ptr<ClipAsset>(std::make_unique<Clip>()); };
  t.copyTrack = [](const TrackAsset& a) {
    return std::unique_ptr<TrackAsset>(std::make_unique<Track>(static_cast<const Track&>(a)));
  };
  t.copyClip = [](const ClipAsset& a) {
    return std::unique_ptr<ClipAsset>(std::make_unique<Clip>(static_cast<const Clip&>(a)));
  };
  // Fields address the asset subobject through its base pointer.
  auto adapt = [](std::vector<FieldInfo> list, auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    using B = std::conditional_t<std::is_base_of_v<TrackAsset, T>, TrackAsset, ClipAsset>;
    for (auto& f : list) {
      auto cast = [](void* p) -> void* { return static_cast<T*>(static_cast<B*>(p)); };
      auto ccast = [](const void* p) -> const void* {
        return static_cast<const T*>(static_cast<const B*>(p));
      };
      f.read = [r = f.read, cast](void* o, const Json& j, FieldReader& rd) { r(cast(o), j, rd); };
      f.write = [w = f.write, ccast](const void* o) { return w(ccast(o)); };
      f.isEmpty = [e = f.isEmpty, ccast](const void* o) { return e(ccast(o)); };
      f.remap = [m = f.remap, cast](void* o, const RefRemap& rm) { m(cast(o), rm); };
      f.bindSite = [b = f.bindSite, cast](void* o, const RefSite& s) { b(cast(o), s); };
      f.copy = [c = f.copy, cast, ccast](void* d, const void* s) { c(cast(d), ccast(s)); };
    }
    return list;
  };
  t.trackFields = adapt(assetFieldsOf<Track>(), static_cast<Track*>(nullptr));
  t.clipFields = adapt(assetFieldsOf<Clip>(), static_cast<Clip*>(nullptr));
  TrackType::add(std::move(t));
  return true;
}

// Registers a track type at static initialisation:
//   ENGINE_TRACK_TYPE(SubtitleTrack, SubtitleClip, "SubtitleTrack");
#define ENGINE_TRACK_TYPE(Track, Clip, Name)                 \
  static const bool ENGINE_CAT(engineTrackType_, __LINE__) = \
      engine::registerTrackType<Track, Clip>(Name)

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

enum class DirectorWrap { None, Hold, Loop };
enum class DirectorClock { GameTime, UnscaledGameTime };

template <>
struct EnumNames<DirectorWrap> {
  static constexpr std::pair<DirectorWrap, const char*> values[] = {
      {DirectorWrap::None, "none"}, {DirectorWrap::Hold, "hold"}, {DirectorWrap::Loop, "loop"}};
};
template <>
struct EnumNames<DirectorClock> {
  static constexpr std::pair<DirectorClock, const char*> values[] = {
      {DirectorClock::GameTime, "gameTime"}, {DirectorClock::UnscaledGameTime, "unscaledGameTime"}};
};

// Plays a timeline. Playing builds the graph; each frame, after component
// updates, the time advances and the graph is evaluated. At the end, `none`
// stops (the last frame evaluated first), `hold` stays on the last frame
// while playing, `loop` wraps. Disabling the component or its object stops
// it; enabling it plays again when `playOnAwake`.
class TimelineDirector : public Component {
 public:
  enum class State { Stopped, Playing, Paused };

  TimelineAsset timeline;
  bool playOnAwake = true;
  DirectorWrap wrapMode = DirectorWrap::None;
  DirectorClock timeUpdate = DirectorClock::GameTime;
  double initialTime = 0.0;
  SceneEvent onPlay;  // each play from stopped
  SceneEvent onStop;  // each stop, at the end or by call

  // From the initial time when stopped; resumes when paused.
  void play();
  void pause();
  void resume();
  void stop();
  // Moves the playhead; evaluated on the next frame (or by evaluate()).
  void setTime(double t);
  // Evaluates the graph at the current time without advancing it.
  void evaluate();

  double time() const { return time_; }
  double duration() const { return timeline.length(); }
  State state() const { return state_; }
  bool isPlaying() const { return state_ == State::Playing; }
  const TimelineGraph* graph() const { return graph_.get(); }
  TimelineGraph* graph() { return graph_.get(); }

  // The timeline's outputs, in track order.
  std::vector<TimelineOutput> outputs() const { return timeline.outputs(); }
  // Per-output bindings: set by code, else the track's authored binding.
  void setBinding(const TimelineTrack* source, Object* target);
  Object* binding(const TimelineTrack* source) const;
  void clearBindings() { bindings_.clear(); }

  // For scene events.
  void Play() { play(); }
  void Pause() { pause(); }
  void Resume() { resume(); }
  void Stop() { stop(); }
  void SetTime(float t) { setTime(t); }

  // Called by the timeline system once a frame.
  void tick(double gameDelta, double realDelta);
  nlohmann::json describeState() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  void runEvaluation(double deltaTime, bool firstFrame);
  void finish();

  std::unique_ptr<TimelineGraph> graph_;
  // A graph stopped during its own evaluation lives until that ends.
  std::unique_ptr<TimelineGraph> retired_;
  bool evaluating_ = false;
  std::map<const TimelineTrack*, Ref<Object>> bindings_;
  State state_ = State::Stopped;
  double time_ = 0.0;
  bool pendingEvaluate_ = false;
};

// Ticks every playing director after component updates and sequences.
class TimelineSystem final : public EngineSystem {
 public:
  explicit TimelineSystem(Engine& engine) : EngineSystem(engine) {}
  int order() const override { return 50; }
  void afterUpdate() override;
  nlohmann::json state() const override;
  const char* name() const override { return "timelines"; }

  void add(TimelineDirector& director);
  void remove(TimelineDirector& director);

 private:
  std::vector<Ref<TimelineDirector>> directors_;
};

// Built-in track assets.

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
