#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Log;

// The device's key → 32-bit integer store. Saved by writing a temporary file
// of a name unique to the process and renaming it over the old one, so a
// crash leaves the old or the new content, never a torn file, and two copies
// of the game sharing a folder each replace the file whole (the last save
// wins). A file that cannot be read is kept aside under a name of its own and
// the store starts from defaults; a file with a few bad values loses only
// those keys, and a copy of it is kept aside too.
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
  // Whether the last save that had something to write failed: what the
  // player did since is not on disk.
  bool saveFailed() const { return saveFailed_; }
  // Runs after every save that wrote the file: a device whose files live in
  // memory (the browser) copies them to lasting storage there.
  void onSaved(std::function<void()> listener) { onSaved_ = std::move(listener); }

  const std::map<std::string, int32_t>& values() const { return values_; }
  const std::filesystem::path& file() const { return file_; }

  // The user's data directory: $XDG_DATA_HOME/orv, else ~/.local/share/orv.
  static std::filesystem::path defaultDataDir();

  // What a settings file holds. `values` are the keys that could be read;
  // `badKeys` name the keys dropped, each with why; `error` is set when
  // nothing of the text could be read.
  struct Parsed {
    std::map<std::string, int32_t> values;
    std::vector<std::string> badKeys;
    std::string error;
  };
  static Parsed parse(const std::string& text);

 private:
  void load();
  // The one place the file changes on disk.
  bool writeFile(const std::string& text);
  // Keeps `bytes` beside the file under a name no earlier copy has.
  std::filesystem::path setAside(const std::string& bytes);
  // The same for a file too large to read: linked under that name as it is.
  std::filesystem::path linkAside();
  // Under the first free name of the corrupt copies; `keep` makes one name
  // and says whether it was taken already.
  std::filesystem::path keepAside(
      const std::function<bool(const std::filesystem::path&, std::string&, bool&)>& keep);

  std::filesystem::path file_;
  Log& log_;
  std::map<std::string, int32_t> values_;
  bool dirty_ = false;
  bool saveFailed_ = false;
  // The stored file's permissions, which the copies kept aside keep too.
  unsigned mode_ = 0644;
  std::function<void()> onSaved_;
};

}  // namespace engine
