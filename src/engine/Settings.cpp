/*
 * Keeps integer values by string key in memory and mirrors them to one JSON file. The constructor
 * loads that file through parse(), and content that cannot be used is copied or linked beside it
 * by setAside() or linkAside(), which share the naming loop in keepAside(). Later changes touch
 * only the map and mark it dirty; they reach the disk when save() is called, which does nothing
 * while the map is unchanged. An empty path turns off both loading and saving.
 */
#include "engine/Settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"
#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// A save holds a few keys; a file far past that is no save of the game.
constexpr size_t kMaxBytes = size_t(1) << 20;

// Removes the file judged unreadable, unless another copy of the game has
// replaced it since `before` was taken.
void removeIfUnchanged(const fs::path& file, const struct stat& before) {
  struct stat now {};
  // Device and inode together identify a file, so one renamed over this path since `before`
  // differs here and stays. lstat looks at the path itself rather than at a link's target.
  if (::lstat(file.c_str(), &now) == 0 && now.st_ino == before.st_ino &&
      now.st_dev == before.st_dev)
    ::unlink(file.c_str());
}

}  // namespace

Settings::Settings(fs::path file, Log& log) : file_(std::move(file)), log_(log) {
  if (!file_.empty()) load();
}

fs::path Settings::defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "orv";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "orv";
  return fs::current_path() / ".orv-data";
}

int32_t Settings::get(const std::string& key, int32_t fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void Settings::set(const std::string& key, int32_t value) {
  // try_emplace leaves an existing value alone, so the old one can still be compared: storing 5
  // over 5 marks no change, while a new key counts as one whatever its value.
  auto [it, inserted] = values_.try_emplace(key, value);
  if (inserted || it->second != value) dirty_ = true;
  it->second = value;
}

bool Settings::has(const std::string& key) const {
  return values_.count(key) > 0;
}

void Settings::remove(const std::string& key) {
  dirty_ |= values_.erase(key) > 0;
}

void Settings::clear() {
  dirty_ |= !values_.empty();
  values_.clear();
}

Settings::Parsed Settings::parse(const std::string& text) {
  Parsed out;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) {
    out.error = "not valid JSON";
    return out;
  }
  if (!j.is_object()) {
    out.error = "is not a JSON object";
    return out;
  }
  constexpr auto kMin = std::numeric_limits<int32_t>::min();
  constexpr auto kMax = std::numeric_limits<int32_t>::max();
  for (auto& [k, v] : j.items()) {
    // The parser stores non-negative integers as unsigned and negative ones as signed, hence two
    // branches. 2147483647 is kept, 2147483648 is dropped as out of range, and 1.0 is dropped as
    // not an integer although its value is whole.
    if (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t(kMax)) {
      out.values[k] = static_cast<int32_t>(v.get<uint64_t>());
    } else if (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= kMin &&
               v.get<int64_t>() <= kMax) {
      out.values[k] = static_cast<int32_t>(v.get<int64_t>());
    } else {
      out.badKeys.push_back("\"" + k + "\" (" +
                            (v.is_number_integer() ? "out of range" : "not an integer") + ")");
    }
  }
  return out;
}

void Settings::load() {
  // Taken ahead of the read, so that a file swapped in while this one is being read or judged is
  // not the one removed.
  struct stat before {};
  removeStaleTemporaries(file_);
  if (::lstat(file_.c_str(), &before) != 0) return;  // nothing stored yet
  mode_ = before.st_mode & 07777;
  std::string text;
  FileReadError failed;
  if (!readWholeFile(file_, text, failed, kMaxBytes, Links::Refuse)) {
    const std::string& problem = failed.message;
    if (failed.kind == FileReadError::Kind::TooLarge) {
      // No save of the game is that large; the file is kept as it is, unread.
      const fs::path aside = linkAside();
      // Unlinked only once the second name exists; otherwise the sole copy would be lost.
      if (!aside.empty()) removeIfUnchanged(file_, before);
      log_.error(
          "settings: " + file_.string() + " " + problem + "; " +
          (aside.empty() ? "could not be kept aside" : "kept as " + aside.filename().string()) +
          ", starting from defaults");
      return;
    }
    // A folder, a link, a FIFO or an unreadable file is left where it is;
    // saves will say so.
    log_.error("settings: " + file_.string() + " " + problem + "; starting from defaults");
    return;
  }
  Parsed parsed = parse(text);
  if (parsed.error.empty() && parsed.badKeys.empty()) {
    values_ = std::move(parsed.values);
    return;
  }
  const fs::path aside = setAside(text);
  const std::string kept =
      aside.empty() ? "could not be kept aside" : "kept as " + aside.filename().string();
  if (!parsed.error.empty()) {
    if (!aside.empty()) removeIfUnchanged(file_, before);
    log_.error("settings: " + file_.string() + " is unreadable (" + parsed.error + "); " + kept +
               ", starting from defaults");
    return;
  }
  std::string keys;
  for (auto& k : parsed.badKeys) keys += (keys.empty() ? "" : ", ") + k;
  log_.warning("settings: " + file_.string() + ": dropped " + keys + "; the rest is kept; the " +
               "original " + kept);
  values_ = std::move(parsed.values);
  // Written back at once, so the next start does not keep another copy.
  dirty_ = true;
  save();
}

fs::path Settings::setAside(const std::string& bytes) {
  return keepAside([&](const fs::path& aside, std::string& error, bool& taken) {
    return createFileExclusively(aside, bytes, error, taken, mode_);
  });
}

fs::path Settings::linkAside() {
  return keepAside([&](const fs::path& aside, std::string& error, bool& taken) {
    if (::link(file_.c_str(), aside.c_str()) == 0) return true;
    // Only a name already in use makes keepAside() try another; any other error ends its loop.
    taken = errno == EEXIST;
    error = "cannot keep " + file_.string() + " as " + aside.string() + ": " + std::strerror(errno);
    return false;
  });
}

fs::path Settings::keepAside(
    const std::function<bool(const fs::path&, std::string&, bool&)>& keep) {
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  fs::path base = file_;
  base += ".corrupt-" + std::to_string(stamp);
  std::string error;
  // Starting as true lets the first pass run. For a file save.json at second 1700000000 the names
  // tried are save.json.corrupt-1700000000, then the same with -2, -3 and so on up to -1000.
  bool taken = true;
  for (int n = 1; n <= 1000 && taken; ++n) {
    fs::path aside = base;
    if (n > 1) aside += "-" + std::to_string(n);
    taken = false;
    if (keep(aside, error, taken)) return aside;
  }
  log_.error("settings: " + error);
  return {};
}

bool Settings::writeFile(const std::string& text) {
  std::string error;
  if (writeFileAtomically(file_, text, error)) return true;
  log_.error("settings: could not write " + file_.string() + " (" + error + ")");
  return false;
}

bool Settings::save() {
  if (file_.empty() || !dirty_) return true;
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  // A key with bytes that are not valid UTF-8 would make dump() throw by default; the replace
  // handler writes a substitute character instead.
  saveFailed_ = !writeFile(j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  // dirty_ stays set, so the next save() tries again.
  if (saveFailed_) return false;
  dirty_ = false;
  // Called with dirty_ already cleared, so a value the listener changes is still marked for the
  // next save.
  if (onSaved_) onSaved_();
  return true;
}

}  // namespace engine
