// The editor in the window: an object picked by a click in the world, a field
// changed through the inspector, a component added and a scene event's call
// changed, each saved into the scene's own text and found there by a headless
// load.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Math.h"
#include "engine/input/ScreenSpace.h"
#include "engine/render/Shape.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "hud/HudLayout.h"
#include "support/PngFile.h"
#include "support/TestEngine.h"
#include "support/WindowRun.h"

namespace {

namespace fs = std::filesystem;

// A crate straight ahead of the shot; the post beside it comes from a part.
const std::string kYard = R"({
  // A crate in the yard, in front of the shot.
  "objects": [
    {"name": "MainCamera", "tag": "MainCamera",
     "components": [{"type": "Camera", "fieldOfView": 60}, {"type": "CameraBrain"}]},
    {"name": "Shot", "position": [0, 3, -8], "rotation": [12, 0, 0],
     "components": [{"type": "VirtualCamera", "priority": 10}]},
    {"name": "Ground", "components": [{"type": "Shape", "shape": "plane", "size": [40, 1, 40],
                                       "color": [0.3, 0.6, 0.3, 1]}]},
    {"name": "Yard", "children": [
      {"name": "Crate", "position": [0, 1, 0],
       "components": [{"type": "Shape", "size": [2, 2, 2], "color": [0.8, 0.2, 0.1, 1] /* red */}]},
      {"include": "parts/Post"}
    ]}
  ]
}
)";
const std::string kPost = R"({"objects": [
  {"name": "Post", "position": [4, 1.5, 2],
   "components": [{"type": "Shape", "size": [0.4, 3, 0.4], "color": [0.9, 0.9, 0.9, 1]}]}
]}
)";

TEST(FrontendEditor, PicksByAClickChangesFieldsAndSavesThemIntoTheSceneFile) {
  testing_support::TempDir dir;
  const fs::path scenes = dir.path() / "scenes";
  fs::create_directories(scenes / "parts");
  std::ofstream(scenes / "Yard.json") << kYard;
  std::ofstream(scenes / "parts" / "Post.json") << kPost;
  // The middle of the window, where the crate stands, in canvas units; and
  // where the shot shows the crate's place and a point 2 m to its right.
  const glm::vec2 canvas = ORV::HudScreen::forWindow({1280, 720}).canvas;
  const glm::vec2 middle = canvas * 0.5f;
  const engine::CameraView shot = engine::CameraView::fromPose(
      {0, 3, -8}, engine::eulerDegrees({12, 0, 0}), 60, canvas.x / canvas.y, canvas);
  const glm::vec3 from = engine::worldToScreen(shot, {0, 1, 0});
  const glm::vec3 to = engine::worldToScreen(shot, {2, 1, 0});
  const fs::path script = dir.path() / "edit.txt";
  std::ofstream(script) << "0.3 editor open\n"
                        << "0.5 editor click " << middle.x << " " << middle.y << "\n"
                        << "0.8 editor set Shape color \"[0.1, 0.3, 0.9, 1]\"\n"
                        << "0.9 editor set Shape size \"[2, -1]\"\n"
                        << "0.95 editor drag " << from.x << " " << from.y << " " << to.x << " "
                        << to.y << "\n"
                        << "1.0 editor save\n";
  const fs::path picture = dir.path() / "editor.png";
  PLAY_OR_SKIP(run, dir.path(), "--scene", "Yard", "--scenes", scenes.string(), "--data-dir",
               (dir.path() / "data").string(), "--input", script.string(), "--screenshot",
               "1.5:" + picture.string());
  EXPECT_NE(run.err.find("editor: selected Yard/Crate"), std::string::npos) << run.err;
  // A refused value says why and is not saved.
  EXPECT_NE(run.err.find("editor: Shape.size: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("editor: saved"), std::string::npos) << run.err;

  // Only the values' text changed (the position dragged to wherever the
  // pointer left it); the part was not touched.
  std::string expected = kYard;
  const std::string before = "[0.8, 0.2, 0.1, 1] /* red */";
  expected.replace(expected.find(before), before.size(), "[0.1, 0.3, 0.9, 1] /* red */");
  std::string saved = testing_support::readFile(scenes / "Yard.json");
  const std::string crateEntry = "{\"name\": \"Crate\", \"position\": ";
  const size_t at = saved.find(crateEntry);
  ASSERT_NE(at, std::string::npos) << saved;
  const size_t open = at + crateEntry.size();
  saved.replace(open, saved.find(']', open) + 1 - open, "[0, 1, 0]");
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(testing_support::readFile(scenes / "parts" / "Post.json"), kPost);

  testing_support::TestEngine fresh(scenes);
  ASSERT_TRUE(fresh->loadScene("Yard"));
  const auto& crate = fresh.component<engine::Shape>("Yard/Crate");
  EXPECT_EQ(crate.color, glm::vec4(0.1f, 0.3f, 0.9f, 1.0f));
  EXPECT_EQ(crate.size, glm::vec3(2.0f));
  const glm::vec3 moved = fresh.find("Yard/Crate").localPosition();
  EXPECT_NEAR(moved.x, 2.0f, 0.05f);
  EXPECT_NEAR(moved.y, 1.0f, 1e-4f);
  EXPECT_NEAR(moved.z, 0.0f, 0.05f);

  testing_support::PngImage png;
  std::string error;
  ASSERT_TRUE(testing_support::readPngFile(picture, png, error)) << error;
  // The window showed the change live: the crate, now right of the middle, is blue.
  const glm::vec3 now = engine::worldToScreen(shot, {2, 1, 0});
  // Down and left of its middle, clear of the gizmo's handles.
  const size_t x = static_cast<size_t>(now.x / canvas.x * png.width) - 30;
  const size_t y = static_cast<size_t>((1.0f - now.y / canvas.y) * png.height) + 30;
  const size_t pixel = (y * png.width + x) * 4;
  EXPECT_GT(png.rgba[pixel + 2], png.rgba[pixel] + 60) << "the crate is not blue";
}

// The editor's lines of the log, each from "editor: " on, in order.
std::vector<std::string> editorLines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (const size_t at = line.find("editor: "); at != std::string::npos)
      lines.push_back(line.substr(at));
  return lines;
}

// A press on a panel is the panel's wherever the pointer was before it: a
// finger's tap and a click with no motion before it work the toolbar's
// Close and fall on the Scene panel's empty foot without picking the wall
// behind them; a tap in the world, just after the pointer was left over the
// toolbar, still picks.
TEST(FrontendEditor, APressOnAPanelIsThePanelsNotTheWorldsBehindIt) {
  testing_support::TempDir dir;
  const fs::path scenes = dir.path() / "scenes";
  fs::create_directories(scenes);
  std::ofstream(scenes / "Wall.json") << R"({"objects": [
    {"name": "MainCamera", "tag": "MainCamera",
     "components": [{"type": "Camera", "fieldOfView": 60}, {"type": "CameraBrain"}]},
    {"name": "Shot", "position": [0, 3, -8],
     "components": [{"type": "VirtualCamera", "priority": 10}]},
    {"name": "Wall", "position": [0, 3, 4],
     "components": [{"type": "Shape", "size": [80, 60, 1], "color": [0.6, 0.5, 0.4, 1]}]}
  ]}
)";
  const glm::vec2 window(640, 360);
  const ORV::HudScreen screen = ORV::HudScreen::forWindow(window);
  auto at = [&](glm::vec2 pixel) {
    const glm::vec2 c = screen.toCanvas(pixel);
    return std::to_string(c.x) + " " + std::to_string(c.y);
  };
  // Close is the toolbar's first button, in the window's top left corner;
  // the Scene panel, in the left column, lists four rows at the top.
  const std::string close = at({24, 24}), sceneFoot = at({window.x * 0.1f, window.y * 0.6f});
  const fs::path script = dir.path() / "taps.txt";
  std::ofstream(script) << "0.3 editor open\n"
                        << "0.4 editor tap " << sceneFoot << "\n"
                        << "0.45 editor click " << sceneFoot << "\n"
                        << "0.5 editor tap " << close << "\n"
                        << "0.8 editor click " << close << "\n"
                        << "1.1 editor tap " << at(window * 0.5f) << "\n"
                        << "1.3 quit\n";
  // A step a frame, so that a slow machine draws the panels between the
  // lines as a fast one does.
  PLAY_OR_SKIP_AT(run, dir.path(), 640, 360, "--scene", "Wall", "--scenes", scenes.string(),
                  "--data-dir", (dir.path() / "data").string(), "--input", script.string(),
                  "--steps-per-frame", "1");
  const std::vector<std::string> expected = {"editor: open", "editor: closed",
                                             "editor: open", "editor: closed",
                                             "editor: open", "editor: selected Wall"};
  EXPECT_EQ(editorLines(run.err), expected) << run.err;
}

// The crate gets a text; the bell's call, changed from lighting the lamp to
// setting that text, is saved in place of the old one.
TEST(FrontendEditor, AddsAComponentAndChangesAnEventsCallThenSavesBoth) {
  testing_support::TempDir dir;
  const fs::path scenes = dir.path() / "scenes";
  fs::create_directories(scenes / "parts");
  const std::string bell =
      "    {\"name\": \"Bell\", \"components\": [{\"type\": \"Button\", \"onClick\": [\n"
      "      {\"target\": \"Lamp\", \"op\": \"SetActive\", \"arg\": true} // ring\n"
      "    ]}]},\n"
      "    {\"name\": \"Lamp\", \"active\": false},\n";
  std::string yard = kYard;
  yard.insert(yard.find("    {\"name\": \"Yard\""), bell);
  std::ofstream(scenes / "Yard.json") << yard;
  std::ofstream(scenes / "parts" / "Post.json") << kPost;
  const fs::path script = dir.path() / "edit.txt";
  std::ofstream(script)
      << "0.3 editor open\n"
      << "0.4 editor select Yard/Crate\n"
      << "0.5 editor component add Text\n"
      << "0.55 editor component add NoSuchType\n"
      << "0.6 editor set Text text Ding\n"
      << "0.7 editor select Bell\n"
      << R"(0.8 editor set Button onClick "[{\"target\": \"Yard/Crate\", \"op\": \"Nope\"}]")"
      << "\n"
      << R"(0.85 editor set Button onClick "[{\"target\": \"Yard/Crate:Text\", \"op\": \"SetText\", \"arg\": \"Dong\"}]")"
      << "\n"
      << "0.9 editor save\n"
      << "1.1 quit\n";
  PLAY_OR_SKIP(run, dir.path(), "--scene", "Yard", "--scenes", scenes.string(), "--data-dir",
               (dir.path() / "data").string(), "--input", script.string());
  EXPECT_NE(run.err.find("editor: added Text to Yard/Crate"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("editor: no component type NoSuchType"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("editor: Button.onClick[0]: no component of \"Yard/Crate\" has an "
                         "operation Nope"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("editor: saved"), std::string::npos) << run.err;

  std::string expected = yard;
  const std::string ring = "{\"target\": \"Lamp\", \"op\": \"SetActive\", \"arg\": true} // ring";
  expected.replace(expected.find(ring), ring.size(),
                   "{\"target\": \"Yard/Crate:Text\", \"op\": \"SetText\", \"arg\": \"Dong\"} "
                   "// ring");
  const std::string red = "/* red */}";
  expected.insert(expected.find(red) + red.size(), ", {\"type\": \"Text\", \"text\": \"Ding\"}");
  EXPECT_EQ(testing_support::readFile(scenes / "Yard.json"), expected);

  testing_support::TestEngine fresh(scenes);
  ASSERT_TRUE(fresh->loadScene("Yard"));
  auto& text = fresh.component<engine::Text>("Yard/Crate");
  EXPECT_EQ(text.text, "Ding");
  fresh.component<engine::Button>("Bell").onClick.invoke();
  EXPECT_EQ(text.text, "Dong");
  EXPECT_FALSE(fresh.find("Lamp").activeSelf());
}

// The post's shape removed through an input line is gone live and from its
// part's file; one it does not have is refused.
TEST(FrontendEditor, RemovesAComponentAndSavesItOutOfItsPart) {
  testing_support::TempDir dir;
  const fs::path scenes = dir.path() / "scenes";
  fs::create_directories(scenes / "parts");
  std::ofstream(scenes / "Yard.json") << kYard;
  std::ofstream(scenes / "parts" / "Post.json") << kPost;
  const fs::path script = dir.path() / "remove.txt";
  std::ofstream(script) << "0.3 editor select Yard/Post\n"
                        << "0.4 editor component remove Shape 2\n"
                        << "0.5 editor component remove Shape\n"
                        << "0.6 editor save\n"
                        << "0.8 quit\n";
  PLAY_OR_SKIP_AT(run, dir.path(), 640, 360, "--scene", "Yard", "--scenes", scenes.string(),
                  "--data-dir", (dir.path() / "data").string(), "--input", script.string());
  EXPECT_NE(run.err.find("editor: Yard/Post has no Shape 2"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("editor: removed Shape from Yard/Post"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("editor: saved"), std::string::npos) << run.err;
  std::string expected = kPost;
  const std::string shape =
      R"({"type": "Shape", "size": [0.4, 3, 0.4], "color": [0.9, 0.9, 0.9, 1]})";
  expected.erase(expected.find(shape), shape.size());
  EXPECT_EQ(testing_support::readFile(scenes / "parts" / "Post.json"), expected);
  EXPECT_EQ(testing_support::readFile(scenes / "Yard.json"), kYard);
  testing_support::TestEngine fresh(scenes);
  ASSERT_TRUE(fresh->loadScene("Yard"));
  EXPECT_TRUE(fresh.find("Yard/Post").components().empty());
}

}  // namespace
