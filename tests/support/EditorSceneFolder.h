#pragma once

// An editor test's scene folder: files written as an author lays them out,
// the game loaded from them and an edit session over it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/EditSession.h"
#include "engine/AtomicFile.h"
#include "support/TestEngine.h"

namespace editor_test {

// `text` with its first `from` replaced by `to` (a failure when there is none).
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class SceneFolderTest : public ::testing::Test {
 protected:
  // Writes the scene and its part (under parts/), then loads the scene.
  void open(const std::string& scene, const std::string& text, const std::string& part,
            const std::string& partText) {
    std::filesystem::create_directories(dir.path() / "parts");
    write(scene + ".json", text);
    write("parts/" + part + ".json", partText);
    ASSERT_TRUE(game->loadScene(scene));
  }
  void write(const std::string& name, const std::string& text) {
    std::string error;
    ASSERT_TRUE(engine::writeFileAtomically(dir.path() / name, text, error)) << error;
  }
  std::string file(const std::string& name) { return testing_support::readFile(dir.path() / name); }

  testing_support::TempDir dir;
  testing_support::TestEngine game{dir.path()};
  editor::EditSession session{*game};
  std::string why;
};

}  // namespace editor_test
