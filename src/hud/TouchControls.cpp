/*
 * Turns fingers and held keys into movement, looking, running and button clicks. A finger gets its
 * kind when it goes down, from what lies under it, and keeps it until it lifts; moves update its
 * point, a look pad's turn or the world pointer. beforeUpdate() then merges live fingers, short
 * touches already lifted and keys into what PlayerInput receives. Points are in canvas units, and
 * a move or lift with an unknown id does nothing. The script verb "touch" at the end drives the
 * same three finger calls.
 */
#include "hud/TouchControls.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/Binding.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/input/Pointer.h"
#include "engine/movement/PlayerInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "hud/AdOverlay.h"

namespace ORV {

namespace {

// The finger of the input script's "touch" verb.
constexpr int64_t kScriptFinger = -100;

}  // namespace

// The result has length 0 to 1 and points from the stick's centre to the finger: two radii
// straight up gives (0, 1). It is not stretched after the dead zone, so it jumps from zero to that
// length at its edge. A stick without size returns before the division.
glm::vec2 TouchControls::stickAxesAt(const engine::UIRect& stick, glm::vec2 point) {
  const float radius = std::min(stick.width, stick.height) * 0.5f;
  if (radius <= 0.0f) return glm::vec2(0.0f);
  glm::vec2 axes = (point - stick.center()) / radius;
  const float length = glm::length(axes);
  if (length < kDeadZone) return glm::vec2(0.0f);
  return length > 1.0f ? axes / length : axes;
}

// Built afresh on each call. Nodes live inside the returned layout, so callers keep it in a local
// while they use them.
HudLayout TouchControls::layout() const {
  HudLayout l;
  l.build(engine_, engine_.system<engine::PointerSystem>().screenSize());
  return l;
}

TouchControls::Finger* TouchControls::find(int64_t id) {
  for (Finger& f : fingers_)
    if (f.id == id) return &f;
  return nullptr;
}

const TouchControls::Finger* TouchControls::find(int64_t id) const {
  for (const Finger& f : fingers_)
    if (f.id == id) return &f;
  return nullptr;
}

// A control that was hidden or shut off under a held finger stops working.
bool TouchControls::live(const Finger& f) const {
  engine::SceneObject* c = f.control.get();
  return c && !c->destroying() && c->activeInHierarchy() &&
         engine::CanvasGroup::receivesRaycasts(*c) && engine::CanvasGroup::allowsInput(*c);
}

void TouchControls::fingerDown(int64_t id, glm::vec2 point) {
  // A finger that went down twice (a lost lift) starts over.
  if (find(id)) fingerUp(id, point);
  Finger f;
  f.id = id;
  f.point = point;
  // Asked before the layout, so a showing ad takes the finger from the HUD and world beneath it.
  auto* overlay = engine_.service<AdOverlay>();
  if (overlay && overlay->showing()) {
    f.kind = Kind::Ad;
    fingers_.push_back(f);
    return;
  }
  const HudLayout hud = layout();
  const HudNode* node = hud.hit(point);
  if (!node) {
    f.kind = Kind::World;
    // One finger at a time drives the world pointer. A second is tracked but does not take over,
    // even when the first lifts.
    if (!pointerFinger_) {
      pointerFinger_ = id;
      engine_.system<engine::PointerSystem>().press(point);
    }
    fingers_.push_back(f);
    return;
  }
  f.role = node->role;
  f.control.reset(node->object);
  // The rectangle is kept as it was at touch down, so a held stick is measured from there even if
  // the HUD moves.
  f.rect = node->rect;
  f.button.reset(HudLayout::buttonOf(*node, hud));
  switch (node->role) {
    case ControlRole::MoveStick:
      f.kind = Kind::Stick;
      break;
    case ControlRole::LookStick:
      f.kind = Kind::LookStick;
      break;
    case ControlRole::LookPad:
      f.kind = Kind::Pad;
      break;
    case ControlRole::Run:
    case ControlRole::SteerLeft:
    case ControlRole::SteerRight:
    case ControlRole::Throttle:
    case ControlRole::Brake:
      f.kind = Kind::Hold;
      break;
    case ControlRole::None:
      // A drawn panel without a button keeps the finger to itself, so it does not reach the world
      // behind.
      f.kind = f.button ? Kind::Tap : Kind::Swallowed;
      break;
  }
  // Held controls work only where their button would; a switched-off
  // pedal does nothing.
  if (f.kind == Kind::Hold && f.button && !f.button->pressable()) f.kind = Kind::Swallowed;
  fingers_.push_back(f);
}

void TouchControls::fingerMove(int64_t id, glm::vec2 point) {
  Finger* f = find(id);
  if (!f) return;
  // Turns add up until beforeUpdate() takes them, so moves of 3 and 4 units in one frame count as
  // 7. The stored point may change only afterwards, as the step is measured from it.
  if (f->kind == Kind::Pad && live(*f)) pendingLook_ += (point - f->point) * kPadDegreesPerUnit;
  if (f->kind == Kind::World && pointerFinger_ == id)
    engine_.system<engine::PointerSystem>().moveTo(point);
  f->point = point;
}

void TouchControls::fingerUp(int64_t id, glm::vec2 point) {
  auto it =
      std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; });
  if (it == fingers_.end()) return;
  // The lift may come at a new place, so it first counts as a last move.
  fingerMove(id, point);
  // Copied because the erase below ends the stored finger.
  const Finger f = *it;
  fingers_.erase(it);
  const bool held = f.kind == Kind::Stick || f.kind == Kind::LookStick || f.kind == Kind::Hold;
  // A stick or held control that went down and up between two updates has not been read yet; it is
  // kept so that beforeUpdate() sees it once.
  if (held && !f.read) lifted_.push_back(f);
  if (f.kind == Kind::World && pointerFinger_ == id) {
    pointerFinger_.reset();
    engine_.system<engine::PointerSystem>().release(point);
    return;
  }
  if (f.kind == Kind::Ad) {
    if (auto* overlay = engine_.service<AdOverlay>())
      overlay->tap(point, engine_.system<engine::PointerSystem>().screenSize());
    return;
  }
  // A click needs the finger to lift over the button it went down on.
  engine::Button* b = f.button.get();
  if (!b) return;
  // The HUD is laid out again, so the button is judged by where it is at the lift. Comparing
  // buttons and not nodes lets a finger go down on the icon and lift over the label of the same
  // button.
  const HudLayout hud = layout();
  const HudNode* node = hud.hit(point);
  if (node && HudLayout::buttonOf(*node, hud) == b) b->press();
}

// Drops the fingers without a click or an ad tap; only the world pointer is told, at its finger's
// last point.
void TouchControls::releaseAll() {
  if (pointerFinger_) {
    const Finger* f = find(*pointerFinger_);
    engine_.system<engine::PointerSystem>().release(f ? f->point : glm::vec2(0.0f));
    pointerFinger_.reset();
  }
  fingers_.clear();
  lifted_.clear();
  keys_ = {};
  keysSinceStep_ = {};
}

void TouchControls::beforeUpdate() {
  glm::vec2 move{0.0f};
  bool stick = false;
  // Both sets count for this update, and the second is emptied at once so that it counts for one
  // only.
  const engine::KeyAxes keys = keys_ | keysSinceStep_;
  keysSinceStep_ = {};
  bool run = keys.run;
  glm::vec2 look = pendingLook_;
  pendingLook_ = glm::vec2(0.0f);
  const float dt = static_cast<float>(engine_.time().unscaledDeltaTime);
  // Marked before the visit, so a finger lifted after this update is not counted again through
  // lifted_.
  for (Finger& f : fingers_) f.read = true;
  auto eachHeld = [this](auto&& visit) {
    for (const Finger& f : fingers_) visit(f);
    for (const Finger& f : lifted_) visit(f);
  };
  eachHeld([&](const Finger& f) {
    if (!live(f)) return;
    switch (f.kind) {
      case Kind::Stick:
        // Assigning discards steering gathered from earlier fingers, and `stick` blocks that of
        // later ones and the keys, so a stick wins in whatever order the fingers went down.
        move = stickAxesAt(f.rect, f.point);
        stick = true;
        break;
      case Kind::LookStick:
        // A stick turns by time, in unscaled seconds, so slowing the game does not slow the look.
        // A pad's turn is a distance and needs no time step.
        look += stickAxesAt(f.rect, f.point) * kLookStickDegreesPerSecond * dt;
        break;
      case Kind::Hold:
        if (f.role == ControlRole::Run) run = true;
        if (!stick && f.role == ControlRole::SteerLeft) move.x -= 1.0f;
        if (!stick && f.role == ControlRole::SteerRight) move.x += 1.0f;
        if (!stick && f.role == ControlRole::Throttle) move.y += 1.0f;
        if (!stick && f.role == ControlRole::Brake) move.y -= 1.0f;
        break;
      default:
        break;
    }
  });
  lifted_.clear();
  if (!stick) {
    move.x += (keys.right ? 1.0f : 0.0f) - (keys.left ? 1.0f : 0.0f);
    move.y += (keys.forward ? 1.0f : 0.0f) - (keys.back ? 1.0f : 0.0f);
    // A steer control and the key for the same direction add up to 2 and are brought back to 1.
    // The axes are clamped separately, so forward with right stays (1, 1).
    move = glm::clamp(move, glm::vec2(-1.0f), glm::vec2(1.0f));
  }
  engine::PlayerInput& input = engine_.system<engine::PlayerInput>();
  // Written only on a change, so a move set by other code stands until the fingers or keys change
  // theirs.
  if (move != lastMove_) {
    input.setMove(move);
    lastMove_ = move;
  }
  if (run != lastRun_) {
    input.run = run;
    lastRun_ = run;
  }
  if (look != glm::vec2(0.0f)) input.addLook(look);
}

// An empty result means no live finger is on the stick; a finger resting in the dead zone gives
// zero axes instead.
std::optional<glm::vec2> TouchControls::stickAxes(const engine::SceneObject& stick) const {
  for (const Finger& f : fingers_)
    if ((f.kind == Kind::Stick || f.kind == Kind::LookStick) && f.control.get() == &stick &&
        live(f))
      return stickAxesAt(f.rect, f.point);
  return std::nullopt;
}

// Does not ask live(), so a control that was shut off under its finger still reads as held until
// the lift.
bool TouchControls::held(const engine::SceneObject& control) const {
  for (const Finger& f : fingers_)
    if (f.control.get() == &control && f.kind != Kind::Swallowed) return true;
  return false;
}

nlohmann::json TouchControls::state() const {
  nlohmann::json fingers = nlohmann::json::array();
  for (const Finger& f : fingers_) {
    engine::SceneObject* c = f.control.get();
    fingers.push_back({{"id", f.id},
                       {"on", c ? nlohmann::json(c->path()) : nlohmann::json(nullptr)},
                       {"at", {f.point.x, f.point.y}}});
  }
  return {{"fingers", fingers}};
}

// ---- input script -----------------------------------------------------------

namespace {

// "touch X Y" taps the screen at X Y (canvas units from the bottom left) as
// a finger would; "touch down|move|up X Y" holds, drags and lifts one.
engine::InputScript::Action makeTouch(const std::vector<std::string>& args, std::string& error) {
  // Two arguments are a tap with X at index 0; three begin with the verb, which moves X to index
  // 1.
  std::string what = "tap";
  size_t first = 0;
  if (args.size() == 3) {
    what = args[0];
    first = 1;
    if (what != "down" && what != "move" && what != "up") {
      error = "takes X Y, or down|move|up X Y";
      return {};
    }
  } else if (args.size() != 2) {
    error = "takes X Y, or down|move|up X Y";
    return {};
  }
  glm::vec2 p;
  for (size_t i = 0; i < 2; ++i) {
    engine::Value v;
    if (!engine::parseArgText(engine::ArgKind::Float, args[first + i], v, error)) return {};
    p[static_cast<glm::length_t>(i)] = std::get<float>(v);
  }
  return [what, p](engine::Engine& e) {
    auto& touch = e.system<TouchControls>();
    // A tap goes down and up in one call, so a button clicks at once and a stick reaches the next
    // update through lifted_. The fixed id means a second "down" lifts the first.
    if (what == "tap" || what == "down") touch.fingerDown(kScriptFinger, p);
    if (what == "move") touch.fingerMove(kScriptFinger, p);
    if (what == "tap" || what == "up") touch.fingerUp(kScriptFinger, p);
  };
}

[[maybe_unused]] const bool kTouchVerb = [] {
  engine::InputScript::registerCommand(
      "touch", makeTouch, "[down|move|up] X Y  a finger on the screen, in canvas units");
  return true;
}();

}  // namespace

}  // namespace ORV
