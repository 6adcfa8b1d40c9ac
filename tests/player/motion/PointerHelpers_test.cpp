/*
 * Plays the part of the mouse by calling the PointerSystem directly, then checks how a dragged
 * object and the cursor state respond. The pointer system is the state shared by test and
 * components: the test presses, moves and releases, and a frame lets the components react.
 * Switching the cursor component's object off is the exception, since it is checked at once with
 * no frame between.
 */
#include <gtest/gtest.h>

#include "engine/input/Pointer.h"
#include "player/motion/CursorLockHide.h"
#include "player/motion/DragObject.h"
#include "support/TestEngine.h"

using engine::PointerSystem;
using testing_support::TestEngine;

namespace {

void expectNear(glm::vec3 a, glm::vec3 b, float tol = 1e-3f) {
  EXPECT_LT(glm::distance(a, b), tol) << a.x << "," << a.y << "," << a.z;
}

TEST(DragObject, FollowsThePointerAtItsGrabDepthKeepingTheGrabOffset) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [1, 2, -10], "rotation": [10, 15, 0],
     "components": [{"type": "Camera"}]},
    {"name": "Crate", "position": [2, 1, 3], "components": [
      {"type": "BoxCollider", "size": [2, 2, 2]}, {"type": "DragObject"}]}]})");
  e.frame();
  auto& pointer = e->system<PointerSystem>();
  // Needs the frame above and a camera tagged MainCamera. The camera stays still, so one copy of
  // the view serves for measuring both before and after the drag.
  const auto view = *pointer.mainCameraView();
  auto& crate = e.find("Crate");
  const glm::vec3 before = engine::worldToScreen(view, crate.position());

  // Grab off-centre, then drag 200 px right and 100 px down.
  const glm::vec2 grab = glm::vec2(before) + glm::vec2(30, -20);
  pointer.press(grab);
  // The rest means nothing unless the press, 30 px right of and 20 px below the centre, still hits
  // the box.
  ASSERT_EQ(pointer.pressedObject(), &crate);
  e.frame();
  expectNear(crate.position(), {2, 1, 3});  // a drag without a move stays put
  // Screen y grows upwards here, so dragging down is negative.
  pointer.moveTo(grab + glm::vec2(200, -100));
  e.frame();
  const glm::vec3 after = engine::worldToScreen(view, crate.position());
  // The centre moves by the pointer's own 200 and -100. If it jumped to the pointer instead, the
  // grab offset would be added and the result would be 230 and -120.
  EXPECT_NEAR(after.x - before.x, 200.0f, 0.05f);
  EXPECT_NEAR(after.y - before.y, -100.0f, 0.05f);
  EXPECT_NEAR(after.z, before.z, 1e-3f) << "same depth, a plane parallel to the screen";

  // After release the pointer moves on alone.
  pointer.release(grab + glm::vec2(200, -100));
  const glm::vec3 dropped = crate.position();
  // Far from the drop point, so a drag that was still running would show clearly.
  pointer.moveTo({0, 0});
  e.frames(3);
  expectNear(crate.position(), dropped);
}

TEST(CursorLockHide, HidesTheCursorAtStartAndKeepsItLocked) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Cursor", "components": [{"type": "CursorLockHide"}]}]})");
  auto& pointer = e->system<PointerSystem>();
  // Loading alone does not hide the cursor; that waits for the component's first frame.
  EXPECT_TRUE(pointer.cursorVisible());
  e.frame();
  EXPECT_FALSE(pointer.cursorVisible());
  EXPECT_EQ(pointer.cursorLock(), engine::CursorLockMode::Locked);
  // Both settings are undone by hand to tell them apart: the lock is taken again on the next
  // frame, while the visibility stays as the test left it.
  pointer.setCursorLock(engine::CursorLockMode::None);
  pointer.setCursorVisible(true);
  e.frame();
  EXPECT_EQ(pointer.cursorLock(), engine::CursorLockMode::Locked);
  EXPECT_TRUE(pointer.cursorVisible()) << "hidden once, when it starts";
}

TEST(CursorLockHide, GivesTheCursorBackWhenSwitchedOffAndTakesItAgainWhenBack) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Cutscene", "components": [{"type": "CursorLockHide"}]}]})");
  auto& pointer = e->system<PointerSystem>();
  e.frame();
  ASSERT_FALSE(pointer.cursorVisible());
  // The cursor is given back inside this call, so a cutscene does not depend on another frame for
  // it.
  e.find("Cutscene").setActive(false);
  EXPECT_TRUE(pointer.cursorVisible());
  EXPECT_EQ(pointer.cursorLock(), engine::CursorLockMode::None);
  e.frames(2);
  EXPECT_EQ(pointer.cursorLock(), engine::CursorLockMode::None) << "no lock while off";
  // Hiding happens once per switch-on, not once per lifetime, so the cursor is hidden again here.
  e.find("Cutscene").setActive(true);
  e.frame();
  EXPECT_FALSE(pointer.cursorVisible());
  EXPECT_EQ(pointer.cursorLock(), engine::CursorLockMode::Locked);
  // Gone with its scene: the cursor is given back too.
  e->destroy(e.find("Cutscene"));
  e.frame();
  EXPECT_TRUE(pointer.cursorVisible());
}

}  // namespace
