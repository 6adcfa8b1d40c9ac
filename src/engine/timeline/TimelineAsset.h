#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Reflection.h"
#include "engine/timeline/TrackType.h"

namespace engine {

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
  static void read(JsonValue j, TimelineTrack& v, FieldReader& r);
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

template <class A>
void AssetPtr<A>::copyFrom(const AssetPtr& o) {
  p_.reset();
  if (!o.p_ || !o.type_) return;
  if constexpr (std::is_same_v<A, ClipAsset>)
    p_ = o.type_->copyClip(*o.p_);
  else
    p_ = o.type_->copyTrack(*o.p_);
}

}  // namespace engine
