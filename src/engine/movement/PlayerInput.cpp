#include "engine/movement/PlayerInput.h"

#include <string>
#include <vector>

#include "engine/Binding.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"

namespace engine {

void PlayerInput::setMove(glm::vec2 axes) {
  // A diagonal key pair must not walk faster than the stick pushed fully.
  const float length = glm::length(axes);
  move = length > 1.0f ? axes / length : axes;
}

void PlayerInput::clear() {
  move = glm::vec2(0.0f);
  run = false;
  look = glm::vec2(0.0f);
  jump = false;
}

void PlayerInput::lateFrame() {
  look = glm::vec2(0.0f);
  jump = false;
}

nlohmann::json PlayerInput::state() const {
  return {{"move", {move.x, move.y}}, {"run", run}, {"look", {look.x, look.y}}, {"jump", jump}};
}

namespace {

using Args = std::vector<std::string>;

bool readAxes(const Args& args, glm::vec2& out, std::string& error) {
  if (args.size() != 2) {
    error = "takes two numbers X Y";
    return false;
  }
  for (size_t i = 0; i < 2; ++i) {
    Value v;
    if (!parseArgText(ArgKind::Float, args[i], v, error)) return false;
    out[static_cast<glm::length_t>(i)] = std::get<float>(v);
  }
  return true;
}

// "move X Y": holds the move axes (x right, y forward, -1..1) until changed.
InputScript::Action makeMove(const Args& args, std::string& error) {
  glm::vec2 axes;
  if (!readAxes(args, axes, error)) return {};
  if (glm::abs(axes.x) > 1.0f || glm::abs(axes.y) > 1.0f) {
    error = "axes go from -1 to 1";
    return {};
  }
  return [axes](Engine& e) { e.system<PlayerInput>().setMove(axes); };
}

// "run on|off": holds the run button.
InputScript::Action makeRun(const Args& args, std::string& error) {
  if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) {
    error = "takes on or off";
    return {};
  }
  const bool on = args[0] == "on";
  return [on](Engine& e) { e.system<PlayerInput>().run = on; };
}

// "look DX DY": turns the camera by that many degrees this frame.
InputScript::Action makeLook(const Args& args, std::string& error) {
  glm::vec2 degrees;
  if (!readAxes(args, degrees, error)) return {};
  return [degrees](Engine& e) { e.system<PlayerInput>().addLook(degrees); };
}

// "jump": presses jump for one frame.
InputScript::Action makeJump(const Args& args, std::string& error) {
  if (!args.empty()) {
    error = "takes no arguments";
    return {};
  }
  return [](Engine& e) { e.system<PlayerInput>().jump = true; };
}

[[maybe_unused]] const bool kMovementVerbs = [] {
  InputScript::registerCommand("move", makeMove, "X Y  holds the move stick (-1 to 1 each)");
  InputScript::registerCommand("run", makeRun, "on|off  holds or lets go of RUN");
  InputScript::registerCommand("look", makeLook, "DX DY  turns the camera");
  InputScript::registerCommand("jump", makeJump, "  jumps once");
  return true;
}();

}  // namespace

}  // namespace engine
