/*
 * Lets the window edit the running scene: it takes SDL events ahead of the game, draws ImGui
 * panels over the frame, and can lend the camera a pose and lens of its own. Input meets the
 * editor in handleEvent, which feeds ImGui by hand and sends presses outside the panels to the
 * gizmo or to a pick. Script lines wait in a queue until draw runs them, so they act at the same
 * point of the frame as the panels. Edits go through one EditSession, made at the first opening
 * and kept after closing. The camera's lens is swapped in placeView and put back in afterDraw, so
 * the two belong around the drawing of a frame.
 */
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

// Set by a lambda for its side effect: the `editor` command is registered while statics are
// initialised, before any EditorWindow exists. The action therefore looks up g_editor when it
// runs, not here.
const bool kRegistered = [] {
  engine::InputScript::registerCommand(
      "editor",
      [](const std::vector<std::string>& args, std::string& error) -> engine::InputScript::Action {
        // Each verb and the words it takes.
        static const std::pair<const char*, size_t> verbs[] = {
            {"open", 1},   {"close", 1},  {"click", 3}, {"tap", 3},  {"drag", 5},     {"set", 4},
            {"object", 3}, {"save", 1},   {"undo", 1},  {"redo", 1}, {"copy", 3},     {"select", 2},
            {"view", 2},   {"review", 2}, {"beat", 2},  {"back", 1}, {"component", 3}};
        // The counts include the verb itself: "click 10 20" is 3 words, "save" is 1. With no words
        // at all nothing matches, and the error below is given.
        const auto verb = std::find_if(std::begin(verbs), std::end(verbs), [&](const auto& v) {
          return !args.empty() && args[0] == v.first;
        });
        // "component remove TYPE" may name which of its type, from 1.
        const bool which = args.size() == 4 && args[0] == "component" && args[1] == "remove";
        // The optional INDEX is the one exception to the fixed counts: "component remove T 2" has
        // 4 words against the table's 3 and passes through `which`, while "component add T 2" is
        // refused.
        if (verb == std::end(verbs) || (args.size() != verb->second && !which)) {
          error =
              "takes open, close, click X Y, tap X Y, drag X0 Y0 X1 Y1, set TYPE FIELD VALUE, "
              "object KEY VALUE, save, undo, redo, copy TYPE FIELD, select PATH, view "
              "game|free|through, review FILE, beat N, back, component add TYPE or component "
              "remove TYPE [INDEX] (quote a value that holds spaces)";
          return {};
        }
        std::string line;
        for (const std::string& a : args) {
          // Each word quoted, so that the panels split them back as written.
          line += (line.empty() ? "" : " ") + Json(a).dump();
        }
        // The line is captured by value, since the action outlives this call. It only queues; the
        // work is done by runCommands in a later draw.
        return [line](engine::Engine&) {
          if (!g_editor) throw std::runtime_error("editor: only in the window");
          g_editor->queue(line);
        };
      },
      "open|close|click X Y|tap X Y|drag X0 Y0 X1 Y1|set TYPE FIELD VALUE|object KEY VALUE|"
      "save|undo|redo|copy TYPE FIELD|select PATH|view game|free|through|review FILE|beat N|"
      "back|component add TYPE|component remove TYPE [INDEX]  "
      "drives the editor of the window as its panels would");
  return true;
}();

// Pitch turns about the camera's own x axis first, then yaw about the world's y, so the view gets
// no roll. Forward is +Z, and a positive pitch looks down: at yaw 0 it takes (0, 0, 1) to (0, -sin
// pitch, cos pitch).
glm::quat flyRotation(float yaw, float pitch) {
  return glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(pitch, glm::vec3(1, 0, 0));
}

// Null in gives null out, so callers may pass the selection without checking that there is one.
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
  // The script's lines go to the editor constructed last.
  g_editor = this;
}

// A closed editor gives null even if the review still holds a beat.
editor::HeldBeat* EditorWindow::shownBeat() const {
  return open_ ? beats_->shown() : nullptr;
}

// The marks keep clear of the toolbar by the bottom edge that drawToolbar last stored.
void EditorWindow::drawBeatMarks(const ORV::HudScreen& screen, const engine::SceneFrame& frame,
                                 const engine::Camera* camera, const ORV::HudLayout& layout) const {
  beats_->drawMarks(screen, frame, camera, layout, toolbarBottom_);
}

void EditorWindow::afterStep() {}

// Cleared only while it still points here, so that destroying an older window does not cut the
// script off from a newer one.
EditorWindow::~EditorWindow() {
  if (g_editor == this) g_editor = nullptr;
}

// Opening must come through here, because this is where session_ is made; the code that runs while
// open_ is set uses session_ without a null check.
void EditorWindow::toggle() {
  open_ = !open_;
  // Closed, the editor shows the game again.
  if (!open_) beats_->command({"back"});
  // Kept when the editor closes, so the selection and the undo steps it holds are there at the
  // next opening.
  if (open_ && !session_) session_ = std::make_unique<editor::EditSession>(engine_);
  engine_.log().info(open_ ? "editor: open" : "editor: closed");
}

// In drawable pixels. On a 1920x1080 screen at scale 1 the tab is 120x44, with lo at (960 + 60 +
// 8, 1080 - 44) = (1028, 1036) and hi at (1148, 1080). Both draw and handleEvent take it from
// here, so the tab is pressed where it is seen.
void EditorWindow::tabRect(const ORV::HudScreen& screen, glm::vec2& lo, glm::vec2& hi) {
  // Beside the debug overlay's tab at the middle of the bottom edge.
  const glm::vec2 size = glm::vec2(120, 44) * screen.scale;
  lo = {screen.pixels.x * 0.5f + size.x * 0.5f + 8 * screen.scale, screen.pixels.y - size.y};
  hi = lo + size;
}

// True means that the event is the editor's and the game must not see it. A closed editor lets
// events pass, apart from F4, a press on the tab, and the finger that was working a panel when it
// closed.
bool EditorWindow::handleEvent(const SDL_Event& ev, const ORV::HudScreen& screen,
                               glm::vec2 toPixels, const engine::SceneFrame& frame,
                               const engine::Camera* camera) {
  ImGuiIO& io = ImGui::GetIO();
  // Kept for sendClick, which has to undo this scale.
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
    // ImGui reads the returned pointer after the call, while SDL's text has to be freed by whoever
    // asked for it. The static string holds a copy that lives until the next paste.
    io.SetClipboardTextFn = [](void*, const char* text) { SDL_SetClipboardText(text); };
    io.GetClipboardTextFn = [](void*) -> const char* {
      static std::string kept;
      char* text = SDL_GetClipboardText();
      kept = text ? text : "";
      SDL_free(text);
      return kept.c_str();
    };
  }
  // The tab exists in debug builds alone, as in draw; with NDEBUG no press can land on it.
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
      // Tested before open_, since this key also opens. Repeats are left out, or holding the key
      // would flip the editor open and shut.
      if (down && ev.key.keysym.sym == SDLK_F4 && !ev.key.repeat) {
        toggle();
        return true;
      }
      if (!open_) return false;
      // KeysDown is indexed by scancode, which is what KeyMap above points into.
      if (ev.key.keysym.scancode < 512) io.KeysDown[ev.key.keysym.scancode] = down;
      const SDL_Keymod mod = SDL_GetModState();
      io.KeyCtrl = (mod & KMOD_CTRL) != 0;
      io.KeyShift = (mod & KMOD_SHIFT) != 0;
      io.KeyAlt = (mod & KMOD_ALT) != 0;
      // While a text field has the keyboard, Ctrl+Z and the rest are left to the field. A failed
      // undo or redo with an empty `why` means that there was nothing to do, and passes in
      // silence.
      if (down && io.KeyCtrl && !io.WantTextInput) {
        std::string why;
        if (ev.key.keysym.sym == SDLK_z && !session_->undo(why) && !why.empty()) report(why, true);
        if (ev.key.keysym.sym == SDLK_y && !session_->redo(why) && !why.empty()) report(why, true);
        if (ev.key.keysym.sym == SDLK_s) save();
      }
      // With no panel wanting the keyboard, the key goes on to the game even though the editor is
      // open.
      return io.WantCaptureKeyboard;
    }
    case SDL_TEXTINPUT:
      if (!open_ || !io.WantTextInput) return false;
      io.AddInputCharactersUTF8(ev.text.text);
      return true;
    case SDL_MOUSEBUTTONDOWN: {
      // SDL also makes mouse events out of touches. The finger cases do that work, so acting here
      // too would press twice.
      if (ev.button.which == SDL_TOUCH_MOUSEID) return open_;
      // Mouse events come in window units: with toPixels at 2, a click at (100, 50) is pixel (200,
      // 100).
      const glm::vec2 pixel = glm::vec2(ev.button.x, ev.button.y) * toPixels;
      if (ev.button.button == SDL_BUTTON_LEFT && onTab(pixel)) {
        toggle();
        return true;
      }
      if (!open_) return false;
      // Set with the press itself, because a click may come with no motion before it and ImGui
      // would otherwise press at the old place.
      io.MousePos = iv(pixel);
      if (panels_.take(pixel)) {
        if (ev.button.button <= 3) pressPanels(ev.button.button - 1);
      } else if (ev.button.button == SDL_BUTTON_LEFT) {
        // A beat's shot is the review's engine's: no gizmo on it, and a
        // pick there says so.
        if (!beats_->shown() && pickingFor_.empty() && grabGizmo(pixel, screen, camera))
          return true;
        // Reached when the press took no handle of the gizmo, so a handle in front of an object
        // wins over the object.
        pickAt(pixel, screen, frame, camera);
      } else if (ev.button.button == SDL_BUTTON_RIGHT) {
        // A held right button turns the free camera; the turning is done under SDL_MOUSEMOTION.
        dragging_ = true;
        dragFrom_ = pixel;
      }
      return true;
    }
    case SDL_MOUSEBUTTONUP:
      if (!open_) return false;
      // A finger's own lift lets the panels go.
      if (ev.button.which == SDL_TOUCH_MOUSEID) return true;
      // Done wherever the pointer is now, so a button pressed on a panel and let go over the world
      // does not stay down for ImGui.
      if (ev.button.button <= 3) releasePanels(ev.button.button - 1);
      dragging_ = false;
      grab_.on = false;
      return true;
    case SDL_MOUSEMOTION: {
      if (!open_) return false;
      const glm::vec2 pixel = glm::vec2(ev.motion.x, ev.motion.y) * toPixels;
      io.MousePos = iv(pixel);
      // 100 pixels turn the view by 0.5 radians. The pitch stops at 1.5, a little short of a right
      // angle (about 1.571), so the view cannot tip over the pole.
      if (dragging_ && freeCamera_) {
        yaw_ -= (pixel.x - dragFrom_.x) * 0.005f;
        pitch_ = std::clamp(pitch_ + (pixel.y - dragFrom_.y) * 0.005f, -1.5f, 1.5f);
      }
      // Moved on with each motion, so the next turn counts from here and not from where the drag
      // began.
      dragFrom_ = pixel;
      if (grab_.on) dragGizmo(pixel, screen, camera);
      return true;
    }
    case SDL_MOUSEWHEEL:
      if (!open_) return false;
      // The position is the last one put into ImGui by a press or a motion. Off the panels, the
      // wheel moves the free camera along its line of sight, one unit a notch.
      if (panels_.take({io.MousePos.x, io.MousePos.y}))
        io.MouseWheel += static_cast<float>(ev.wheel.y);
      else if (freeCamera_)
        eye_ += flyRotation(yaw_, pitch_) * glm::vec3(0, 0, 1) * static_cast<float>(ev.wheel.y);
      return true;
    case SDL_FINGERDOWN: {
      // Fingers come as a share of the window from 0 to 1, so they scale by the screen's size and
      // not by toPixels: 0.5 on a width of 1920 is pixel 960.
      const glm::vec2 pixel = glm::vec2(ev.tfinger.x, ev.tfinger.y) * screen.pixels;
      if (onTab(pixel)) {
        toggle();
        return true;
      }
      if (!open_) return false;
      if (panels_.take(pixel)) {
        // One finger at a time works the panels, as one mouse would.
        if (!panelFinger_) {
          // Remembered so that the moves and the lift of this finger alone reach ImGui. A second
          // finger on the panels is swallowed without effect.
          panelFinger_ = ev.tfinger.fingerId;
          io.MousePos = iv(pixel);
          pressPanels(0);
        }
      } else {
        // A finger on the world goes straight to a pick; the gizmo's handles are for the mouse and
        // the script's drag.
        pickAt(pixel, screen, frame, camera);
      }
      return true;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      // An empty panelFinger_ equals no id, so with no finger on the panels this falls through to
      // open_.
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

// The bit records that ImGui may not have seen this press yet; releasePanels reads it and the end
// of draw clears it.
void EditorWindow::pressPanels(int button) {
  ImGui::GetIO().MouseDown[button] = true;
  pressedSinceDraw_ |= 1u << button;
}

void EditorWindow::releasePanels(int button) {
  // Pressed since the panels last drew: they see it down for a frame first.
  const unsigned bit = 1u << button;
  // Example: a quick tap presses and lifts button 0 between two frames. Bit 0 is still set, so the
  // lift is noted in releaseAfterDraw_ and MouseDown[0] stays true until draw ends. Let go at
  // once, the tap would never show in a frame.
  if (pressedSinceDraw_ & bit)
    releaseAfterDraw_ |= bit;
  else
    ImGui::GetIO().MouseDown[button] = false;
}

// Pushes real SDL events, so a scripted click takes the same road through handleEvent as a
// person's. They are handled when the event queue is next read, not during this call.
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
    // `which` stays 0 from the zeroed event, so handleEvent does not drop this as a mouse event
    // made from a touch. The position was divided by toPixels_ because handleEvent multiplies by
    // it again; the floor on the divisor keeps a zero scale from dividing.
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

// Turns the steps due into the steps to run. Closed, they pass unchanged; paused, only the presses
// of Step count, and each is spent once.
int EditorWindow::steps(int due) {
  if (!open_) return due;
  if (paused_) {
    const int n = stepsOwed_;
    stepsOwed_ = 0;
    return n;
  }
  // The fraction is carried over, so slow speeds still add up. At 0.25x with one step due per
  // call, owed_ goes 0.25, 0.5, 0.75, 1.0 and the calls return 0, 0, 0, 1. At 1.5x they return 1
  // and 2 in turn.
  owed_ += due * static_cast<double>(speed_);
  const int n = static_cast<int>(std::floor(owed_));
  owed_ -= n;
  return n;
}

// True when the editor has placed the drawn pose; false leaves the game's view. The free camera
// comes before the view through a shot, and viewOf must keep the same order.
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
  // The game's lens is stored before it is overwritten. If a second call came without afterDraw
  // between them, the shot's lens would be stored as the game's and the real one lost.
  lent_ = {true, camera->fieldOfView, camera->nearClipPlane, camera->farClipPlane};
  camera->fieldOfView = state.lens.fieldOfView;
  camera->nearClipPlane = state.lens.nearClipPlane;
  camera->farClipPlane = state.lens.farClipPlane;
  return true;
}

// Does nothing when no lens was lent, so it can follow every frame. With a null camera the loan
// stays open for a later call.
void EditorWindow::afterDraw(engine::Camera* camera) {
  if (!lent_.on || !camera) return;
  camera->fieldOfView = lent_.fieldOfView;
  camera->nearClipPlane = lent_.nearClipPlane;
  camera->farClipPlane = lent_.farClipPlane;
  lent_.on = false;
}

// Builds the view the user sees for picks, by the same choice as placeView. It reads the shot's
// lens afresh, because by the time events arrive afterDraw may have given the camera its own lens
// back.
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

// Either selects the object under the pixel or, while a field waits for a reference, gives that
// field the object's path.
void EditorWindow::pickAt(glm::vec2 pixel, const ORV::HudScreen& screen,
                          const engine::SceneFrame& frame, const engine::Camera* camera) {
  if (beats_->shown())
    return report("a beat's shot is not the game's: back to the game to pick", true);
  engine::CameraView view;
  if (!viewOf(camera, screen, view)) return report("no camera", true);
  glm::vec3 origin, direction;
  // Pixels count down from the top, the ray's y up from the bottom: on a height of 1080, y 100
  // becomes 980.
  engine::screenRay(view, {pixel.x, screen.pixels.y - pixel.y}, origin, direction);
  const engine::SceneObject* hit = editor::pick(frame.items, origin, direction);
  if (!pickingFor_.empty()) {
    // A reference chosen by picking: the field takes the picked object's path.
    const std::string type = pickingType_, field = pickingFor_;
    const int call = pickingCall_;
    // Ended before the checks below, so a pick that misses also ends the waiting and the next
    // press selects as usual. The locals above keep what is needed.
    pickingFor_.clear();
    pickingCall_ = -1;
    engine::SceneObject* sel = session_->selected();
    engine::Component* c = sel ? sel->findComponent(type) : nullptr;
    if (!hit || !c) return report("nothing picked for " + field, true);
    // A negative call means that the field itself is the reference; from 0 up it is an index into
    // the field's array of calls.
    if (call < 0) return apply(*c, field, hit->path());
    // A scene event's call: its target.
    Json calls = session_->fieldValue(*c, field);
    // The array is read now and not when the pick was begun, so the call may have been removed in
    // between.
    if (!calls.is_array() || static_cast<size_t>(call) >= calls.size())
      return report("the call picked for is gone", true);
    calls[static_cast<size_t>(call)] =
        retarget(*sel, calls[static_cast<size_t>(call)], hit->path());
    // The whole array goes back as one value, so the change is a single edit of the field.
    apply(*c, field, calls);
    return;
  }
  // A miss passes null, which leaves nothing selected.
  session_->select(const_cast<engine::SceneObject*>(hit));
  report(hit ? "selected " + hit->path() : "nothing there", false);
}

// The text stays in the toolbar until the next report replaces it, and goes to the log as well.
void EditorWindow::report(const std::string& text, bool bad) {
  status_ = text;
  statusBad_ = bad;
  if (bad)
    engine_.log().warning("editor: " + text);
  else
    engine_.log().info("editor: " + text);
}

// The field is remembered before the edit is tried, so "Copy as input line" also works on a field
// whose new value was refused.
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

// Runs the queued lines in order until none is left. A line that fails reports why and the next
// one still runs.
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
    // Any other verb opens the editor first, which also makes sure that session_ exists for the
    // lines below.
    if (!open_) toggle();
    // Read anew for each line, since the line before may have changed the selection.
    engine::SceneObject* sel = session_->selected();
    std::string why;
    if ((w[0] == "click" || w[0] == "tap") && w.size() == 3) {
      const glm::vec2 canvas(std::strtof(w[1].c_str(), nullptr),
                             std::strtof(w[2].c_str(), nullptr));
      // The events wait in SDL's queue, while the lines after this one run at once: with "click"
      // and "undo" queued together, the undo comes first.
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
      // Press, one motion and release within this call. Unlike click and tap, it does not go
      // through SDL's events.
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
      // `object` writes to the object itself and has no component to look up, so it is done before
      // the search below.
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
      // A path may lead to something other than a scene object. The cast then gives null with
      // `why` empty, and the message is made here.
      auto* o = dynamic_cast<engine::SceneObject*>(engine::findByPath(engine_, w[1], why));
      if (!o) {
        report("select: " + (why.empty() ? w[1] + " is not an object" : why), true);
        continue;
      }
      session_->select(o);
      report("selected " + o->path(), false);
    } else if (w[0] == "view") {
      // Anything but free or through means the game's view. Clearing flyStarted_ makes draw set
      // the free camera at the game's camera again.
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
      // Counts down over living components of the type: with INDEX 2 the first match leaves 1 and
      // the second reaches 0. An INDEX of 0 or a word that is no number starts at 0, goes negative
      // and finds nothing.
      long left = n;
      for (auto& c : sel->components())
        if (c->alive() && c->typeName() == w[2] && --left == 0) {
          // Only noted here and removed after the loop, so the list is not changed while it is
          // being walked.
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
      // Asked last, so the review sees just the words that nothing above took. Its verbs bring up
      // the Beats panel, except `back`, which leaves the review.
      if (w[0] != "back") beatsOpen_ = true;
    } else {
      report("cannot do \"" + w[0] + "\"", true);
    }
  }
}

// One frame of the editor: queued commands first, then the free camera's keys, then the panels,
// and last the releases held back for ImGui.
void EditorWindow::draw(const ORV::HudScreen& screen, const engine::SceneFrame& frame,
                        const engine::Camera* camera) {
  beats_->settle();
  // Emptied even when closed, so no press is taken by a panel that is no longer drawn. Each panel
  // adds its rectangle again after its Begin.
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
    // The reverse of flyRotation: forward (1, 0, 0) gives a yaw of about 1.571 and a pitch of 0.
    // The pitch is negated because positive looks down, and the clamp keeps rounding just past 1
    // from making asin return NaN.
    yaw_ = std::atan2(f.x, f.z);
    pitch_ = -std::asin(std::clamp(f.y, -1.0f, 1.0f));
  }
  if (freeCamera_ && !ImGui::GetIO().WantCaptureKeyboard) {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    const glm::quat r = flyRotation(yaw_, pitch_);
    // A distance per drawn frame, not per second: 0.1 units, or about 0.33 with shift. At 60
    // frames a second that is 6 and 20 units a second.
    const float step = (keys[SDL_SCANCODE_LSHIFT] ? 20.0f : 6.0f) / 60.0f;
    glm::vec3 move(0.0f);
    if (keys[SDL_SCANCODE_W]) move.z += 1;
    if (keys[SDL_SCANCODE_S]) move.z -= 1;
    if (keys[SDL_SCANCODE_D]) move.x += 1;
    if (keys[SDL_SCANCODE_A]) move.x -= 1;
    if (keys[SDL_SCANCODE_E]) move.y += 1;
    if (keys[SDL_SCANCODE_Q]) move.y -= 1;
    // Turned into the camera's own axes, so W follows the line of sight and E rises along the
    // view's up, not the world's.
    eye_ += r * move * step;
  }
  // The HUD's font is large, for lettering across a phone; the panels read
  // at a desktop's size.
  fontScale_ = std::max(15.0f, 18.0f * screen.scale) / ImGui::GetIO().Fonts->Fonts[0]->FontSize;
  // Drawn first, because it sets the toolbarBottom_ from which the panels below hang. If Close is
  // pressed in it, the rest still draw for this frame, on the session that stays.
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
  // Only after the panels have drawn with the button down. Clearing both masks then lets a later
  // release of a button still held take effect at once.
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
  // Ends one group of tools and begins the next, choosing between a "|" on the same line and a new
  // line. groupWidth_[n] belongs to the group begun by the call that finds `group` at n; the first
  // group has no entry, as it does not wrap.
  auto nextGroup = [&] {
    if (group > 0) groupWidth_[group - 1] = ImGui::GetItemRectMax().x - groupFrom;
    ImGui::SameLine();
    const float bar = ImGui::CalcTextSize("|").x + 2 * ImGui::GetStyle().ItemSpacing.x;
    // With the cursor at 900, a bar of 20, a stored width of 150 and a screen 1024 wide, 1070 is
    // past 1016 and the group wraps. The widths are a frame old, so a change in them shows one
    // frame later.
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
    // Begin needs its End on this early way out too.
    ImGui::End();
    return;
  }
  ImGui::SameLine();
  if (ImGui::Button(session_->unsaved() ? "Save*" : "Save")) save();
  ImGui::SameLine();
  ImGui::BeginDisabled(!session_->canUndo());
  if (ImGui::Button("Undo") && !session_->undo(why)) report(why, true);
  ImGui::EndDisabled();
  // Must stay right after the Undo button, since the hover test is about the last item. canUndo is
  // asked again because the press above may have used up the last step.
  if (session_->canUndo() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("Undo %s", session_->undoLabel().c_str());
  ImGui::SameLine();
  ImGui::BeginDisabled(!session_->canRedo());
  if (ImGui::Button("Redo") && !session_->redo(why)) report(why, true);
  ImGui::EndDisabled();
  ImGui::SameLine();
  engine::SceneObject* sel = session_->selected();
  // Found by type name on the present selection: after another object with the same component is
  // selected, the copied line is about that one.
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
  // Presses add up until steps() next collects them.
  if (ImGui::Button("Step")) ++stepsOwed_;
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::SetNextItemWidth(120 * screen.scale);
  // On the logarithmic scale 1x sits in the middle, as 0.25 and 4 are the same factor away from
  // it.
  ImGui::SliderFloat("speed", &speed_, 0.25f, 4.0f, "%.2fx", ImGuiSliderFlags_Logarithmic);
  nextGroup();
  for (auto [tool, label] : {std::pair{Tool::Move, "Move"}, std::pair{Tool::Turn, "Turn"},
                             std::pair{Tool::Scale, "Scale"}}) {
    if (tool != Tool::Move) ImGui::SameLine();
    if (ImGui::RadioButton(label, tool_ == tool)) tool_ = tool;
  }
  nextGroup();
  // True only in the frame the box changes. Turning one of the two views on turns the other off.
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
  // The last group has no nextGroup after it to store its width, so that is done here, before the
  // status text becomes the last item.
  groupWidth_[group - 1] = ImGui::GetItemRectMax().x - groupFrom;
  if (!status_.empty()) {
    ImGui::TextColored(statusBad_ ? ImVec4(1, 0.45f, 0.4f, 1) : ImVec4(0.6f, 1, 0.6f, 1), "%s",
                       status_.c_str());
  }
  // Read before End, while the toolbar is still the current window.
  toolbarBottom_ = ImGui::GetWindowPos().y + ImGui::GetWindowHeight();
  ImGui::End();
}

// Shows the scenes as a tree, or as a flat list of paths while the search box holds text. Clicking
// a row selects its object in the session.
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
  // A lambda cannot name itself, so it is handed itself as `self` to go down the children. An
  // object being destroyed is skipped together with what is under it.
  auto row = [&](auto& self, engine::SceneObject& o) -> void {
    if (o.destroying()) return;
    const bool inactive = !o.activeInHierarchy();
    if (search_[0]) {
      if (contains(o.name(), search_)) {
        if (inactive)
          ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        // The address after "##" is not shown; it keeps the ids apart when two objects have the
        // same path.
        if (ImGui::Selectable(
                (o.path() + "##" + std::to_string(reinterpret_cast<uintptr_t>(&o))).c_str(),
                &o == sel))
          session_->select(&o);
        if (inactive) ImGui::PopStyleColor();
      }
      // Children are searched even when their parent does not match, so a hit deep in the tree is
      // found.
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
    // The grey colour also covers objects switched off through a parent; the "(inactive)" suffix
    // marks those switched off themselves.
    const bool open = ImGui::TreeNodeEx(&o, flags, "%s%s", o.name().c_str(),
                                        o.activeSelf() ? "" : "  (inactive)");
    if (inactive) ImGui::PopStyleColor();
    // Asks about the node just drawn, so it must come before the children. A click on the arrow
    // folds the node and leaves the selection alone.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) session_->select(&o);
    if (&o == sel && ImGui::IsWindowAppearing()) ImGui::SetScrollHereY();
    // A closed node pushed nothing, so TreePop is called for open ones only.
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

}  // namespace orv::frontend
