/*
 * Finds walkthrough scripts in a folder and reads the header that states a run's level, length and
 * outcome. `readHeader` looks for the first header line and passes its words to `readHeaderKeys`,
 * which checks them and fills the struct; a fault leaves as a `ScriptError` naming the place.
 * `walkthroughsIn` goes by file names alone and opens none of the files.
 */
#include "direct/Walkthrough.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace direct {

namespace fs = std::filesystem;

void readHeaderKeys(const std::string& words, const std::string& where, WalkthroughHeader& h,
                    const OtherKey& other) {
  std::istringstream in(words);
  bool level = false, seconds = false, outcome = false;
  for (std::string word; in >> word;) {
    const auto eq = word.find('=');
    // Split at the first '=', so a value may hold more of them: `scene=a=b` gives "a=b".
    const std::string key = word.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
    if (eq == std::string::npos || value.empty())
      throw ScriptError(where + ": \"" + word + "\" is not key=value");
    char* end = nullptr;
    if (key == "level") {
      const long n = std::strtol(value.c_str(), &end, 10);
      // The end test refuses "12x", and the range also refuses a number too big for `strtol`,
      // which comes back as its limit.
      level = *end == '\0' && n >= 0 && n < 1000;
      h.level = static_cast<int>(n);
    } else if (key == "seconds") {
      h.seconds = std::strtod(value.c_str(), &end);
      seconds = *end == '\0' && std::isfinite(h.seconds) && h.seconds > 0 && h.seconds <= 3600;
    } else if (key == "outcome") {
      outcome = value == "complete" || value == "fail";
      h.complete = value == "complete";
    } else if (key == "scene") {
      h.scene = value;
      continue;
    } else {
      if (other && !other(key, value)) throw ScriptError(where + ": unknown key \"" + key + "\"");
      continue;
    }
    if ((key == "level" && !level) || (key == "seconds" && !seconds) ||
        (key == "outcome" && !outcome))
      throw ScriptError(where + ": bad " + key + " \"" + value + "\"");
  }
  for (auto [have, key] :
       {std::pair{level, "level"}, std::pair{seconds, "seconds"}, std::pair{outcome, "outcome"}})
    if (!have) throw ScriptError(where + ": no " + std::string(key) + "=");
}

WalkthroughHeader readHeader(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ScriptError(file.string() + ": cannot be read");
  WalkthroughHeader h;
  h.file = file;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    static const std::regex header(R"(^\s*#\s*walkthrough:(.*)$)");
    std::smatch m;
    if (!std::regex_match(line, m, header)) continue;
    readHeaderKeys(m[1].str(), file.filename().string() + ":" + std::to_string(number), h);
    return h;
  }
  throw ScriptError(file.string() +
                    ": no \"# walkthrough: level=N seconds=S outcome=complete|fail\" line");
}

std::vector<fs::path> walkthroughsIn(const fs::path& dir) {
  static const std::regex name(R"(level(\d+)_.+_(win|lose)\.txt)");
  std::vector<std::pair<int, fs::path>> found;
  std::error_code ec;
  // With the error code, a folder that is missing or cannot be read gives an empty list instead of
  // an exception.
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::smatch m;
    const std::string base = it->path().filename().string();
    if (std::regex_match(base, m, name))
      found.emplace_back(
          static_cast<int>(std::min(std::strtol(m[1].str().c_str(), nullptr, 10), 1000L)),
          it->path());
  }
  // Levels compare as numbers, so level2 comes before level10; the path decides between equals.
  std::sort(found.begin(), found.end());
  std::vector<fs::path> out;
  for (auto& [level, path] : found) out.push_back(path);
  return out;
}

}  // namespace direct
