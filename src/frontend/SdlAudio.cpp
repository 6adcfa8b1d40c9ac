/*
 * Opens a stereo float output through SDL and lets its callback fill each buffer from an engine
 * mixer. The callback receives the address of the raw mixer pointer, so the device can be opened
 * before the mixer exists.
 */
#include "frontend/SdlAudio.h"

#include <SDL2/SDL.h>

namespace orv::frontend {

namespace {
void pull(void* user, Uint8* stream, int bytes) {
  engine::Mixer* mixer = *static_cast<engine::Mixer**>(user);
  // SDL counts bytes and the mixer counts stereo frames of 8 bytes, so 8192 bytes ask for 1024
  // frames.
  mixer->render(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / (2 * sizeof(float)));
}
}  // namespace

bool SdlAudio::open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = pull;
  want.userdata = &raw_;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID id =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The device starts paused: the mixer, at the granted rate, is in place
  // before the first pull.
  mixer_ = std::make_shared<engine::Mixer>(have.freq);
  raw_ = mixer_.get();
  device_ = id;
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void SdlAudio::close() {
  // Zeroing the id makes a repeated close, such as the destructor's, do nothing.
  if (device_) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

}  // namespace orv::frontend
