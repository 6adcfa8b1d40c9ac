/*
 * Turns authored tracks of timed clips into a graph of behaviour nodes and plays it frame by
 * frame. Track types come from a registry by name, and the codec uses them to build, write and
 * remap each track's assets and fields. A director's play() builds and starts the graph. The
 * timeline system then ticks each live director after component updates; a tick moves the time,
 * evaluates clips and mixers, and runs the deferred events last. stop() takes the graph away and
 * rewinds the time, so a later play() builds a new one from the timeline as it then stands.
 */
#include "engine/timeline/Timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace engine {

// ---- assets -------------------------------------------------------------------

std::unique_ptr<TimelineBehaviour> ClipAsset::createBehaviour(TimelineGraph&) {
  return std::make_unique<TimelineBehaviour>();
}

// With no mixer, the graph still runs the track's clip behaviours on their own.
std::unique_ptr<TimelineBehaviour> TrackAsset::createMixer(TimelineGraph&, int) {
  return nullptr;
}

namespace {
// A function-local static is built on first use, so track types registered during static
// initialisation in other source files find the map ready. The map's nodes don't move, so the
// TrackType pointers kept by each AssetPtr stay valid as more types are added. std::less<> allows
// lookup by string_view without building a string.
std::map<std::string, TrackType, std::less<>>& trackTypes() {
  static std::map<std::string, TrackType, std::less<>> types;
  return types;
}
}  // namespace

const TrackType* TrackType::find(std::string_view name) {
  auto& m = trackTypes();
  auto it = m.find(name);
  return it == m.end() ? nullptr : &it->second;
}

std::vector<std::string> TrackType::names() {
  std::vector<std::string> out;
  for (auto& [n, t] : trackTypes()) out.push_back(n);
  return out;
}

const TrackType& TrackType::add(TrackType type) {
  auto& m = trackTypes();
  // Copied first, because `type` is moved from in the same emplace that uses the name as its key.
  std::string name = type.name;
  if (m.count(name)) throw std::logic_error("track type registered twice: " + name);
  return m.emplace(name, std::move(type)).first->second;
}

// Gives 0 outside the half-open range from start to end, so of two clips placed end to end only
// the later one counts at the seam. Inside, the weight is the smaller of the rising and the
// falling ramp. Example: with clips at 0-4 and 3-6, the overlap is 1 second, so at 3.5 each clip
// weighs 0.5.
float TimelineTrack::clipWeight(size_t i, double t) const {
  if (i >= clips.size()) return 0.0f;
  const TimelineClip& c = clips[i];
  if (c.duration <= 0 || t < c.start || t >= c.end()) return 0.0f;
  // Overlaps with neighbours replace the eases on that side.
  double in = 0, out = 0;
  for (size_t j = 0; j < clips.size(); ++j) {
    if (j == i) continue;
    const TimelineClip& o = clips[j];
    if (o.duration <= 0) continue;
    // Ties on start go by index, so of two clips starting together exactly one counts as the
    // earlier and the pair is never ordered both ways.
    bool earlier = o.start < c.start || (o.start == c.start && j < i);
    if (earlier && o.end() > c.start) in = std::max(in, std::min(o.end(), c.end()) - c.start);
    if (!earlier && o.start < c.end()) out = std::max(out, c.end() - o.start);
  }
  // The authored ease applies only when no overlap was found on that side. The `> 0` tests below
  // also keep a zero ease from dividing by zero.
  if (in <= 0) in = c.easeIn;
  if (out <= 0) out = c.easeOut;
  double w = 1.0;
  if (in > 0 && t - c.start < in) w = (t - c.start) / in;
  if (out > 0 && c.end() - t < out) w = std::min(w, (c.end() - t) / out);
  return static_cast<float>(std::clamp(w, 0.0, 1.0));
}

// An authored duration of 0 or more wins, even if clips run past it. Otherwise the latest clip end
// counts, or the latest start on point-clip tracks, and an empty timeline gives 0.
double TimelineAsset::length() const {
  if (duration >= 0) return duration;
  double end = 0;
  for (auto& t : tracks) {
    const bool points = t.asset && t.asset->pointClips();
    for (auto& c : t.clips) end = std::max(end, points ? c.start : c.end());
  }
  return end;
}

std::vector<TimelineOutput> TimelineAsset::outputs() const {
  std::vector<TimelineOutput> out;
  for (auto& t : tracks) out.push_back({t.name, &t, t.asset ? t.asset->bindingType() : nullptr});
  return out;
}

const TimelineTrack* TimelineAsset::track(std::string_view n) const {
  for (auto& t : tracks)
    if (t.name == n) return &t;
  return nullptr;
}

// ---- track codec ----------------------------------------------------------------

namespace {

const FieldInfo* findIn(const std::vector<FieldInfo>& list, std::string_view key) {
  for (auto& f : list)
    if (f.name == key) return &f;
  return nullptr;
}

void readClip(JsonValue j, TimelineClip& clip, const TrackType& type, FieldReader& r) {
  if (!j.is_object()) return r.error("a clip is an object");
  // The asset has to exist before the loop, since the type's own fields are read straight into it.
  clip.asset = AssetPtr<ClipAsset>(type.createClip(), &type);
  // A negative time is reported under the key being read and replaced by 0, so the rest of the
  // clip still loads.
  auto readTime = [&](JsonValue v, double& out, bool allowNegative) {
    Codec<double>::read(v, out, r);
    if (!allowNegative && out < 0) {
      r.error("must not be negative");
      out = 0;
    }
  };
  for (const auto& [key, value] : j.items()) {
    if (key == "comment") continue;
    r.push(std::string(key));
    if (key == "name")
      Codec<std::string>::read(value, clip.name, r);
    else if (key == "start")
      readTime(value, clip.start, false);
    else if (key == "duration")
      readTime(value, clip.duration, false);
    else if (key == "easeIn")
      readTime(value, clip.easeIn, false);
    else if (key == "easeOut")
      readTime(value, clip.easeOut, false);
    else if (const FieldInfo* f = findIn(type.clipFields, key))
      f->read(clip.asset.get(), value, r);
    else
      r.error("unknown field of a clip of " + type.name);
    r.pop();
  }
}

}  // namespace

// Finds the type before anything else, whatever the key order, because the assets and the accepted
// field names depend on it. A missing or unknown type returns with `v` untouched. After that,
// errors are reported key by key and reading goes on.
void Codec<TimelineTrack>::read(JsonValue j, TimelineTrack& v, FieldReader& r) {
  if (!j.is_object()) return r.error("a track is an object with a \"type\"");
  const JsonValue typeName = j.find("type");
  if (!typeName.is_string()) return r.error("a track needs a \"type\"");
  const TrackType* type = TrackType::find(typeName.string());
  if (!type) {
    std::string known;
    for (auto& n : TrackType::names()) known += (known.empty() ? "" : ", ") + n;
    return r.error("unknown track type \"" + std::string(typeName.string()) +
                   "\" (known: " + known + ")");
  }
  v.type = type->name;
  v.asset = AssetPtr<TrackAsset>(type->createTrack(), type);
  v.clips.clear();
  for (const auto& [key, value] : j.items()) {
    if (key == "type" || key == "comment") continue;
    r.push(std::string(key));
    if (key == "name") {
      Codec<std::string>::read(value, v.name, r);
    } else if (key == "muted") {
      Codec<bool>::read(value, v.muted, r);
    } else if (key == "binding") {
      // The old binding is dropped first, so a null, a wrong value or a path that finds nothing
      // leaves the track unbound.
      v.binding.reset();
      v.binding.setSite(r.site());
      if (!value.is_null()) {
        if (!value.is_string()) {
          r.error("expected an object path, got " + jsonTypeName(value));
        } else {
          // The callback holds raw pointers to the binding and the asset, so the track must stay
          // at its address and keep this asset until the path is resolved.
          Ref<Object>* slot = &v.binding;
          TrackAsset* asset = v.asset.get();
          r.resolve(std::string(value.string()), nullptr, [slot, asset](Object* o) {
            if (o) slot->reset(asset->resolveBinding(o));
          });
        }
      }
    } else if (key == "clips") {
      if (!value.is_array()) {
        r.error("expected an array of clips");
      } else {
        // Sized once: deferred reference fills keep their addresses.
        v.clips.resize(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
          // Adds the index to the error path, giving segments such as clips, [2], start.
          r.push("[" + std::to_string(i) + "]");
          readClip(value[i], v.clips[i], *type, r);
          r.pop();
        }
      }
    } else if (const FieldInfo* f = findIn(type->trackFields, key)) {
      f->read(v.asset.get(), value, r);
    } else {
      r.error("unknown field of a track of " + type->name);
    }
    r.pop();
  }
}

// Writes the keys that read() accepts. If the type isn't registered, the common keys are still
// written but the type's own fields are left out.
Json Codec<TimelineTrack>::write(const TimelineTrack& v) {
  Json j = {{"type", v.type}, {"name", v.name}, {"muted", v.muted}};
  j["binding"] = v.binding ? Json(pathOf(v.binding.get())) : Json(nullptr);
  const TrackType* type = TrackType::find(v.type);
  if (type && v.asset)
    for (auto& f : type->trackFields) j[f.name] = f.write(v.asset.get());
  Json clips = Json::array();
  for (auto& c : v.clips) {
    Json cj = {{"name", c.name},
               {"start", c.start},
               {"duration", c.duration},
               {"easeIn", c.easeIn},
               {"easeOut", c.easeOut}};
    if (type && c.asset)
      for (auto& f : type->clipFields) cj[f.name] = f.write(c.asset.get());
    clips.push_back(cj);
  }
  j["clips"] = clips;
  return j;
}

// The authored binding is remapped even when the type is unknown; the asset fields need the type's
// field list.
void Codec<TimelineTrack>::remap(TimelineTrack& v, const RefRemap& m) {
  Codec<Ref<Object>>::remap(v.binding, m);
  const TrackType* type = TrackType::find(v.type);
  if (!type) return;
  if (v.asset)
    for (auto& f : type->trackFields) f.remap(v.asset.get(), m);
  for (auto& c : v.clips)
    if (c.asset)
      for (auto& f : type->clipFields) f.remap(c.asset.get(), m);
}

// ---- graph ----------------------------------------------------------------------

TimelineGraph::TimelineGraph(TimelineDirector& director, const TimelineAsset& asset)
    : director_(director) {
  // Muted tracks and tracks without an asset get no nodes, so changing `muted` during play has no
  // effect until the next play(). Nodes keep pointers to the authored tracks, so the track list
  // must not be reallocated while the graph lives.
  for (auto& track : asset.tracks) {
    if (track.muted || !track.asset) continue;
    TrackNodes nodes;
    nodes.track = &track;
    const int n = static_cast<int>(track.clips.size());
    if (auto mixer = track.asset->createMixer(*this, n))
      nodes.mixer = std::make_unique<TimelineNode>(std::move(mixer));
    // Each clip gets a node, if need be with an empty behaviour, so that node index, mixer input
    // index and clip index are the same number. evaluate() and clipNode() rely on this.
    for (auto& clip : track.clips) {
      auto behaviour = clip.asset ? clip.asset->createBehaviour(*this) : nullptr;
      if (!behaviour) behaviour = std::make_unique<TimelineBehaviour>();
      nodes.clips.push_back(std::make_unique<TimelineNode>(std::move(behaviour)));
      if (nodes.mixer) nodes.mixer->addInput(nodes.clips.back().get());
    }
    tracks_.push_back(std::move(nodes));
  }
}

TimelineGraph::~TimelineGraph() = default;

Engine& TimelineGraph::engine() const {
  return director_.engine();
}

void TimelineGraph::start() {
  if (started_) return;
  started_ = true;
  for (auto& t : tracks_) {
    for (auto& c : t.clips) c->behaviour()->onGraphStart(*c);
    if (t.mixer) t.mixer->behaviour()->onGraphStart(*t.mixer);
  }
}

void TimelineGraph::stop() {
  if (!started_ || stopped_) return;
  // Set before the callbacks, so a nested stop() returns at once and a running evaluate() skips
  // the remaining tracks.
  stopped_ = true;
  for (auto& t : tracks_) {
    for (auto& c : t.clips)
      director_.engine().guard(&director_, "timeline", [&] { c->behaviour()->onGraphStop(*c); });
    if (t.mixer)
      director_.engine().guard(&director_, "timeline",
                               [&] { t.mixer->behaviour()->onGraphStop(*t.mixer); });
  }
}

// For each track, sets the clip weights, processes the clips that have weight, then processes the
// mixer, which therefore sees this frame's weights and up-to-date clips.
void TimelineGraph::evaluate(double t, double deltaTime, bool firstFrame) {
  Engine& e = director_.engine();
  const double length = director_.duration();
  for (auto& tn : tracks_) {
    if (stopped_) return;
    const TimelineTrack& track = *tn.track;
    Object* binding = director_.binding(&track);
    for (size_t i = 0; i < tn.clips.size(); ++i) {
      TimelineNode& node = *tn.clips[i];
      const float w = track.clipWeight(i, t);
      // Set for silent clips too, so it can be negative before the clip or beyond its duration
      // after it.
      node.localTime_ = t - track.clips[i].start;
      if (tn.mixer) tn.mixer->setInputWeight(static_cast<int>(i), w);
      // A clip at weight 0 isn't processed, which includes the exact start of a clip that eases
      // in. Its mixer still sees the 0.
      if (w <= 0) continue;
      TimelineFrame f{t, deltaTime, node.localTime_, w, length, firstFrame, &track};
      e.guard(&director_, "timeline", [&] { node.behaviour()->processFrame(node, f, binding); });
    }
    if (tn.mixer) {
      // The mixer runs even when no clip has weight, so it can react to clips ending. Its local
      // time is the director's time and its weight is 1.
      TimelineFrame f{t, deltaTime, t, 1.0f, length, firstFrame, &track};
      e.guard(&director_, "timeline",
              [&] { tn.mixer->behaviour()->processFrame(*tn.mixer, f, binding); });
    }
  }
}

TimelineNode* TimelineGraph::mixerOf(const TimelineTrack& track) const {
  for (auto& t : tracks_)
    if (t.track == &track) return t.mixer.get();
  return nullptr;
}

TimelineNode* TimelineGraph::clipNode(const TimelineTrack& track, size_t clip) const {
  for (auto& t : tracks_)
    if (t.track == &track) return clip < t.clips.size() ? t.clips[clip].get() : nullptr;
  return nullptr;
}

// ---- director -------------------------------------------------------------------

void TimelineDirector::play() {
  // A paused director keeps its graph and time, and onPlay isn't invoked again.
  if (state_ == State::Paused) return resume();
  if (state_ == State::Playing) return;
  if (!isActiveAndEnabled()) return;  // a director plays only while live
  engine().system<TimelineSystem>().add(*this);
  graph_ = std::make_unique<TimelineGraph>(*this, timeline);
  time_ = std::clamp(initialTime, 0.0, std::max(duration(), 0.0));
  state_ = State::Playing;
  // The first tick evaluates at the initial time instead of advancing past it.
  pendingEvaluate_ = true;
  graph_->start();
  onPlay.invoke();
}

void TimelineDirector::pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void TimelineDirector::resume() {
  if (state_ == State::Paused) state_ = State::Playing;
}

void TimelineDirector::stop() {
  if (state_ == State::Stopped) return;
  // Set first, so a stop() called from onGraphStop or onStop returns immediately.
  state_ = State::Stopped;
  std::unique_ptr<TimelineGraph> g = std::move(graph_);
  if (g) g->stop();
  // When a behaviour stops the director in mid-evaluation, the graph's own code is still on the
  // call stack. Parking it here keeps it alive until runEvaluation() is done with it.
  if (evaluating_) retired_ = std::move(g);
  time_ = initialTime;
  onStop.invoke();
}

// Clamps to the timeline's length. While paused, the new time is evaluated only after resume() or
// by evaluate(); while stopped, the next play() replaces it with the initial time.
void TimelineDirector::setTime(double t) {
  time_ = std::clamp(t, 0.0, std::max(duration(), 0.0));
  pendingEvaluate_ = true;
}

void TimelineDirector::evaluate() {
  if (graph_) runEvaluation(0.0, false);
}

void TimelineDirector::runEvaluation(double deltaTime, bool firstFrame) {
  if (!graph_) return;
  // Held separately because a stop() during evaluation empties graph_, while the graph itself
  // lives on in retired_ and its events are still collected.
  TimelineGraph* g = graph_.get();
  evaluating_ = true;
  g->evaluate(time_, deltaTime, firstFrame);
  auto events = g->takeEvents();
  evaluating_ = false;
  // Copies: a handler may stop, disable or destroy this director.
  for (auto& e : events) e.invoke();
  retired_.reset();
}

// Only a playing director advances. Example for a length of 5: at 4.9 with a step of 0.2 the time
// becomes 5.1, which hold and none clamp to 5 and loop wraps to about 0.1.
void TimelineDirector::tick(double gameDelta, double realDelta) {
  if (state_ != State::Playing || !graph_) return;
  // After a play or a jump, this tick's delta is dropped and the frame is marked as first, so the
  // chosen time itself is evaluated.
  if (pendingEvaluate_) {
    pendingEvaluate_ = false;
    runEvaluation(0.0, true);
    return;
  }
  const double dt = timeUpdate == DirectorClock::GameTime ? gameDelta : realDelta;
  const double len = duration();
  time_ += dt;
  if (time_ < len) return runEvaluation(dt, false);
  switch (wrapMode) {
    case DirectorWrap::Hold:
      time_ = len;
      return runEvaluation(dt, false);
    case DirectorWrap::Loop:
      // The remainder is kept so that looping doesn't lose time. An empty timeline stays at 0,
      // since fmod by 0 gives NaN.
      time_ = len > 0 ? std::fmod(time_, len) : 0.0;
      return runEvaluation(dt, false);
    case DirectorWrap::None:
      time_ = len;
      runEvaluation(dt, false);
      // The last frame's handlers may have stopped it already.
      if (state_ == State::Playing) finish();
      return;
  }
}

void TimelineDirector::finish() {
  stop();
}

// Bindings are keyed by the track's address. A null target still makes an entry, which hides the
// authored binding instead of restoring it.
void TimelineDirector::setBinding(const TimelineTrack* source, Object* target) {
  if (!source) return;
  bindings_[source].reset(target);
}

Object* TimelineDirector::binding(const TimelineTrack* source) const {
  if (!source) return nullptr;
  if (auto it = bindings_.find(source); it != bindings_.end()) return it->second.get();
  return source->binding.get();
}

nlohmann::json TimelineDirector::describeState() const {
  const char* s = state_ == State::Playing  ? "playing"
                  : state_ == State::Paused ? "paused"
                                            : "stopped";
  return {{"director", object().path()},
          {"timeline", timeline.name},
          {"state", s},
          {"time", time_},
          {"duration", duration()}};
}

void TimelineDirector::onEnable() {
  engine().system<TimelineSystem>().add(*this);
  if (playOnAwake) play();
}

// The director stays registered with the system, which skips it until it is enabled again.
void TimelineDirector::onDisable() {
  stop();
}

void TimelineDirector::onDestroy() {
  stop();
  if (auto* s = engine().findSystem<TimelineSystem>()) s->remove(*this);
}

// ---- system ---------------------------------------------------------------------

void TimelineSystem::add(TimelineDirector& director) {
  // Drops dead references, then ignores a director already listed; onEnable() followed by play()
  // adds the same one twice.
  std::erase_if(directors_, [](const Ref<TimelineDirector>& r) { return !r; });
  for (auto& r : directors_)
    if (r.get() == &director) return;
  directors_.emplace_back(&director);
}

void TimelineSystem::remove(TimelineDirector& director) {
  std::erase_if(directors_,
                [&](const Ref<TimelineDirector>& r) { return !r || r.get() == &director; });
}

void TimelineSystem::afterUpdate() {
  // Iterates a copy, because a tick can add or remove directors. One added during the pass gets
  // its first tick on the next one.
  auto list = directors_;
  const double game = engine_.time().deltaTime, real = engine_.time().unscaledDeltaTime;
  for (auto& r : list) {
    TimelineDirector* d = r.get();
    // Checked for each director at its turn, since an earlier tick may have destroyed or disabled
    // it.
    if (!d || !d->isActiveAndEnabled()) continue;
    engine_.guard(d, "timeline", [&] { d->tick(game, real); });
  }
  std::erase_if(directors_, [](const Ref<TimelineDirector>& r) { return !r; });
}

// Paused directors are listed under "playing" too, told apart by their own state value.
nlohmann::json TimelineSystem::state() const {
  nlohmann::json list = nlohmann::json::array();
  for (auto& r : directors_)
    if (TimelineDirector* d = r.get(); d && d->state() != TimelineDirector::State::Stopped)
      list.push_back(d->describeState());
  return {{"playing", list}};
}

}  // namespace engine

// Registers the authored settings only; the play state, current time and bindings set by code
// aren't among the fields. The ops use the capitalised wrappers meant for scene events.
ENGINE_COMPONENT(engine::TimelineDirector, "TimelineDirector") {
  t.field("timeline", &engine::TimelineDirector::timeline)
      .field("playOnAwake", &engine::TimelineDirector::playOnAwake)
      .field("wrapMode", &engine::TimelineDirector::wrapMode)
      .field("timeUpdate", &engine::TimelineDirector::timeUpdate)
      .field("initialTime", &engine::TimelineDirector::initialTime)
      .field("onPlay", &engine::TimelineDirector::onPlay)
      .field("onStop", &engine::TimelineDirector::onStop)
      .op("Play", &engine::TimelineDirector::Play)
      .op("Pause", &engine::TimelineDirector::Pause)
      .op("Resume", &engine::TimelineDirector::Resume)
      .op("Stop", &engine::TimelineDirector::Stop)
      .op("SetTime", &engine::TimelineDirector::SetTime);
}
