// Input scripts: any text parses or is refused with InputScriptError naming
// the file and line; anything else thrown ends the fuzzer.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    engine::InputScript::parse(text, "fuzz.txt");
  } catch (const engine::InputScriptError& e) {
    if (std::string_view(e.what()).substr(0, 9) != "fuzz.txt:") __builtin_trap();
  }
  return 0;
}
