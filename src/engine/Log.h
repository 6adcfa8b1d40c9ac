#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The platform log. Lines go to the console (info to stdout, warnings and
// errors to stderr) and to any capture sinks; tests read the capture.
// Thread-safe, because service threads (ads, analytics) may log too.
// Sinks run outside the log's lock, one line at a time and in order: a line
// written while another thread is passing lines to the sinks is handed to
// that thread, so a slow sink never stalls a second writer. What a sink logs
// itself goes to the console and the capture, not back to the sinks.
class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  void info(std::string_view line) { write(LogLevel::Info, line); }
  void warning(std::string_view line) { write(LogLevel::Warning, line); }
  void error(std::string_view line) { write(LogLevel::Error, line); }
  void write(LogLevel level, std::string_view line);

  void setConsole(bool on);
  // Every line, in order, from now on.
  void startCapture();
  std::vector<std::string> captured() const;
  bool contains(std::string_view needle) const;
  size_t count(std::string_view needle) const;
  void clearCapture();

  void addSink(Sink sink);

  // With stamps on, console lines start with the frame number and the game
  // time of the moment: "[120 2.000s] ". The engine moves the stamp at the
  // start of each frame; captures and sinks get the plain line.
  void setStamps(bool on);
  void setStamp(uint64_t frame, double gameTime);

 private:
  void deliver();

  mutable std::mutex mutex_;
  bool console_ = true;
  bool capturing_ = false;
  bool stamps_ = false;
  uint64_t stampFrame_ = 0;
  double stampTime_ = 0;
  std::vector<std::string> lines_;
  std::shared_ptr<const std::vector<Sink>> sinks_;
  std::vector<std::pair<LogLevel, std::string>> pending_;
  bool delivering_ = false;
};

}  // namespace engine
