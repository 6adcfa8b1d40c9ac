#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/Commands.h"
#include "platform/Engine.h"
#include "platform/SceneLoader.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

// The scene files of a folder: its own *.json files. Sub-folders hold parts
// that scenes include, and are checked through the scenes that include them.
std::vector<fs::path> sceneFilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::error_code fe;
    if (it->path().extension() == ".json" && it->is_regular_file(fe)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int runValidate(const std::vector<std::string>& paths) {
  std::vector<fs::path> files;
  for (const auto& p : paths) {
    std::error_code ec;
    const fs::path path(p);
    if (fs::is_directory(path, ec)) {
      auto found = sceneFilesIn(path);
      files.insert(files.end(), found.begin(), found.end());
    } else if (fs::exists(path, ec)) {
      files.push_back(path);
    } else {
      std::fprintf(stderr, "orv validate: no such file or directory: %s\n", p.c_str());
      return kExitUsage;
    }
  }

  size_t problems = 0, badFiles = 0;
  for (const auto& file : files) {
    // Includes resolve against the folder of the including file, as at load.
    engine::EngineConfig config;
    config.sceneDir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    config.console = false;
    engine::Engine e(config);
    const auto found = engine::SceneLoader::validate(e, file);
    for (const auto& problem : found) std::printf("%s\n", problem.format().c_str());
    problems += found.size();
    badFiles += found.empty() ? 0 : 1;
  }
  std::fflush(stdout);
  if (problems == 0)
    std::fprintf(stderr, "orv validate: %zu scene file%s, no problems\n", files.size(),
                 files.size() == 1 ? "" : "s");
  else
    std::fprintf(stderr, "orv validate: %zu problem%s in %zu of %zu scene files\n", problems,
                 problems == 1 ? "" : "s", badFiles, files.size());
  return problems == 0 ? kExitOk : kExitBadData;
}

}  // namespace orv
