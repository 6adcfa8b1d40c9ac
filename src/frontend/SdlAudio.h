#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/Mixer.h"

namespace orv::frontend {

// The sound device: SDL pulls the mixer's stream from its own thread.
class SdlAudio {
 public:
  SdlAudio() = default;
  ~SdlAudio() { close(); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the default output. Returns false with `error` set when there is
  // no device; the game then runs silent.
  bool open(std::string& error);
  void close();
  const std::shared_ptr<engine::Mixer>& mixer() const { return mixer_; }

 private:
  uint32_t device_ = 0;
  std::shared_ptr<engine::Mixer> mixer_;
  engine::Mixer* raw_ = nullptr;  // what the device thread reads
};

}  // namespace orv::frontend
