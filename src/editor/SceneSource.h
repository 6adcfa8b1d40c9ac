#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/SceneText.h"

namespace editor {

// Where the objects of a scene were written: the scene file and the parts it
// includes, each object's entry found by file and place in it. Read as the
// scene loader reads them, so the objects stand in the order it built them.
class SceneSource {
 public:
  struct File {
    std::filesystem::path path;
    std::string text;  // as read
  };
  struct Object {
    std::string name;
    size_t file = 0;
    JsonPath path;                        // of the object's entry in its file
    std::vector<std::string> components;  // the entries' types, in order
    std::vector<Object> children;
  };

  // Reads `sceneDir`/`scene`.json and its parts; `texts` stands in for files
  // of those paths (a save in the making). Returns false with `error` set.
  bool read(const std::filesystem::path& sceneDir, const std::string& scene, std::string& error,
            const std::map<std::filesystem::path, std::string>& texts = {});

  const std::vector<File>& files() const { return files_; }
  const std::vector<Object>& roots() const { return roots_; }

 private:
  bool readFile(const std::filesystem::path& path, size_t& index, Json& doc, std::string& error);
  bool readEntries(size_t file, const JsonPath& at, const Json& entries, std::vector<Object>& out,
                   int depth, std::string& error);

  std::filesystem::path sceneDir_;
  const std::map<std::filesystem::path, std::string>* texts_ = nullptr;
  std::vector<File> files_;  // the scene file first
  std::vector<Object> roots_;
};

}  // namespace editor
