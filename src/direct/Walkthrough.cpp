#include "direct/Walkthrough.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace direct {

namespace fs = std::filesystem;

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
    const std::string where = file.filename().string() + ":" + std::to_string(number);
    std::istringstream words(m[1].str());
    bool level = false, seconds = false, outcome = false;
    for (std::string word; words >> word;) {
      const auto eq = word.find('=');
      const std::string key = word.substr(0, eq);
      const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
      char* end = nullptr;
      if (key == "level") {
        const long n = std::strtol(value.c_str(), &end, 10);
        level = !value.empty() && *end == '\0' && n >= 0 && n < 1000;
        h.level = static_cast<int>(n);
      } else if (key == "seconds") {
        h.seconds = std::strtod(value.c_str(), &end);
        seconds = !value.empty() && *end == '\0' && std::isfinite(h.seconds) && h.seconds > 0 &&
                  h.seconds <= 3600;
      } else if (key == "outcome") {
        outcome = value == "complete" || value == "fail";
        h.complete = value == "complete";
      } else if (key == "scene" && !value.empty()) {
        h.scene = value;
        continue;
      } else {
        continue;  // keys of other readers
      }
      if ((key == "level" && !level) || (key == "seconds" && !seconds) ||
          (key == "outcome" && !outcome))
        throw ScriptError(where + ": bad " + key + " \"" + value + "\"");
    }
    if (!level || !seconds || !outcome)
      throw ScriptError(where + ": the header needs level=, seconds= and outcome=");
    return h;
  }
  throw ScriptError(file.string() +
                    ": no \"# walkthrough: level=N seconds=S outcome=complete|fail\" line");
}

std::vector<fs::path> walkthroughsIn(const fs::path& dir) {
  static const std::regex name(R"(level(\d+)_.+_(win|lose)\.txt)");
  std::vector<std::pair<int, fs::path>> found;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::smatch m;
    const std::string base = it->path().filename().string();
    if (std::regex_match(base, m, name))
      found.emplace_back(
          static_cast<int>(std::min(std::strtol(m[1].str().c_str(), nullptr, 10), 1000L)),
          it->path());
  }
  std::sort(found.begin(), found.end());
  std::vector<fs::path> out;
  for (auto& [level, path] : found) out.push_back(path);
  return out;
}

}  // namespace direct
