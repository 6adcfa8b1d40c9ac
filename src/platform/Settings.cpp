/*
 * Keeps integer settings in memory and mirrors them to a JSON file. The constructor loads the file
 * once; after that, reads and changes touch the map alone, and save() brings the file up to date.
 * The dirty flag joins the two sides: set, remove and clear raise it when they really change
 * something, and a successful save lowers it. Loading is all or nothing, so one bad entry sends
 * the whole file aside.
 */
#include "platform/Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Log.h"

namespace engine {

namespace fs = std::filesystem;

Settings::Settings(fs::path file, Log& log) : file_(std::move(file)), log_(log) {
  if (!file_.empty()) load();
}

fs::path Settings::defaultDataDir() {
  // A relative XDG_DATA_HOME is ignored like an unset or empty one, so the data directory does not
  // move with the working directory.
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
  auto [it, inserted] = values_.try_emplace(key, value);
  // try_emplace leaves an existing value alone, so it->second is still the old one here. With 5
  // stored, setting 5 leaves the flag as it was, while setting 7 raises it.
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

void Settings::load() {
  std::error_code ec;
  // A missing file is normal on a first run: the store stays empty and nothing is logged.
  if (!fs::exists(file_, ec)) return;
  std::string problem;
  try {
    std::ifstream in(file_, std::ios::binary);
    if (!in) throw std::runtime_error("cannot be opened");
    std::stringstream ss;
    ss << in.rdbuf();
    auto j = nlohmann::json::parse(ss.str());
    if (!j.is_object()) throw std::runtime_error("is not a JSON object");
    // Entries gather in a local map, so a bad value halfway through cannot leave values_ half
    // filled.
    std::map<std::string, int32_t> loaded;
    for (auto& [k, v] : j.items()) {
      if (!v.is_number_integer())
        throw std::runtime_error("value of \"" + k + "\" is not an integer");
      auto x = v.get<long long>();
      // The value is read wide and checked before narrowing: 3000000000 is above 2147483647, so it
      // throws instead of wrapping to a negative number.
      if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
        throw std::runtime_error("value of \"" + k + "\" is out of range");
      loaded[k] = static_cast<int32_t>(x);
    }
    values_ = std::move(loaded);
    return;
  } catch (const std::exception& e) {
    problem = e.what();
  }
  // Keep the unreadable file for inspection and start from defaults.
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  fs::path aside = file_;
  aside += ".corrupt-" + std::to_string(stamp);
  fs::rename(file_, aside, ec);
  log_.error("settings: " + file_.string() + " is unreadable (" + problem + "); kept as " +
             aside.filename().string() + ", starting from defaults");
  values_.clear();
}

bool Settings::save() {
  // A store without a file reports success, since there is nothing to write.
  if (file_.empty() || !dirty_) return true;
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  const std::string text = j.dump(2) + "\n";

  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  fs::path tmp = file_;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  size_t written = 0;
  // write() may take fewer bytes than asked. If 60 of 100 go out, the next round starts at offset
  // 60 and asks for 40.
  while (ok && written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0)
      ok = false;
    else
      written += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete content.
  if (ok) ok = ::fsync(fd) == 0;
  // close() stands first in the expression so that the descriptor is released even when an earlier
  // step failed.
  if (fd >= 0) ok = (::close(fd) == 0) && ok;
  if (ok) {
    fs::rename(tmp, file_, ec);
    ok = !ec;
  }
  // dirty_ stays raised on this path, so the next save() tries again.
  if (!ok) {
    fs::remove(tmp, ec);
    log_.error("settings: could not write " + file_.string());
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace engine
