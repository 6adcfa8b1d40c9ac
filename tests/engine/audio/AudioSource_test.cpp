/*
 * Plays clips through an AudioSource and checks three views of the result: its playing flag, its
 * history of started sounds, and the calls that reach the audio output. A recording output stands
 * in for real sound, so volumes and call order can be compared as text. Time moves only when a
 * test runs frames, which is what ends a clip of known length.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/SceneLoader.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "support/TestEngine.h"

using engine::AudioClip;
using engine::AudioSource;
using testing_support::TestEngine;

namespace {

// Writes each call down as one line of text. std::to_string prints six decimals, so a volume of
// 0.5 is expected as "0.500000". The source is not recorded, so calls from two sources could not
// be told apart.
class RecordingOutput : public engine::AudioOutput {
 public:
  std::vector<std::string> calls;
  void play(const AudioSource&, const AudioClip& c, bool loop, float v) override {
    calls.push_back("play " + c.name + (loop ? " loop " : " ") + std::to_string(v));
  }
  void playOneShot(const AudioSource&, const AudioClip& c, float v) override {
    calls.push_back("oneShot " + c.name + " " + std::to_string(v));
  }
  void stop(const AudioSource&) override { calls.push_back("stop"); }
  void setVolume(const AudioSource&, float v) override {
    calls.push_back("volume " + std::to_string(v));
  }
};

const char* kMusic = R"({"objects": [
  {"name": "Music", "tag": "BGM", "components": [{"type": "AudioSource", "clip": "theme", "loop": true,
    "volume": 0.5}]},
  {"name": "Btn", "components": [{"type": "Button", "onClick": [
    {"target": "Music:AudioSource", "op": "PlayOneShot", "arg": "click"}]}]}
]})";

TEST(AudioSource, OneShotsOverlapTheMainClip) {
  TestEngine e;
  auto out = std::make_shared<RecordingOutput>();
  // Provided before the load so that the clip that plays on awake is recorded as well. The test
  // keeps its own shared pointer to read the calls later.
  e->provide<engine::AudioOutput>(out);
  e.load(kMusic);
  e.frame();
  auto& music = e.component<AudioSource>("Music");
  ASSERT_TRUE(music.isPlaying());  // plays on awake

  // Puts time between the theme's start and the click, since the history check needs the click's
  // time to be strictly later.
  e.run(0.5);
  // Wired from a button with the clip's name as text.
  e.component<engine::Button>("Btn").press();
  music.playOneShot(AudioClip{"whoosh", 0.3f}, 0.5f);
  EXPECT_TRUE(music.isPlaying());
  // Only the click and the whoosh count here; the theme is in the history but is not a one-shot.
  EXPECT_EQ(music.oneShotCount(), 2u);
  ASSERT_EQ(music.history.size(), 3u);
  EXPECT_EQ(music.history[0].clip, "theme");
  EXPECT_FALSE(music.history[0].oneShot);
  EXPECT_EQ(music.history[1].clip, "click");
  EXPECT_TRUE(music.history[1].oneShot);
  EXPECT_GT(music.history[1].time, music.history[0].time);
  // A one-shot's volume is multiplied by the source's own: 0.5 * 0.5 = 0.25. The click gave no
  // volume and went out at the source's 0.5.
  EXPECT_FLOAT_EQ(music.history[2].volume, 0.25f);

  music.setVolume(3.0f);  // clamped
  music.stop();
  EXPECT_FALSE(music.isPlaying());
  // The whole list is compared, so an extra, missing or reordered call fails the test too.
  EXPECT_EQ(out->calls,
            (std::vector<std::string>{"play theme loop 0.500000", "oneShot click 0.500000",
                                      "oneShot whoosh 0.250000", "volume 1.000000", "stop"}));
}

// The clip lasts 1 s: it is still playing at 0.5 s and has ended by 1.1 s without a call to stop.
TEST(AudioSource, ClipOfKnownLengthEndsAndHistoryStaysBounded) {
  TestEngine e;
  e.load(
      R"({"objects": [{"name": "Sfx", "components": [{"type": "AudioSource", "playOnAwake": false,
    "clip": {"name": "door", "length": 1.0}}]}]})");
  e.frame();
  auto& sfx = e.component<AudioSource>("Sfx");
  EXPECT_FALSE(sfx.isPlaying());
  EXPECT_TRUE(sfx.history.empty());
  sfx.play();
  e.run(0.5);
  EXPECT_TRUE(sfx.isPlaying());
  e.run(0.6);
  EXPECT_FALSE(sfx.isPlaying());
  // The state dump reads the reflected flag.
  EXPECT_EQ(engine::typeInfoOf<AudioSource>().findField("playing")->write(&sfx), false);

  // With the earlier play() this makes 51 entries, more than the history keeps. The oldest go and
  // the newest stays last, while the one-shot count goes on past the limit.
  for (int i = 0; i < 50; ++i) sfx.playOneShot(AudioClip{"step" + std::to_string(i), 0});
  ASSERT_EQ(sfx.history.size(), AudioSource::kHistoryLimit);
  EXPECT_EQ(sfx.history.back().clip, "step49");
  EXPECT_EQ(sfx.oneShotCount(), 50u);
}

// A clip may be a name or an object, as the scenes above show. Refused here are a bare number, a
// negative length and an unknown key.
TEST(AudioSource, BadClipInSceneDataIsRefused) {
  TestEngine e;
  for (const char* clip :
       {"42", R"({"name": "x", "length": -1})", R"({"name": "x", "loud": true})"}) {
    SCOPED_TRACE(clip);
    EXPECT_THROW(
        e.load(std::string(R"({"objects": [{"name": "S", "components": [{"type": "AudioSource",
      "clip": )") +
               clip + "}]}]}"),
        engine::SceneLoadError);
  }
}

}  // namespace
