/*
 * Passes each line to the console, the capture list and the sinks, in that order, under one mutex
 * that also guards the settings and the captured lines.
 */
#include "platform/Log.h"

#include <cstdio>

namespace engine {

void Log::write(LogLevel level, std::string_view line) {
  std::lock_guard lock(mutex_);
  if (console_) {
    FILE* out = level == LogLevel::Info ? stdout : stderr;
    const char* prefix = level == LogLevel::Info      ? ""
                         : level == LogLevel::Warning ? "warning: "
                                                      : "error: ";
    // The length is passed explicitly because a string_view need not end in a null character.
    std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
    std::fflush(out);
  }
  if (capturing_) lines_.emplace_back(line);
  // Sinks run with the mutex held, so a sink must not call back into this log.
  for (auto& sink : sinks_) sink(level, std::string(line));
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
  // Takes no lock here, since count() locks the same non-recursive mutex.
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

void Log::addSink(Sink sink) {
  std::lock_guard lock(mutex_);
  sinks_.push_back(std::move(sink));
}

}  // namespace engine
