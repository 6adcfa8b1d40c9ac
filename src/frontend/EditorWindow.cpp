#include "frontend/EditorWindow.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>

#include "editor/Picking.h"
#include "editor/SceneText.h"
#include "engine/Binding.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/input/ScreenSpace.h"
#include "engine/render/SceneDraw.h"
#include "frontend/EditorBeats.h"
#include "frontend/EditorPanels.h"
#include "hud/HudLayout.h"

namespace orv::frontend {

namespace {

using Json = nlohmann::json;

// The one editor of the window, for the input script's `editor` lines.
EditorWindow* g_editor = nullptr;

const bool kRegistered = [] {
  engine::InputScript::registerCommand(
      "editor",
      [](const std::vector<std::string>& args, std::string& error) -> engine::InputScript::Action {
        // Each verb and the words it takes.
        static const std::pair<const char*, size_t> verbs[] = {
            {"open", 1},   {"close", 1},  {"click", 3}, {"tap", 3},  {"drag", 5},     {"set", 4},
            {"object", 3}, {"save", 1},   {"undo", 1},  {"redo", 1}, {"copy", 3},     {"select", 2},
            {"view", 2},   {"review", 2}, {"beat", 2},  {"back", 1}, {"component", 3}};
        const auto verb = std::find_if(std::begin(verbs), std::end(verbs), [&](const auto& v) {
          return !args.empty() && args[0] == v.first;
        });
        // "component remove TYPE" may name which of its type, from 1.
        const bool which = args.size() == 4 && args[0] == "component" && args[1] == "remove";
        if (verb == std::end(verbs) || (args.size() != verb->second && !which)) {
          error =
              "takes open, close, click X Y, tap X Y, drag X0 Y0 X1 Y1, set TYPE FIELD VALUE, "
              "object KEY "
              "VALUE, save, "
              "undo, redo, copy TYPE FIELD, select PATH, view game|free|through, review FILE, "
              "beat N, back, component add TYPE or component remove TYPE [INDEX] (quote a value "
              "that "
              "holds spaces)";
          return {};
        }
        std::string line;
        for (const std::string& a : args) {
          // Each word quoted, so that the panels split them back as written.
          line += (line.empty() ? "" : " ") + Json(a).dump();
        }
        return [line](engine::Engine&) {
          if (!g_editor) throw std::runtime_error("editor: only in the window");
          g_editor->queue(line);
        };
      },
      "open|close|click X Y|tap X Y|drag X0 Y0 X1 Y1|set TYPE FIELD VALUE|object KEY "
      "VALUE|save|undo|redo|copy TYPE "
      "FIELD|select PATH|view game|free|through|review FILE|beat N|back|component add TYPE|"
      "component remove TYPE [INDEX]  "
      "drives the editor of the window as its panels would");
  return true;
}();

ImVec2 iv(glm::vec2 v) {
  return {v.x, v.y};
}

glm::quat flyRotation(float yaw, float pitch) {
  return glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(pitch, glm::vec3(1, 0, 0));
}

bool contains(const std::string& name, const char* search) {
  std::string a = name, b = search;
  for (auto* s : {&a, &b})
    for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return a.find(b) != std::string::npos;
}

engine::VirtualCamera* virtualCameraOf(engine::SceneObject* o) {
  return o ? o->getComponent<engine::VirtualCamera>() : nullptr;
}

}  // namespace

EditorWindow::EditorWindow(engine::Engine& engine, std::shared_ptr<editor::BeatReview> beats)
    : engine_(engine),
      beats_(std::make_unique<EditorBeats>(
          std::move(beats), [this](const std::string& text, bool bad) { report(text, bad); },
          panels_)) {
  (void)kRegistered;
  g_editor = this;
}

editor::HeldBeat* EditorWindow::shownBeat() const {
  return open_ ? beats_->shown() : nullptr;
}

void EditorWindow::drawBeatMarks(const ORV::HudScreen& screen, const engine::SceneFrame& frame,
                                 const engine::Camera* camera, const ORV::HudLayout& layout) const {
  beats_->drawMarks(screen, frame, camera, layout, toolbarBottom_);
}

void EditorWindow::afterStep() {}

EditorWindow::~EditorWindow() {
  if (g_editor == this) g_editor = nullptr;
}

void EditorWindow::toggle() {
  open_ = !open_;
  // Closed, the editor shows the game again.
  if (!open_) beats_->command({"back"});
  if (open_ && !session_) session_ = std::make_unique<editor::EditSession>(engine_);
  engine_.log().info(open_ ? "editor: open" : "editor: closed");
}

void EditorWindow::tabRect(const ORV::HudScreen& screen, glm::vec2& lo, glm::vec2& hi) {
  // Beside the debug overlay's tab at the middle of the bottom edge.
  const glm::vec2 size = glm::vec2(120, 44) * screen.scale;
  lo = {screen.pixels.x * 0.5f + size.x * 0.5f + 8 * screen.scale, screen.pixels.y - size.y};
  hi = lo + size;
}

bool EditorWindow::handleEvent(const SDL_Event& ev, const ORV::HudScreen& screen,
                               glm::vec2 toPixels, const engine::SceneFrame& frame,
                               const engine::Camera* camera) {
  ImGuiIO& io = ImGui::GetIO();
  toPixels_ = toPixels;
  if (!keysMapped_) {
    // Text fields read these keys by the window's scancodes.
    keysMapped_ = true;
    const std::pair<ImGuiKey, SDL_Scancode> keys[] = {
        {ImGuiKey_Tab, SDL_SCANCODE_TAB},
        {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
        {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},
        {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
        {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},
        {ImGuiKey_Home, SDL_SCANCODE_HOME},
        {ImGuiKey_End, SDL_SCANCODE_END},
        {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
        {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
        {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
        {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},
        {ImGuiKey_A, SDL_SCANCODE_A},
        {ImGuiKey_C, SDL_SCANCODE_C},
        {ImGuiKey_V, SDL_SCANCODE_V},
        {ImGuiKey_X, SDL_SCANCODE_X},
        {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER}};
    for (auto [key, code] : keys) io.KeyMap[key] = code;
    io.SetClipboardTextFn = [](void*, const char* text) { SDL_SetClipboardText(text); };
    io.GetClipboardTextFn = [](void*) -> const char* {
      static std::string kept;
      char* text = SDL_GetClipboardText();
      kept = text ? text : "";
      SDL_free(text);
      return kept.c_str();
    };
  }
  auto onTab = [&](glm::vec2 pixel) {
#ifdef NDEBUG
    (void)pixel;
    return false;
#else
    glm::vec2 lo, hi;
    tabRect(screen, lo, hi);
    return pixel.x >= lo.x && pixel.y >= lo.y && pixel.x <= hi.x && pixel.y <= hi.y;
#endif
  };
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = ev.type == SDL_KEYDOWN;
      if (down && ev.key.keysym.sym == SDLK_F4 && !ev.key.repeat) {
        toggle();
        return true;
      }
      if (!open_) return false;
      if (ev.key.keysym.scancode < 512) io.KeysDown[ev.key.keysym.scancode] = down;
      const SDL_Keymod mod = SDL_GetModState();
      io.KeyCtrl = (mod & KMOD_CTRL) != 0;
      io.KeyShift = (mod & KMOD_SHIFT) != 0;
      io.KeyAlt = (mod & KMOD_ALT) != 0;
      if (down && io.KeyCtrl && !io.WantTextInput) {
        std::string why;
        if (ev.key.keysym.sym == SDLK_z && !session_->undo(why) && !why.empty()) report(why, true);
        if (ev.key.keysym.sym == SDLK_y && !session_->redo(why) && !why.empty()) report(why, true);
        if (ev.key.keysym.sym == SDLK_s) save();
      }
      return io.WantCaptureKeyboard;
    }
    case SDL_TEXTINPUT:
      if (!open_ || !io.WantTextInput) return false;
      io.AddInputCharactersUTF8(ev.text.text);
      return true;
    case SDL_MOUSEBUTTONDOWN: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) return open_;
      const glm::vec2 pixel = glm::vec2(ev.button.x, ev.button.y) * toPixels;
      if (ev.button.button == SDL_BUTTON_LEFT && onTab(pixel)) {
        toggle();
        return true;
      }
      if (!open_) return false;
      io.MousePos = iv(pixel);
      if (panels_.take(pixel)) {
        if (ev.button.button <= 3) pressPanels(ev.button.button - 1);
      } else if (ev.button.button == SDL_BUTTON_LEFT) {
        // A beat's shot is the review's engine's: no gizmo on it, and a
        // pick there says so.
        if (!beats_->shown() && pickingFor_.empty() && grabGizmo(pixel, screen, camera))
          return true;
        pickAt(pixel, screen, frame, camera);
      } else if (ev.button.button == SDL_BUTTON_RIGHT) {
        dragging_ = true;
        dragFrom_ = pixel;
      }
      return true;
    }
    case SDL_MOUSEBUTTONUP:
      if (!open_) return false;
      // A finger's own lift lets the panels go.
      if (ev.button.which == SDL_TOUCH_MOUSEID) return true;
      if (ev.button.button <= 3) releasePanels(ev.button.button - 1);
      dragging_ = false;
      grab_.on = false;
      return true;
    case SDL_MOUSEMOTION: {
      if (!open_) return false;
      const glm::vec2 pixel = glm::vec2(ev.motion.x, ev.motion.y) * toPixels;
      io.MousePos = iv(pixel);
      if (dragging_ && freeCamera_) {
        yaw_ -= (pixel.x - dragFrom_.x) * 0.005f;
        pitch_ = std::clamp(pitch_ + (pixel.y - dragFrom_.y) * 0.005f, -1.5f, 1.5f);
      }
      dragFrom_ = pixel;
      if (grab_.on) dragGizmo(pixel, screen, camera);
      return true;
    }
    case SDL_MOUSEWHEEL:
      if (!open_) return false;
      if (panels_.take({io.MousePos.x, io.MousePos.y}))
        io.MouseWheel += static_cast<float>(ev.wheel.y);
      else if (freeCamera_)
        eye_ += flyRotation(yaw_, pitch_) * glm::vec3(0, 0, 1) * static_cast<float>(ev.wheel.y);
      return true;
    case SDL_FINGERDOWN: {
      const glm::vec2 pixel = glm::vec2(ev.tfinger.x, ev.tfinger.y) * screen.pixels;
      if (onTab(pixel)) {
        toggle();
        return true;
      }
      if (!open_) return false;
      if (panels_.take(pixel)) {
        // One finger at a time works the panels, as one mouse would.
        if (!panelFinger_) {
          panelFinger_ = ev.tfinger.fingerId;
          io.MousePos = iv(pixel);
          pressPanels(0);
        }
      } else {
        pickAt(pixel, screen, frame, camera);
      }
      return true;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      if (panelFinger_ == ev.tfinger.fingerId) {
        io.MousePos = iv(glm::vec2(ev.tfinger.x, ev.tfinger.y) * screen.pixels);
        if (ev.type == SDL_FINGERUP) {
          releasePanels(0);
          panelFinger_.reset();
        }
        // Lifted after the editor closed, it is still not the game's.
        return true;
      }
      return open_;
    default:
      return false;
  }
}

void EditorWindow::pressPanels(int button) {
  ImGui::GetIO().MouseDown[button] = true;
  pressedSinceDraw_ |= 1u << button;
}

void EditorWindow::releasePanels(int button) {
  // Pressed since the panels last drew: they see it down for a frame first.
  const unsigned bit = 1u << button;
  if (pressedSinceDraw_ & bit)
    releaseAfterDraw_ |= bit;
  else
    ImGui::GetIO().MouseDown[button] = false;
}

void EditorWindow::sendClick(glm::vec2 pixel, bool finger, const ORV::HudScreen& screen) const {
  SDL_Event down{}, up{};
  if (finger) {
    // A finger of its own, on the window's drawable as a share of it.
    const glm::vec2 at = pixel / glm::max(screen.pixels, glm::vec2(1.0f));
    down.type = SDL_FINGERDOWN;
    down.tfinger.fingerId = 0x45444954;
    down.tfinger.x = at.x;
    down.tfinger.y = at.y;
    down.tfinger.pressure = 1;
    up = down;
    up.type = SDL_FINGERUP;
  } else {
    // Pressed and let go where it stands, with no motion before it.
    const glm::vec2 at = pixel / glm::max(toPixels_, glm::vec2(1e-3f));
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.state = SDL_PRESSED;
    down.button.clicks = 1;
    down.button.x = static_cast<Sint32>(std::lround(at.x));
    down.button.y = static_cast<Sint32>(std::lround(at.y));
    up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.state = SDL_RELEASED;
  }
  down.common.timestamp = up.common.timestamp = SDL_GetTicks();
  SDL_PushEvent(&down);
  SDL_PushEvent(&up);
}

int EditorWindow::steps(int due) {
  if (!open_) return due;
  if (paused_) {
    const int n = stepsOwed_;
    stepsOwed_ = 0;
    return n;
  }
  owed_ += due * static_cast<double>(speed_);
  const int n = static_cast<int>(std::floor(owed_));
  owed_ -= n;
  return n;
}

bool EditorWindow::placeView(engine::Camera* camera) {
  if (!open_ || !camera || beats_->shown()) return false;
  if (freeCamera_) {
    camera->setDrawnPose(eye_, flyRotation(yaw_, pitch_));
    return true;
  }
  engine::SceneObject* through = viewThrough_ && session_ ? session_->selected() : nullptr;
  engine::VirtualCamera* shot = virtualCameraOf(through);
  if (!shot) return false;
  // The shot as it stands this frame (following, aiming), in its own lens;
  // the game's lens is put back once the frame is drawn.
  const engine::CameraState state = shot->state();
  camera->setDrawnPose(state.position, state.rotation);
  lent_ = {true, camera->fieldOfView, camera->nearClipPlane, camera->farClipPlane};
  camera->fieldOfView = state.lens.fieldOfView;
  camera->nearClipPlane = state.lens.nearClipPlane;
  camera->farClipPlane = state.lens.farClipPlane;
  return true;
}

void EditorWindow::afterDraw(engine::Camera* camera) {
  if (!lent_.on || !camera) return;
  camera->fieldOfView = lent_.fieldOfView;
  camera->nearClipPlane = lent_.nearClipPlane;
  camera->farClipPlane = lent_.farClipPlane;
  lent_.on = false;
}

bool EditorWindow::viewOf(const engine::Camera* camera, const ORV::HudScreen& screen,
                          engine::CameraView& view) const {
  if (!camera) return false;
  view.fieldOfView = camera->fieldOfView;
  view.nearClipPlane = camera->nearClipPlane;
  view.farClipPlane = camera->farClipPlane;
  view.aspect = screen.pixels.y > 0 ? screen.pixels.x / screen.pixels.y : 1.0f;
  view.screenSize = screen.pixels;
  engine::SceneObject* through = viewThrough_ && session_ ? session_->selected() : nullptr;
  if (freeCamera_) {
    view.view = engine::viewFromPose(eye_, flyRotation(yaw_, pitch_));
  } else if (engine::VirtualCamera* shot = virtualCameraOf(through)) {
    const engine::CameraState state = shot->state();
    view.view = engine::viewFromPose(state.position, state.rotation);
    view.fieldOfView = state.lens.fieldOfView;
    view.nearClipPlane = state.lens.nearClipPlane;
    view.farClipPlane = state.lens.farClipPlane;
  } else {
    view.view = camera->viewMatrix();
  }
  return true;
}

void EditorWindow::pickAt(glm::vec2 pixel, const ORV::HudScreen& screen,
                          const engine::SceneFrame& frame, const engine::Camera* camera) {
  if (beats_->shown())
    return report("a beat's shot is not the game's: back to the game to pick", true);
  engine::CameraView view;
  if (!viewOf(camera, screen, view)) return report("no camera", true);
  glm::vec3 origin, direction;
  engine::screenRay(view, {pixel.x, screen.pixels.y - pixel.y}, origin, direction);
  const engine::SceneObject* hit = editor::pick(frame.items, origin, direction);
  if (!pickingFor_.empty()) {
    // A reference chosen by picking: the field takes the picked object's path.
    const std::string type = pickingType_, field = pickingFor_;
    const int call = pickingCall_;
    pickingFor_.clear();
    pickingCall_ = -1;
    engine::SceneObject* sel = session_->selected();
    engine::Component* c = sel ? sel->findComponent(type) : nullptr;
    if (!hit || !c) return report("nothing picked for " + field, true);
    if (call < 0) return apply(*c, field, hit->path());
    // A scene event's call: its target.
    Json calls = session_->fieldValue(*c, field);
    if (!calls.is_array() || static_cast<size_t>(call) >= calls.size())
      return report("the call picked for is gone", true);
    calls[static_cast<size_t>(call)] =
        retarget(*sel, calls[static_cast<size_t>(call)], hit->path());
    apply(*c, field, calls);
    return;
  }
  session_->select(const_cast<engine::SceneObject*>(hit));
  report(hit ? "selected " + hit->path() : "nothing there", false);
}

namespace {

// World directions of the handles: X, Y and Z.
const glm::vec3 kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// The distance from `p` to the segment a-b.
float toSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a;
  const float t =
      glm::dot(ab, ab) > 0 ? std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

}  // namespace

bool EditorWindow::gizmoOf(const engine::CameraView& view, const ORV::HudScreen& screen,
                           glm::vec2& centre, glm::vec2 ends[3], float& length) const {
  engine::SceneObject* sel = session_ ? session_->selected() : nullptr;
  if (!sel) return false;
  const glm::vec3 at = sel->position();
  const glm::vec3 eye = view.position();
  // As long on screen wherever the object stands.
  length = std::max(0.05f, glm::length(at - eye) * 0.15f);
  auto toWindow = [&](glm::vec3 world, glm::vec2& out) {
    const glm::vec3 s = engine::worldToScreen(view, world);
    out = {s.x, screen.pixels.y - s.y};
    return s.z > view.nearClipPlane;
  };
  if (!toWindow(at, centre)) return false;
  for (int i = 0; i < 3; ++i)
    if (!toWindow(at + kAxes[i] * length, ends[i])) return false;
  return true;
}

bool EditorWindow::grabGizmo(glm::vec2 pixel, const ORV::HudScreen& screen,
                             const engine::Camera* camera) {
  engine::CameraView view;
  glm::vec2 centre, ends[3];
  float length = 0;
  if (!viewOf(camera, screen, view) || !gizmoOf(view, screen, centre, ends, length)) return false;
  const float reach = 10.0f * std::max(1.0f, screen.scale);
  int axis = -1;
  float best = reach;
  for (int i = 0; i < 3; ++i)
    if (const float d = toSegment(pixel, centre, ends[i]);
        d < best && glm::length(pixel - centre) > reach) {
      best = d;
      axis = i;
    }
  if (axis < 0 && glm::length(pixel - centre) > reach) return false;
  engine::SceneObject* sel = session_->selected();
  grab_ = {true,
           axis,
           pixel,
           centre,
           axis >= 0 ? ends[axis] : centre,
           length,
           sel->position(),
           sel->localRotation(),
           sel->localScale()};
  return true;
}

void EditorWindow::dragGizmo(glm::vec2 pixel, const ORV::HudScreen& screen,
                             const engine::Camera* camera) {
  engine::SceneObject* sel = session_->selected();
  engine::CameraView view;
  if (!sel || !viewOf(camera, screen, view)) return;
  const glm::vec2 d = grab_.end - grab_.centre;
  const float along = glm::dot(d, d) > 1 ? glm::dot(pixel - grab_.from, d) / glm::dot(d, d) : 0.0f;
  std::string key;
  Json value;
  if (tool_ == Tool::Move) {
    glm::vec3 world = grab_.position;
    if (grab_.axis >= 0) {
      world += kAxes[grab_.axis] * grab_.length * along;
    } else {
      // The centre: over the ground plane, at the object's height.
      glm::vec3 o, dir, o0, dir0;
      engine::screenRay(view, {pixel.x, screen.pixels.y - pixel.y}, o, dir);
      engine::screenRay(view, {grab_.from.x, screen.pixels.y - grab_.from.y}, o0, dir0);
      if (std::fabs(dir.y) < 1e-4f || std::fabs(dir0.y) < 1e-4f) return;
      const float h = grab_.position.y;
      const glm::vec3 now = o + dir * ((h - o.y) / dir.y), then = o0 + dir0 * ((h - o0.y) / dir0.y);
      world += now - then;
    }
    glm::vec3 local = world;
    if (sel->parent())
      local = glm::vec3(glm::inverse(sel->parent()->localToWorld()) * glm::vec4(world, 1));
    key = "position";
    value = Json::array({local.x, local.y, local.z});
  } else if (tool_ == Tool::Turn) {
    const glm::vec3 axis = grab_.axis >= 0 ? kAxes[grab_.axis] : glm::vec3(0, 1, 0);
    const float angle = (pixel.x - grab_.from.x) * 0.01f;
    const glm::vec3 e = engine::toEulerDegrees(glm::angleAxis(angle, axis) * grab_.rotation);
    key = "rotation";
    value = Json::array({e.x, e.y, e.z});
  } else {
    glm::vec3 scale = grab_.scale;
    const float factor =
        std::max(0.01f, 1.0f + (grab_.axis >= 0 ? along : (pixel.x - grab_.from.x) * 0.01f));
    if (grab_.axis >= 0)
      scale[grab_.axis] *= factor;
    else
      scale *= factor;
    key = "scale";
    value = Json::array({scale.x, scale.y, scale.z});
  }
  std::string why;
  session_->setMerging(true);
  if (!session_->setObjectValue(*sel, key, value, why)) report(why, true);
  session_->setMerging(false);
}

void EditorWindow::report(const std::string& text, bool bad) {
  status_ = text;
  statusBad_ = bad;
  if (bad)
    engine_.log().warning("editor: " + text);
  else
    engine_.log().info("editor: " + text);
}

void EditorWindow::apply(engine::Component& c, const std::string& field, const Json& value) {
  fieldType_ = c.typeName();
  fieldName_ = field;
  std::string why;
  if (!session_->setField(c, field, value, why)) report(why, true);
}

void EditorWindow::save() {
  std::string why;
  if (!session_->unsaved()) return report("nothing to save", false);
  if (session_->save(why))
    report("saved", false);
  else
    report("not saved: " + why, true);
}

void EditorWindow::runCommands(const ORV::HudScreen& screen, const engine::Camera* camera) {
  while (!commands_.empty()) {
    std::vector<std::string> w;
    std::string error;
    engine::InputScript::splitWords(commands_.front(), w, error);
    commands_.pop_front();
    if (w.empty()) continue;
    if (w[0] == "open" || w[0] == "close") {
      if (open_ != (w[0] == "open")) toggle();
      continue;
    }
    if (!open_) toggle();
    engine::SceneObject* sel = session_->selected();
    std::string why;
    if ((w[0] == "click" || w[0] == "tap") && w.size() == 3) {
      const glm::vec2 canvas(std::strtof(w[1].c_str(), nullptr),
                             std::strtof(w[2].c_str(), nullptr));
      sendClick(screen.toWindow(canvas), w[0] == "tap", screen);
    } else if (w[0] == "drag" && w.size() == 5) {
      // A drag of the gizmo's handle under the first point to the second.
      auto point = [&](size_t i) {
        return screen.toWindow(
            glm::vec2(std::strtof(w[i].c_str(), nullptr), std::strtof(w[i + 1].c_str(), nullptr)));
      };
      if (!grabGizmo(point(1), screen, camera)) {
        report("drag: no handle of the gizmo there", true);
        continue;
      }
      dragGizmo(point(3), screen, camera);
      grab_.on = false;
    } else if ((w[0] == "set" && w.size() == 4) || (w[0] == "object" && w.size() == 3) ||
               (w[0] == "copy" && w.size() == 3)) {
      if (!sel) {
        report(w[0] + ": nothing selected", true);
        continue;
      }
      engine::FlatJson read;
      if (!engine::readScriptValue(w.back(), read, why)) {
        report(why, true);
        continue;
      }
      const Json value = read.root().toJson();
      if (w[0] == "object") {
        if (!session_->setObjectValue(*sel, w[1], value, why)) report(why, true);
        continue;
      }
      engine::Component* c = sel->findComponent(w[1]);
      if (!c) {
        report(sel->path() + " has no " + w[1], true);
      } else if (w[0] == "copy") {
        const std::string line = session_->inputLine(*c, w[2]);
        SDL_SetClipboardText(line.c_str());
        report("copied: " + line, false);
      } else {
        apply(*c, w[2], value);
      }
    } else if (w[0] == "select") {
      auto* o = dynamic_cast<engine::SceneObject*>(engine::findByPath(engine_, w[1], why));
      if (!o) {
        report("select: " + (why.empty() ? w[1] + " is not an object" : why), true);
        continue;
      }
      session_->select(o);
      report("selected " + o->path(), false);
    } else if (w[0] == "view") {
      freeCamera_ = w[1] == "free";
      flyStarted_ = false;
      viewThrough_ = w[1] == "through";
      if (viewThrough_ && !virtualCameraOf(sel))
        report("view: the selection is no virtual camera", true);
    } else if (w[0] == "component" && w.size() == 3 && w[1] == "add") {
      if (!sel) {
        report("component: nothing selected", true);
        continue;
      }
      addComponent(*sel, w[2]);
    } else if (w[0] == "component" && (w.size() == 3 || w.size() == 4) && w[1] == "remove") {
      if (!sel) {
        report("component: nothing selected", true);
        continue;
      }
      // The INDEXth of its type, from 1; the first when left out.
      const long n = w.size() == 4 ? std::strtol(w[3].c_str(), nullptr, 10) : 1;
      engine::Component* found = nullptr;
      long left = n;
      for (auto& c : sel->components())
        if (c->alive() && c->typeName() == w[2] && --left == 0) {
          found = c.get();
          break;
        }
      if (found)
        removeComponent(*found);
      else
        report(sel->path() + " has no " + w[2] + (w.size() == 4 ? " " + w[3] : ""), true);
    } else if (w[0] == "save") {
      save();
    } else if (w[0] == "undo" || w[0] == "redo") {
      const bool done = w[0] == "undo" ? session_->undo(why) : session_->redo(why);
      if (!done) report(why.empty() ? "nothing to " + w[0] : why, true);
    } else if (beats_->command(w)) {
      if (w[0] != "back") beatsOpen_ = true;
    } else {
      report("cannot do \"" + w[0] + "\"", true);
    }
  }
}

void EditorWindow::draw(const ORV::HudScreen& screen, const engine::SceneFrame& frame,
                        const engine::Camera* camera) {
  beats_->settle();
  panels_.clear();
  runCommands(screen, camera);
  if (!open_) {
#ifndef NDEBUG
    glm::vec2 lo, hi;
    tabRect(screen, lo, hi);
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    list.AddRectFilled(iv(lo), iv(hi), IM_COL32(0, 0, 0, 80), (hi.y - lo.y) * 0.3f,
                       ImDrawFlags_RoundCornersTop);
    const float px = (hi.y - lo.y) * 0.5f;
    const char* label = "F4 edit";
    const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(px, FLT_MAX, 0, label);
    list.AddText(ImGui::GetFont(), px,
                 ImVec2((lo.x + hi.x - size.x) * 0.5f, (lo.y + hi.y - size.y) * 0.5f),
                 IM_COL32(255, 255, 255, 160), label);
#endif
    return;
  }
  if (freeCamera_ && !flyStarted_ && camera) {
    // The free camera starts where the game's camera stands.
    flyStarted_ = true;
    eye_ = camera->position();
    const glm::vec3 f = camera->forward();
    yaw_ = std::atan2(f.x, f.z);
    pitch_ = -std::asin(std::clamp(f.y, -1.0f, 1.0f));
  }
  if (freeCamera_ && !ImGui::GetIO().WantCaptureKeyboard) {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    const glm::quat r = flyRotation(yaw_, pitch_);
    const float step = (keys[SDL_SCANCODE_LSHIFT] ? 20.0f : 6.0f) / 60.0f;
    glm::vec3 move(0.0f);
    if (keys[SDL_SCANCODE_W]) move.z += 1;
    if (keys[SDL_SCANCODE_S]) move.z -= 1;
    if (keys[SDL_SCANCODE_D]) move.x += 1;
    if (keys[SDL_SCANCODE_A]) move.x -= 1;
    if (keys[SDL_SCANCODE_E]) move.y += 1;
    if (keys[SDL_SCANCODE_Q]) move.y -= 1;
    eye_ += r * move * step;
  }
  // The HUD's font is large, for lettering across a phone; the panels read
  // at a desktop's size.
  fontScale_ = std::max(15.0f, 18.0f * screen.scale) / ImGui::GetIO().Fonts->Fonts[0]->FontSize;
  drawToolbar(screen);
  const float below = toolbarBottom_ + 6;
  if (beatsOpen_)
    beats_->drawPanel(screen, fontScale_, below);
  else
    drawHierarchy(screen);
  if (beats_->shown()) {
    beats_->drawDetails(screen, fontScale_, below);
  } else {
    drawInspector(screen);
    drawOutline(screen, frame, camera);
  }
  ImGuiIO& io = ImGui::GetIO();
  for (int b = 0; b < 3; ++b)
    if (releaseAfterDraw_ & (1u << b)) io.MouseDown[b] = false;
  pressedSinceDraw_ = releaseAfterDraw_ = 0;
}

void EditorWindow::drawToolbar(const ORV::HudScreen& screen) {
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.85f);
  ImGui::Begin("Editor", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  panels_.noteCurrent();
  ImGui::SetWindowFontScale(fontScale_);
  std::string why;
  // The groups after the first go on a line of their own where the window
  // is too narrow for them (a tablet's 4:3), by their widths as last drawn.
  int group = 0;
  float groupFrom = 0;
  auto nextGroup = [&] {
    if (group > 0) groupWidth_[group - 1] = ImGui::GetItemRectMax().x - groupFrom;
    ImGui::SameLine();
    const float bar = ImGui::CalcTextSize("|").x + 2 * ImGui::GetStyle().ItemSpacing.x;
    if (group < kToolGroups &&
        ImGui::GetCursorScreenPos().x + bar + groupWidth_[group] > screen.pixels.x - 8) {
      ImGui::NewLine();
    } else {
      ImGui::TextDisabled("|");
      ImGui::SameLine();
    }
    groupFrom = ImGui::GetCursorScreenPos().x;
    ++group;
  };
  // Closes on a phone too, where there is no F4.
  if (ImGui::Button("Close")) {
    toggle();
    ImGui::End();
    return;
  }
  ImGui::SameLine();
  if (ImGui::Button(session_->unsaved() ? "Save*" : "Save")) save();
  ImGui::SameLine();
  ImGui::BeginDisabled(!session_->canUndo());
  if (ImGui::Button("Undo") && !session_->undo(why)) report(why, true);
  ImGui::EndDisabled();
  if (session_->canUndo() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("Undo %s", session_->undoLabel().c_str());
  ImGui::SameLine();
  ImGui::BeginDisabled(!session_->canRedo());
  if (ImGui::Button("Redo") && !session_->redo(why)) report(why, true);
  ImGui::EndDisabled();
  ImGui::SameLine();
  engine::SceneObject* sel = session_->selected();
  engine::Component* fieldOwner =
      sel && !fieldType_.empty() ? sel->findComponent(fieldType_) : nullptr;
  ImGui::BeginDisabled(!fieldOwner);
  if (ImGui::Button("Copy as input line") && fieldOwner) {
    const std::string line = session_->inputLine(*fieldOwner, fieldName_);
    SDL_SetClipboardText(line.c_str());
    report("copied: " + line, false);
  }
  ImGui::EndDisabled();
  nextGroup();
  if (ImGui::Button(paused_ ? "Play" : "Pause")) paused_ = !paused_;
  ImGui::SameLine();
  ImGui::BeginDisabled(!paused_);
  if (ImGui::Button("Step")) ++stepsOwed_;
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::SetNextItemWidth(120 * screen.scale);
  ImGui::SliderFloat("speed", &speed_, 0.25f, 4.0f, "%.2fx", ImGuiSliderFlags_Logarithmic);
  nextGroup();
  for (auto [tool, label] : {std::pair{Tool::Move, "Move"}, std::pair{Tool::Turn, "Turn"},
                             std::pair{Tool::Scale, "Scale"}}) {
    if (tool != Tool::Move) ImGui::SameLine();
    if (ImGui::RadioButton(label, tool_ == tool)) tool_ = tool;
  }
  nextGroup();
  if (ImGui::Checkbox("Free camera", &freeCamera_) && freeCamera_) {
    flyStarted_ = false;
    viewThrough_ = false;
  }
  ImGui::SameLine();
  ImGui::BeginDisabled(!virtualCameraOf(sel));
  if (ImGui::Checkbox("View through", &viewThrough_) && viewThrough_) freeCamera_ = false;
  ImGui::EndDisabled();
  nextGroup();
  ImGui::Checkbox("Beats", &beatsOpen_);
  groupWidth_[group - 1] = ImGui::GetItemRectMax().x - groupFrom;
  if (!status_.empty()) {
    ImGui::TextColored(statusBad_ ? ImVec4(1, 0.45f, 0.4f, 1) : ImVec4(0.6f, 1, 0.6f, 1), "%s",
                       status_.c_str());
  }
  toolbarBottom_ = ImGui::GetWindowPos().y + ImGui::GetWindowHeight();
  ImGui::End();
}

void EditorWindow::drawHierarchy(const ORV::HudScreen& screen) {
  ImGui::SetNextWindowPos(ImVec2(8, toolbarBottom_ + 6), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(screen.pixels.x * 0.22f, screen.pixels.y * 0.6f),
                           ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.85f);
  ImGui::Begin("Scene", nullptr, ImGuiWindowFlags_NoSavedSettings);
  panels_.noteCurrent();
  ImGui::SetWindowFontScale(fontScale_);
  ImGui::SetNextItemWidth(-1);
  ImGui::InputTextWithHint("##search", "search by name", search_, sizeof search_);
  engine::SceneObject* sel = session_->selected();
  auto row = [&](auto& self, engine::SceneObject& o) -> void {
    if (o.destroying()) return;
    const bool inactive = !o.activeInHierarchy();
    if (search_[0]) {
      if (contains(o.name(), search_)) {
        if (inactive)
          ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        if (ImGui::Selectable(
                (o.path() + "##" + std::to_string(reinterpret_cast<uintptr_t>(&o))).c_str(),
                &o == sel))
          session_->select(&o);
        if (inactive) ImGui::PopStyleColor();
      }
      for (auto& c : o.children()) self(self, *c);
      return;
    }
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (&o == sel) flags |= ImGuiTreeNodeFlags_Selected;
    // The path to the selection opens, so a picked object shows in the tree.
    if (sel && sel != &o && sel->isDescendantOf(&o)) ImGui::SetNextItemOpen(true);
    if (inactive)
      ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    const bool open = ImGui::TreeNodeEx(&o, flags, "%s%s", o.name().c_str(),
                                        o.activeSelf() ? "" : "  (inactive)");
    if (inactive) ImGui::PopStyleColor();
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) session_->select(&o);
    if (&o == sel && ImGui::IsWindowAppearing()) ImGui::SetScrollHereY();
    if (!open) return;
    for (auto& c : o.children()) self(self, *c);
    ImGui::TreePop();
  };
  for (auto& scene : engine_.scenes()) {
    if (scene->roots().empty()) continue;
    ImGui::SetNextItemOpen(true, ImGuiCond_FirstUseEver);
    if (!ImGui::TreeNode(scene.get(), "%s", scene->name().c_str())) continue;
    for (auto& o : scene->roots()) row(row, *o);
    ImGui::TreePop();
  }
  ImGui::End();
}

void EditorWindow::drawInspector(const ORV::HudScreen& screen) {
  const float width = screen.pixels.x * 0.3f;
  ImGui::SetNextWindowPos(ImVec2(screen.pixels.x - width - 8, toolbarBottom_ + 6),
                          ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(width, screen.pixels.y - toolbarBottom_ - 60 * screen.scale),
                           ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.85f);
  ImGui::Begin("Inspector", nullptr, ImGuiWindowFlags_NoSavedSettings);
  panels_.noteCurrent();
  ImGui::SetWindowFontScale(fontScale_);
  engine::SceneObject* o = session_->selected();
  if (!o) {
    ImGui::TextWrapped("Click an object in the world, or in the scene list.");
    ImGui::End();
    return;
  }
  ImGui::TextUnformatted(o->path().c_str());
  ImGui::TextDisabled("tag %s", o->tag().c_str());
  std::string why;
  bool active = o->activeSelf();
  if (ImGui::Checkbox("active", &active) && !session_->setObjectValue(*o, "active", active, why))
    report(why, true);
  auto vector = [&](const char* key, glm::vec3 v, float speed) {
    float f[3] = {v.x, v.y, v.z};
    if (ImGui::DragFloat3(key, f, speed)) {
      session_->setMerging(true);
      if (!session_->setObjectValue(*o, key, Json::array({f[0], f[1], f[2]}), why))
        report(why, true);
      session_->setMerging(false);
    }
  };
  ImGui::SetNextItemWidth(ImGui::GetWindowWidth() * 0.45f);
  ImGui::InputText("##name", newName_, sizeof newName_);
  ImGui::SameLine();
  if (ImGui::Button("Add child")) {
    if (engine::SceneObject* added = session_->addObject(*o->scene(), o, newName_, why)) {
      session_->select(added);
      report("added " + added->path(), false);
      ImGui::End();
      return;
    }
    report(why, true);
  }
  vector("position", o->localPosition(), 0.05f);
  vector("rotation", engine::toEulerDegrees(o->localRotation()), 0.5f);
  vector("scale", o->localScale(), 0.02f);

  int id = 0;
  // Removed once the list is drawn: the removal may take it out at once.
  engine::Component* removed = nullptr;
  for (auto& c : o->components()) {
    if (!c->alive()) continue;
    ImGui::PushID(id++);
    const std::string header = c->typeName() + (c->enabled() ? "" : "  (disabled)");
    // The header's x removes the component.
    bool kept = true;
    if (ImGui::CollapsingHeader(header.c_str(), &kept, ImGuiTreeNodeFlags_DefaultOpen))
      for (auto& f : c->type().fields) fieldWidget(*c, f.name, id++);
    if (!kept) removed = c.get();
    ImGui::PopID();
  }
  if (removed) removeComponent(*removed);
  addComponentWidget(*o);
  ImGui::End();
}

void EditorWindow::fieldWidget(engine::Component& c, const std::string& name, int id) {
  const engine::FieldInfo* f = c.type().findField(name);
  if (!f) return;
  ImGui::PushID(id);
  const Json value = f->write(&c);
  const Json kind = f->describe ? f->describe() : Json();
  const std::string k = kind.value("kind", "");
  const bool chosen = fieldType_ == c.typeName() && fieldName_ == name;
  const float labelWidth = ImGui::GetWindowWidth() * 0.38f;
  // A required reference left empty: the engine reports it when read.
  const bool needed = f->required && f->isEmpty && f->isEmpty(&c);
  if (needed) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.65f, 0.2f, 1));
  if (ImGui::Selectable(name.c_str(), chosen, 0, ImVec2(labelWidth, 0))) {
    fieldType_ = c.typeName();
    fieldName_ = name;
  }
  if (needed) ImGui::PopStyleColor();
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("%s (%s)%s", name.c_str(), kind.dump().c_str(),
                      needed ? "\nrequired: needs a value" : "");
  if (k == "scene event" && !f->state) {
    // The calls under the name, across the panel.
    ImGui::Indent();
    eventWidget(c, name);
    ImGui::Unindent();
    ImGui::PopID();
    return;
  }
  ImGui::SameLine();
  ImGui::SetNextItemWidth(-1);
  if (f->state) {
    // Run-time state: shown, never set.
    ImGui::TextDisabled("%s", editor::valueText(value).c_str());
  } else if (k == "bool" && value.is_boolean()) {
    bool b = value.get<bool>();
    if (ImGui::Checkbox("##v", &b)) apply(c, name, b);
  } else if (k == "integer" && value.is_number()) {
    int i = value.get<int>();
    if (ImGui::DragInt("##v", &i)) apply(c, name, i);
  } else if (k == "number" && value.is_number()) {
    float x = value.get<float>();
    if (ImGui::DragFloat("##v", &x, 0.05f)) {
      session_->setMerging(true);
      apply(c, name, x);
      session_->setMerging(false);
    }
  } else if ((k == "vector" || k == "rotation") && value.is_array() && value.size() >= 2 &&
             value.size() <= 4) {
    float v[4] = {};
    for (size_t i = 0; i < value.size(); ++i) v[i] = value[i].get<float>();
    const int n = static_cast<int>(value.size());
    const bool colour = name.find("olor") != std::string::npos && n >= 3;
    bool changed = colour ? (n == 4 ? ImGui::ColorEdit4("##v", v) : ImGui::ColorEdit3("##v", v))
                          : ImGui::DragScalarN("##v", ImGuiDataType_Float, v, n, 0.05f);
    if (changed) {
      Json a = Json::array();
      for (int i = 0; i < n; ++i) a.push_back(v[i]);
      session_->setMerging(true);
      apply(c, name, a);
      session_->setMerging(false);
    }
  } else if (k == "name" && value.is_string()) {
    const std::string now = value.get<std::string>();
    if (ImGui::BeginCombo("##v", now.c_str())) {
      for (const Json& option : kind.value("values", Json::array())) {
        const std::string s = option.is_string() ? option.get<std::string>() : option.dump();
        if (ImGui::Selectable(s.c_str(), s == now)) apply(c, name, s);
      }
      ImGui::EndCombo();
    }
  } else {
    // Texts, references (an object path), arrays and records: written as
    // an input line writes them, taken on Enter.
    const std::string shown =
        value.is_string() ? value.get<std::string>() : editor::valueText(value);
    char buf[1024];
    std::snprintf(buf, sizeof buf, "%s", shown.c_str());
    if (k == "reference")
      ImGui::SetNextItemWidth(-(ImGui::CalcTextSize("pick").x +
                                ImGui::GetStyle().FramePadding.x * 2 +
                                ImGui::GetStyle().ItemSpacing.x));
    if (ImGui::InputText("##v", buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue)) {
      engine::FlatJson typed;
      std::string why;
      if (k == "text")
        apply(c, name, std::string(buf));
      else if (engine::readScriptValue(buf, typed, why))
        apply(c, name, typed.root().toJson());
      else
        report(why, true);
    }
    if (k == "reference") {
      // A reference by picking: the next click in the world chooses it.
      ImGui::SameLine();
      if (ImGui::SmallButton("pick")) {
        pickingType_ = c.typeName();
        pickingFor_ = name;
        pickingCall_ = -1;
        report("click the object that " + name + " refers to", false);
      }
    }
  }
  ImGui::PopID();
}

namespace {

// A call's argument for an operation taking `kind`: the one it has when it
// fits, else a value to start from.
void fitArgument(Json& call, engine::ArgKind kind, const engine::SceneObject& owner) {
  const Json arg = call.value("arg", Json());
  bool fits = false;
  switch (kind) {
    case engine::ArgKind::None:
      call.erase("arg");
      return;
    case engine::ArgKind::Bool:
      fits = arg.is_boolean();
      if (!fits) call["arg"] = true;
      break;
    case engine::ArgKind::Int:
      fits = arg.is_number_integer();
      if (!fits) call["arg"] = 0;
      break;
    case engine::ArgKind::Float:
      fits = arg.is_number();
      if (!fits) call["arg"] = 0.0;
      break;
    case engine::ArgKind::Text:
      fits = arg.is_string();
      if (!fits) call["arg"] = "";
      break;
    case engine::ArgKind::Object:
      fits = arg.is_string();
      if (!fits) call["arg"] = owner.path();
      break;
  }
}

// The kind the call's operation takes: of the one its argument picks among
// those of its name, as binding picks it.
engine::ArgKind argumentOf(const std::vector<editor::EditSession::Operation>& ops,
                           const Json& call) {
  const std::string op = call.value("op", "");
  const Json arg = call.value("arg", Json());
  const engine::ArgKind authored = arg.is_null()             ? engine::ArgKind::None
                                   : arg.is_boolean()        ? engine::ArgKind::Bool
                                   : arg.is_number_integer() ? engine::ArgKind::Int
                                   : arg.is_number()         ? engine::ArgKind::Float
                                                             : engine::ArgKind::Text;
  const editor::EditSession::Operation* named = nullptr;
  for (const auto& o : ops) {
    if (o.name != op) continue;
    if (!named) named = &o;
    const bool objectText = authored == engine::ArgKind::Text && o.arg == engine::ArgKind::Object;
    const bool intFloat = authored == engine::ArgKind::Int && o.arg == engine::ArgKind::Float;
    if (o.arg == authored || objectText || intFloat) return o.arg;
  }
  return named ? named->arg : engine::ArgKind::None;
}

}  // namespace

Json EditorWindow::retarget(engine::SceneObject& owner, Json call,
                            const std::string& target) const {
  if (target.empty())
    call.erase("target");
  else
    call["target"] = target;
  std::string why;
  const auto ops = session_->operationsOf(owner, target, why);
  // An unknown target stays as typed: the edit is refused and says why.
  if (ops.empty()) return call;
  const std::string op = call.value("op", "");
  if (std::none_of(ops.begin(), ops.end(), [&](const auto& o) { return o.name == op; })) {
    call["op"] = ops.front().name;
    fitArgument(call, ops.front().arg, owner);
  }
  return call;
}

void EditorWindow::eventWidget(engine::Component& c, const std::string& field) {
  Json calls = session_->fieldValue(c, field);
  if (!calls.is_array()) calls = Json::array();
  engine::SceneObject& owner = c.object();
  // The list as a widget changed it this frame; applied once, after.
  std::optional<Json> changed;
  bool dragged = false;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float pickWidth = ImGui::CalcTextSize("pick").x + style.FramePadding.x * 2;
  if (calls.empty()) ImGui::TextDisabled("(no calls)");
  for (size_t i = 0; i < calls.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const Json& call = calls[i];
    const std::string target =
        call.value("target", Json()).is_string() ? call["target"].get<std::string>() : "";
    auto change = [&](Json now) {
      changed = calls;
      (*changed)[i] = std::move(now);
    };
    auto withArg = [&](Json arg) {
      Json now = call;
      now["arg"] = std::move(arg);
      return now;
    };
    // The call's number, then its target: typed, or picked in the world.
    ImGui::AlignTextToFramePadding();
    ImGui::TextDisabled("%zu", i + 1);
    ImGui::SameLine();
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s", target.c_str());
    ImGui::SetNextItemWidth(-(pickWidth + style.ItemSpacing.x));
    if (ImGui::InputTextWithHint("##target", "its own object", buf, sizeof buf,
                                 ImGuiInputTextFlags_EnterReturnsTrue))
      change(retarget(owner, call, buf));
    ImGui::SameLine();
    if (ImGui::SmallButton("pick")) {
      pickingType_ = c.typeName();
      pickingFor_ = field;
      pickingCall_ = static_cast<int>(i);
      report("click the object that call " + std::to_string(i + 1) + " of " + field + " targets",
             false);
    }
    // The operation, of those the target offers.
    std::string why;
    const auto ops = session_->operationsOf(owner, target, why);
    const std::string op = call.value("op", "");
    const engine::ArgKind kind = argumentOf(ops, call);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
    if (ImGui::BeginCombo("##op", op.c_str())) {
      if (ops.empty()) ImGui::TextDisabled("%s", why.c_str());
      for (const auto& o : ops) {
        const std::string label =
            o.name + (o.arg == engine::ArgKind::None
                          ? ""
                          : std::string(" (") + engine::argKindName(o.arg) + ")");
        if (ImGui::Selectable(label.c_str(), o.name == op && o.arg == kind)) {
          Json now = call;
          now["op"] = o.name;
          fitArgument(now, o.arg, owner);
          change(now);
        }
      }
      ImGui::EndCombo();
    }
    // Its argument, by the kind the operation takes.
    const float buttons = ImGui::GetFrameHeight() * 3 + style.ItemSpacing.x * 3;
    const float buttonsAt = ImGui::GetWindowContentRegionMax().x - buttons + style.ItemSpacing.x;
    ImGui::SameLine();
    ImGui::SetNextItemWidth(std::max(40.0f, ImGui::GetContentRegionAvail().x - buttons));
    const Json arg = call.value("arg", Json());
    if (kind == engine::ArgKind::Bool && arg.is_boolean()) {
      bool b = arg.get<bool>();
      if (ImGui::Checkbox("##arg", &b)) change(withArg(b));
    } else if (kind == engine::ArgKind::Int && arg.is_number_integer()) {
      int n = arg.get<int>();
      if (ImGui::DragInt("##arg", &n)) {
        change(withArg(n));
        dragged = true;
      }
    } else if (kind == engine::ArgKind::Float && arg.is_number()) {
      float x = arg.get<float>();
      if (ImGui::DragFloat("##arg", &x, 0.05f)) {
        change(withArg(x));
        dragged = true;
      }
    } else if (kind != engine::ArgKind::None) {
      // Texts and object paths, taken on Enter.
      std::snprintf(buf, sizeof buf, "%s",
                    arg.is_string() ? arg.get<std::string>().c_str() : arg.dump().c_str());
      if (ImGui::InputText("##arg", buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue))
        change(withArg(std::string(buf)));
    } else {
      ImGui::Dummy(ImVec2(ImGui::CalcItemWidth(), ImGui::GetFrameHeight()));
    }
    // Up, down and away, at the panel's right edge whatever the argument.
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), buttonsAt));
    ImGui::BeginDisabled(i == 0);
    if (ImGui::ArrowButton("##up", ImGuiDir_Up)) {
      changed = calls;
      std::swap((*changed)[i], (*changed)[i - 1]);
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(i + 1 == calls.size());
    if (ImGui::ArrowButton("##down", ImGuiDir_Down)) {
      changed = calls;
      std::swap((*changed)[i], (*changed)[i + 1]);
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("x", ImVec2(ImGui::GetFrameHeight(), 0))) {
      changed = calls;
      changed->erase(i);
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("remove the call");
    ImGui::PopID();
  }
  // A new call starts on the event's own object, which always offers SetActive.
  if (ImGui::SmallButton("+ call")) {
    changed = calls;
    changed->push_back({{"op", "SetActive"}, {"arg", true}});
  }
  if (!changed) return;
  session_->setMerging(dragged);
  apply(c, field, *changed);
  session_->setMerging(false);
}

void EditorWindow::addComponentWidget(engine::SceneObject& o) {
  ImGui::Spacing();
  ImGui::SetNextItemWidth(-1);
  if (!ImGui::BeginCombo("##addComponent", "Add component", ImGuiComboFlags_HeightLarge)) return;
  if (ImGui::IsWindowAppearing()) {
    componentSearch_[0] = 0;
    ImGui::SetKeyboardFocusHere();
  }
  ImGui::SetNextItemWidth(-1);
  ImGui::InputTextWithHint("##search", "search types", componentSearch_, sizeof componentSearch_);
  for (const engine::TypeInfo* type : engine::TypeRegistry::instance().all())
    if (contains(type->name, componentSearch_) && ImGui::Selectable(type->name.c_str()))
      addComponent(o, type->name);
  ImGui::EndCombo();
}

void EditorWindow::addComponent(engine::SceneObject& o, const std::string& type) {
  std::string why;
  if (session_->addComponent(o, type, why))
    report("added " + type + " to " + o.path(), false);
  else
    report(why, true);
}

void EditorWindow::removeComponent(engine::Component& c) {
  const std::string what = c.typeName(), from = c.object().path();
  std::string why;
  if (session_->removeComponent(c, why))
    report("removed " + what + " from " + from, false);
  else
    report(why, true);
}

void EditorWindow::drawOutline(const ORV::HudScreen& screen, const engine::SceneFrame& frame,
                               const engine::Camera* camera) {
  engine::SceneObject* sel = session_->selected();
  if (!sel || !camera) return;
  engine::CameraView view = engine::CameraView::of(*camera, screen.pixels);
  view.aspect = screen.pixels.y > 0 ? screen.pixels.x / screen.pixels.y : 1.0f;
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  const ImU32 colour = IM_COL32(255, 200, 40, 255);
  const float thick = std::max(2.0f, 2.0f * screen.scale);
  auto toWindow = [&](glm::vec3 world, ImVec2& out) {
    const glm::vec3 s = engine::worldToScreen(view, world);
    out = ImVec2(s.x, screen.pixels.y - s.y);
    return s.z > view.nearClipPlane;
  };
  // One box round each drawn part of the selection; a figure of many parts
  // gets one box round them all.
  std::vector<engine::ItemBounds> boxes;
  for (const engine::DrawItem& item : frame.items.items())
    if (item.source && (item.source == sel || item.source->isDescendantOf(sel)))
      boxes.push_back(engine::boundsOf(item));
  if (boxes.size() > 4) {
    engine::ItemBounds all = boxes.front();
    for (const auto& b : boxes) {
      all.min = glm::min(all.min, b.min);
      all.max = glm::max(all.max, b.max);
    }
    boxes = {all};
  }
  const bool any = !boxes.empty();
  for (const engine::ItemBounds& b : boxes) {
    ImVec2 at[8];
    bool seen = true;
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 corner{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                             i & 4 ? b.max.z : b.min.z};
      seen = toWindow(corner, at[i]) && seen;
    }
    if (!seen) continue;
    for (int i = 0; i < 8; ++i)
      for (int bit : {1, 2, 4})
        if (!(i & bit)) list.AddLine(at[i], at[i | bit], colour, thick);
  }
  glm::vec2 centre, ends[3];
  float length = 0;
  engine::CameraView handles;
  if (viewOf(camera, screen, handles) && gizmoOf(handles, screen, centre, ends, length)) {
    const ImU32 axisColour[3] = {IM_COL32(230, 60, 60, 255), IM_COL32(60, 200, 60, 255),
                                 IM_COL32(70, 120, 240, 255)};
    for (int i = 0; i < 3; ++i) {
      const bool held = grab_.on && grab_.axis == i;
      list.AddLine(iv(centre), iv(ends[i]), held ? IM_COL32(255, 255, 255, 255) : axisColour[i],
                   thick * 1.5f);
      if (tool_ == Tool::Scale)
        list.AddRectFilled(iv(ends[i] - glm::vec2(4 * thick)), iv(ends[i] + glm::vec2(4 * thick)),
                           axisColour[i]);
      else
        list.AddCircleFilled(iv(ends[i]), 4 * thick, axisColour[i]);
    }
    list.AddRect(iv(centre - glm::vec2(5 * thick)), iv(centre + glm::vec2(5 * thick)),
                 IM_COL32(255, 255, 255, 230), 0, 0, thick);
  }
  if (!any) {
    ImVec2 at;
    if (toWindow(sel->position(), at)) {
      const float r = 10 * screen.scale;
      list.AddLine(ImVec2(at.x - r, at.y), ImVec2(at.x + r, at.y), colour, thick);
      list.AddLine(ImVec2(at.x, at.y - r), ImVec2(at.x, at.y + r), colour, thick);
    }
  }
}

}  // namespace orv::frontend
