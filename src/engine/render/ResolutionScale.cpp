#include "engine/render/ResolutionScale.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {

ResolutionScale::ResolutionScale(double pixelRatio, double frame)
    : highest_(static_cast<float>(pixelRatio > kMaxPixelRatio && std::isfinite(pixelRatio)
                                      ? kMaxPixelRatio / pixelRatio
                                      : 1.0)),
      scale_(highest_),
      target_(frame > 0 ? frame : 1.0 / 60.0) {}

double ResolutionScale::meanOfLast(size_t n) const {
  return std::accumulate(times_.end() - static_cast<std::ptrdiff_t>(n), times_.end(), 0.0) /
         static_cast<double>(n);
}

float ResolutionScale::frame(double seconds) {
  // A frame after a pause (a hidden tab) says nothing of the drawing.
  if (!std::isfinite(seconds) || seconds < 0 || seconds > 1.0) return scale_;
  times_.push_back(seconds);
  const float lowest = highest_ * kLowest;
  float next = scale_;
  if (times_.size() >= kLateWindow && meanOfLast(kLateWindow) > target_ * kLate)
    next = std::max(lowest, scale_ * kDown);
  else if (times_.size() >= kRoomWindow && meanOfLast(kRoomWindow) < target_ * kRoom)
    next = std::min(highest_, scale_ * kUp);
  // Judged afresh at the new scale; and a window's worth is all it needs.
  if (next != scale_ || times_.size() >= kRoomWindow) times_.clear();
  scale_ = next;
  return scale_;
}

}  // namespace engine
