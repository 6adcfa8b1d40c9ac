#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace engine {

class Log;

// The device's key → 32-bit integer store. Saved by writing a temporary file
// and renaming it over the old one, so a crash leaves the old or the new
// content, never a torn file. A file that cannot be read is kept aside under
// another name and the store starts from defaults.
class Settings {
 public:
  // An empty path keeps the store in memory only.
  Settings(std::filesystem::path file, Log& log);

  int32_t get(const std::string& key, int32_t fallback = 0) const;
  void set(const std::string& key, int32_t value);
  bool has(const std::string& key) const;
  void remove(const std::string& key);
  void clear();
  // Writes to disk when anything changed since the last save. Returns false
  // (with a log line) when the file could not be written.
  bool save();
  bool dirty() const { return dirty_; }

  const std::map<std::string, int32_t>& values() const { return values_; }
  const std::filesystem::path& file() const { return file_; }

  // The user's data directory: $XDG_DATA_HOME/orv, else ~/.local/share/orv.
  static std::filesystem::path defaultDataDir();

 private:
  void load();

  std::filesystem::path file_;
  Log& log_;
  std::map<std::string, int32_t> values_;
  bool dirty_ = false;
};

}  // namespace engine
