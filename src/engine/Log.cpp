/*
 * Prints, captures and queues log lines under one mutex, then passes the queued ones to the sinks
 * with the mutex released. The thread that finds no delivery under way becomes the deliverer and
 * stays in deliver() until the queue is empty; other writers leave their lines with it. Lines
 * written while no sink is registered are not queued, so a later sink does not see them.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine {

namespace {
// Set while this thread runs a sink.
thread_local bool t_inSink = false;
}  // namespace

void Log::write(LogLevel level, std::string_view line) {
  std::unique_lock lock(mutex_);
  if (console_) {
    FILE* out = level == LogLevel::Info ? stdout : stderr;
    const char* prefix = level == LogLevel::Info      ? ""
                         : level == LogLevel::Warning ? "warning: "
                                                      : "error: ";
    char stamp[48] = "";
    if (stamps_)
      std::snprintf(stamp, sizeof stamp, "[%llu %.3fs] ",
                    static_cast<unsigned long long>(stampFrame_), stampTime_);
    // The view need not end in a null character, so its length is passed as the precision.
    std::fprintf(out, "%s%s%.*s\n", stamp, prefix, static_cast<int>(line.size()), line.data());
    std::fflush(out);
  }
  if (capturing_) lines_.emplace_back(line);
  if (!sinks_ || t_inSink) return;
  pending_.emplace_back(level, std::string(line));
  if (delivering_) return;  // the thread delivering now passes it on
  delivering_ = true;
  // A sink that logs comes back into write() on this thread and would lock the same non-recursive
  // mutex again.
  lock.unlock();
  deliver();
}

void Log::deliver() {
  for (;;) {
    std::vector<std::pair<LogLevel, std::string>> batch;
    std::shared_ptr<const std::vector<Sink>> sinks;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) {
        // Cleared under the lock that saw the queue empty: a writer either queues before this test
        // or finds the flag down and delivers itself, so no line is stranded.
        delivering_ = false;
        return;
      }
      batch.swap(pending_);
      sinks = sinks_;
    }
    t_inSink = true;
    for (auto& [level, text] : batch)
      for (auto& sink : *sinks) {
        // A failing sink must not stop the lines after it.
        try {
          sink(level, text);
        } catch (...) {
        }
      }
    t_inSink = false;
  }
}

void Log::setConsole(bool on) {
  std::lock_guard lock(mutex_);
  console_ = on;
}

void Log::startCapture() {
  std::lock_guard lock(mutex_);
  capturing_ = true;
}

std::vector<std::string> Log::captured() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool Log::contains(std::string_view needle) const {
  return count(needle) > 0;
}

size_t Log::count(std::string_view needle) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& l : lines_)
    if (l.find(needle) != std::string::npos) ++n;
  return n;
}

void Log::clearCapture() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void Log::setStamps(bool on) {
  std::lock_guard lock(mutex_);
  stamps_ = on;
}

void Log::setStamp(uint64_t frame, double gameTime) {
  std::lock_guard lock(mutex_);
  stampFrame_ = frame;
  stampTime_ = gameTime;
}

void Log::addSink(Sink sink) {
  std::lock_guard lock(mutex_);
  // deliver() may be walking the current list without the lock, so the list is copied and
  // replaced, not changed. A new sink joins from the next batch.
  auto sinks =
      sinks_ ? std::make_shared<std::vector<Sink>>(*sinks_) : std::make_shared<std::vector<Sink>>();
  sinks->push_back(std::move(sink));
  sinks_ = std::move(sinks);
}

}  // namespace engine
