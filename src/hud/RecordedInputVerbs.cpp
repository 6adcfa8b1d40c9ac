// The verbs that a recording of live play writes for the fingers and keys
// (`orv play --record`), applied to the touch controls on replay.

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Binding.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "hud/TouchControls.h"

namespace ORV {

namespace {

using Args = std::vector<std::string>;

// "finger down|move|up ID X Y" (canvas units), "finger release" (every finger up).
engine::InputScript::Action makeFinger(const Args& args, std::string& error) {
  // The arguments are checked once, when the action is made; the returned function only replays
  // values already parsed. A refusal sets `error` and returns an empty action.
  if (args.size() == 1 && args[0] == "release")
    return [](engine::Engine& e) { e.system<TouchControls>().releaseAll(); };
  if (args.size() != 4 || (args[0] != "down" && args[0] != "move" && args[0] != "up")) {
    error = "takes down|move|up ID X Y, or release";
    return {};
  }
  int64_t finger = 0;
  const std::string& idText = args[1];
  // from_chars stops at the first character it cannot read, so `end` has to be compared too: "12x"
  // reads as 12 and is refused. Negative ids pass, and a number too large for 64 bits sets `ec`.
  auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), finger);
  if (idText.empty() || ec != std::errc() || end != idText.data() + idText.size()) {
    error = "expected a finger id (an integer), got \"" + idText + "\"";
    return {};
  }
  glm::vec2 point;
  for (int i = 0; i < 2; ++i) {
    engine::Value v;
    if (!engine::parseArgText(engine::ArgKind::Float, args[2 + static_cast<size_t>(i)], v, error))
      return {};
    point[i] = std::get<float>(v);
  }
  const std::string what = args[0];
  // Captured by value, so the action does not depend on `args` once this function has returned.
  return [what, finger, point](engine::Engine& e) {
    auto& touch = e.system<TouchControls>();
    if (what == "down") touch.fingerDown(finger, point);
    if (what == "move") touch.fingerMove(finger, point);
    if (what == "up") touch.fingerUp(finger, point);
  };
}

// "keys none" or "keys forward,left,run": the keys held from now on.
engine::InputScript::Action makeKeys(const Args& args, std::string& error) {
  if (args.size() != 1) {
    error = "takes none, or held keys joined by commas (forward, back, left, right, run)";
    return {};
  }
  engine::KeyAxes keys;
  if (args[0] != "none") {
    size_t start = 0;
    // The `<=` allows one more round at the very end of the text, so "left," yields an empty last
    // key and is refused, as is an empty argument. For "left,run" `start` goes 0, 5, 9 and stops
    // beyond the length of 8.
    while (start <= args[0].size()) {
      size_t comma = args[0].find(',', start);
      if (comma == std::string::npos) comma = args[0].size();
      const std::string key = args[0].substr(start, comma - start);
      bool* slot = key == "forward" ? &keys.forward
                   : key == "back"  ? &keys.back
                   : key == "left"  ? &keys.left
                   : key == "right" ? &keys.right
                   : key == "run"   ? &keys.run
                                    : nullptr;
      // One bad key refuses the whole list, so no part of it is applied on replay.
      if (!slot) {
        error = "unknown key \"" + key + "\" (forward, back, left, right, run)";
        return {};
      }
      *slot = true;
      start = comma + 1;
    }
  }
  return [keys](engine::Engine& e) { e.system<TouchControls>().setKeys(keys); };
}

// Initialising this constant registers both verbs as a side effect during static initialisation.
// Its value is not read, hence the attribute; what matters is that this file is linked in.
[[maybe_unused]] const bool kRecordedVerbs = [] {
  engine::InputScript::registerCommand(
      "finger", makeFinger,
      "down|move|up ID X Y | release  one of several fingers, in canvas "
      "units (what orv play --record writes)");
  engine::InputScript::registerCommand(
      "keys", makeKeys, "none | forward,back,left,right,run  the keys held from now on");
  return true;
}();

}  // namespace

}  // namespace ORV
