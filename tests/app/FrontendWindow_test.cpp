// The window as a person sees it: `orv play` under a virtual X server with
// Mesa's software renderer plays a short input script and writes
// screenshots, which are checked for the world and the HUD. Skipped where
// there is no xvfb-run or no OpenGL context to be had.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "hud/HudLayout.h"
#include "support/OrvProcess.h"
#include "support/PngFile.h"
#include "support/TestEngine.h"
#include "support/WindowRun.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Data folders side by side under `root`, each with settings at level 0, for
// runs of one script whose ends are compared.
void levelZeroDataDirs(const fs::path& root, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    fs::create_directories(root / name);
    std::ofstream(root / name / "settings.json") << R"({"SelectedLevel": 0})";
  }
}

// A screenshot read back.
struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  glm::vec3 at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  // Mean colour of a box of window pixels.
  glm::vec3 mean(int x0, int y0, int x1, int y1) const {
    glm::vec3 sum{0.0f};
    int n = 0;
    for (int y = std::max(0, y0); y < std::min<int>(y1, static_cast<int>(height)); ++y)
      for (int x = std::max(0, x0); x < std::min<int>(x1, static_cast<int>(width)); ++x, ++n)
        sum += at(x, y);
    return n ? sum / static_cast<float>(n) : sum;
  }
};

bool readPng(const fs::path& file, Image& image) {
  testing_support::PngImage png;
  std::string error;
  if (!testing_support::readPngFile(file, png, error)) {
    ADD_FAILURE() << error;
    return false;
  }
  image.width = png.width;
  image.height = png.height;
  image.rgba = std::move(png.rgba);
  return true;
}

float difference(glm::vec3 a, glm::vec3 b) {
  return glm::length(a - b);
}

// A camera on a yard, a walker and a small HUD: what the window must show.
const char* kYard = R"({"objects": [
  {"name": "MainCamera", "tag": "MainCamera",
   "components": [{"type": "Camera", "fieldOfView": 60}, {"type": "CameraBrain"}]},
  {"name": "Shot", "position": [0, 4, -9], "rotation": [15, 0, 0],
   "components": [{"type": "VirtualCamera", "priority": 10}]},
  {"name": "Ground", "components": [{"type": "Shape", "shape": "plane", "size": [40, 1, 40],
                                     "color": [0.3, 0.6, 0.3, 1]}]},
  {"name": "Hero", "position": [0, 0, -2], "components": [
    {"type": "CharacterController", "height": 1.8, "radius": 0.4},
    {"type": "Animator", "layers": [{"name": "Base", "states": [{"name": "Idle"}, {"name": "Walk"}]}]},
    {"type": "ThirdPersonWalker", "walkSpeed": 3.0, "view": "Shot"}]},
  {"name": "Lap", "position": [0, 4, 6], "components": [{"type": "WorldText", "text": "LAP 1/3", "fontSize": 2}]},
  {"name": "HUD", "components": [{"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
   "children": [
     {"name": "MoveJoystick", "components": [
       {"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "offset": [80, 80], "size": [320, 320], "color": [1, 1, 1, 0.15], "image": "ui/joystick"}]},
     {"name": "Pause", "components": [
       {"type": "UIElement", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
        "offset": [-40, -40], "size": [240, 160], "color": [0.9, 0.1, 0.1, 1]}, {"type": "Button"}]}
   ]}
]})";

TEST(FrontendWindow, ShowsTheWorldAndTheHudAndWalksByTheStick) {
  testing_support::TempDir dir;
  fs::create_directories(dir.path() / "scenes");
  std::ofstream(dir.path() / "scenes" / "Yard.json") << kYard;
  const fs::path script = dir.path() / "walk.txt";
  // The stick pushed forward for a second, as a finger would.
  std::ofstream(script) << "1 touch down 240 240\n1.05 touch move 240 400\n2.2 touch up 240 400\n";
  const fs::path before = dir.path() / "before.png", after = dir.path() / "shots" / "after.png";
  PLAY_OR_SKIP(run, dir.path(), "--scene", "Yard", "--scenes", (dir.path() / "scenes").string(),
               "--data-dir", (dir.path() / "data").string(), "--input", script.string(),
               "--screenshot", "0.9:" + before.string(), "--screenshot", "2.1:" + after.string());
  EXPECT_NE(run.err.find("play: screenshot " + after.string()), std::string::npos) << run.err;

  Image a, b;
  ASSERT_TRUE(readPng(before, a));
  ASSERT_TRUE(readPng(after, b));
  ASSERT_EQ(a.width, 1280u);
  ASSERT_EQ(a.height, 720u);

  // Not blank: a lit world with labels has many colours.
  std::set<uint32_t> colours;
  for (size_t i = 0; i < a.rgba.size(); i += 4 * 37)
    colours.insert(uint32_t{a.rgba[i]} << 16 | uint32_t{a.rgba[i + 1]} << 8 | a.rgba[i + 2]);
  EXPECT_GT(colours.size(), 50u);

  // The ground fills the lower part of the view, the sky the top; both are
  // lit, so neither is black.
  const glm::vec3 sky = a.mean(600, 5, 680, 15), ground = a.mean(900, 600, 1000, 640);
  EXPECT_GT(difference(sky, ground), 60.0f);
  EXPECT_GT(ground.g, ground.r);
  EXPECT_GT(sky.b, sky.r);

  // The red pause button at the top right corner: 240x160 reference pixels
  // 40 in from the corner, two thirds of that in this window.
  const glm::vec3 pause = a.mean(1280 - 27 - 150, 27 + 10, 1280 - 27 - 10, 27 + 97);
  EXPECT_GT(pause.r, 200.0f);
  EXPECT_LT(pause.g, 60.0f);
  // The sky is a gradient: below the button it matches the sky at its height.
  EXPECT_LT(difference(a.mean(1280 - 27 - 150, 27 + 120, 1280 - 27 - 10, 27 + 140),
                       a.mean(600, 27 + 120, 680, 27 + 140)),
            30.0f)
      << "nothing red below the button";

  // Walking forward took the character away from the camera: the figure at
  // the middle of the screen got smaller, so the middle changed.
  EXPECT_GT(difference(a.mean(600, 300, 680, 560), b.mean(600, 300, 680, 560)), 10.0f);
  // The sky did not move.
  EXPECT_LT(difference(a.mean(600, 5, 680, 15), b.mean(600, 5, 680, 15)), 2.0f);
}

// The game as a player starts it: the splash, the main menu, the level
// selection and a level, every button tapped where its layout puts it.
TEST(FrontendWindow, PlaysFromTheSplashToALevelByTouch) {
  testing_support::TempDir dir;
  const fs::path scenes = fs::path(ORV_SOURCE_DATA_DIR) / "scenes";
  // Where the layout puts a button, on the reference screen of a 16:9 window.
  auto place = [&](const std::string& scene, const std::string& path, glm::vec4* colour) {
    testing_support::TestEngine t(scenes, dir.path() / ("layout-" + scene));
    EXPECT_TRUE(t->loadScene(scene));
    ORV::HudLayout layout;
    layout.build(*t, {1920, 1080});
    engine::SceneObject* o = t->findObject(path);
    const ORV::HudNode* node = o ? layout.find(o) : nullptr;
    EXPECT_NE(node, nullptr) << scene << ":" << path;
    if (!node) return engine::UIRect{};
    *colour = node->element->color;
    return node->rect;
  };
  glm::vec4 playColour, levelColour, startColour;
  const engine::UIRect play = place("MainMenu", "Canvas/Buttons/Play", &playColour);
  const engine::UIRect level = place("LevelSelection", "Canvas/Levels/Level1", &levelColour);
  const engine::UIRect start = place("LevelSelection", "Canvas/Start", &startColour);
  ASSERT_FALSE(HasFailure());
  const fs::path script = dir.path() / "flow.txt";
  std::ofstream(script) << "9 touch " << play.center().x << " " << play.center().y << "\n"
                        << "10 touch " << level.center().x << " " << level.center().y << "\n"
                        << "11 touch " << start.center().x << " " << start.center().y << "\n";
  const fs::path menu = dir.path() / "menu.png", selection = dir.path() / "selection.png",
                 picked = dir.path() / "picked.png", gameplay = dir.path() / "gameplay.png";
  PLAY_OR_SKIP(run, dir.path(), "--scenes", scenes.string(), "--data-dir",
               (dir.path() / "data").string(), "--input", script.string(), "--fast-forward",
               "--screenshot", "8.9:" + menu.string(), "--screenshot", "9.9:" + selection.string(),
               "--screenshot", "10.5:" + picked.string(), "--screenshot",
               "16:" + gameplay.string());

  // A button's colour, sampled between its left edge and its label.
  auto expectButton = [](const Image& image, const engine::UIRect& r, glm::vec4 colour,
                         const char* what) {
    const ORV::HudScreen screen = ORV::HudScreen::forWindow({1280, 720});
    const glm::vec2 p = screen.toWindow({r.x + r.width * 0.1f, r.y + r.height * 0.5f});
    const glm::vec3 want = glm::vec3(colour) * 255.0f;
    const glm::vec3 got = image.mean(int(p.x) - 3, int(p.y) - 3, int(p.x) + 3, int(p.y) + 3);
    EXPECT_LT(difference(got, want), 25.0f) << what << " at " << p.x << "," << p.y;
  };
  Image a, b, c;
  ASSERT_TRUE(readPng(menu, a));
  ASSERT_TRUE(readPng(selection, b));
  ASSERT_TRUE(readPng(gameplay, c));
  expectButton(a, play, playColour, "the menu's play button");
  expectButton(b, level, levelColour, "the first level's button");
  // Start waits for a level to be chosen: greyed until then, in its own
  // colour once the level is tapped.
  Image chosen;
  ASSERT_TRUE(readPng(picked, chosen));
  const ORV::HudScreen screen = ORV::HudScreen::forWindow({1280, 720});
  const glm::vec2 s =
      screen.toWindow({start.x + start.width * 0.1f, start.y + start.height * 0.5f});
  EXPECT_GT(difference(b.mean(int(s.x) - 3, int(s.y) - 3, int(s.x) + 3, int(s.y) + 3),
                       glm::vec3(startColour) * 255.0f),
            40.0f);
  expectButton(chosen, start, startColour, "the start button, once a level is chosen");

  // The level: the world under a sky, not a menu.
  std::set<uint32_t> colours;
  for (size_t i = 0; i < c.rgba.size(); i += 4 * 37)
    colours.insert(uint32_t{c.rgba[i]} << 16 | uint32_t{c.rgba[i + 1]} << 8 | c.rgba[i + 2]);
  EXPECT_GT(colours.size(), 50u);
  EXPECT_GT(difference(c.mean(0, 0, 1280, 60), c.mean(0, 620, 1280, 720)), 40.0f);
  // The level was started from the selection, as its analytics say.
  std::ifstream events(dir.path() / "data" / "analytics.jsonl");
  std::stringstream all;
  all << events.rdbuf();
  EXPECT_NE(all.str().find("Level_clicked_mode_1_0"), std::string::npos) << all.str();
}

// A character close up, changing from a uniform into swimwear: the
// figure's chest and thighs show the outfit's colours, then skin.
const char* kCloseup = R"({"objects": [
  {"name": "MainCamera", "tag": "MainCamera",
   "components": [{"type": "Camera", "fieldOfView": 40}, {"type": "CameraBrain"}]},
  {"name": "Shot", "position": [0, 1.2, -2.6],
   "components": [{"type": "VirtualCamera", "priority": 10}]},
  {"name": "Ground", "components": [{"type": "Shape", "shape": "plane", "size": [40, 1, 40],
                                     "color": [0.3, 0.6, 0.3, 1]}]},
  // Facing the camera, with the sun on the face.
  {"name": "Sam", "rotation": [0, 180, 0], "components": [
    {"type": "Animator", "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]},
    {"type": "Appearance", "height": 1.75, "skin": [0.85, 0.62, 0.45], "hair": [0.1, 0.07, 0.05]}],
   "children": [{"name": "Body", "children": [
     {"name": "Uniform", "components": [{"type": "Appearance", "top": [0.15, 0.25, 0.8],
       "bottom": [0.1, 0.1, 0.2], "topStyle": "long", "bottomStyle": "long", "headwear": "cap"}]},
     {"name": "Swim", "active": false, "components": [{"type": "Appearance", "topStyle": "bare",
       "bottomStyle": "briefs", "bottom": [0.9, 0.2, 0.2], "headwear": "none"}]}]}]}
]})";

TEST(FrontendWindow, ACharacterCloseUpShowsTheOutfitItWears) {
  testing_support::TempDir dir;
  fs::create_directories(dir.path() / "scenes");
  std::ofstream(dir.path() / "scenes" / "Closeup.json") << kCloseup;
  const fs::path script = dir.path() / "change.txt";
  std::ofstream(script) << "1.5 call Sam/Body/Uniform SetActive false\n"
                        << "1.5 call Sam/Body/Swim SetActive true\n";
  const fs::path uniform = dir.path() / "uniform.png", swim = dir.path() / "swim.png";
  PLAY_OR_SKIP(run, dir.path(), "--scene", "Closeup", "--scenes", (dir.path() / "scenes").string(),
               "--data-dir", (dir.path() / "data").string(), "--input", script.string(),
               "--report-frames", "--screenshot", "1:" + uniform.string(), "--screenshot",
               "2:" + swim.string());

  // The renderer saw the character fill a good part of the screen.
  std::ifstream in(uniform.string() + ".json");
  const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  float share = 0;
  for (const auto& seen : report.value("onScreen", nlohmann::json::array()))
    if (seen.value("object", "") == "Sam") share = seen.value("share", 0.0f);
  EXPECT_GT(share, 0.1f) << report.dump();

  Image a, b;
  ASSERT_TRUE(readPng(uniform, a));
  ASSERT_TRUE(readPng(swim, b));
  // The camera looks level at 1.2 m from 2.6 m away with a 40 degree view:
  // the chest (1.3 m) sits just above the middle, a thigh (0.7 m, 9 cm to
  // the side) in the lower third.
  const glm::vec3 chestA = a.mean(625, 305, 655, 335), chestB = b.mean(625, 305, 655, 335);
  const glm::vec3 thighA = a.mean(600, 535, 615, 565), thighB = b.mean(600, 535, 615, 565);
  EXPECT_GT(chestA.b, chestA.r + 40) << "a blue uniform";
  EXPECT_GT(chestB.r, chestB.b + 40) << "bare skin";
  EXPECT_GT(difference(chestA, chestB), 60.0f);
  EXPECT_LT(glm::length(thighA), 120.0f) << "dark trousers";
  EXPECT_GT(thighB.r, thighB.b + 40) << "bare legs";
}

}  // namespace

namespace {

// What the player did in the window (here the input script's touches, keys
// and presses), replayed headless from the recording alone, ends in the same
// state, whatever the window's shape: the recording carries its screen.
struct WindowShape {
  const char* name;
  const char* width;
  const char* height;
};

class FrontendWindowShapes : public ::testing::TestWithParam<WindowShape> {};

TEST_P(FrontendWindowShapes, ARecordedSessionReplaysHeadlessToTheSameState) {
  const WindowShape& shape = GetParam();
  {
    testing_support::TempDir dir;
    const fs::path scenes = fs::path(ORV_SOURCE_DATA_DIR) / "scenes";
    levelZeroDataDirs(dir.path(), {"played", "replayed"});
    const fs::path script = dir.path() / "session.txt", record = dir.path() / "session.rec.txt";
    std::ofstream(script)
        << "1.2 touch down 240 240\n1.25 touch move 240 420\n2.4 touch up 240 420\n"
           "2.5 keys forward,run\n3 keys none\n3.1 press HUD/PauseButton\n"
           "3.5 press HUD/PausePanel/Resume\n4 quit\n";
    const fs::path played = dir.path() / "played.json", replayed = dir.path() / "replayed.json";
    PLAY_OR_SKIP(run, dir.path(), "--width", shape.width, "--height", shape.height, "--scene",
                 "Gameplay", "--scenes", scenes.string(), "--data-dir",
                 (dir.path() / "played").string(), "--input", script.string(), "--record",
                 record.string(), "--state", played.string());
    const std::string recording = testing_support::readFile(record);
    EXPECT_NE(recording.find(" touch down 240 240\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find(" press HUD/PausePanel/Resume\n"), std::string::npos) << recording;
    EXPECT_TRUE(recording.ends_with(" quit\n")) << recording;

    const auto replay =
        testing_support::runOrv({"run", "--scene", "Gameplay", "--scenes", scenes.string(),
                                 "--data-dir", (dir.path() / "replayed").string(), "--input",
                                 record.string(), "--seconds", "60", "--state", replayed.string()});
    ASSERT_EQ(replay.code, 0) << replay.err;
    auto a = nlohmann::json::parse(testing_support::readFile(played)),
         b = nlohmann::json::parse(testing_support::readFile(replayed));
    // The scripts differ, and so do the recorder's and the input system's counts.
    for (auto* j : {&a, &b})
      for (const char* system : {"input", "recorder", "adOverlay"}) (*j)["systems"].erase(system);
    EXPECT_EQ(a["time"], b["time"]);
    EXPECT_EQ(a["settings"], b["settings"]);
    EXPECT_EQ(a["systems"], b["systems"]);
    EXPECT_TRUE(a["scenes"] == b["scenes"]) << "the scene trees differ";
    EXPECT_TRUE(a["keptAcrossLoads"] == b["keptAcrossLoads"]);
    EXPECT_GT(a["time"]["frame"].get<int>(), 200);
  }
}

// One run each (a window session and its replay take a minute on a busy
// machine): a desktop's 16:9 and a phone's 19.5:9.
INSTANTIATE_TEST_SUITE_P(FrontendWindow, FrontendWindowShapes,
                         ::testing::Values(WindowShape{"Wide", "1280", "720"},
                                           WindowShape{"Phone", "1170", "540"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A save that fails is told to the player, once, across the top of the HUD;
// the window run then ends with exit 1 as `orv run` does.
TEST(FrontendWindow, AFailedSaveIsToldOnTheHudOnce) {
  testing_support::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  // A link where settings.json should be: never followed, never replaced.
  std::ofstream(dir.path() / "elsewhere.json") << "{}";
  fs::create_symlink(dir.path() / "elsewhere.json", data / "settings.json");
  const fs::path shot = dir.path() / "told.png", later = dir.path() / "later.png";
  // The level selection saves at 10.2 s.
  const auto play = testing_support::playInWindow(
      {"--scene", "Splash", "--scenes", (fs::path(ORV_SOURCE_DATA_DIR) / "scenes").string(),
       "--data-dir", data.string(), "--input",
       (fs::path(ORV_SOURCE_DATA_DIR) / "input" / "menus_to_gameplay.txt").string(),
       "--fast-forward", "--screenshot", "11:" + shot.string(), "--screenshot",
       "18:" + later.string()},
      dir.path());
  if (!play.skip.empty()) GTEST_SKIP() << play.skip;
  EXPECT_EQ(play.run.code, 1) << play.run.err;
  const std::string log = testing_support::readFile(dir.path() / "log.txt");
  EXPECT_NE(log.find("settings: could not write"), std::string::npos) << log;
  size_t told = 0;
  for (size_t p = log.find("told the player"); p != std::string::npos;
       p = log.find("told the player", p + 1))
    ++told;
  EXPECT_EQ(told, 1u) << log;
  Image a, b;
  ASSERT_TRUE(readPng(shot, a));
  ASSERT_TRUE(readPng(later, b));
  // The notice's red band across the top, gone six seconds on.
  const glm::vec3 band = a.mean(420, 18, 860, 50), after = b.mean(420, 18, 860, 50);
  EXPECT_GT(band.r, band.b + 40) << "no notice at the top";
  EXPECT_GT(difference(band, after), 30.0f) << "the notice stayed";
  EXPECT_EQ(testing_support::readFile(dir.path() / "elsewhere.json"), "{}");
}

// Several fixed steps per drawn frame (what the browser test plays at): the
// same frames and game time as a headless run of the script, a seventh of
// them drawn, and a quit inside a batch of steps ends the run on its frame.
TEST(FrontendWindow, SteppedPlayEndsOnTheHeadlessRunsFrame) {
  testing_support::TempDir dir;
  const fs::path scenes = fs::path(ORV_SOURCE_DATA_DIR) / "scenes";
  levelZeroDataDirs(dir.path(), {"played", "run"});
  // The quit falls inside a batch of 7 steps (frame 183 or 184).
  const fs::path script = dir.path() / "walk.txt";
  std::ofstream(script) << "1.5 keys forward\n2.5 keys forward,run\n2.9 keys none\n3.05 quit\n";
  const fs::path played = dir.path() / "played.json", headlessState = dir.path() / "run.json";
  PLAY_OR_SKIP_AT(run, dir.path(), 640, 360, "--scene", "Gameplay", "--scenes", scenes.string(),
                  "--data-dir", (dir.path() / "played").string(), "--input", script.string(),
                  "--steps-per-frame", "7", "--report-frames", "--state", played.string());
  const auto headless = testing_support::runOrv(
      {"run", "--scene", "Gameplay", "--scenes", scenes.string(), "--data-dir",
       (dir.path() / "run").string(), "--input", script.string(), "--seconds", "60", "--state",
       headlessState.string()});
  ASSERT_EQ(headless.code, 0) << headless.err;
  auto a = nlohmann::json::parse(testing_support::readFile(played)),
       b = nlohmann::json::parse(testing_support::readFile(headlessState));
  const int frames = a["time"]["frame"].get<int>();
  EXPECT_NE(frames % 7, 0) << frames;
  EXPECT_EQ(a["time"], b["time"]);
  EXPECT_EQ(a["settings"], b["settings"]);
  // "play: N frames: mean ..." counts the drawn frames.
  const std::string log = testing_support::readFile(dir.path() / "log.txt");
  size_t drawn = 0;
  for (size_t p = log.find("play: "); p != std::string::npos; p = log.find("play: ", p + 1))
    if (std::sscanf(log.c_str() + p, "play: %zu frames:", &drawn) == 1) break;
  EXPECT_EQ(drawn, static_cast<size_t>((frames + 6) / 7)) << log;
}

}  // namespace
