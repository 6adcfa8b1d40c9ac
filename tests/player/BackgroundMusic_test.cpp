/*
 * Writes small Menu and Game scenes to a temporary directory and moves between them to check that
 * the music object outlives scene loads. The first load of Menu brings the music, Game replaces
 * the menu around it, and the second load of Menu brings a copy that has to go while the first one
 * stays. The copy must be silent straight after the load, but is given a frame or two to
 * disappear.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "player/BackgroundMusic.h"
#include "support/TestEngine.h"

using testing_support::TempDir;
using testing_support::TestEngine;

namespace {

// The stream closes at the end of the statement, so the scene is complete on disk before loadScene
// reads it.
void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

struct Scenes : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    write(dir.path() / "Menu.json", R"({"objects": [
      {"name": "Music", "tag": "BGM", "components": [{"type": "BackgroundMusic"}]},
      {"name": "Menu"},
      {"name": "Scaffold", "components": [{"type": "DestroyOnLoad"}]}]})");
    write(dir.path() / "Game.json", R"({"objects": [{"name": "Game"}]})");
  }
};

TEST_F(Scenes, MusicLivesOnAcrossLoadsAndAComebackCopyRemovesItself) {
  TestEngine e(dir.path());
  ASSERT_TRUE(e->loadScene("Menu"));
  EXPECT_EQ(e->findObject("Scaffold"), nullptr) << "DestroyOnLoad removes its object at once";
  e.frame();
  engine::SceneObject* music = e->findWithTag("BGM");
  ASSERT_NE(music, nullptr);
  // Keeps hold of the first music object across the loads, so that it can be told from the copy
  // with the same name and tag.
  engine::Ref<engine::SceneObject> first(music);

  ASSERT_TRUE(e->loadScene("Game"));
  e.frame();
  EXPECT_TRUE(first);
  EXPECT_EQ(e->findObject("Menu"), nullptr);

  ASSERT_TRUE(e->loadScene("Menu"));
  e.frame();
  e.frame();
  EXPECT_TRUE(first) << "the music that plays on is the first one";
  EXPECT_EQ(e->findAllWithTag("BGM").size(), 1u);
  // It belongs to the persistent scene and not to Menu, which is why replacing Menu does not
  // remove it.
  EXPECT_EQ(first->scene(), &e->persistentScene());
}

}  // namespace

namespace {

// Returning to the menu brings the music object again: the copy never plays,
// not even for the frame before it goes, whichever of its components wakes
// first.
TEST(BackgroundMusicCopy, NeverPlaysASecondTrack) {
  // Both component orders are tried: in the second, the source with playOnAwake comes before the
  // component that removes the copy.
  for (
      const char* components :
      {R"([{"type": "BackgroundMusic"}, {"type": "AudioSource", "clip": "theme", "playOnAwake": true}])",
       R"([{"type": "AudioSource", "clip": "theme", "playOnAwake": true}, {"type": "BackgroundMusic"}])"}) {
    TempDir dir;
    write(dir.path() / "Menu.json",
          std::string(R"({"objects": [{"name": "Music", "tag": "BGM", "components": )") +
              components + "}]}");
    write(dir.path() / "Game.json", R"({"objects": [{"name": "Game"}]})");
    TestEngine e(dir.path());
    ASSERT_TRUE(e->loadScene("Menu"));
    e.frame();
    ASSERT_TRUE(e->loadScene("Game"));
    e.frame();
    ASSERT_TRUE(e->loadScene("Menu"));
    size_t playing = 0;
    // Counted before the next frame, while the copy may still exist. Exactly 1 fails both for a
    // copy that started and for a first track that stopped.
    for (auto* source : e->findObjectsOfType<engine::AudioSource>())
      if (source->alive() && source->isPlaying()) ++playing;
    EXPECT_EQ(playing, 1u) << components;
    e.frame();
    EXPECT_EQ(e->findAllWithTag("BGM").size(), 1u);
  }
}

}  // namespace
