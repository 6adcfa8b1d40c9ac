#include "editor/EditSession.h"

#include <gtest/gtest.h>

#include "engine/InputScript.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/movement/CarDriver.h"
#include "engine/ui/Text.h"
#include "support/EditorSceneFolder.h"
#include "support/TestEngine.h"

namespace {

using editor::EditSession;
using editor::Json;
using editor_test::replaced;
using testing_support::TestEngine;

// A yard as an author writes one: comments, a part included among the
// children, two posts of one name.
const std::string kYard = R"({
  // The yard, as its author laid it out.
  "objects": [
    {"name": "Car", "position": [0, 0, -5],
     "components": [
       {"type": "Shape", "size": [1, 1, 1]},
       {"type": "CarDriver", "maxSpeed": 12 /* slow in the yard */}]},
    {"name": "Yard", "children": [
      {"include": "parts/Fence"},
      {"name": "Gate", "components": [{"type": "Text", "text": "Open"}]}
    ]}
  ]
}
)";
const std::string kFence = R"({"objects": [
  {"name": "Post", "position": [1, 0, 0]},
  {"name": "Post", "position": [2, 0, 0]}  // the far one
]}
)";

class EditSessionTest : public editor_test::SceneFolderTest {
 protected:
  void SetUp() override { open("Yard", kYard, "Fence", kFence); }
  engine::SceneObject& secondPost() { return *game.find("Yard").child(1); }
  float maxSpeed(TestEngine& e) { return e.component<engine::CarDriver>("Car").maxSpeed; }
};

// Each value goes back into the file it came from, replacing only its text;
// the files load to the changed state.
TEST_F(EditSessionTest, SavesEachValueIntoItsOwnFile) {
  ASSERT_EQ(secondPost().name(), "Post");
  ASSERT_TRUE(session.setField(game.component<engine::CarDriver>("Car"), "maxSpeed", 30, why))
      << why;
  ASSERT_TRUE(session.setObjectValue(secondPost(), "position", Json::parse("[2, 1.5, 0]"), why))
      << why;
  ASSERT_TRUE(session.setObjectValue(game.find("Yard/Gate"), "active", false, why)) << why;
  EXPECT_TRUE(session.unsaved());
  ASSERT_TRUE(session.save(why)) << why;
  EXPECT_FALSE(session.unsaved());

  std::string yard = replaced(kYard, "\"maxSpeed\": 12", "\"maxSpeed\": 30");
  yard = replaced(yard, "\"Open\"}]}", "\"Open\"}], \"active\": false}");
  EXPECT_EQ(file("Yard.json"), yard);
  EXPECT_EQ(file("parts/Fence.json"), replaced(kFence, "[2, 0, 0]", "[2, 1.5, 0]"));

  TestEngine fresh(dir.path());
  ASSERT_TRUE(fresh->loadScene("Yard"));
  EXPECT_EQ(maxSpeed(fresh), 30.0f);
  EXPECT_EQ(fresh.find("Yard").child(1)->localPosition(), glm::vec3(2, 1.5f, 0));
  EXPECT_EQ(fresh.find("Yard").child(0)->localPosition(), glm::vec3(1, 0, 0));
  EXPECT_FALSE(fresh.find("Yard/Gate").activeSelf());
}

// A refused value says why and changes nothing, not even the undo list.
TEST_F(EditSessionTest, RefusesWhatSceneDataRefuses) {
  auto& car = game.component<engine::CarDriver>("Car");
  const struct {
    const char* field;
    Json value;
    const char* says;
  } fields[] = {
      {"maxSpeed", "fast", "CarDriver.maxSpeed"},
      {"maxSpeed", 1e39, "CarDriver.maxSpeed"},
      {"speed", 3, engine::kStateFieldRefusal},
      {"nosuch", 3, "CarDriver has no field nosuch"},
  };
  for (auto& f : fields) {
    SCOPED_TRACE(f.field);
    why.clear();
    EXPECT_FALSE(session.setField(car, f.field, f.value, why));
    EXPECT_NE(why.find(f.says), std::string::npos) << why;
  }
  EXPECT_FALSE(session.setObjectValue(game.find("Car"), "position", Json::parse("[1, 2]"), why));
  EXPECT_NE(why.find("position"), std::string::npos) << why;
  EXPECT_FALSE(session.setObjectValue(game.find("Car"), "active", 1, why));
  EXPECT_EQ(car.maxSpeed, 12.0f);
  EXPECT_EQ(game.find("Car").localPosition(), glm::vec3(0, 0, -5));
  EXPECT_FALSE(session.canUndo());
  EXPECT_FALSE(session.unsaved());
}

TEST_F(EditSessionTest, UndoesAndRedoesEveryEdit) {
  auto& car = game.component<engine::CarDriver>("Car");
  ASSERT_TRUE(session.setField(car, "maxSpeed", 30, why));
  ASSERT_TRUE(session.setObjectValue(game.find("Car"), "rotation", Json::parse("[0, 90, 0]"), why));
  EXPECT_EQ(session.undoLabel(), "rotation of Car");
  ASSERT_TRUE(session.undo(why));
  EXPECT_EQ(game.find("Car").localRotation(), glm::quat(1, 0, 0, 0));
  ASSERT_TRUE(session.undo(why));
  EXPECT_EQ(car.maxSpeed, 12.0f);
  EXPECT_FALSE(session.canUndo());
  EXPECT_FALSE(session.unsaved());  // back where the file is

  ASSERT_TRUE(session.redo(why));
  EXPECT_EQ(car.maxSpeed, 30.0f);
  EXPECT_EQ(session.redoLabel(), "rotation of Car");
  ASSERT_TRUE(session.save(why)) << why;
  EXPECT_EQ(file("Yard.json"), replaced(kYard, "\"maxSpeed\": 12", "\"maxSpeed\": 30"));

  // Undone after the save, the old value is a change to save again, and a
  // new edit drops the redo.
  ASSERT_TRUE(session.undo(why));
  EXPECT_TRUE(session.unsaved());
  ASSERT_TRUE(session.save(why)) << why;
  EXPECT_EQ(file("Yard.json"), kYard);
  ASSERT_TRUE(session.setField(car, "maxSpeed", 14, why));
  EXPECT_FALSE(session.canRedo());
}

// A drag sets a value frame after frame: one step to undo, back to where
// it started; another value or a new drag is a step of its own.
TEST_F(EditSessionTest, ADragIsOneStepToUndo) {
  engine::SceneObject& car = game.find("Car");
  session.setMerging(true);
  for (float x : {0.5f, 1.0f, 1.5f})
    ASSERT_TRUE(session.setObjectValue(car, "position", Json::array({x, 0, -5}), why));
  ASSERT_TRUE(session.setObjectValue(car, "scale", Json::array({2, 2, 2}), why));
  session.setMerging(false);
  ASSERT_TRUE(session.setObjectValue(car, "scale", Json::array({3, 3, 3}), why));
  ASSERT_TRUE(session.undo(why));
  EXPECT_EQ(car.localScale(), glm::vec3(2));
  ASSERT_TRUE(session.undo(why));
  EXPECT_EQ(car.localScale(), glm::vec3(1));
  ASSERT_TRUE(session.undo(why));
  EXPECT_EQ(car.localPosition(), glm::vec3(0, 0, -5));
  EXPECT_FALSE(session.canUndo());
}

TEST_F(EditSessionTest, RefusesASaveOverAFileChangedOnDisk) {
  ASSERT_TRUE(session.setObjectValue(secondPost(), "scale", Json::parse("[2, 2, 2]"), why));
  const std::string theirs = kFence + "// added by hand\n";
  write("parts/Fence.json", theirs);
  EXPECT_FALSE(session.save(why));
  EXPECT_NE(why.find("Fence.json changed on disk since it was read"), std::string::npos) << why;
  EXPECT_EQ(file("parts/Fence.json"), theirs);
  EXPECT_EQ(file("Yard.json"), kYard);
  EXPECT_TRUE(session.unsaved());
}

// A file changed between the load and the edit to include through ".."
// (here round to the same part) is not followed by a save.
TEST_F(EditSessionTest, FollowsNoIncludeOutOfTheSceneFolder) {
  const std::string around = "../" + dir.path().filename().string() + "/parts/Fence";
  write("Yard.json", replaced(kYard, "parts/Fence", around));
  EditSession late(*game);
  ASSERT_TRUE(late.setObjectValue(secondPost(), "scale", Json::parse("[2, 2, 2]"), why));
  EXPECT_FALSE(late.save(why));
  EXPECT_NE(why.find("the include \"" + around + "\" is not a file of the scene folder"),
            std::string::npos)
      << why;
  EXPECT_EQ(file("parts/Fence.json"), kFence);
}

// An added object goes after its parent's last child, as the children are
// laid out; edits of it follow it into the file.
TEST_F(EditSessionTest, AppendsAnAddedObjectToItsParentsChildren) {
  engine::SceneObject* lamp =
      session.addObject(*game.find("Car").scene(), &game.find("Yard"), "Lamp", why);
  ASSERT_TRUE(lamp) << why;
  ASSERT_TRUE(session.setObjectValue(*lamp, "position", Json::parse("[0, 3, 0]"), why));
  EXPECT_FALSE(session.addObject(*lamp->scene(), nullptr, "a/b", why));

  ASSERT_TRUE(session.save(why)) << why;
  EXPECT_EQ(file("Yard.json"),
            replaced(kYard, "\"Open\"}]}\n",
                     "\"Open\"}]},\n      {\"name\": \"Lamp\", \"position\": [0, 3, 0]}\n"));
  TestEngine fresh(dir.path());
  ASSERT_TRUE(fresh->loadScene("Yard"));
  EXPECT_EQ(fresh.find("Yard/Lamp").localPosition(), glm::vec3(0, 3, 0));

  ASSERT_TRUE(session.undo(why));  // the position
  EXPECT_FALSE(session.undo(why)) << "an added object, once saved, is removed in the file";
  EXPECT_NE(why.find("saved"), std::string::npos);
}

TEST_F(EditSessionTest, UndoOfAnAddRemovesTheObject) {
  ASSERT_TRUE(session.addObject(*game.find("Car").scene(), nullptr, "Lamp", why));
  ASSERT_TRUE(session.undo(why));
  EXPECT_EQ(game->findObject("Lamp"), nullptr);
  EXPECT_FALSE(session.unsaved());
  ASSERT_TRUE(session.redo(why));
  EXPECT_NE(game->findObject("Lamp"), nullptr);
  ASSERT_TRUE(session.save(why)) << why;
  EXPECT_NE(file("Yard.json").find("{\"name\": \"Lamp\"}\n  ]"), std::string::npos)
      << file("Yard.json");
}

// The input line sets what the inspector shows, read back by the input
// script's own reader.
TEST_F(EditSessionTest, CopiesAFieldAsAnInputLine) {
  auto& text = game.component<engine::Text>("Yard/Gate");
  auto& car = game.component<engine::CarDriver>("Car");
  EXPECT_EQ(session.inputLine(car, "maxSpeed"), "set Car:CarDriver maxSpeed 12");
  const struct {
    Json value;
    const char* line;
  } texts[] = {
      {"Open wide", R"(set Yard/Gate:Text text "Open wide")"},
      {"true", R"(set Yard/Gate:Text text "\"true\"")"},
      {"say \"hi\"", R"(set Yard/Gate:Text text "say \"hi\"")"},
  };
  for (auto& t : texts) {
    SCOPED_TRACE(t.line);
    ASSERT_TRUE(session.setField(text, "text", t.value, why)) << why;
    const std::string line = session.inputLine(text, "text");
    EXPECT_EQ(line, t.line);
    text.text = "changed";
    auto script = engine::InputScript::parse("0 " + line, "copied.txt");
    ASSERT_EQ(script.entries().size(), 1u);
    script.entries()[0].action(*game);
    EXPECT_EQ(Json(text.text), t.value);
  }
}

}  // namespace
