#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/EngineSystem.h"
#include "engine/SceneEvent.h"
#include "engine/timeline/TimelineAsset.h"
#include "engine/timeline/TimelineGraph.h"

namespace engine {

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

}  // namespace engine
