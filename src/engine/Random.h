#pragma once

#include <cstdint>

namespace engine {

// The one seeded random source. Its own arithmetic (not the standard
// distributions) so that a seed gives the same draws with every toolchain.
class Random {
 public:
  explicit Random(uint64_t seed = 1) { setSeed(seed); }
  void setSeed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  // An integer in [min, max); min when the range is empty.
  int range(int min, int max);
  // A float in [min, max], both ends included.
  float range(float min, float max);
  // A float in [0, 1].
  float value();

 private:
  uint64_t next();
  uint64_t seed_ = 1;
  uint64_t s_[4] = {};
};

}  // namespace engine
