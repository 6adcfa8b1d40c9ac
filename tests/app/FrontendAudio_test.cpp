// Sound without a device: the mixer that the window's sound device pulls
// from, the synthesised clips, and the engine's audio sources playing
// through them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/render/Mixer.h"
#include "support/TestEngine.h"
#include "world/SoundBank.h"

using engine::Mixer;
using engine::Samples;

namespace {

std::shared_ptr<const Samples> constant(float value, size_t n) {
  return std::make_shared<const Samples>(n, value);
}

std::vector<float> mix(Mixer& m, size_t frames) {
  std::vector<float> out(frames * 2, 99.0f);
  m.render(out.data(), frames);
  return out;
}

const int kA = 1, kB = 2;  // two sources' identities

TEST(FrontendMixer, OneShotsOverlapEachOtherAndTheMainClip) {
  Mixer m(48000);
  m.play(&kA, constant(0.1f, 1000), true, 1.0f);
  m.playOneShot(&kA, constant(0.2f, 100), 1.0f);
  m.playOneShot(&kA, constant(0.3f, 50), 1.0f);
  auto out = mix(m, 10);
  EXPECT_NEAR(out[0], 0.6f, 1e-5);
  EXPECT_NEAR(out[1], 0.6f, 1e-5);  // both channels
  // Each one-shot ends on its own; the loop plays on.
  out = mix(m, 60);  // samples 10..69
  EXPECT_NEAR(out[2 * 35], 0.6f, 1e-5);
  EXPECT_NEAR(out[2 * 45], 0.3f, 1e-5);
  out = mix(m, 100);  // samples 70..169
  EXPECT_NEAR(out[2 * 20], 0.3f, 1e-5);
  EXPECT_NEAR(out[2 * 90], 0.1f, 1e-5);
  EXPECT_EQ(m.voiceCount(), 1u);
}

TEST(FrontendMixer, VolumesScaleAndEaseWithoutClicks) {
  Mixer m(48000);
  m.play(&kA, constant(1.0f, 48000), true, 0.25f);  // the menu music's volume
  auto out = mix(m, 4);
  EXPECT_NEAR(out[0], 0.25f, 1e-5);
  m.setVolume(&kA, 0.0f);  // muted in gameplay
  out = mix(m, 2400);      // 50 ms
  EXPECT_LT(out[2], 0.25f);
  EXPECT_GT(out[2], 0.2f);  // no step on the first sample
  for (size_t i = 1; i < 2400; ++i) EXPECT_LE(out[i * 2], out[(i - 1) * 2] + 1e-7f);
  EXPECT_NEAR(out[2 * 2399], 0.0f, 1e-3);
  // A new play of the same source replaces its main clip, not adds to it.
  m.play(&kA, constant(0.5f, 100), false, 1.0f);
  m.play(&kA, constant(0.5f, 100), false, 1.0f);
  EXPECT_NEAR(mix(m, 1)[0], 0.5f, 1e-5);
}

// The player's switches: music and the other sounds apart, eased like any
// volume change; the master gain (a held game) silences both.
TEST(FrontendMixer, MusicAndSoundSwitchesScaleTheirOwnVoicesOnly) {
  Mixer m(48000);
  m.play(&kA, constant(0.1f, 48000), true, 1.0f, /*music=*/true);
  m.play(&kB, constant(0.2f, 48000), true, 1.0f);
  m.playOneShot(&kB, constant(0.4f, 48000), 1.0f);
  EXPECT_NEAR(mix(m, 1)[0], 0.7f, 1e-5);
  struct Case {
    float music, effects, master, expected;
  } cases[] = {{0, 1, 1, 0.6f}, {1, 0, 1, 0.1f}, {0, 0, 1, 0.0f}, {1, 1, 0, 0.0f}, {1, 1, 1, 0.7f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "music " << c.music << ", sound " << c.effects << ", master " << c.master);
    m.setGroupGains(c.music, c.effects);
    m.setMasterGain(c.master);
    const auto out = mix(m, 4800);  // 100 ms: settled
    EXPECT_NEAR(out[2 * 4799], c.expected, 1e-3);
  }
}

TEST(FrontendMixer, StopEndsTheMainClipOfThatSourceOnly) {
  Mixer m(48000);
  m.play(&kA, constant(0.1f, 1000), true, 1.0f);
  m.play(&kB, constant(0.2f, 1000), true, 1.0f);
  m.playOneShot(&kA, constant(0.3f, 100), 1.0f);
  m.stop(&kA);
  EXPECT_FALSE(m.playing(&kA));
  EXPECT_TRUE(m.playing(&kB));
  EXPECT_NEAR(mix(m, 1)[0], 0.5f, 1e-5);  // B and A's one-shot
}

TEST(FrontendMixer, LoopsWrapAndLoudSumsAreClipped) {
  Mixer m(48000);
  auto ramp = std::make_shared<Samples>(Samples{0.1f, 0.2f, 0.3f});
  m.play(&kA, ramp, true, 1.0f);
  auto out = mix(m, 7);
  const float want[] = {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(out[static_cast<size_t>(i) * 2], want[i], 1e-5);
  for (int i = 0; i < 5; ++i) m.playOneShot(&kB, constant(0.9f, 10), 1.0f);
  EXPECT_EQ(mix(m, 1)[0], 1.0f);
}

TEST(FrontendSynth, ClipsAreMadeFromTheirNamesTheSameEveryRun) {
  struct Case {
    const char* name;
    ORV::SoundKind kind;
  } cases[] = {
      {"menu_music", ORV::SoundKind::Music},   {"BGM_Gameplay", ORV::SoundKind::Music},
      {"button_click", ORV::SoundKind::Click}, {"level_complete", ORV::SoundKind::Win},
      {"LevelFail", ORV::SoundKind::Fail},     {"countdown_beep", ORV::SoundKind::Beep},
      {"swim_splash", ORV::SoundKind::Splash}, {"arrow_shoot", ORV::SoundKind::Whoosh},
      {"ball_bounce", ORV::SoundKind::Hit},    {"camera_shutter", ORV::SoundKind::Shutter},
      {"mystery", ORV::SoundKind::Chime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ORV::soundKindOf(c.name), c.kind);
    const auto a = ORV::synthesize(c.name, 22050);
    const auto b = ORV::synthesize(c.name, 22050);
    EXPECT_EQ(*a, *b);
    const float peak = std::abs(*std::max_element(
        a->begin(), a->end(), [](float x, float y) { return std::abs(x) < std::abs(y); }));
    EXPECT_GT(peak, 0.05f) << "audible";
    EXPECT_LE(peak, 1.0f);
    if (c.kind == ORV::SoundKind::Music) {
      EXPECT_GT(a->size(), 22050u * 10);      // a loop, not a jingle
      EXPECT_LT(std::abs(a->back()), 0.02f);  // ends quietly so it wraps without a click
    } else {
      EXPECT_LT(a->size(), 22050u * 2);
    }
  }
  EXPECT_NE(*ORV::synthesize("chime_a", 22050), *ORV::synthesize("chime_b", 22050));
}

TEST(FrontendSynth, SourcesPlayThroughTheOutputWithTheirVolumes) {
  testing_support::TestEngine t;
  auto mixer = std::make_shared<Mixer>(8000);
  t->provide<engine::AudioOutput>(std::make_shared<ORV::MixerOutput>(mixer));
  t.load(R"({"objects": [
    {"name": "BGM", "components": [{"type": "AudioSource", "clip": "menu_music", "loop": true, "volume": 0.25}]},
    {"name": "Fx", "components": [{"type": "AudioSource", "playOnAwake": false}]}
  ]})");
  auto& bgm = t.component<engine::AudioSource>("BGM");
  auto& fx = t.component<engine::AudioSource>("Fx");
  EXPECT_TRUE(mixer->playing(&bgm));
  fx.playOneShot({"button_click", 0});
  fx.playOneShot({"button_click", 0});
  EXPECT_EQ(mixer->voiceCount(), 3u);

  // At 0.25 the loop is a quarter as loud as the clip itself.
  Mixer alone(8000);
  alone.play(&kA, ORV::synthesize("menu_music", 8000), true, 1.0f);
  std::vector<float> full(2000), quarter(2000);
  alone.render(full.data(), 1000);
  Mixer music(8000);
  music.play(&kA, ORV::synthesize("menu_music", 8000), true, 0.25f);
  music.render(quarter.data(), 1000);
  for (size_t i = 0; i < 2000; i += 97) EXPECT_NEAR(quarter[i], full[i] * 0.25f, 1e-5);

  // Music clips follow the music switch, the rest the sound switch.
  mixer->setGroupGains(0.0f, 1.0f);
  std::vector<float> switched(2 * 4000);
  mixer->render(switched.data(), 4000);
  EXPECT_NEAR(switched[2 * 3999], 0.0f, 1e-4) << "the loop is music; the clicks are over";

  t.find("BGM").setActive(false);  // a disabled source stops
  EXPECT_FALSE(mixer->playing(&bgm));
}

}  // namespace
