#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/Analytics.h"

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

// The one JSON line of an event: {"event": name, "time": seconds of real
// time}, milliseconds at most; a bad byte in the name becomes a replacement
// character.
std::string analyticsLine(const std::string& name, double realtime);

// The whole lines of an analytics file, in order, without their ends. A line
// cut short by a crash (the last one, or one the next start ended) is left
// out: only lines that are a whole JSON object count. Empty when the file
// cannot be read.
std::vector<std::string> readAnalyticsLines(const std::filesystem::path& file);

// Analytics for a device whose console is where events are read (the
// browser's): each event printed as the same JSON line the file gets. The
// check reports Available, or `forced`, on a later frame.
class ConsoleAnalytics final : public AnalyticsSdk {
 public:
  using Writer = std::function<void(const std::string& line)>;
  // Without a writer, lines go to standard output (the page's console).
  explicit ConsoleAnalytics(Engine& engine, std::optional<DependencyStatus> forced = std::nullopt,
                            Writer writer = {});

  void checkDependencies(CheckDone done) override;
  void logEvent(const std::string& name) override;

 private:
  Engine& engine_;
  std::optional<DependencyStatus> forced_;
  Writer writer_;
};

}  // namespace engine
