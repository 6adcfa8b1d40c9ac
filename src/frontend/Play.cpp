// The window of `orv play`: SDL2 and OpenGL, the live scene and HUD drawn
// every frame, mouse, touch and keys turned into the engine's input, sound
// through SDL audio, and the simulated network's ads as an overlay.

#include <SDL2/SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/StateDump.h"
#include "engine/StepClock.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/Pointer.h"
#include "engine/render/DrawPlan.h"
#include "engine/render/Png.h"
#include "engine/render/ResolutionScale.h"
#include "engine/render/SceneDraw.h"
#include "engine/render/StepPoses.h"
#include "engine/services/SimulatedAdNetwork.h"
#include "engine/ui/Button.h"
#include "frontend/EditorWindow.h"
#include "frontend/Gl.h"
#include "frontend/HudRenderer.h"
#include "frontend/Play.h"
#include "frontend/ScaledWorld.h"
#include "frontend/SceneRenderer.h"
#include "frontend/SdlAudio.h"
#include "hud/AdOverlay.h"
#include "hud/FrameReport.h"
#include "hud/HudLayout.h"
#include "hud/HudPieces.h"
#include "hud/TouchControls.h"
#include "world/SoundBank.h"

namespace orv {

namespace {

using frontend::Gl;

// Frames with screenshots come this far apart, whatever the machine, so the
// shots are the same pictures every run.
constexpr double kScreenshotFrame = engine::StepClock::kStep;
constexpr double kMinFrame = 1.0 / 144.0;
// Fast-forwarding still draws this long before each shot, so that what the
// drawing keeps from frame to frame (a figure's gait) has settled.
constexpr double kShotLeadIn = 0.5;
// The mouse is one more finger.
constexpr int64_t kMouseFinger = -1;
#ifdef __EMSCRIPTEN__
constexpr bool kBrowser = true;
#else
constexpr bool kBrowser = false;
#endif

void fail(const std::string& message) {
  std::fprintf(stderr, "orv play: %s\n", message.c_str());
}

// The window and its GL context, closed in order on every way out.
class Window {
 public:
  ~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  // A 3.3 core context, else ES 3.0 (what a phone offers).
  bool open(int width, int height, Gl& gl, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("no display to open a window on (") + SDL_GetError() +
              "); `orv run` plays headless";
      return false;
    }
    video_ = true;
    // These drivers draw nowhere a player could see.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
      error = "no display to open a window on (only SDL's " + driver +
              " video driver); `orv run` plays headless";
      return false;
    }
    for (bool es : {false, true}) {
      SDL_GL_ResetAttributes();
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                          es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      window_ =
          SDL_CreateWindow("ORV", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                           SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
      if (!window_) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        continue;
      }
      context_ = SDL_GL_CreateContext(window_);
      if (context_) {
        gl.es = es;
        if (gl.load(error)) return true;
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
      } else {
        error = std::string("no OpenGL 3.3 or ES 3 context (") + SDL_GetError() + ")";
      }
      SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
    return false;
  }

  SDL_Window* get() const { return window_; }
  glm::ivec2 drawable() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
  }
  // Window coordinates (mouse, touch) to drawable pixels.
  glm::vec2 pixelScale() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const glm::ivec2 d = drawable();
    return {w > 0 ? static_cast<float>(d.x) / static_cast<float>(w) : 1.0f,
            h > 0 ? static_cast<float>(d.y) / static_cast<float>(h) : 1.0f};
  }
  void toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

 private:
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

// Esc: resumes when paused, else pauses, through the HUD's own buttons, so
// it works only where a finger could do the same. Returns the line that
// stands for it in a recording ("" when nothing was pressed).
std::string pressBack(engine::Engine& engine) {
  for (const char* path : {"HUD/PausePanel/Resume", "HUD/PauseButton"}) {
    engine::SceneObject* o = engine.findObject(path);
    if (!o || o->destroying()) continue;
    if (auto* b = o->getComponent<engine::Button>(); b && b->press())
      return std::string("press ") + path;
  }
  return {};
}

// The debug overlay's switch, in debug builds only.
bool onDebugToggle([[maybe_unused]] const ORV::HudScreen& screen,
                   [[maybe_unused]] glm::vec2 pixel) {
#ifdef NDEBUG
  return false;
#else
  glm::vec2 lo, hi;
  frontend::HudRenderer::debugToggleRect(screen, lo, hi);
  return pixel.x >= lo.x && pixel.y >= lo.y && pixel.x <= hi.x && pixel.y <= hi.y;
#endif
}

engine::KeyAxes readKeys() {
  const Uint8* k = SDL_GetKeyboardState(nullptr);
  engine::KeyAxes keys;
  keys.forward = k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP];
  keys.back = k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN];
  keys.left = k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT];
  keys.right = k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT];
  keys.run = k[SDL_SCANCODE_LSHIFT] || k[SDL_SCANCODE_RSHIFT];
  return keys;
}

bool capture(const Gl& gl, glm::ivec2 pixels, const std::filesystem::path& file,
             std::string& error) {
  const auto w = static_cast<size_t>(pixels.x), h = static_cast<size_t>(pixels.y);
  std::vector<uint8_t> rgba(w * h * 4);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadBuffer(GL_BACK);
  gl.ReadPixels(0, 0, pixels.x, pixels.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL reads bottom up; PNG rows run top down. The window is opaque.
  std::vector<uint8_t> flipped(rgba.size());
  for (size_t y = 0; y < h; ++y)
    std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * w * 4), w * 4,
                flipped.begin() + static_cast<std::ptrdiff_t>(y * w * 4));
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  return engine::writePng(file, static_cast<uint32_t>(w), static_cast<uint32_t>(h), flipped, error);
}

// Sound: the device, the engine's output over it, and the sources that
// started before there was one (the first scene's music) started again.
class Sound {
 public:
  explicit Sound(engine::Engine& engine) : engine_(engine) {
    std::string error;
    if (!audio_.open(error)) {
      engine.log().info("audio: no sound device (" + error + "); playing without sound");
      return;
    }
    output_ = std::make_shared<ORV::MixerOutput>(audio_.mixer());
    engine.provide<engine::AudioOutput>(output_);
    engine.log().info("audio: " + std::to_string(audio_.mixer()->sampleRate()) + " Hz");
    for (auto* source : engine.findObjectsOfType<engine::AudioSource>())
      if (source->isPlaying())
        output_->play(*source, source->clip, source->loop, std::clamp(source->volume, 0.0f, 1.0f));
  }
  ~Sound() {
    if (output_) engine_.provide<engine::AudioOutput>(std::shared_ptr<engine::AudioOutput>());
  }
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;
  engine::Mixer* mixer() const { return audio_.mixer().get(); }

 private:
  engine::Engine& engine_;
  frontend::SdlAudio audio_;
  std::shared_ptr<ORV::MixerOutput> output_;
};

// The ad overlay as the network's viewer while the window is open.
class Ads {
 public:
  explicit Ads(engine::Engine& engine) : engine_(engine) {
    network_ = dynamic_cast<engine::SimulatedAdNetwork*>(engine.service<engine::AdsSdk>());
    if (!network_) return;
    overlay_ = std::make_shared<ORV::AdOverlay>();
    engine.provide<ORV::AdOverlay>(overlay_);
    network_->setViewer(overlay_);
  }
  ~Ads() {
    if (!overlay_) return;
    network_->setViewer(nullptr);
    overlay_->dismissAll();
    engine_.provide<ORV::AdOverlay>(std::shared_ptr<ORV::AdOverlay>());
  }
  Ads(const Ads&) = delete;
  Ads& operator=(const Ads&) = delete;
  ORV::AdOverlay* overlay() const { return overlay_.get(); }

 private:
  engine::Engine& engine_;
  engine::SimulatedAdNetwork* network_ = nullptr;
  std::shared_ptr<ORV::AdOverlay> overlay_;
};

// Frame times of the session, and of the last second for the overlay.
class FrameClock {
 public:
  void add(double seconds) {
    all_.push_back(seconds);
    recent_.push_back(seconds);
    recentSum_ += seconds;
    while (recentSum_ > 1.0 && recent_.size() > 1) {
      recentSum_ -= recent_.front();
      recent_.erase(recent_.begin());
    }
  }
  frontend::DebugStats recent() const {
    frontend::DebugStats s;
    if (recent_.empty()) return s;
    s.frameMs = recentSum_ / static_cast<double>(recent_.size()) * 1000.0;
    s.fps = s.frameMs > 0 ? 1000.0 / s.frameMs : 0.0;
    s.worstMs = *std::max_element(recent_.begin(), recent_.end()) * 1000.0;
    return s;
  }
  // "N frames: mean M ms, 95th percentile P ms, worst W ms".
  std::string summary() const {
    if (all_.empty()) return "no frames";
    std::vector<double> sorted = all_;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double t : sorted) sum += t;
    const size_t p95 =
        std::min(sorted.size() - 1,
                 static_cast<size_t>(std::ceil(0.95 * static_cast<double>(sorted.size()))) - 1);
    char line[160];
    std::snprintf(line, sizeof line,
                  "%zu frames: mean %.2f ms, 95th percentile %.2f ms, worst %.2f ms", sorted.size(),
                  sum / static_cast<double>(sorted.size()) * 1000.0, sorted[p95] * 1000.0,
                  sorted.back() * 1000.0);
    return line;
  }

 private:
  std::vector<double> all_, recent_;
  double recentSum_ = 0.0;
};

// A window run between frames: what the loop of `orv play` keeps from one
// frame to the next, so that the same frame runs from a loop on the desktop
// and from the browser's animation callback in a page.
class PlayLoop {
 public:
  PlayLoop(engine::Engine& engine, const PlayOptions& options)
      : engine_(engine),
        options_(options),
        scripted_(!options.screenshots.empty()),
        // While recording, live input reaches the controls through the
        // recorder, inside the next frame, where its replay will apply it.
        recorder_(options.recordFile.empty() ? nullptr : &engine.system<engine::InputRecorder>()),
        // A test's several steps a frame all run, however many that is.
        clock_(engine::StepClock::kStep, options.stepsPerFrame > 0
                                             ? options.stepsPerFrame
                                             : engine::StepClock::kMaxStepsPerFrame),
        display_(options.displayHz > 0 ? options.displayHz : 1.0 / kScreenshotFrame,
                 options.displayJitter, options.seed),
        touch_(engine.system<ORV::TouchControls>()),
        pointer_(engine.system<engine::PointerSystem>()),
        shots_(options.screenshots),
        debug_(options.debugOverlay) {
    std::stable_sort(shots_.begin(), shots_.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.time < b.time; });
  }

  // The recording's file, opened before the window: lines go in as they are
  // recorded. False with `error` set.
  bool startRecording(std::string& error) {
    return !recorder_ ||
           recorder_->writeAsItGoes(options_.recordFile, options_.recordHeader, error);
  }

  // The window, its renderers, sound and ads. False with `error` set.
  bool open(std::string& error) {
    if (!window_.open(options_.width, options_.height, gl_, error)) return false;
#ifndef __EMSCRIPTEN__
    SDL_GL_SetSwapInterval(scripted_ ? 0 : 1);  // the browser paces its own frames
#endif
    engine_.log().info(std::string("play: ") + SDL_GetCurrentVideoDriver() + ", " +
                       reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER)) + ", " +
                       reinterpret_cast<const char*>(gl_.GetString(GL_VERSION)));
    if (!scene_.init(gl_, error) || !hud_.init(gl_, error) || !scaled_.init(gl_, error)) {
      scene_.shutdown();
      hud_.shutdown();
      scaled_.shutdown();
      return false;
    }
    if (options_.renderScale <= 0) resolution_.emplace(window_.pixelScale().x);
    sound_.emplace(engine_);
    ads_.emplace(engine_);
    screen_ = ORV::HudScreen::forWindow(window_.drawable());
    last_ = SDL_GetPerformanceCounter();
    // The replay shows its ads on an overlay of its own, answered by fingers.
    if (recorder_ && ads_->overlay())
      recorder_->queueAction([](engine::Engine&) { return std::string("ad viewer overlay"); });
    return true;
  }

  // One frame: the input since the last one, the steps it is due, the
  // drawing between the last two steps. False once the run is over.
  bool runFrame() {
    bool quit = takeInput();
    const Uint64 now = SDL_GetPerformanceCounter();
    const double seconds = frameTime(now);
    quit = runSteps(editor_.steps(clock_.frame(seconds))) || quit;

    if (options_.fastForward && scripted_ && nextShot_ < shots_.size() &&
        engine_.time().realtime + kShotLeadIn < shots_[nextShot_].time) {
      if (options_.stopRequested && options_.stopRequested()) quit = true;
      return !quit;
    }

    draw(clock_.blend());
    SDL_GL_SwapWindow(window_.get());
    frameTimes_.add(static_cast<double>(SDL_GetPerformanceCounter() - now) / ticks_);
    pace(now, seconds);

    if (scripted_ && nextShot_ == shots_.size()) quit = true;
    if (options_.stopRequested && options_.stopRequested()) quit = true;
    return !quit;
  }

  // Events and keys since the last frame, handed to the controls (or the
  // recorder) at once: the frame's steps all see them, and the controls keep
  // a tap that came and went before any step. True on a request to close.
  bool takeInput() {
    followScreen();
    bool quit = false;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) quit = takeEvent(ev) || quit;
    followKeys();
    followPage();
    return quit;
  }

  // The window's canvas: the pointer's screen, or a "screen" line for the
  // recording when its shape changes.
  void followScreen() {
    screen_ = ORV::HudScreen::forWindow(window_.drawable());
    if (!recorder_) {
      pointer_.setScreenSize(screen_.canvas);
    } else if (screen_.canvas != recordedCanvas_) {
      recordedCanvas_ = screen_.canvas;
      char line[64];
      std::snprintf(line, sizeof line, "screen %.9g %.9g", screen_.canvas.x, screen_.canvas.y);
      recorder_->queue(line);
    }
  }

  // One window event: fingers and the mouse as fingers, keys, the window
  // going out of sight. True on a request to close.
  bool takeEvent(const SDL_Event& ev) {
    const glm::vec2 toPixels = window_.pixelScale();
    auto finger = [&](glm::vec2 windowPoint) { return screen_.toCanvas(windowPoint * toPixels); };
    auto touchPoint = [&](float nx, float ny) {
      return screen_.toCanvas(glm::vec2(nx, ny) * screen_.pixels);
    };
    // The editor's windows and picking take what falls on them first.
    if (editor_.handleEvent(ev, screen_, toPixels, frame_, engine::Camera::main())) return false;
    switch (ev.type) {
      case SDL_QUIT:
        return true;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          recorder_ ? recorder_->queue("finger release") : touch_.releaseAll();
        // A window out of sight holds the game, as a phone's home button does.
        if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED ||
            ev.window.event == SDL_WINDOWEVENT_HIDDEN)
          holdFor("hidden", true);
        if (ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SHOWN)
          holdFor("hidden", false);
        break;
      case SDL_KEYDOWN:
        if (ev.key.repeat) break;
        if (ev.key.keysym.sym == SDLK_F11) window_.toggleFullscreen();
        if (ev.key.keysym.sym == SDLK_F3) debug_ = !debug_;
        if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) {
          if (recorder_)
            recorder_->queueAction([](engine::Engine& e) { return pressBack(e); });
          else
            pressBack(engine_);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT) {
          if (onDebugToggle(screen_, glm::vec2(ev.button.x, ev.button.y) * toPixels)) {
            debug_ = !debug_;
            break;
          }
          fingerDown(kMouseFinger, finger({ev.button.x, ev.button.y}));
        }
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which != SDL_TOUCH_MOUSEID)
          fingerMove(kMouseFinger, finger({ev.motion.x, ev.motion.y}));
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
          fingerUp(kMouseFinger, finger({ev.button.x, ev.button.y}));
        break;
      case SDL_FINGERDOWN:
        if (onDebugToggle(screen_, glm::vec2(ev.tfinger.x, ev.tfinger.y) * screen_.pixels)) {
          debug_ = !debug_;
          break;
        }
        fingerDown(ev.tfinger.fingerId, touchPoint(ev.tfinger.x, ev.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        fingerMove(ev.tfinger.fingerId, touchPoint(ev.tfinger.x, ev.tfinger.y));
        break;
      case SDL_FINGERUP:
        fingerUp(ev.tfinger.fingerId, touchPoint(ev.tfinger.x, ev.tfinger.y));
        break;
      default:
        break;
    }
    return false;
  }

  // The keyboard's axes, passed on when they change.
  void followKeys() {
    const engine::KeyAxes keys = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_INPUT_FOCUS)
                                     ? readKeys()
                                     : engine::KeyAxes{};
    // Only a change of the keyboard reaches the controls, so that an input
    // script's keys hold until a key is pressed or let go.
    if (!(keys == liveKeys_)) {
      liveKeys_ = keys;
      recorder_ ? recorder_->queue(engine::keysLine(keys)) : touch_.setKeys(keys);
    }
  }

  // What the page holds the game for; nothing outside a browser.
  void followPage() {
#ifdef __EMSCRIPTEN__
    // The page: hidden (another tab, the home button), or the phone upright
    // behind the "turn the phone sideways" notice.
    const int page = EM_ASM_INT({ return Module.orvPageHolds ? Module.orvPageHolds() : 0; });
    holdFor("hidden", (page & 1) != 0);
    holdFor("portrait", (page & 2) != 0);
    if (page & 4) holdChanged_ = true;
#endif
  }

  // Seconds since the last frame: the clock's, or those of a display made up
  // for a test or a screenshot run, so that its frames are the same each run.
  // The time spent held (behind a hidden page no frames come at all) is not
  // played when the hold ends.
  double frameTime(Uint64 now) {
    const double measured = holdChanged_ ? 0.0
                                         : static_cast<double>(now - last_) /
                                               static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = now;
    holdChanged_ = false;
    if (resolution_) resolution_->frame(measured);
    if (options_.stepsPerFrame > 0) return options_.stepsPerFrame * clock_.step();
    if (options_.displayHz > 0 || options_.displayJitter) return display_.next();
    if (scripted_) return kScreenshotFrame;
    return measured;
  }

  // The fixed steps a frame is due; a quit ends them at once. True on a quit.
  bool runSteps(int due) {
    const double step = clock_.step();
    for (int i = 0; i < due; ++i) {
      if (i > 0 && options_.stopRequested && options_.stopRequested()) return true;
      // The canvas's shape, as the recording's "screen" line gives it to a replay.
      if (engine::Camera* camera = engine::Camera::main(); camera && screen_.canvas.y > 0)
        camera->aspect = screen_.canvas.x / screen_.canvas.y;
      if (auto* overlay = ads_->overlay()) overlay->update(step);
      followSoundSwitches();
      poses_.beforeStep();
      engine_.step(step);
      editor_.afterStep();
    }
    return false;
  }

  // Quiet while the game is held, low under an ad, and each group as the
  // player's switches say.
  void followSoundSwitches() {
    auto* mixer = sound_->mixer();
    if (!mixer) return;
    const bool ad = ads_->overlay() && ads_->overlay()->showing();
    mixer->setMasterGain(engine_.held() && !ad ? 0.0f : ad ? 0.15f : 1.0f);
    const engine::Engine::SoundSwitches& on = engine_.soundSwitches();
    mixer->setGroupGains(on.music ? 1.0f : 0.0f, on.effects ? 1.0f : 0.0f);
  }

  // The scene and the HUD as they stand `blend` of a step past the last step,
  // and the screenshots that are due.
  void draw(double blend) {
    tellSaveFailure();
    if (editor::HeldBeat* beat = editor_.shownBeat()) return drawBeat(*beat);
    engine::Camera* camera = engine::Camera::main();
    if (camera && screen_.canvas.y > 0) camera->aspect = screen_.canvas.x / screen_.canvas.y;
    const glm::ivec2 pixels = window_.drawable();
    engine::gatherScene(engine_, frame_, debug_);
    poses_.place(frame_.items, blend, camera ? &camera->object() : nullptr);
    glm::vec3 eye;
    glm::quat facing;
    const bool between = camera && poses_.pose(camera->object(), blend, eye, facing);
    if (between) camera->setDrawnPose(eye, facing);
    const bool edited = editor_.placeView(camera);
    const float scale =
        resolution_ ? resolution_->scale() : static_cast<float>(options_.renderScale);
    const glm::ivec2 world = frontend::ScaledWorld::worldPixels(pixels, scale);
    scene_.draw(frame_, camera, world);
    if (world != pixels) scaled_.stretch(world, pixels);
    layout_.build(engine_, screen_.canvas);
    frontend::DebugStats stats = frameTimes_.recent();
    stats.items = scene_.stats().items;
    hud_.draw(engine_, layout_, screen_, touch_, ads_->overlay(), camera, frame_,
              debug_ ? &stats : nullptr, [&] { editor_.draw(screen_, frame_, camera); });
    takeDueShots(pixels, world, camera, engine_, frame_, layout_);
    if (between || edited) camera->clearDrawnPose();
    editor_.afterDraw(camera);
  }

  // A walkthrough's beat in place of the game (the editor's Beats panel):
  // the review's engine held at that moment, drawn from the shot the
  // director judged, with the findings marked over it. The game's own
  // engine goes on stepping, undrawn.
  void drawBeat(editor::HeldBeat& beat) {
    const glm::ivec2 pixels = window_.drawable();
    engine::Engine* held = nullptr;
    engine::Camera* camera = nullptr;
    ORV::TouchControls* touch = nullptr;
    beat.within([&](engine::Engine& e) {
      held = &e;
      engine::gatherScene(e, beatFrame_, debug_);
      camera = engine::Camera::main();
      const editor::ReviewedBeat& b = beat.beat();
      if (camera && b.hasShot) {
        camera->setDrawnPose(b.shot.position, b.shot.rotation);
        camera->fieldOfView = b.shot.lens.fieldOfView;
        camera->nearClipPlane = b.shot.lens.nearClipPlane;
        camera->farClipPlane = b.shot.lens.farClipPlane;
      }
      if (camera && screen_.canvas.y > 0) camera->aspect = screen_.canvas.x / screen_.canvas.y;
      beatLayout_.build(e, screen_.canvas);
      touch = &e.system<ORV::TouchControls>();
    });
    scene_.draw(beatFrame_, camera, pixels);
    hud_.draw(*held, beatLayout_, screen_, *touch, nullptr, camera, beatFrame_, nullptr, [&] {
      editor_.draw(screen_, beatFrame_, camera);
      editor_.drawBeatMarks(screen_, beatFrame_, camera, beatLayout_);
    });
    takeDueShots(pixels, pixels, camera, *held, beatFrame_, beatLayout_);
  }

  // A save that failed is told once: the player may want to stop here.
  void tellSaveFailure() {
    if (!saveFailureShown_ && engine_.settings().saveFailed()) {
      saveFailureShown_ = true;
      hud_.showNotice("Your progress could not be saved", engine_.time().realtime, 6.0);
      engine_.log().warning("play: told the player that the progress could not be saved");
    }
  }

  // The screenshots that are due by now, each with its frame report when
  // asked for one; a file not written makes the run's exit code bad data.
  // `shown` is the engine drawn (the game's, or a beat's held beside it);
  // the shots come at the game's own times.
  void takeDueShots(glm::ivec2 pixels, glm::ivec2 world, engine::Camera* camera,
                    engine::Engine& shown, const engine::SceneFrame& frame,
                    const ORV::HudLayout& layout) {
    while (nextShot_ < shots_.size() && engine_.time().realtime + 1e-9 >= shots_[nextShot_].time) {
      const Screenshot& shot = shots_[nextShot_++];
      std::string error;
      if (capture(gl_, pixels, shot.file, error)) {
        engine_.log().info("play: screenshot " + shot.file.string());
        if (options_.reportFrames) {
          nlohmann::json report = ORV::reportFrame(shown, frame, camera, layout);
          report["items"] = scene_.stats().items;
          report["shadowItems"] = scene_.stats().shadowItems;
          report["passes"] = engine::countsJson(
              engine::frameCounts(scene_.plan(), hud_.counts(),
                                  world != pixels ? engine::kStretchPass : engine::PassCount{}));
          // What the headless count makes of the same HUD, to hold the two
          // together.
          const engine::PassCount hud = ORV::countHud(shown, layout, screen_, camera, frame);
          report["hudCounted"] = {{"drawCalls", hud.drawCalls}, {"triangles", hud.triangles}};
          std::string written;
          if (!ORV::writeReport(shot.file.string() + ".json", report, written)) {
            engine_.log().error("play: frame report not written: " + written);
            code_ = kExitBadData;
          }
        }
      } else {
        engine_.log().error("play: screenshot not written: " + error);
        code_ = kExitBadData;
      }
    }
  }

  // Without vsync (some drivers, virtual displays) a frame would spin the
  // processor; real-time play needs no more than this rate, and a made-up
  // display keeps to its own frame times. The browser calls each frame when
  // it is due.
  void pace(Uint64 start, double frameSeconds) {
    if (scripted_ || options_.stepsPerFrame > 0 || kBrowser) return;
    const bool madeUp = options_.displayHz > 0 || options_.displayJitter;
    const double least = madeUp ? frameSeconds : kMinFrame;
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    if (spent < least) SDL_Delay(static_cast<Uint32>((least - spent) * 1000.0));
  }

  // The frame summary and the recording; lets go of the fingers and the GL
  // objects. The run's exit code.
  int finish() {
    if (options_.reportFrames) engine_.log().info("play: " + frameTimes_.summary());
    if (recorder_) {
      std::string error;
      if (!recorder_->finishFile(error)) {
        fail("recording not written whole: " + error);
        code_ = kExitBadData;
      } else {
        engine_.log().info("play: recorded " + options_.recordFile.string());
      }
    }
    touch_.releaseAll();
    scaled_.shutdown();
    hud_.shutdown();
    scene_.shutdown();
    return code_;
  }

 private:
  void holdFor(const char* reason, bool on) {
    if (engine_.heldBy(reason) == on) return;
    engine_.hold(reason, on);
    holdChanged_ = true;
  }
  void fingerDown(int64_t id, glm::vec2 p) {
    recorder_ ? recorder_->queue(engine::fingerLine("down", id, p)) : touch_.fingerDown(id, p);
  }
  void fingerMove(int64_t id, glm::vec2 p) {
    recorder_ ? recorder_->queue(engine::fingerLine("move", id, p)) : touch_.fingerMove(id, p);
  }
  void fingerUp(int64_t id, glm::vec2 p) {
    recorder_ ? recorder_->queue(engine::fingerLine("up", id, p)) : touch_.fingerUp(id, p);
  }

  engine::Engine& engine_;
  const PlayOptions options_;
  const bool scripted_;
  engine::InputRecorder* const recorder_;
  engine::StepClock clock_;
  engine::DisplayFrames display_;
  engine::StepPoses poses_;
  ORV::TouchControls& touch_;
  engine::PointerSystem& pointer_;
  std::vector<Screenshot> shots_;
  // Declared in the order of opening, so they close in reverse.
  Gl gl_;
  Window window_;
  frontend::SceneRenderer scene_;
  frontend::HudRenderer hud_;
  frontend::ScaledWorld scaled_;
  frontend::EditorWindow editor_{engine_, options_.beats};
  std::optional<engine::ResolutionScale> resolution_;
  std::optional<Sound> sound_;
  std::optional<Ads> ads_;
  size_t nextShot_ = 0;
  int code_ = kExitOk;
  ORV::HudScreen screen_;
  ORV::HudLayout layout_;
  Uint64 last_ = 0;
  bool debug_;
  engine::SceneFrame frame_;
  // A walkthrough's beat when one is shown in place of the game.
  engine::SceneFrame beatFrame_;
  ORV::HudLayout beatLayout_;
  FrameClock frameTimes_;
  const double ticks_ = static_cast<double>(SDL_GetPerformanceFrequency());
  glm::vec2 recordedCanvas_{0.0f};
  bool saveFailureShown_ = false;
  bool holdChanged_ = false;
  engine::KeyAxes liveKeys_;
};

#ifdef __EMSCRIPTEN__
// The page's run: the browser calls one frame per animation frame until the
// run ends, then the caller's `finished` gets the exit code.
std::unique_ptr<PlayLoop> g_browserLoop;
std::function<void(int)> g_browserFinished;

void browserFrame() {
  if (g_browserLoop->runFrame()) return;
  emscripten_cancel_main_loop();
  const int code = g_browserLoop->finish();
  g_browserLoop.reset();
  auto finished = std::move(g_browserFinished);
  g_browserFinished = nullptr;
  if (finished) finished(code);
}
#endif

}  // namespace

int runPlay(engine::Engine& engine, const PlayOptions& options) {
  auto loop = std::make_unique<PlayLoop>(engine, options);
  std::string error;
  if (!loop->startRecording(error)) {
    fail("recording not written: " + error);
    return kExitBadData;
  }
  if (!loop->open(error)) {
    fail(error);
    return kExitUsage;
  }
#ifdef __EMSCRIPTEN__
  g_browserLoop = std::move(loop);
  g_browserFinished = options.finished;
  emscripten_set_main_loop(browserFrame, 0, 0);
  return kExitOk;
#else
  while (loop->runFrame()) {
  }
  return loop->finish();
#endif
}

}  // namespace orv
