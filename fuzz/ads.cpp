// The ad network config (ads.json): any text loads or is refused with
// AdsConfigError naming the file; anything else thrown ends the fuzzer.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/services/SimulatedAdNetwork.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    engine::AdNetworkConfig::fromJson(text, "ads.json");
  } catch (const engine::AdsConfigError& e) {
    if (std::string_view(e.what()).substr(0, 10) != "ads.json: ") __builtin_trap();
  }
  return 0;
}
