#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// How many of the screen's pixels the world is drawn at, on a phone whose
// screen has more pixels than its graphics can fill at 60 frames a second.
// It starts at the pixel ratio worth drawing (kMaxPixelRatio device pixels
// per layout pixel: beyond that nobody sees the difference), steps down
// while frames come late and back up once they have had room for a while.
// The HUD is drawn at the full resolution whatever the scale.
class ResolutionScale {
 public:
  static constexpr double kMaxPixelRatio = 2.0;
  // The lowest scale, as a share of the starting one.
  static constexpr float kLowest = 0.5f;
  // Frames judged together: late ones step the scale down soon, and it takes
  // many more with room to step it up, so that it does not swing.
  static constexpr size_t kLateWindow = 20;
  static constexpr size_t kRoomWindow = 120;
  static constexpr double kLate = 1.25;  // a mean frame this many frame times long
  static constexpr double kRoom = 1.05;
  static constexpr float kDown = 0.85f;
  static constexpr float kUp = 1.08f;

  // `pixelRatio`: the screen's device pixels per layout pixel; `frame` the
  // display's frame time.
  explicit ResolutionScale(double pixelRatio = 1.0, double frame = 1.0 / 60.0);

  // One drawn frame `seconds` after the last; returns the scale for the next.
  float frame(double seconds);
  float scale() const { return scale_; }
  float highest() const { return highest_; }

 private:
  double meanOfLast(size_t n) const;

  float highest_;
  float scale_;
  double target_;
  std::vector<double> times_;  // since the last change
};

}  // namespace engine
