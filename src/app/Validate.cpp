#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "app/Commands.h"
#include "engine/AtomicFile.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/SceneLoader.h"
#include "engine/SceneObject.h"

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

void collectTypes(const engine::SceneObject& object, std::set<std::string>& used) {
  for (const auto& c : object.components()) used.insert(c->type().name);
  for (const auto& child : object.children()) collectTypes(*child, used);
}

// The component types a clean scene file places, its includes' included.
void typesUsedBy(engine::Engine& e, const fs::path& file, std::set<std::string>& used) {
  std::string text, why;
  if (!engine::readWholeFile(file, text, why, engine::SceneLoader::kMaxSceneBytes)) return;
  try {
    const auto scene = engine::SceneLoader::build(e, "validate", text, file.string());
    for (const auto& root : scene->roots()) collectTypes(*root, used);
  } catch (const engine::SceneLoadError&) {
    // Already reported as problems of the file.
  }
}

// Engine types (shapes, colliders, UI widgets...) are building blocks that a
// game may leave unused; the game's own types live outside its namespace.
bool isGameType(const engine::TypeInfo& info) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(info.type.name(), nullptr, nullptr, &status);
  const std::string name = status == 0 && demangled ? demangled : info.type.name();
  std::free(demangled);
  return name.rfind("engine::", 0) != 0;
}

}  // namespace

int runValidate(const std::vector<std::string>& paths, bool reportUnused) {
  std::vector<fs::path> files;
  for (const auto& p : paths) {
    std::error_code ec;
    const fs::path path(p);
    if (fs::is_directory(path, ec)) {
      auto found = sceneFilesIn(path);
      if (found.empty()) {
        std::fprintf(stderr, "orv validate: %s is a folder with no scene files (*.json) in it\n",
                     p.c_str());
        return kExitUsage;
      }
      files.insert(files.end(), found.begin(), found.end());
    } else if (fs::exists(path, ec)) {
      files.push_back(path);
    } else {
      std::fprintf(stderr, "orv validate: no such file or directory: %s\n", p.c_str());
      return kExitUsage;
    }
  }

  size_t problems = 0, badFiles = 0;
  std::set<std::string> used;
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
    if (reportUnused && found.empty()) typesUsedBy(e, file, used);
  }
  // A game component that no scene places is content nobody can play.
  size_t unused = 0;
  if (reportUnused)
    for (const engine::TypeInfo* info : engine::TypeRegistry::instance().all())
      if (isGameType(*info) && !used.count(info->name)) {
        std::printf("unused component type: %s\n", info->name.c_str());
        ++unused;
      }
  std::fflush(stdout);
  if (problems == 0)
    std::fprintf(stderr, "orv validate: %zu scene file%s, no problems\n", files.size(),
                 files.size() == 1 ? "" : "s");
  else
    std::fprintf(stderr, "orv validate: %zu problem%s in %zu of %zu scene files\n", problems,
                 problems == 1 ? "" : "s", badFiles, files.size());
  if (unused > 0)
    std::fprintf(stderr, "orv validate: %zu game component type%s placed in no scene\n", unused,
                 unused == 1 ? "" : "s");
  return problems == 0 && unused == 0 ? kExitOk : kExitBadData;
}

}  // namespace orv
