/*
 * Vets links, hands accepted ones to an opener process and keeps a short history of what happened.
 * UrlOpenerSystem::open runs urlRefusal first, then looks up the UrlOpener service and calls its
 * launch; each way out passes through record, which feeds the state dump. DesktopUrlOpener::launch
 * does not vet the link itself, so callers must do so beforehand. Its list of child processes is
 * shared between threads under one mutex.
 */
#include "engine/services/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/Engine.h"

extern char** environ;

namespace engine {

namespace {

// Folds only ASCII letters, so the result does not depend on the locale and other bytes pass
// unchanged.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::string urlRefusal(std::string_view url) {
  if (url.empty()) return "the link is empty";
  // The unsigned type matters: where plain char is signed, UTF-8 bytes from 0x80 up would be
  // negative and count as control characters.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return "the link holds a control character";
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return "the link has no scheme";
  const std::string scheme = lower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https" && scheme != "market")
    return "only http, https and market links are opened, not \"" +
           std::string(url.substr(0, colon)) + ":\"";
  const std::string_view rest = url.substr(colon + 1);
  if (rest.size() < 3 || rest.substr(0, 2) != "//")
    return "the link has no address after its scheme";
  return {};
}

std::string browserFormOf(std::string_view url) {
  if (!urlRefusal(url).empty()) return {};
  // The refusal check above guarantees a colon followed by "//" and at least one more character,
  // so neither this search nor the skip of three below can run off the end.
  const size_t colon = url.find(':');
  if (lower(url.substr(0, colon)) != "market") return std::string(url);
  // market://PAGE?QUERY: the store's web pages of apps; its search has a
  // page of its own, limited to apps.
  std::string_view rest = url.substr(colon + 3);
  const size_t query = rest.find('?');
  const std::string page = lower(rest.substr(0, query));
  const std::string_view args = query == std::string_view::npos ? "" : rest.substr(query);
  const std::string store = "https://play.google.com/store/";
  if (page == "search")
    return store + "search" + std::string(args) + (args.empty() ? "?" : "&") + "c=apps";
  return store + "apps/" + page + std::string(args);
}

// ---- desktop ------------------------------------------------------------------

DesktopUrlOpener::DesktopUrlOpener(std::string program) : program_(std::move(program)) {}

DesktopUrlOpener::~DesktopUrlOpener() {
  // Openers hand the link on and exit; one still running is left to init.
  std::lock_guard lock(mutex_);
  reapLocked();
}

bool DesktopUrlOpener::launch(const std::string& url, std::string& error) {
  std::lock_guard lock(mutex_);
  reapLocked();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener must not read the game's input.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The argument array takes non-const pointers, so both strings are copied into locals that live
  // until the spawn call returns.
  std::string program = program_;
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // Looks the program up in PATH and returns the error number itself, which is why strerror gets
  // rc and not errno. Zero means only that the process was started; its exit status is later
  // discarded.
  const int rc = posix_spawnp(&pid, program_.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = "cannot start " + program_ + ": " + std::strerror(rc);
    return false;
  }
  children_.push_back(pid);
  return true;
}

// The caller must hold the mutex, which is not recursive. With WNOHANG waitpid returns 0 for a
// child still running, so its pid stays in the list; an interrupted call keeps it too, for the
// next round.
void DesktopUrlOpener::reapLocked() {
  children_.erase(std::remove_if(children_.begin(), children_.end(),
                                 [](pid_t pid) {
                                   int status = 0;
                                   const pid_t r = waitpid(pid, &status, WNOHANG);
                                   // Ended, or not ours to wait for any more.
                                   return r == pid || (r < 0 && errno != EINTR);
                                 }),
                  children_.end());
}

size_t DesktopUrlOpener::running() {
  std::lock_guard lock(mutex_);
  reapLocked();
  return children_.size();
}

bool DesktopUrlOpener::waitForLaunched(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  // The lock is taken and released inside running() on each pass, so another thread can launch
  // during the sleep, and that opener is then waited for as well. A timeout of zero still checks
  // once.
  while (running() > 0) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// ---- the system ---------------------------------------------------------------

bool UrlOpenerSystem::open(const std::string& url) {
  Request request{url, "", "", engine_.time().realtime};
  if (std::string why = urlRefusal(url); !why.empty()) {
    engine_.log().warning("url: refused \"" + url + "\": " + why);
    request.outcome = "refused";
    request.detail = why;
    record(std::move(request));
    return false;
  }
  UrlOpener* opener = engine_.service<UrlOpener>();
  if (!opener) {
    engine_.log().info("url: open " + url + " (headless run, recorded and not launched)");
    request.outcome = "recorded";
    record(std::move(request));
    return true;
  }
  std::string error;
  if (!opener->launch(url, error)) {
    engine_.log().error("url: could not open " + url + ": " + error);
    request.outcome = "failed";
    request.detail = error;
    record(std::move(request));
    return false;
  }
  engine_.log().info("url: open " + url);
  request.outcome = "opened";
  record(std::move(request));
  return true;
}

void UrlOpenerSystem::record(Request request) {
  requests_.push_back(std::move(request));
  // One entry is added per call, so dropping one is enough: the 33rd request pushes out the first.
  if (requests_.size() > kHistoryLimit) requests_.erase(requests_.begin());
}

nlohmann::json UrlOpenerSystem::state() const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& r : requests_) {
    nlohmann::json entry = {{"url", r.url}, {"outcome", r.outcome}, {"realtime", r.realtime}};
    if (!r.detail.empty()) entry["detail"] = r.detail;
    list.push_back(std::move(entry));
  }
  return {{"requests", std::move(list)}};
}

bool openUrl(Engine& engine, const std::string& url) {
  return engine.system<UrlOpenerSystem>().open(url);
}

}  // namespace engine
