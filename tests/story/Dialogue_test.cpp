/*
 * Drives dialogues the way a player would: a trigger starts one, and each press of the Continue
 * button moves to the next line or ends it. Helpers build the scene JSON so that every line,
 * dialogue end and focus end writes a mark to StoryProbe's journal, and most tests compare that
 * journal as a whole, which checks order, repeats and omissions together. The manager is reached
 * through a static Instance and remembers its trigger in a static member, so that memory is not
 * tied to one test's engine.
 */
#include <gtest/gtest.h>

#include "StoryWorld.h"
#include "engine/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "story/DialogueManager.h"
#include "story/DialogueTrigger.h"

using Journal = std::vector<std::string>;
using ORV::DialogueManager;
using ORV::DialogueTrigger;
using testing_support::TestEngine;

namespace {

Journal& journal() {
  return StoryProbe::journal();
}

// One event entry that writes `what` to the journal. The text goes into the JSON unescaped, so it
// must not contain quotes or backslashes.
std::string marks(const std::string& what) {
  return R"([{"target": "Probe:StoryProbe", "op": "Mark", "arg": ")" + what + R"("}])";
}

// Each line marks its own text, so the journal names the lines that ran.
std::string line(const std::string& text, const std::string& action) {
  return R"({"dialogueText": ")" + text + R"(", "action": ")" + action +
         R"(", "OnDialogueTrigger": )" + marks(text) + "}";
}

// A dialogue named `name` with lines "<name>0".. and an end mark "<name> end".
std::string dialogue(const std::string& name, int lines, const std::string& fields = "") {
  // For "A" and 2 this gives lines A0 and A1 and the end mark "A end"; for 0 lines the list is
  // empty. Extra fields are added after the last one, so they must start with a comma.
  std::string list;
  for (int i = 0; i < lines; ++i) list += (i ? ", " : "") + line(name + std::to_string(i), "Talk");
  return R"({"name": ")" + name +
         R"(", "components": [{"type": "DialogueTrigger", "dialogues": [)" + list +
         R"(], "OnDialoguesEnd": )" + marks(name + " end") + fields + "}]}";
}

// A focus shot that marks its end.
const char* kFocus = R"({"name": "Shot", "components": [{"type": "VirtualCamera"}]},
  {"name": "Focus", "components": [{"type": "CinematicFocus", "virtualCamera": "Shot", "focusTime": 2,
    "endManually": MANUAL, "OnFocusEnd": [{"target": "Probe:StoryProbe", "op": "Mark", "arg": "focus end"}]}]})";

// The placeholder stands unquoted in the template, so the result is a JSON boolean and not a
// string.
std::string focus(bool manual) {
  std::string s = kFocus;
  s.replace(s.find("MANUAL"), 6, manual ? "true" : "false");
  return s;
}

// Each test has to call load first: it builds the scene and finds the button that press relies on.
class Dialogue : public ::testing::Test {
 protected:
  void load(const std::string& extra) {
    loadStoryWorld(e, extra);
    continueBtn = &e.component<engine::Button>("Dialogue/Panel/Continue");
  }
  void start(const char* name) { e.component<DialogueTrigger>(name)._TriggerDialogue(); }
  // A failed assertion here leaves press, not the test that called it.
  void press() { ASSERT_TRUE(continueBtn->press()); }
  std::string shown() { return e.component<engine::Text>("Dialogue/Panel/Text").text; }
  // Counts the panel's tweens in component order; the tests rely on 0 being the opening one and 1
  // the closing one.
  engine::Tween& tween(int i) {
    return *e.find("Dialogue/Panel").getComponents<engine::Tween>()[i];
  }
  DialogueManager& manager() { return *DialogueManager::Instance(); }

  TestEngine e;
  engine::Button* continueBtn = nullptr;
};

// Three lines take three presses: two to advance and one to end. That last press ends the manual
// focus before it runs the dialogue's own end event.
TEST_F(Dialogue, ThreeLinesThenTheEndWithItsFocus) {
  load(dialogue("A", 3, R"(, "CineFocus": "Focus:CinematicFocus")") + ",\n" + focus(true));
  start("A");
  EXPECT_EQ(shown(), "A0");
  EXPECT_TRUE(tween(0).isPlaying());  // the open tween
  EXPECT_TRUE(e.find("Shot").activeSelf());
  // Moves the open tween off 0, so that the 0 read after the press proves a restart.
  e.run(0.5);
  press();
  EXPECT_EQ(shown(), "A1");
  EXPECT_FLOAT_EQ(tween(0).elapsed, 0.0f);  // replayed for every line
  press();
  EXPECT_EQ(shown(), "A2");
  EXPECT_FALSE(tween(1).isPlaying());
  e.run(5.0);  // a manual focus waits for the dialogue
  EXPECT_TRUE(e.find("Shot").activeSelf());
  press();
  EXPECT_TRUE(tween(1).isPlaying());  // the close tween
  EXPECT_FALSE(e.find("Shot").activeSelf());
  EXPECT_EQ(journal(), (Journal{"A0", "A1", "A2", "focus end", "A end"}));
  // Closing leaves the last text in place.
  EXPECT_EQ(shown(), "A2");
}

TEST_F(Dialogue, OneLineEndsOnTheFirstPressAndLaterPressesEndAgain) {
  load(dialogue("A", 1));
  start("A");
  press();
  EXPECT_EQ(journal(), (Journal{"A0", "A end"}));
  // Unguarded after the end: the index only counts up and each press ends again.
  press();
  press();
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "A end"), 3);
  // The index starts at 0 and goes up by one per press, even with one line.
  EXPECT_EQ(manager().lineIndex(), 3);
}

// Starting B drops A at its second line: A2 and "A end" are missing from the journal, and B begins
// at its own first line.
TEST_F(Dialogue, ASecondDialogueReplacesTheFirstWithoutItsEnd) {
  load(dialogue("A", 3) + ",\n" + dialogue("B", 2));
  start("A");
  press();
  start("B");
  press();
  EXPECT_EQ(shown(), "B1");
  press();
  EXPECT_EQ(journal(), (Journal{"A0", "A1", "B0", "B1", "B end"}));
}

// The focus lasts 2 s, so it has ended by itself after 2.5 s. The press that ends the dialogue
// ends it once more, which gives two "focus end" marks.
TEST_F(Dialogue, AFocusThatEndsByItselfIsEndedAgainByTheLastPress) {
  load(dialogue("A", 2, R"(, "CineFocus": "Focus:CinematicFocus")") + ",\n" + focus(false));
  start("A");
  e.run(2.5);
  press();
  press();
  EXPECT_EQ(journal(), (Journal{"A0", "focus end", "A1", "focus end", "A end"}));
}

TEST_F(Dialogue, PressingWithNoDialogueOnlyCloses) {
  load(dialogue("A", 2));
  // dlgTrigger is static and can still hold the trigger of an earlier test, so clearing it keeps
  // the result independent of test order.
  DialogueManager::dlgTrigger.reset();  // nothing started since this scene loaded
  press();
  EXPECT_TRUE(tween(1).isPlaying());
  EXPECT_TRUE(journal().empty());
}

// A refused start must change nothing: the empty dialogue's focus stays off, and A keeps its place
// and its remaining line.
TEST_F(Dialogue, AnEmptyDialogueDoesNotStartAndSaysSo) {
  load(dialogue("A", 2) + ",\n" + dialogue("Empty", 0, R"(, "CineFocus": "Focus:CinematicFocus")") +
       ",\n" + focus(true));
  start("A");
  start("Empty");
  EXPECT_EQ(e.loggedCount("Dialogue not started: Empty (DialogueTrigger) has no lines"), 1u);
  EXPECT_FALSE(e.find("Shot").activeSelf());
  press();  // A goes on
  press();
  EXPECT_EQ(journal(), (Journal{"A0", "A1", "A end"}));
}

// The manager keeps its own list of pointers to the same records. An edit to a record therefore
// shows in the running dialogue, while clearing the trigger's list neither shortens it nor
// destroys its lines.
TEST_F(Dialogue, RunningLinesAreTheTriggersRecordsButNotItsList) {
  load(dialogue("A", 2));
  auto& trigger = e.component<DialogueTrigger>("A");
  start("A");
  trigger.dialogues[1]->dialogueText = "changed";
  trigger.dialogues.clear();
  press();
  EXPECT_EQ(shown(), "changed");
  EXPECT_EQ(manager().lineCount(), 2);
}

// The fields go straight after the component's type, so each string starts with a comma.
struct SpeakerCase {
  const char* name;
  const char* fields;
  std::string expected;  // as the line's event sees it
};

class DialogueSpeaker : public ::testing::TestWithParam<SpeakerCase> {};

// The event records what the player and the NPC are doing at the moment it runs, so an action that
// came after it would be seen as Idle.
TEST_P(DialogueSpeaker, TheLinesActionPlaysOnTheSpeakerBeforeItsEvent) {
  TestEngine e;
  loadStoryWorld(e, R"({"name": "A", "components": [{"type": "DialogueTrigger")" +
                        std::string(GetParam().fields) +
                        R"(, "dialogues": [{"dialogueText": "Look!", "action": "Point",
                        "OnDialogueTrigger": [{"target": "Probe:StoryProbe", "op": "SnapAction"}]}]}]})");
  e.component<DialogueTrigger>("A")._TriggerDialogue();
  EXPECT_EQ(StoryProbe::journal(), (Journal{GetParam().expected}));
}

// isPlayer takes precedence over a given AI, and a speaker that is neither leaves both idle.
INSTANTIATE_TEST_SUITE_P(
    Story, DialogueSpeaker,
    ::testing::Values(
        SpeakerCase{"PlayerIgnoresAI", R"(, "isPlayer": true, "AI": "NPC:ActionTriggerAI")",
                    "player=Point npc=Idle"},
        SpeakerCase{"NonPlayerWithAI", R"(, "isPlayer": false, "AI": "NPC:ActionTriggerAI")",
                    "player=Idle npc=Point"},
        SpeakerCase{"NonPlayerWithoutAI", R"(, "isPlayer": false)", "player=Idle npc=Idle"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
