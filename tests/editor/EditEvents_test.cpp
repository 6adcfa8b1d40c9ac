// The edit session over scene events' calls and components added to and
// removed from objects:
// both checked as scene data is, undone and redone, and saved into the file
// each object came from.

#include <gtest/gtest.h>

#include "editor/EditSession.h"
#include "engine/SceneLoader.h"
#include "engine/render/Shape.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "support/EditorSceneFolder.h"
#include "support/TestEngine.h"

namespace {

using editor::EditSession;
using editor::Json;
using editor_test::replaced;
using testing_support::TestEngine;

// A gate worked by a button of a panel that a part holds.
const std::string kGate = R"({
  "objects": [
    {"name": "Gate", "components": [{"type": "Shape"}, {"type": "Text", "text": "Shut"}]},
    {"name": "Panel", "children": [
      {"include": "parts/Buttons"}
    ]},
    {"name": "Lamp", "active": false}
  ]
}
)";
const std::string kButtons = R"({"objects": [
  {"name": "Open", "components": [
    {"type": "Button", "onClick": [
      // the gate says so, then the lamp comes on
      {"target": "Gate:Text", "op": "SetText", "arg": "Open"},
      {"target": "Lamp", "op": "SetActive", "arg": true}, // lit
      {"op": "SetActive", "arg": true}
    ]}
  ]},
  {"name": "Bare"}
]}
)";

const char* kSayOpening = R"({"target": "Gate:Text", "op": "SetText", "arg": "Opening"})";
const char* kLightLamp = R"({"target": "Lamp", "op": "SetActive", "arg": true})";
const char* kStayOn = R"({"op": "SetActive", "arg": true})";

Json calls(std::initializer_list<const char*> list) {
  Json a = Json::array();
  for (const char* c : list) a.push_back(Json::parse(c));
  return a;
}

class EditEventsTest : public editor_test::SceneFolderTest {
 protected:
  void SetUp() override { open("Gate", kGate, "Buttons", kButtons); }
  engine::Button& button() { return game.component<engine::Button>("Panel/Open"); }
  // What a click does now: the gate's text and whether the lamp is lit.
  std::pair<std::string, bool> click(TestEngine& e) {
    e.find("Lamp").setActive(false);
    e.component<engine::Text>("Gate").text = "Shut";
    e.component<engine::Button>("Panel/Open").onClick.invoke();
    return {e.component<engine::Text>("Gate").text, e.find("Lamp").activeSelf()};
  }
  void expectValid() {
    for (auto& p : engine::SceneLoader::validate(*game, dir.path() / "Gate.json"))
      ADD_FAILURE() << p.format();
  }
};

// A changed call binds at once, code's listeners stay, and the save replaces
// only that call's text: the others keep theirs, a target left out included.
TEST_F(EditEventsTest, ACallChangedLiveIsSavedInPlace) {
  EXPECT_EQ(
      session.fieldValue(button(), "onClick"),
      calls({R"({"target": "Gate:Text", "op": "SetText", "arg": "Open"})", kLightLamp, kStayOn}));
  int heard = 0;
  button().addClickListener([&] { ++heard; });
  ASSERT_TRUE(session.setField(button(), "onClick", calls({kSayOpening, kLightLamp, kStayOn}), why))
      << why;
  EXPECT_EQ(click(game), std::make_pair(std::string("Opening"), true));
  EXPECT_EQ(heard, 1);

  ASSERT_TRUE(session.save(why)) << why;
  EXPECT_EQ(file("parts/Buttons.json"),
            replaced(kButtons, "\"arg\": \"Open\"", "\"arg\": \"Opening\""));
  EXPECT_EQ(file("Gate.json"), kGate);
  expectValid();
  TestEngine fresh(dir.path());
  ASSERT_TRUE(fresh->loadScene("Gate"));
  EXPECT_EQ(click(fresh), std::make_pair(std::string("Opening"), true));
}

// Calls removed and moved are one step each to undo; undone to the file's
// own calls, there is nothing to save.
TEST_F(EditEventsTest, UndoesAndRedoesCallEdits) {
  ASSERT_TRUE(session.setField(button(), "onClick", calls({kLightLamp, kStayOn}), why)) << why;
  EXPECT_EQ(click(game), std::make_pair(std::string("Shut"), true));
  ASSERT_TRUE(session.setField(button(), "onClick", calls({kStayOn, kLightLamp}), why)) << why;
  EXPECT_EQ(session.undoLabel(), "Button.onClick of Panel/Open");
  ASSERT_TRUE(session.undo(why));
  EXPECT_EQ(session.fieldValue(button(), "onClick"), calls({kLightLamp, kStayOn}));
  ASSERT_TRUE(session.undo(why));
  EXPECT_EQ(click(game), std::make_pair(std::string("Open"), true));
  EXPECT_FALSE(session.unsaved());
  ASSERT_TRUE(session.redo(why));
  EXPECT_EQ(click(game), std::make_pair(std::string("Shut"), true));

  ASSERT_TRUE(session.save(why)) << why;
  EXPECT_EQ(file("parts/Buttons.json"),
            replaced(kButtons,
                     "      // the gate says so, then the lamp comes on\n"
                     "      {\"target\": \"Gate:Text\", \"op\": \"SetText\", \"arg\": \"Open\"},\n",
                     "      // the gate says so, then the lamp comes on\n"));
  expectValid();
}

// A call that would not load is refused with the reason, and nothing changes.
TEST_F(EditEventsTest, RefusesACallSceneDataRefuses) {
  const struct {
    Json value;
    const char* says;
  } cases[] = {
      {calls({kLightLamp, R"({"target": "Gate", "op": "Nope"})"}),
       "Button.onClick[1]: no component of \"Gate\" has an operation Nope"},
      {calls({R"({"target": "Gate:Text", "op": "Nope"})"}), "Text has no operation Nope"},
      {calls({R"({"target": "Nowhere", "op": "SetActive", "arg": true})"}),
       "unresolved reference \"Nowhere\""},
      {calls({R"({"target": "Lamp", "op": "SetActive", "arg": "yes"})"}), "takes a bool"},
      {calls({R"({"target": "Lamp", "op": "SetActive"})"}), "takes a bool argument"},
      {calls({R"({"target": "Lamp"})"}), "a call needs an \"op\""},
      {Json("SetActive"), "Button.onClick: expected an array of calls"},
  };
  const Json before = session.fieldValue(button(), "onClick");
  for (auto& c : cases) {
    SCOPED_TRACE(c.says);
    why.clear();
    EXPECT_FALSE(session.setField(button(), "onClick", c.value, why));
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
  EXPECT_EQ(session.fieldValue(button(), "onClick"), before);
  EXPECT_EQ(click(game), std::make_pair(std::string("Open"), true));
  EXPECT_FALSE(session.canUndo());
  EXPECT_FALSE(session.unsaved());
}

// What a call on a target may name: the built-in, then its components'
// operations of one argument or none, each once.
TEST_F(EditEventsTest, OffersTheTargetsOperations) {
  auto names = [&](const std::string& target) {
    std::vector<std::string> out;
    for (auto& op : session.operationsOf(game.find("Panel/Open"), target, why))
      out.push_back(op.name + ":" + engine::argKindName(op.arg));
    return out;
  };
  using List = std::vector<std::string>;
  EXPECT_EQ(names("Gate:Text"), (List{"SetEnabled:a bool", "SetText:a text", "SetAlpha:a float"}));
  const List gate = names("Gate");
  EXPECT_EQ(gate.front(), "SetActive:a bool");
  EXPECT_EQ(std::count(gate.begin(), gate.end(), "SetAlpha:a float"), 1) << "Shape's and Text's";
  EXPECT_NE(std::find(gate.begin(), gate.end(), "SetText:a text"), gate.end());
  EXPECT_NE(std::find(names("").begin(), names("").end(), "Press:none"), names("").end());
  EXPECT_TRUE(names("Nowhere").empty());
  EXPECT_NE(why.find("unresolved reference"), std::string::npos) << why;
}

// An added component is live with its defaults, appended to the components
// of the object in the file it came from, laid out as they are (or in a
// components array of its own), and its fields follow it there.
TEST_F(EditEventsTest, AddsComponentsWhereTheirObjectsAreWritten) {
  engine::Component* lit = session.addComponent(game.find("Gate"), "Button", why);
  ASSERT_TRUE(lit) << why;
  EXPECT_EQ(game.find("Gate").getComponent<engine::Button>(), lit);
  EXPECT_TRUE(lit->isActiveAndEnabled());
  ASSERT_TRUE(session.addComponent(game.find("Panel/Open"), "Shape", why)) << why;
  // On an object added in the session too: the object is written first.
  engine::SceneObject* post = session.addObject(*game.find("Gate").scene(), nullptr, "Post", why);
  ASSERT_TRUE(post) << why;
  ASSERT_TRUE(session.addComponent(*post, "Shape", why)) << why;
  engine::Component* sign = session.addComponent(game.find("Panel/Bare"), "Text", why);
  ASSERT_TRUE(sign) << why;
  ASSERT_TRUE(session.setField(*sign, "text", "Push", why)) << why;
  ASSERT_TRUE(session.setField(*lit, "onClick", calls({kLightLamp}), why)) << why;
  EXPECT_FALSE(session.addComponent(game.find("Gate"), "Nothing", why));
  EXPECT_EQ(why, "no component type Nothing");
  EXPECT_EQ(session.undoLabel(), "Button.onClick of Gate");

  ASSERT_TRUE(session.save(why)) << why;
  EXPECT_EQ(
      file("Gate.json"),
      replaced(
          replaced(kGate, R"({"name": "Lamp", "active": false})",
                   R"({"name": "Lamp", "active": false},)"
                   "\n    {\"name\": \"Post\", \"components\": [{\"type\": \"Shape\"}]}"),
          R"("text": "Shut"}])",
          R"("text": "Shut"}, {"type": "Button", "onClick": [{"target": "Lamp", "op": "SetActive", "arg": true}]}])"));
  std::string buttons =
      replaced(kButtons, "    ]}\n  ]},", "    ]},\n    {\"type\": \"Shape\"}\n  ]},");
  EXPECT_EQ(file("parts/Buttons.json"),
            replaced(buttons, R"({"name": "Bare"})",
                     R"({"name": "Bare", "components": [{"type": "Text", "text": "Push"}]})"));
  expectValid();
  TestEngine fresh(dir.path());
  ASSERT_TRUE(fresh->loadScene("Gate"));
  EXPECT_EQ(fresh.component<engine::Text>("Panel/Bare").text, "Push");
  fresh.component<engine::Button>("Gate").onClick.invoke();
  EXPECT_TRUE(fresh.find("Lamp").activeSelf());
}

TEST_F(EditEventsTest, UndoOfAnAddRemovesTheComponent) {
  engine::SceneObject& gate = game.find("Gate");
  ASSERT_TRUE(session.addComponent(gate, "Shape", why)) << why;
  EXPECT_EQ(gate.getComponents<engine::Shape>().size(), 2u);
  EXPECT_EQ(session.undoLabel(), "adding Shape to Gate");
  ASSERT_TRUE(session.undo(why)) << why;
  EXPECT_EQ(gate.getComponents<engine::Shape>().size(), 1u);
  EXPECT_FALSE(session.unsaved());
  ASSERT_TRUE(session.redo(why)) << why;
  EXPECT_EQ(gate.getComponents<engine::Shape>().size(), 2u);
  ASSERT_TRUE(session.save(why)) << why;
  EXPECT_EQ(file("Gate.json"),
            replaced(kGate, R"("text": "Shut"}])", R"("text": "Shut"}, {"type": "Shape"}])"));
  EXPECT_FALSE(session.undo(why)) << "a component, once saved, is removed in the file";
  EXPECT_EQ(why, "the component is saved in the scene file now: remove it with its x");
}

// A removed component goes live as the engine destroys one; undo puts one
// back at its place with its values; the save takes its entry and comma out
// of the one-line array, and once saved the removal is not undone.
TEST_F(EditEventsTest, RemovesAComponentLiveAndSavesItsEntryAway) {
  engine::SceneObject& gate = game.find("Gate");
  ASSERT_TRUE(session.setField(game.component<engine::Shape>("Gate"), "size",
                               Json::parse("[2, 3, 4]"), why))
      << why;
  ASSERT_TRUE(session.removeComponent(game.component<engine::Shape>("Gate"), why)) << why;
  EXPECT_EQ(gate.getComponent<engine::Shape>(), nullptr);
  EXPECT_EQ(session.undoLabel(), "removing Shape from Gate");
  ASSERT_TRUE(session.undo(why)) << why;
  ASSERT_EQ(gate.components().size(), 2u);
  EXPECT_EQ(gate.components()[0]->typeName(), "Shape");
  EXPECT_EQ(game.component<engine::Shape>("Gate").size, glm::vec3(2, 3, 4));
  ASSERT_TRUE(session.redo(why)) << why;

  ASSERT_TRUE(session.save(why)) << why;
  EXPECT_EQ(file("Gate.json"), replaced(kGate, R"({"type": "Shape"}, )", ""));
  expectValid();
  TestEngine fresh(dir.path());
  ASSERT_TRUE(fresh->loadScene("Gate"));
  EXPECT_EQ(fresh.find("Gate").getComponent<engine::Shape>(), nullptr);
  EXPECT_EQ(fresh.component<engine::Text>("Gate").text, "Shut");
  EXPECT_FALSE(session.undo(why));
  EXPECT_EQ(why, "its removal is saved in the scene file now");
}

// A button's calls come back with it, not the listeners code gave the one
// removed; its entry, the only one of a multi-line array in a part, leaves
// the array empty and the rest as it was.
TEST_F(EditEventsTest, RemovesAComponentOfAPartAndPutsBackItsCalls) {
  int heard = 0;
  button().addClickListener([&] { ++heard; });
  ASSERT_TRUE(session.removeComponent(button(), why)) << why;
  EXPECT_EQ(game.find("Panel/Open").getComponent<engine::Button>(), nullptr);
  ASSERT_TRUE(session.undo(why)) << why;
  EXPECT_EQ(click(game), std::make_pair(std::string("Open"), true));
  EXPECT_EQ(heard, 0);
  ASSERT_TRUE(session.redo(why)) << why;
  ASSERT_TRUE(session.save(why)) << why;
  EXPECT_EQ(file("parts/Buttons.json"), R"({"objects": [
  {"name": "Open", "components": []},
  {"name": "Bare"}
]}
)");
  EXPECT_EQ(file("Gate.json"), kGate);
  expectValid();
  TestEngine fresh(dir.path());
  ASSERT_TRUE(fresh->loadScene("Gate"));
  EXPECT_EQ(fresh.find("Panel/Open").getComponent<engine::Button>(), nullptr);
}

// What a removal could not undo as it was, or a save could not write, is
// refused and changes nothing.
TEST_F(EditEventsTest, RefusesARemovalItCouldNotUndoOrWrite) {
  engine::SceneObject& gate = game.find("Gate");
  // The button's first call targets the gate's text.
  EXPECT_FALSE(session.removeComponent(game.component<engine::Text>("Gate"), why));
  EXPECT_EQ(why, "Panel/Open:Button.onClick refers to Gate:Text: point it elsewhere first");
  // Edits find a component by its place among those of its type.
  ASSERT_TRUE(session.addComponent(gate, "Shape", why)) << why;
  EXPECT_FALSE(session.removeComponent(*gate.getComponents<engine::Shape>()[0], why));
  EXPECT_EQ(why, "Gate has another Shape after it: remove that one first");
  EXPECT_EQ(gate.components().size(), 3u);
  // A Shape added where a removed one is still written would take its entry.
  ASSERT_TRUE(session.undo(why)) << why;
  ASSERT_TRUE(session.removeComponent(*gate.getComponent<engine::Shape>(), why)) << why;
  EXPECT_FALSE(session.addComponent(gate, "Shape", why));
  EXPECT_EQ(why,
            "a Shape removed from Gate is still in its file: save, or undo the removal, first");
  EXPECT_EQ(session.undoLabel(), "removing Shape from Gate");
}

// One added and removed again in the session, its field changed between,
// leaves nothing to write.
TEST_F(EditEventsTest, AComponentAddedThenRemovedLeavesTheFileAsItWas) {
  engine::Component* text = session.addComponent(game.find("Panel/Bare"), "Text", why);
  ASSERT_TRUE(text) << why;
  ASSERT_TRUE(session.setField(*text, "text", "Push", why)) << why;
  ASSERT_TRUE(session.removeComponent(*text, why)) << why;
  EXPECT_FALSE(session.unsaved());
  ASSERT_TRUE(session.save(why)) << why;
  EXPECT_EQ(file("parts/Buttons.json"), kButtons);
  EXPECT_EQ(file("Gate.json"), kGate);
}

}  // namespace
