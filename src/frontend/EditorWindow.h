#pragma once

#include <SDL2/SDL.h>

#include <deque>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string>

#include "editor/BeatReview.h"
#include "editor/EditSession.h"
#include "frontend/EditorPanels.h"

namespace engine {
struct CameraView;
class Camera;
class Component;
class Engine;
struct SceneFrame;
}  // namespace engine

namespace ORV {
class HudLayout;
struct HudScreen;
}  // namespace ORV

namespace orv::frontend {

class EditorBeats;

// The editor over the running game (F4, or its tab in debug builds): the
// scene's hierarchy, an inspector of the selected object, picking by a click
// in the world, a free camera, and the game's time held, stepped or scaled.
// Changes go through an edit session, saved into the scene files.
class EditorWindow {
 public:
  // `beats` judges walkthroughs for the Beats panel (null: none here).
  explicit EditorWindow(engine::Engine& engine,
                        std::shared_ptr<editor::BeatReview> beats = nullptr);
  ~EditorWindow();

  bool isOpen() const { return open_; }
  void toggle();

  // A window event for the editor; true when it took it and the game must
  // not see it. `toPixels` turns window points into drawable pixels.
  bool handleEvent(const SDL_Event& ev, const ORV::HudScreen& screen, glm::vec2 toPixels,
                   const engine::SceneFrame& frame, const engine::Camera* camera);

  // After each step of the game the editor let run.
  void afterStep();

  // Of the steps a frame is due, those the game runs: none while held, one
  // on a step, more or fewer at another speed.
  int steps(int due);

  // Shows the drawn frame from the free camera or through the selected
  // virtual camera; the game's camera itself stays where the game put it.
  // True when it set the camera's drawn pose.
  bool placeView(engine::Camera* camera);
  // Once the frame is drawn: the game's lens back on its camera.
  void afterDraw(engine::Camera* camera);

  // The panels and the selection's outline, inside the HUD's frame.
  void draw(const ORV::HudScreen& screen, const engine::SceneFrame& frame,
            const engine::Camera* camera);

  // The tab that opens the editor (debug builds), in window pixels.
  static void tabRect(const ORV::HudScreen& screen, glm::vec2& lo, glm::vec2& hi);

  // The walkthrough's beat shown in place of the game (the Beats panel),
  // if any, and its findings' marks over its frame.
  editor::HeldBeat* shownBeat() const;
  void drawBeatMarks(const ORV::HudScreen& screen, const engine::SceneFrame& frame,
                     const engine::Camera* camera, const ORV::HudLayout& layout) const;

  // What an input script's `editor` lines ask, done at the next draw as the
  // panels would do it.
  void queue(std::string command) { commands_.push_back(std::move(command)); }

 private:
  void runCommands(const ORV::HudScreen& screen, const engine::Camera* camera);
  void pickAt(glm::vec2 pixel, const ORV::HudScreen& screen, const engine::SceneFrame& frame,
              const engine::Camera* camera);
  void drawToolbar(const ORV::HudScreen& screen);
  void drawHierarchy(const ORV::HudScreen& screen);
  void drawInspector(const ORV::HudScreen& screen);
  void drawOutline(const ORV::HudScreen& screen, const engine::SceneFrame& frame,
                   const engine::Camera* camera);
  void fieldWidget(engine::Component& c, const std::string& field, int id);
  // A scene event's calls, each a target, an operation and its argument.
  void eventWidget(engine::Component& c, const std::string& field);
  // A call moved to `target`, its operation kept when the target offers it.
  nlohmann::json retarget(engine::SceneObject& owner, nlohmann::json call,
                          const std::string& target) const;
  void addComponentWidget(engine::SceneObject& o);
  void addComponent(engine::SceneObject& o, const std::string& type);
  void removeComponent(engine::Component& c);
  void apply(engine::Component& c, const std::string& field, const nlohmann::json& value);
  void save();
  void report(const std::string& text, bool bad);
  // The view picking and the gizmo see: the free camera's, the virtual
  // camera's looked through, or the game's.
  bool viewOf(const engine::Camera* camera, const ORV::HudScreen& screen,
              engine::CameraView& view) const;
  // The gizmo on screen: its centre and the ends of its X, Y and Z handles.
  bool gizmoOf(const engine::CameraView& view, const ORV::HudScreen& screen, glm::vec2& centre,
               glm::vec2 ends[3], float& length) const;
  bool grabGizmo(glm::vec2 pixel, const ORV::HudScreen& screen, const engine::Camera* camera);
  void dragGizmo(glm::vec2 pixel, const ORV::HudScreen& screen, const engine::Camera* camera);

  // A press on a panel, for the panels to see at the next frame; let go.
  void pressPanels(int button);
  void releasePanels(int button);
  // A script's click or tap at a window pixel, sent as the window's own
  // events so that it is taken where it lands, as the pointer's would be.
  void sendClick(glm::vec2 pixel, bool finger, const ORV::HudScreen& screen) const;

  engine::Engine& engine_;
  EditorPanels panels_;
  std::unique_ptr<editor::EditSession> session_;
  std::unique_ptr<EditorBeats> beats_;
  bool beatsOpen_ = false;
  bool open_ = false;
  std::deque<std::string> commands_;
  // The field the copy line and the status refer to.
  std::string fieldType_, fieldName_;
  std::string status_;
  bool statusBad_ = false;
  char search_[64] = {};
  // Time: held, steps owed by "step", the speed and its fraction of a step.
  bool paused_ = false;
  int stepsOwed_ = 0;
  float speed_ = 1.0f;
  double owed_ = 0.0;
  // The free camera, and looking through the selected virtual camera.
  bool freeCamera_ = false, viewThrough_ = false, flyStarted_ = false;
  glm::vec3 eye_{0.0f};
  float yaw_ = 0.0f, pitch_ = 0.0f;
  bool dragging_ = false;
  // The game camera's lens while the frame shows a virtual camera's.
  struct Lent {
    bool on = false;
    float fieldOfView = 60, nearClipPlane = 0.3f, farClipPlane = 1000;
  } lent_;
  // Mouse buttons pressed since the panels last drew, and releases held
  // back for a frame, so a click that comes and goes between two frames
  // still reaches them.
  unsigned pressedSinceDraw_ = 0, releaseAfterDraw_ = 0;
  // The finger that pressed on a panel, moving the panels' pointer until
  // it lifts.
  std::optional<SDL_FingerID> panelFinger_;
  // Window points to drawable pixels, as the last event had them.
  glm::vec2 toPixels_{1.0f};
  bool keysMapped_ = false;
  // The gizmo: what it does, and the handle held (-1 the centre) with the
  // object as it stood when grabbed.
  enum class Tool { Move, Turn, Scale };
  Tool tool_ = Tool::Move;
  struct Grab {
    bool on = false;
    int axis = -1;
    glm::vec2 from{0.0f}, centre{0.0f}, end{0.0f};
    float length = 1.0f;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
  } grab_;
  // A reference field waiting for the next pick: its component type and name;
  // of a scene event, the call whose target it picks.
  std::string pickingType_, pickingFor_;
  int pickingCall_ = -1;
  char componentSearch_[64] = {};
  char newName_[64] = "NewObject";
  float fontScale_ = 1.0f;
  float toolbarBottom_ = 60.0f;
  // The toolbar's groups after the first (time, gizmo, view, beats), as wide
  // as they were last drawn.
  static constexpr int kToolGroups = 4;
  float groupWidth_[kToolGroups] = {};
  glm::vec2 dragFrom_{0.0f};
};

}  // namespace orv::frontend
