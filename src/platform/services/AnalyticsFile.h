#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/services/Analytics.h"

namespace engine {

// Analytics stand-in that appends each event as one JSON line
// {"event": name, "time": seconds of real time since start} to a file. The
// file is only ever appended to, one write per line, so a crash can cut at
// most the last line. Write failures are logged (once until a write succeeds
// again), never thrown.
class FileAnalytics final : public AnalyticsSdk {
 public:
  // `forced` makes the check report that status; otherwise the check reports
  // Available when the file can be opened for appending, else Unavailable.
  FileAnalytics(Engine& engine, std::filesystem::path file,
                std::optional<DependencyStatus> forced = std::nullopt);

  void checkDependencies(CheckDone done) override;
  void logEvent(const std::string& name) override;

  const std::filesystem::path& file() const { return file_; }

 private:
  bool append(const std::string& line);

  Engine& engine_;
  std::filesystem::path file_;
  std::optional<DependencyStatus> forced_;
  bool failing_ = false;
};

}  // namespace engine
