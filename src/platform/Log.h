#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The platform log. Lines go to the console (info to stdout, warnings and
// errors to stderr) and to any capture sinks; tests read the capture.
// Thread-safe, because service threads (ads, analytics) may log too.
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

 private:
  mutable std::mutex mutex_;
  bool console_ = true;
  bool capturing_ = false;
  std::vector<std::string> lines_;
  std::vector<Sink> sinks_;
};

}  // namespace engine
