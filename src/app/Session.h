#pragma once

#include <signal.h>

#include <memory>
#include <optional>
#include <string>

#include "app/Options.h"

namespace engine {
class Engine;
}

namespace orv {

// Stops the loop on SIGINT and SIGTERM instead of dying, so that the state
// and the settings are still written.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  static bool raised();

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

// A run from the first scene to the state dump: everything `run`, `play`
// and `direct` share.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Returns an exit code when the run cannot start.
  std::optional<int> open(const RunOptions& options);
  engine::Engine& engine() { return *engine_; }

  // Writes the state dumps that are due; a file that cannot be written fails
  // the run at its end.
  void writeDueStates();
  // State dumps whose time the run never reached fail it, each named.
  void reportUnreachedStates();
  bool stopRequested() const;

  // Writes the state and shuts down (which saves the settings); `summary`
  // is the run's last line. A failed expectation fails the run.
  int close(int code, const std::string& summary = {});

 private:
  size_t nextStateAt_ = 0;
  bool stateFailed_ = false;
  RunOptions options_;
  std::unique_ptr<engine::Engine> engine_;
};

void fail(const std::string& message);

}  // namespace orv
