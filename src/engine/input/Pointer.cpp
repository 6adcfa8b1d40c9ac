/*
 * Turns pointer positions into press, drag and release events on scene objects. press() casts a
 * ray from the main camera and remembers the object it hits; that object stays the target until
 * the release, wherever the pointer goes. moveTo() only stores the position, and beforeUpdate()
 * sends the drag once per frame. The script verbs at the end drive the same three methods, so
 * scripted input takes the same path as calls from elsewhere.
 */
#include "engine/input/Pointer.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Binding.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Collider.h"

namespace engine {

namespace {
constexpr float kPickDistance = 10000.0f;

nlohmann::json vec2Json(glm::vec2 v) {
  return nlohmann::json::array({v.x, v.y});
}
}  // namespace

void PointerSystem::setScreenSize(glm::vec2 size) {
  // A size that is zero, negative or not finite is ignored and the previous one stays, which keeps
  // the aspect division in beforeUpdate() valid.
  if (size.x > 0.0f && size.y > 0.0f && std::isfinite(size.x) && std::isfinite(size.y)) {
    screenSize_ = size;
    screenSet_ = true;
  }
}

std::optional<CameraView> PointerSystem::mainCameraView() const {
  const Camera* camera = Camera::main();
  if (!camera) return std::nullopt;
  return CameraView::of(*camera, screenSize_);
}

std::optional<RaycastHit> PointerSystem::pick(glm::vec2 screen) const {
  auto view = mainCameraView();
  if (!view) return std::nullopt;
  glm::vec3 origin, direction;
  screenRay(*view, screen, origin, direction);
  return engine_.system<PhysicsSystem>().raycast(origin, direction, kPickDistance, false);
}

PointerEvent PointerSystem::event() const {
  PointerEvent e;
  e.position = position_;
  e.pressPosition = pressPosition_;
  // Measured from the last event sent, not the last move: moves to 105 and then 110 after an event
  // at 100 give one delta of 10.
  e.delta = position_ - lastSent_;
  e.object = target_.get();
  e.collider = collider_.get();
  e.worldPoint = worldPoint_;
  return e;
}

void PointerSystem::dispatch(Hook hook, const PointerEvent& e) {
  SceneObject* object = target_.get();
  // Returning here leaves lastSent_ as it was, so if the object becomes active again during the
  // press, its next delta covers all the movement in between.
  if (!object || object->destroying() || !object->activeInHierarchy()) return;
  // A handler may add or remove components; walk a snapshot of live ones.
  std::vector<Ref<Component>> components;
  for (auto& c : object->components()) components.emplace_back(c.get());
  for (auto& ref : components) {
    Component* c = ref.get();
    // Checked again right before each call, because a handler that ran earlier in this loop may
    // have destroyed or disabled this component.
    if (!c || !c->isActiveAndEnabled()) continue;
    switch (hook) {
      case Hook::Down:
        engine_.guard(c, "onPointerDown", [c, &e] { c->onPointerDown(e); });
        break;
      case Hook::Drag:
        engine_.guard(c, "onPointerDrag", [c, &e] { c->onPointerDrag(e); });
        break;
      case Hook::Up:
        engine_.guard(c, "onPointerUp", [c, &e] { c->onPointerUp(e); });
        break;
    }
  }
  lastSent_ = position_;
}

void PointerSystem::press(glm::vec2 screen) {
  // A press without a release (a lost touch) ends the old one first.
  if (pressed_) release(position_);
  // Setting all three together makes the delta of the down event zero.
  position_ = pressPosition_ = lastSent_ = screen;
  pressed_ = true;
  pressFrame_ = engine_.time().frame;
  // A press that hits nothing still counts as pressed but has no target, so neither drag nor up
  // reaches any object.
  target_.reset();
  collider_.reset();
  if (auto hit = pick(screen)) {
    target_.reset(hit->object);
    collider_.reset(hit->collider);
    worldPoint_ = hit->point;
    dispatch(Hook::Down, event());
  }
}

void PointerSystem::moveTo(glm::vec2 screen) {
  position_ = screen;
}

void PointerSystem::release(glm::vec2 screen) {
  position_ = screen;
  // A release without a press only moves the pointer.
  if (!pressed_) return;
  // Cleared before the event goes out, so handlers already see isPressed() as false, while the
  // target is kept until they have run.
  pressed_ = false;
  dispatch(Hook::Up, event());
  target_.reset();
  collider_.reset();
}

void PointerSystem::beforeUpdate() {
  // The camera keeps its own aspect until a valid screen size has been set.
  if (Camera* camera = Camera::main(); camera && screenSet_)
    camera->aspect = screenSize_.x / screenSize_.y;
  // Drags follow the frame of the press, once per frame while held.
  if (!pressed_ || !target_ || engine_.time().frame == pressFrame_) return;
  dispatch(Hook::Drag, event());
}

nlohmann::json PointerSystem::state() const {
  // Stays "none" if the mode has no entry in the name table.
  const char* lock = "none";
  for (auto& [mode, name] : EnumNames<CursorLockMode>::values)
    if (mode == cursorLock_) lock = name;
  return {{"position", vec2Json(position_)},
          {"pressed", pressed_},
          {"pressedObject", target_ ? nlohmann::json(target_->path()) : nlohmann::json(nullptr)},
          {"cursorVisible", cursorVisible_},
          {"cursorLock", lock}};
}

// ---- input script verbs -----------------------------------------------------

namespace {

// A running action has no error string to fill, so it fails by throwing. For lines queued in the
// recorder, InputRecorder::beforeUpdate() catches this and logs a warning.
[[noreturn]] void miss(const std::string& message) {
  throw std::runtime_error(message);
}

bool parseCoordinate(const std::string& text, float& out, std::string& error) {
  Value v;
  if (!parseArgText(ArgKind::Float, text, v, error)) return false;
  out = std::get<float>(v);
  return true;
}

// "pointer tap PATH": a press and release on the screen point where the main
// camera sees the object, as a finger would make them.
InputScript::Action tapObject(const std::string& path) {
  // The path is looked up when the line runs, not when it is parsed, so a script can name an
  // object that appears later.
  return [path](Engine& engine) {
    std::string err;
    SceneObject* o = asSceneObject(findByPath(engine, path, err));
    if (!o) miss("pointer tap: " + (err.empty() ? path + " is not a scene object" : err));
    auto& pointer = engine.system<PointerSystem>();
    auto view = pointer.mainCameraView();
    if (!view) miss("pointer tap " + path + ": no main camera");
    const glm::vec3 s = worldToScreen(*view, o->position());
    // A point behind the camera has no usable place on the screen, so the tap fails instead of
    // pressing somewhere unrelated.
    if (s.z <= 0.0f) miss("pointer tap " + path + ": the object is behind the main camera");
    // Both happen in the same frame, so there is a down and an up but no drag. The press picks by
    // ray as usual: a nearer collider in front of the object takes the tap.
    pointer.press(glm::vec2(s));
    pointer.release(glm::vec2(s));
  };
}

// "pointer down|drag|up X Y", in screen pixels from the bottom left, or
// "pointer tap PATH".
InputScript::Action makePointer(const std::vector<std::string>& args, std::string& error) {
  const char* usage = "takes down|drag|up X Y, or tap PATH";
  // Checked first because tap takes two words and the other forms take three.
  if (args.size() == 2 && args[0] == "tap") return tapObject(args[1]);
  if (args.size() != 3 || (args[0] != "down" && args[0] != "drag" && args[0] != "up")) {
    error = usage;
    return {};
  }
  glm::vec2 p;
  if (!parseCoordinate(args[1], p.x, error) || !parseCoordinate(args[2], p.y, error)) return {};
  const std::string what = args[0];
  // The verb and the point are copied into the action, which runs after the argument list may be
  // gone.
  return [what, p](Engine& engine) {
    auto& pointer = engine.system<PointerSystem>();
    // Down and up send their events at once, while drag only stores the point and leaves the event
    // to the next beforeUpdate().
    if (what == "down")
      pointer.press(p);
    else if (what == "drag")
      pointer.moveTo(p);
    else
      pointer.release(p);
  };
}

[[maybe_unused]] const bool kPointerVerbs = [] {
  // The name registered here is the first word of the line; makePointer gets the words after it.
  InputScript::registerCommand("pointer", makePointer,
                               "down|drag|up X Y | tap PATH  the mouse pointer, in screen pixels");
  return true;
}();

}  // namespace

}  // namespace engine
