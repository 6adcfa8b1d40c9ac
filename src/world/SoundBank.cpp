/*
 * Makes sound samples from nothing but a clip's name and keeps them for reuse. soundKindOf() picks
 * a kind by looking for words in the name, and synthesize() renders that kind by mixing tones and
 * filtered noise into a Writer's buffer. SoundBank::get() stores each result under its name, and
 * MixerOutput fetches clips there before handing them to the mixer. The random source is seeded
 * from the name, so a name gives the same samples every time at a given rate.
 */
#include "world/SoundBank.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace ORV {

namespace {

constexpr float kPi = 3.14159265358979f;

// Deterministic noise.
struct Noise {
  uint32_t state = 0x9E3779B9u;
  float next() {
    state = state * 1664525u + 1013904223u;
    // Uses the upper 24 bits, as the low bits of such a generator repeat quickly. They give 0 up
    // to just under 2, then -1 up to just under 1.
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

// 32-bit FNV-1a. The cast to uint8_t keeps the hash the same whether char is signed or not.
uint32_t hashName(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

// Twelve semitones double the frequency: 0 is 440 Hz, 12 is 880 Hz, and 3 is about 523 Hz, the C
// above.
float noteHz(float semitonesFromA4) {
  return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f);
}

struct Writer {
  engine::Samples out;
  int rate;
  // The buffer holds at least one sample, however short the sound.
  Writer(int sampleRate, float seconds)
      : out(static_cast<size_t>(std::max(1.0f, seconds * static_cast<float>(sampleRate)))),
        rate(sampleRate) {}
  size_t at(float seconds) const {
    return static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(rate));
  }
  float secondsOf(size_t i) const { return static_cast<float>(i) / static_cast<float>(rate); }

  // A tone with a quick attack and an exponential decay. `shape` 0 is a sine,
  // 1 a triangle-ish, 2 a soft square.
  void tone(float start, float length, float hz, float amp, float decay, int shape = 0,
            float bendTo = 0.0f) {
    // The end is cut to the buffer, and a start beyond it leaves the loop with nothing to do.
    // Sounds are added to what is there, so they may overlap.
    const size_t a = at(start), b = std::min(out.size(), at(start + length));
    float phase = 0.0f;
    for (size_t i = a; i < b; ++i) {
      const float t = secondsOf(i - a);
      const float f = bendTo > 0.0f ? hz + (bendTo - hz) * (t / length) : hz;
      // Phase is summed sample by sample, in cycles, so a bending pitch stays continuous where
      // computing it from f * t would not. Dropping the whole cycles keeps the float precise in
      // long notes.
      phase += f / static_cast<float>(rate);
      phase -= std::floor(phase);
      float w = std::sin(2.0f * kPi * phase);
      if (shape == 1) w = 1.0f - 4.0f * std::abs(phase - 0.5f);
      if (shape == 2) w = std::tanh(3.0f * w) * 0.8f;
      // The 4 ms rise and 10 ms fall take the ends to silence; a wave cut off at full height would
      // click.
      const float attack = std::min(1.0f, t / 0.004f);
      const float release = std::min(1.0f, (length - t) / 0.01f);
      out[i] += w * amp * attack * release * std::exp(-decay * t);
    }
  }

  // Noise through a one-pole low-pass whose cut-off moves from `from` to `to`.
  void noise(float start, float length, float amp, float decay, float from, float to, Noise& n) {
    const size_t a = at(start), b = std::min(out.size(), at(start + length));
    float y = 0.0f;
    for (size_t i = a; i < b; ++i) {
      const float t = secondsOf(i - a);
      const float cutoff = from + (to - from) * (t / length);
      // The smoothing factor for this cut-off: 900 Hz at a rate of 48000 gives about 0.11, so y
      // moves 11% of the way to each new noise value.
      const float k = 1.0f - std::exp(-2.0f * kPi * cutoff / static_cast<float>(rate));
      y += (n.next() - y) * k;
      const float release = std::min(1.0f, (length - t) / 0.01f);
      out[i] += y * amp * release * std::exp(-decay * t);
    }
  }
};

// A bright four-chord loop: pad, bass, arpeggio and a soft hat, 8 bars at
// 100 beats a minute. Every note ends inside the loop, so it wraps cleanly.
engine::Samples music(int rate) {
  constexpr float kBeat = 0.6f;
  constexpr int kBars = 8;
  // 0.6 s times 4 beats times 8 bars is 19.2 s, in which the four chords go round twice.
  Writer w(rate, kBeat * 4 * kBars);
  Noise n;
  // C, G, A minor, F, as semitones from A4.
  const std::array<std::array<float, 3>, 4> chords = {
      {{-9, -5, -2}, {-2, 2, 5}, {0, 3, 7}, {-4, 0, 3}}};
  for (int bar = 0; bar < kBars; ++bar) {
    const auto& c = chords[static_cast<size_t>(bar % 4)];
    const float t0 = static_cast<float>(bar) * kBeat * 4;
    for (float note : c) {
      // The pad plays an octave down in two voices 0.4% apart, which drift in and out of step and
      // sound fuller than one.
      w.tone(t0, kBeat * 4 - 0.02f, noteHz(note - 12), 0.05f, 0.25f, 1);
      w.tone(t0, kBeat * 4 - 0.02f, noteHz(note - 12) * 1.004f, 0.04f, 0.25f, 1);
    }
    for (int beat = 0; beat < 4; ++beat) {
      const float tb = t0 + static_cast<float>(beat) * kBeat;
      // The first note of each chord is its root, so the bass takes it two octaves down, on beats
      // 0 and 2. At 1.14 s it ends before the next one at 1.2 s.
      if (beat % 2 == 0) w.tone(tb, kBeat * 1.9f, noteHz(c[0] - 24), 0.22f, 1.5f);
      for (int half = 0; half < 2; ++half) {
        const float th = tb + static_cast<float>(half) * kBeat / 2;
        // Eight half-beats step through the three chord notes as 0 1 2 0 1 2 0 1, with every
        // second one an octave up.
        const float arp = c[static_cast<size_t>((beat * 2 + half) % 3)] + (half ? 12.0f : 0.0f);
        w.tone(th, kBeat / 2 - 0.01f, noteHz(arp), 0.07f, 7.0f, 2);
        if (half) w.noise(th, 0.05f, 0.05f, 60.0f, 9000.0f, 6000.0f, n);
      }
    }
  }
  // A member of a local isn't moved by itself on return, so without std::move the whole buffer
  // would be copied.
  return std::move(w.out);
}

}  // namespace

// Words match anywhere in the lower-cased name and the first list that matches wins, so the order
// of the tests matters: "water_loop" is Music, not Splash, and "ball_throw" is Whoosh, not Hit.
SoundKind soundKindOf(std::string_view clipName) {
  std::string name(clipName);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto has = [&](std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return name.find(w) != std::string::npos; });
  };
  if (has({"music", "bgm", "theme", "song", "loop", "ambience"})) return SoundKind::Music;
  if (has({"click", "button", "tap", "ui_", "select"})) return SoundKind::Click;
  if (has({"win", "complete", "success", "victory", "cheer", "reward", "coin", "unlock"}))
    return SoundKind::Win;
  if (has({"fail", "lose", "wrong", "error", "buzz"})) return SoundKind::Fail;
  if (has({"count", "beep", "tick", "whistle", "go", "lap"})) return SoundKind::Beep;
  if (has({"step", "foot", "walk", "run"})) return SoundKind::Step;
  if (has({"swim", "splash", "water", "dive"})) return SoundKind::Splash;
  if (has({"throw", "shoot", "arrow", "bow", "whoosh", "swing", "jump"})) return SoundKind::Whoosh;
  if (has({"hit", "ball", "bounce", "thud", "door", "basket", "drop", "car", "horn"}))
    return SoundKind::Hit;
  if (has({"photo", "camera", "shutter", "snap", "pose"})) return SoundKind::Shutter;
  return SoundKind::Chime;
}

std::shared_ptr<const engine::Samples> synthesize(std::string_view clipName, int rate) {
  Noise n;
  // Two names of one kind share its recipe but get different noise. Music starts a Noise of its
  // own, so all music names yield the same loop.
  n.state ^= hashName(clipName);
  switch (soundKindOf(clipName)) {
    case SoundKind::Music:
      return std::make_shared<const engine::Samples>(music(rate));
    case SoundKind::Click: {
      Writer w(rate, 0.06f);
      w.tone(0, 0.06f, 1400.0f, 0.5f, 70.0f);
      w.tone(0, 0.03f, 2800.0f, 0.15f, 120.0f);
      return std::make_shared<const engine::Samples>(std::move(w.out));
    }
    case SoundKind::Win: {
      Writer w(rate, 1.1f);
      const float notes[] = {3, 7, 10, 15};  // C E G C
      // Each note starts 0.12 s after the last and is shortened by as much, so all four end
      // together at 1.1 s.
      for (int i = 0; i < 4; ++i)
        w.tone(static_cast<float>(i) * 0.12f, 1.1f - static_cast<float>(i) * 0.12f,
               noteHz(notes[i]), 0.3f, 3.0f, 1);
      return std::make_shared<const engine::Samples>(std::move(w.out));
    }
    case SoundKind::Fail: {
      Writer w(rate, 0.9f);
      w.tone(0, 0.35f, noteHz(-2), 0.35f, 2.0f, 2);
      // Starts 0.05 s before the first note ends and slides from about 311 Hz down to 277 Hz.
      w.tone(0.3f, 0.6f, noteHz(-6), 0.35f, 2.5f, 2, noteHz(-8));
      return std::make_shared<const engine::Samples>(std::move(w.out));
    }
    case SoundKind::Beep: {
      Writer w(rate, 0.2f);
      w.tone(0, 0.2f, 880.0f, 0.4f, 8.0f);
      return std::make_shared<const engine::Samples>(std::move(w.out));
    }
    case SoundKind::Step: {
      Writer w(rate, 0.12f);
      w.noise(0, 0.12f, 0.8f, 35.0f, 900.0f, 300.0f, n);
      return std::make_shared<const engine::Samples>(std::move(w.out));
    }
    case SoundKind::Splash: {
      Writer w(rate, 0.7f);
      w.noise(0, 0.7f, 0.9f, 5.0f, 6000.0f, 500.0f, n);
      return std::make_shared<const engine::Samples>(std::move(w.out));
    }
    case SoundKind::Whoosh: {
      Writer w(rate, 0.35f);
      w.noise(0, 0.35f, 0.9f, 4.0f, 400.0f, 5000.0f, n);
      return std::make_shared<const engine::Samples>(std::move(w.out));
    }
    case SoundKind::Hit: {
      Writer w(rate, 0.3f);
      w.tone(0, 0.3f, 140.0f, 0.7f, 14.0f, 0, 60.0f);
      w.noise(0, 0.05f, 0.4f, 50.0f, 3000.0f, 800.0f, n);
      return std::make_shared<const engine::Samples>(std::move(w.out));
    }
    case SoundKind::Shutter: {
      Writer w(rate, 0.18f);
      w.noise(0, 0.03f, 0.7f, 80.0f, 8000.0f, 8000.0f, n);
      w.noise(0.08f, 0.05f, 0.6f, 60.0f, 6000.0f, 3000.0f, n);
      return std::make_shared<const engine::Samples>(std::move(w.out));
    }
    case SoundKind::Chime:
      break;
  }
  Writer w(rate, 0.5f);
  // One of twelve pitches from 440 Hz to about 831 Hz. The fainter tone 19 semitones up lies at
  // almost exactly three times that frequency, a natural overtone.
  const float note = static_cast<float>(hashName(clipName) % 12);
  w.tone(0, 0.5f, noteHz(note), 0.3f, 6.0f);
  w.tone(0, 0.5f, noteHz(note + 19), 0.1f, 9.0f);
  return std::make_shared<const engine::Samples>(std::move(w.out));
}

std::shared_ptr<const engine::Samples> SoundBank::get(const std::string& clipName) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = clips_.find(clipName); it != clips_.end()) return it->second;
  }
  // Synthesis runs outside the lock, so a long clip doesn't hold up other threads. Two threads may
  // then make the same clip; emplace keeps the first one stored, and both callers get that one.
  auto samples = synthesize(clipName, sampleRate_);
  std::lock_guard lock(mutex_);
  return clips_.emplace(clipName, std::move(samples)).first->second;
}

void MixerOutput::play(const engine::AudioSource& source, const engine::AudioClip& clip, bool loop,
                       float volume) {
  // The source's address is what stop() and setVolume() pass as well, so all of them must be
  // called with the same object, not a copy. The first play of a name also pays for its synthesis
  // here.
  mixer_->play(&source, bank_.get(clip.name), loop, volume,
               soundKindOf(clip.name) == SoundKind::Music);
}

void MixerOutput::playOneShot(const engine::AudioSource& source, const engine::AudioClip& clip,
                              float volume) {
  mixer_->playOneShot(&source, bank_.get(clip.name), volume);
}

void MixerOutput::stop(const engine::AudioSource& source) {
  mixer_->stop(&source);
}

void MixerOutput::setVolume(const engine::AudioSource& source, float volume) {
  mixer_->setVolume(&source, volume);
}

}  // namespace ORV
