#pragma once

// Opening links from the game (store pages). Only http, https and market
// links leave the game: anything else (file:, javascript:, intent:...) could
// open local files or run code, so it is refused with a log line. An accepted
// link goes to the device's opener as one argument, never through a shell.

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineSystem.h"

namespace engine {

// Why `url` may not be opened; empty when it may. The scheme is matched
// without regard to case and must be followed by "//" and something more.
std::string urlRefusal(std::string_view url);

// The address a web browser opens for an accepted link: http and https as
// they are, a store link (market://details?id=..., market://search?q=...) as
// the store's web page. Empty when the link is refused.
std::string browserFormOf(std::string_view url);

// The device's link opener, a service (engine.provide<UrlOpener>). Without
// one, a run is headless: links are recorded, not launched.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Hands an accepted link to the device. False, with `error` set, when it
  // could not be handed over.
  virtual bool launch(const std::string& url, std::string& error) = 0;
};

// The desktop's opener program, started with posix_spawn and the link as its
// only argument. Finished openers are reaped on later launches and at the end.
class DesktopUrlOpener final : public UrlOpener {
 public:
  explicit DesktopUrlOpener(std::string program = "xdg-open");
  ~DesktopUrlOpener() override;
  DesktopUrlOpener(const DesktopUrlOpener&) = delete;
  DesktopUrlOpener& operator=(const DesktopUrlOpener&) = delete;

  bool launch(const std::string& url, std::string& error) override;

  // Waits until every launched opener has ended; false on time-out.
  bool waitForLaunched(std::chrono::milliseconds timeout);
  size_t running();

 private:
  void reapLocked();

  const std::string program_;
  std::mutex mutex_;
  std::vector<pid_t> children_;
};

// Checks, launches (or records) and logs every link the game opens, and
// shows them in the state dump.
class UrlOpenerSystem final : public EngineSystem {
 public:
  static constexpr size_t kHistoryLimit = 32;

  struct Request {
    std::string url;
    // "opened" (launched), "recorded" (headless), "refused" or "failed".
    std::string outcome;
    std::string detail;  // why it was refused or failed
    double realtime = 0;
  };

  explicit UrlOpenerSystem(Engine& engine) : EngineSystem(engine) {}

  // True when the link was launched or, headless, recorded.
  bool open(const std::string& url);
  // The most recent requests, oldest first.
  const std::vector<Request>& requests() const { return requests_; }

  nlohmann::json state() const override;
  const char* name() const override { return "urls"; }

 private:
  void record(Request request);

  std::vector<Request> requests_;
};

// engine.system<UrlOpenerSystem>().open(url)
bool openUrl(Engine& engine, const std::string& url);

}  // namespace engine
