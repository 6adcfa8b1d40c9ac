// Level 3 through the real scene files and its walkthrough: the alarm shot
// that shakes, the witness picked at random, and the fallen barrier that
// only clears the road once it is dragged onto the verge.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/InputScript.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "player/motion/DragObject.h"
#include "support/TestEngine.h"

using ORV::DragObject;
using testing_support::TempDir;
using testing_support::TestEngine;

namespace {

const char* kScript = ORV_SOURCE_DATA_DIR "/input/level3_ribbon_win.txt";

// The walkthrough, with its drag replaced by one that lets go at screen x `dropX`.
std::string scriptDroppingAt(int dropX) {
  std::ifstream in(kScript);
  std::stringstream out;
  for (std::string line; std::getline(in, line);)
    if (line.find(" pointer ") == std::string::npos) out << line << "\n";
  out << "29.5 pointer down 960 540\n"
      << "29.8 pointer drag 830 540\n"
      << "30.1 pointer drag " << dropX << " 540\n"
      << "30.4 pointer up " << dropX << " 540\n";
  return out.str();
}

struct Level3 {
  explicit Level3(const std::string& script)
      : e(ORV_SOURCE_DATA_DIR "/scenes", (store(), dir.path())) {
    EXPECT_TRUE(e->loadScene("Gameplay", engine::LoadMode::Single));
    e->system<engine::InputScriptSystem>().setScript(engine::InputScript::parse(script, "level3"));
  }
  void store() { std::ofstream(dir.path() / "settings.json") << R"({"SelectedLevel": 3})"; }
  void until(double t) {
    while (e->time().realtime + 1e-9 < t) e.frame();
  }
  bool shown(const char* path) { return e.find(path).activeInHierarchy(); }
  std::string liveCamera() {
    return e->system<engine::CameraSystem>().brains()[0]->activeCamera()->object().name();
  }

  TempDir dir;
  TestEngine e;
};

TEST(Level3, TheAlarmShotShakesAndOneWitnessStands) {
  Level3 l(scriptDroppingAt(300));
  auto& noise =
      *l.e.find("Levels/Level3/Cutscene/Assets/StandShot").getComponent<engine::CameraNoise>();
  l.until(2.0);
  EXPECT_GT(noise.amplitudeGain, 1.0f);
  l.until(4.5);  // three seconds after the cutscene began
  EXPECT_EQ(noise.amplitudeGain, 0.0f);
  int witnesses = 0;
  for (auto& p : l.e.find("Levels/Level3/Witnesses/People").children())
    witnesses += p->activeSelf();
  EXPECT_EQ(witnesses, 1);
}

struct DropCase {
  const char* name;
  int dropX;
  bool cleared;
};

class Level3Barrier : public ::testing::TestWithParam<DropCase> {};

TEST_P(Level3Barrier, FollowsTheFingerAndClearsTheRoadOnlyOnTheVerge) {
  Level3 l(scriptDroppingAt(GetParam().dropX));
  engine::SceneObject& barrier = l.e.find("Levels/Level3/Junction/Barrier");
  const glm::vec3 lying = barrier.position();
  l.until(29.4);  // at the junction, the top-down shot is up
  EXPECT_EQ(l.liveCamera(), "BarrierCam");
  EXPECT_TRUE(l.shown("Levels/Level3/Junction/Verge"));

  l.until(30.0);  // mid-drag: moved sideways, east, on the ground
  EXPECT_GT(barrier.position().x, lying.x + 0.5f);
  EXPECT_NEAR(barrier.position().y, lying.y, 0.05f);
  EXPECT_NEAR(barrier.position().z, lying.z, 0.3f);

  l.until(33.5);
  auto* drag = barrier.getComponent<DragObject>();
  EXPECT_EQ(!drag->enabled(), GetParam().cleared);
  EXPECT_EQ(!l.shown("Levels/Level3/Junction/Verge"), GetParam().cleared);
  EXPECT_EQ(l.shown("Levels/Level3/Trail/Marks"), GetParam().cleared);
  EXPECT_EQ(l.e.find("Levels/Level3/Junction/BarrierCam").activeSelf(), !GetParam().cleared);
}

INSTANTIATE_TEST_SUITE_P(Level3, Level3Barrier,
                         ::testing::Values(DropCase{"OnTheVerge", 432, true},
                                           DropCase{"StillOnTheRoad", 760, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
