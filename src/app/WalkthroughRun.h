#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "direct/Walkthrough.h"

namespace engine {
class Engine;
}
namespace direct {
class Director;
}

namespace orv {

class Session;

// One walkthrough played headless as the test suite plays it (the level
// stored, the next one unlocked, a fresh data folder removed after) with the
// director watching: what `orv direct` and the editor's review of beats share.
class WalkthroughRun {
 public:
  WalkthroughRun();
  ~WalkthroughRun();
  WalkthroughRun(const WalkthroughRun&) = delete;
  WalkthroughRun& operator=(const WalkthroughRun&) = delete;

  // False with `error` set when the run cannot start.
  bool open(const std::filesystem::path& scenesDir, uint64_t seed,
            const std::filesystem::path& script, std::string& error);
  const direct::WalkthroughHeader& header() const { return header_; }
  engine::Engine& engine();
  direct::Director& director() { return *director_; }

  // One step, the director told after it; false once the walkthrough is
  // over (its seconds played, or a quit line) and nothing was stepped.
  bool step();
  // The director's last judgements, and the run closed: why it did not play
  // cleanly (empty when it did).
  std::string finish();

 private:
  class ScratchDir;
  direct::WalkthroughHeader header_;
  std::unique_ptr<ScratchDir> data_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<direct::Director> director_;
  std::shared_ptr<std::vector<std::string>> problems_;
  uint64_t frames_ = 0, ran_ = 0;
  double dt_ = 1.0 / 60.0;
};

}  // namespace orv
