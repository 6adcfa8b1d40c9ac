/*
 * The first tests check conversions between world and screen points against the camera's own
 * matrices. The others press, move and release the pointer over a small stage and read what
 * arrived from a probe component on the boxes. A press or release reaches its object within the
 * call, while drags come from stepping frames, so the expected call counts follow from the number
 * of frames run. Scripts drive the same pointer by timed lines, and bad lines are refused while
 * parsing.
 */
#include <gtest/gtest.h>

#include "engine/InputScript.h"
#include "engine/Math.h"
#include "engine/StateDump.h"
#include "engine/camera/Camera.h"
#include "engine/input/Pointer.h"
#include "support/TestEngine.h"

using engine::CameraView;
using engine::PointerSystem;
using testing_support::TestEngine;

namespace {

void expectNear(glm::vec3 a, glm::vec3 b, float tol = 1e-3f) {
  EXPECT_LT(glm::distance(a, b), tol) << a.x << "," << a.y << "," << a.z;
}

// Hears what the pointer tells its object.
class PointerProbe : public engine::Component {
 public:
  // Calls are kept in order, but only the latest event is, so a check on an event's details has to
  // come before the next call.
  std::vector<std::string> calls;
  engine::PointerEvent last;

  void onPointerDown(const engine::PointerEvent& e) override { note("down", e); }
  void onPointerDrag(const engine::PointerEvent& e) override { note("drag", e); }
  void onPointerUp(const engine::PointerEvent& e) override { note("up", e); }

 private:
  // The three handlers go through here, so the list and the latest event stay in step.
  void note(const char* what, const engine::PointerEvent& e) {
    calls.emplace_back(what);
    last = e;
  }
};

}  // namespace

// Scenes create the probe by this type name, so it has to match the "type" entries in the stage
// below.
ENGINE_COMPONENT(PointerProbe, "TestPointerProbe") {}

namespace {

// A camera 10 units behind the origin looking along +Z, a box at the origin,
// a trigger in front of a second box, and a box behind an inactive parent.
const char* kStage = R"({"objects": [
  {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "Box", "components": [{"type": "BoxCollider"}, {"type": "TestPointerProbe"}]},
  {"name": "Far", "position": [3, 0, 5], "components": [{"type": "BoxCollider"}, {"type": "TestPointerProbe"}]},
  {"name": "Veil", "position": [3, 0, 3], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 0.2]}]},
  {"name": "Hidden", "active": false, "children": [
    {"name": "Ghost", "position": [-3, 0, 0], "components": [{"type": "BoxCollider"}, {"type": "TestPointerProbe"}]}]}
]})";

// Drops the depth and keeps the pixel position. The view is used without a check, so the scene
// must still have its main camera when this is called.
glm::vec2 screenOf(TestEngine& e, const std::string& path) {
  auto view = e->system<PointerSystem>().mainCameraView();
  return glm::vec2(engine::worldToScreen(*view, e.find(path).position()));
}

TEST(ScreenSpace, ConversionsRoundTripAndMatchTheCameraProjection) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Cam", "position": [2, 3, -4], "rotation": [20, -35, 5],
                          "components": [{"type": "Camera", "fieldOfView": 50}]}]})");
  const auto& cam = e.component<engine::Camera>("Cam");
  const CameraView view = CameraView::of(cam);
  // The same view built from a bare pose, which has to agree with the one read from the component.
  const CameraView byPose = CameraView::fromPose(cam.position(), cam.rotation(), 50.0f, cam.aspect);
  const glm::mat4 clip = cam.projectionMatrix() * cam.viewMatrix();
  for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(-3, 1, 8), glm::vec3(5, -2, 3)}) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
    const glm::vec3 s = engine::worldToScreen(view, p);
    expectNear(engine::worldToScreen(byPose, p), s, 1e-2f);
    // Depth is the distance along the camera's forward axis.
    EXPECT_NEAR(s.z, glm::dot(p - cam.position(), cam.forward()), 1e-3f);
    const glm::vec4 c = clip * glm::vec4(p, 1.0f);
    // Dividing by w gives -1 to 1, and adding 1 and halving gives 0 to 1 across the screen. On a
    // 1920 wide screen, 0 becomes pixel 960. Y is not flipped, so screen Y grows upwards.
    const glm::vec2 fromClip = (glm::vec2(c) / c.w + 1.0f) * 0.5f * view.screenSize;
    EXPECT_LT(glm::distance(glm::vec2(s), fromClip), 1e-2f);
    // The screen point carries its depth in z, which is what lets one pixel lead back to a single
    // world point.
    expectNear(engine::screenToWorld(view, s), p);
  }
  // The screen's centre looks straight ahead.
  expectNear(engine::screenToWorld(view, {view.screenSize * 0.5f, 7.0f}),
             cam.position() + cam.forward() * 7.0f);
  glm::vec3 origin, direction;
  // Origin and direction are filled in by the call.
  engine::screenRay(view, view.screenSize * 0.5f, origin, direction);
  expectNear(origin, cam.position());
  expectNear(direction, cam.forward());
}

TEST(ScreenSpace, TheCamerasRightAndUpAreTheScreensRightAndUp) {
  // Turned, tilted and rolled: what stands to the camera's right (+X of its
  // object) shows right of the middle, what stands above it shows higher.
  const glm::vec3 poses[] = {{0, 0, 0}, {0, 90, 0}, {30, -140, 0}, {-20, 45, 25}, {0, 180, 170}};
  for (glm::vec3 euler : poses) {
    SCOPED_TRACE(testing::Message() << euler.x << "," << euler.y << "," << euler.z);
    TestEngine e;
    e.load(
        R"({"objects": [{"name": "Cam", "position": [4, 2, -3], "components": [{"type": "Camera"}]}]})");
    e.find("Cam").setRotation(engine::eulerDegrees(euler));
    const auto& cam = e.component<engine::Camera>("Cam");
    const CameraView view = CameraView::of(cam);
    const glm::vec3 ahead = cam.position() + cam.forward() * 10.0f;
    const glm::vec3 middle = engine::worldToScreen(view, ahead);
    EXPECT_NEAR(middle.x, 960.0f, 0.1f);
    EXPECT_NEAR(middle.y, 540.0f, 0.1f);
    // Both limits lie 140 pixels past the middle (960 and 540), so a mirrored axis fails clearly
    // instead of passing within rounding.
    EXPECT_GT(engine::worldToScreen(view, ahead + cam.object().right() * 2.0f).x, 1100.0f);
    EXPECT_GT(engine::worldToScreen(view, ahead + cam.object().up() * 2.0f).y, 680.0f);
    // The matrix the window draws with agrees.
    const glm::vec4 c = cam.projectionMatrix() * cam.viewMatrix() *
                        glm::vec4(ahead + cam.object().right() * 2.0f, 1.0f);
    EXPECT_GT(c.x / c.w, 0.1f);
    // A point behind the camera has a negative w, and the division would flip its sign, so the x
    // check above means nothing without this one.
    EXPECT_GT(c.w, 0.0f);
  }
}

TEST(PointerSystem, PressDragAndReleaseReachTheObjectUnderThePointer) {
  TestEngine e;
  e.load(kStage);
  e.frame();
  auto& pointer = e->system<PointerSystem>();
  auto& box = e.component<PointerProbe>("Box");
  const glm::vec2 at = screenOf(e, "Box");
  EXPECT_NEAR(at.x, 960.0f, 1e-2f);
  EXPECT_NEAR(at.y, 540.0f, 1e-2f);

  // Pressed a little off the centre, so that the stored press position can be told from the
  // object's own.
  pointer.press(at + glm::vec2(10, 5));
  ASSERT_EQ(box.calls, std::vector<std::string>{"down"});
  EXPECT_EQ(box.last.object, &e.find("Box"));
  EXPECT_NEAR(box.last.worldPoint.z, -0.5f, 1e-3f);  // the box's near face
  EXPECT_EQ(pointer.pressedObject(), &e.find("Box"));

  // One drag a frame while held, wherever the pointer goes.
  pointer.moveTo(at + glm::vec2(300, 0));
  // Moving alone sends nothing: one "down" and three frames of "drag" make the four calls.
  e.frames(3);
  EXPECT_EQ(box.calls.size(), 4u);
  EXPECT_EQ(box.calls.back(), "drag");
  EXPECT_EQ(box.last.pressPosition, at + glm::vec2(10, 5));
  EXPECT_EQ(box.last.position, at + glm::vec2(300, 0));

  pointer.release(at);
  EXPECT_EQ(box.calls.back(), "up");
  // The release ended the hold, so further frames add nothing to the 1 + 3 + 1 calls.
  e.frames(2);
  EXPECT_EQ(box.calls.size(), 5u);
  EXPECT_FALSE(pointer.isPressed());
}

TEST(PointerSystem, TriggersInactiveObjectsAndEmptySpaceAreNotPressable) {
  TestEngine e;
  e.load(kStage);
  e.frame();
  auto& pointer = e->system<PointerSystem>();
  // Through the trigger in front onto the far box.
  pointer.press(screenOf(e, "Far"));
  // No frame runs between press and release, so no "drag" comes between "down" and "up".
  pointer.release(screenOf(e, "Far"));
  EXPECT_EQ(e.component<PointerProbe>("Far").calls, (std::vector<std::string>{"down", "up"}));
  // Where the inactive box would be, nothing is hit.
  const glm::vec2 ghost = screenOf(e, "Hidden/Ghost");
  // A press that hits nothing leaves no pressed object, so the frames and the release after it
  // have nobody to tell.
  pointer.press(ghost);
  EXPECT_EQ(pointer.pressedObject(), nullptr);
  e.frames(2);
  pointer.release(ghost);
  EXPECT_TRUE(e.component<PointerProbe>("Hidden/Ghost").calls.empty());
  EXPECT_EQ(e.component<PointerProbe>("Box").calls.size(), 0u);
  // No camera, no hit: the press is still a press.
  e->destroy(e.find("Cam"));
  // The point is written out because screenOf needs the camera that was just destroyed.
  pointer.press(glm::vec2(960, 540));
  EXPECT_TRUE(pointer.isPressed());
  EXPECT_EQ(pointer.pressedObject(), nullptr);
}

TEST(PointerSystem, ScriptVerbsPressAtScreenPointsAndTapObjects) {
  TestEngine e;
  e.load(kStage);
  auto script = engine::InputScript::parse(
      "0 pointer down 960 540\n"
      "0.5 pointer drag 1000 540\n"
      "1 pointer up 1000 540\n"
      "1.5 pointer tap Far\n",
      "test");
  e->system<engine::InputScriptSystem>().setScript(std::move(script));
  // Steps of 0.25 s land on the times in the script: 0, 0.5, 1 and 1.5.
  e.run(2.0, 0.25);
  const auto& box = e.component<PointerProbe>("Box").calls;
  // Stops here if calls are missing, because front and back need entries and the size less 2 below
  // would wrap round for a shorter list.
  ASSERT_GE(box.size(), 3u);
  EXPECT_EQ(box.front(), "down");
  EXPECT_EQ(box.back(), "up");
  // Apart from the first and last call there are only drags. Their number is left open, since it
  // depends on the frames run while held.
  EXPECT_EQ(std::count(box.begin(), box.end(), "drag"), static_cast<long>(box.size() - 2));
  EXPECT_EQ(e.component<PointerProbe>("Far").calls, (std::vector<std::string>{"down", "up"}));
}

TEST(PointerSystem, BadScriptLinesAreRefusedBeforeTheRun) {
  // In order: a missing coordinate, an unknown verb, a word for a number, one number too many, a
  // tap without a name and a tap with two.
  for (const char* line : {"0 pointer down 1", "0 pointer sideways 1 2", "0 pointer down x 2",
                           "0 pointer up 1 2 3", "0 pointer tap", "0 pointer tap A B"}) {
    SCOPED_TRACE(line);
    EXPECT_THROW(engine::InputScript::parse(line, "bad"), engine::InputScriptError);
  }
  // A tap on an object that is not there misses at run time with a log line.
  TestEngine e;
  e.load(kStage);
  // Parsing knows nothing of the scene, so a well-formed line with an unknown name gets through
  // and can only fail when it runs.
  e->system<engine::InputScriptSystem>().setScript(
      engine::InputScript::parse("0 pointer tap Nowhere\n", "t"));
  e.frame();
  EXPECT_TRUE(e.logged("pointer tap: "));
}

TEST(PointerSystem, CursorStateShowsInTheStateDump) {
  TestEngine e;
  auto& pointer = e->system<PointerSystem>();
  pointer.setCursorVisible(false);
  pointer.setCursorLock(engine::CursorLockMode::Locked);
  // Read without a loaded scene or a frame: the dump takes both settings straight from the system,
  // the lock mode as a lower-case word.
  const auto state = engine::dumpState(*e)["systems"]["pointer"];
  EXPECT_EQ(state["cursorVisible"], false);
  EXPECT_EQ(state["cursorLock"], "locked");
}

}  // namespace
