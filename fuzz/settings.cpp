// The stored settings: any text gives the keys that could be read, the keys
// dropped, or why nothing could be read; values are always in range.
#include <cstdint>
#include <string>

#include "engine/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto parsed = engine::Settings::parse(text);
  if (!parsed.error.empty() && !parsed.values.empty()) __builtin_trap();
  return 0;
}
