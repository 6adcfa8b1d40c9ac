// build_settings.json: any text loads or is refused with BuildSettingsError
// naming the file; anything else thrown ends the fuzzer.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/services/BuildSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    engine::BuildSettings::fromJson(text, "build_settings.json");
  } catch (const engine::BuildSettingsError& e) {
    if (std::string_view(e.what()).substr(0, 21) != "build_settings.json: ") __builtin_trap();
  }
  return 0;
}
