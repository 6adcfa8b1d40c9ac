#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/timeline/TimelineGraph.h"

namespace engine {

// A track type pairs a track asset (its mixer, its binding type) with a clip
// asset (each clip's behaviour), registered under a name that scene files use.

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
      f.read = [r = f.read, cast](void* o, JsonValue j, FieldReader& rd) { r(cast(o), j, rd); };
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

}  // namespace engine
