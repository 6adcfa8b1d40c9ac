/*
 * Checks scripts made of text lines, each with a time in seconds, a verb and its arguments. Tables
 * cover how a line splits into words and which texts the parser refuses, with the file name and
 * line number in the message. The running tests load a small scene, hand a parsed script to the
 * engine's InputScriptSystem, advance frames, then read component state, the log and the system's
 * own status. One extra verb is registered during static initialisation, and both the refusal
 * table and a running test rely on it.
 */
#include "engine/InputScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "support/Probe.h"
#include "support/TestEngine.h"

using engine::InputScript;
using engine::InputScriptError;
using engine::InputScriptSystem;
using testing_support::Probe;
using testing_support::TestEngine;

namespace {

// A verb registered from outside the engine, as game layers do.
[[maybe_unused]] const bool kTapVerb = [] {
  // The outer function runs while the text is parsed, so its complaint refuses the script early;
  // the Action it returns runs only when the line falls due. The parser puts file, line and verb
  // in front of the error, giving "s.txt:1: tap: takes one count".
  InputScript::registerCommand("tap", [](const std::vector<std::string>& args, std::string& error) {
    if (args.size() != 1) {
      error = "takes one count";
      return InputScript::Action{};
    }
    // On a word such as "lots" std::stoi throws, and the parser turns that exception into an
    // InputScriptError too, as the RegisteredVerbThrows case expects.
    const int n = std::stoi(args[0]);
    // The count is captured by value because the Action runs long after args has gone.
    return InputScript::Action(
        [n](engine::Engine& e) { e.log().info("tapped " + std::to_string(n)); });
  });
  // The value only gives the constant something to hold; the registration is the point of the
  // initialiser.
  return true;
}();

// ---- splitting --------------------------------------------------------------

struct SplitCase {
  const char* line;
  // Empty for a line with nothing but a comment, which still counts as a successful split.
  std::vector<std::string> words;
};

class InputScriptSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(InputScriptSplit, Words) {
  std::vector<std::string> words;
  std::string error;
  ASSERT_TRUE(InputScript::splitWords(GetParam().line, words, error)) << error;
  EXPECT_EQ(words, GetParam().words);
}

// Spaces and tabs separate words, in runs of any length. Quotes may open in the middle of a word,
// so ab"c d"e is the single word "abc de", and a bare pair of quotes is an empty word rather than
// none. Inside quotes a backslash escapes a quote or a backslash. A # starts a comment only at the
// start of a word outside quotes, which is why a#b survives.
INSTANTIATE_TEST_SUITE_P(
    Engine, InputScriptSplit,
    ::testing::Values(SplitCase{"1  call\tA  Fire", {"1", "call", "A", "Fire"}},
                      SplitCase{R"(1 log "a  b" c)", {"1", "log", "a  b", "c"}},
                      SplitCase{R"(1 say "he said \"hi\" \\ ok")",
                                {"1", "say", R"(he said "hi" \ ok)"}},
                      SplitCase{R"(1 say "")", {"1", "say", ""}},
                      SplitCase{R"(1 say ab"c d"e)", {"1", "say", "abc de"}},
                      SplitCase{"1 say a#b # the rest is a comment", {"1", "say", "a#b"}},
                      SplitCase{R"(1 say "# kept")", {"1", "say", "# kept"}},
                      SplitCase{"   # only a comment", {}}));

// ---- refused scripts ----------------------------------------------------------

struct RefusedCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and free of spaces
  // and punctuation.
  const char* name;
  const char* script;
  const char* error;  // the whole "file:line: message" starts with this
};

class InputScriptRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(InputScriptRefused, NamesFileAndLine) {
  try {
    // A script that parses reaches FAIL; an exception of another type passes the handler below and
    // fails the test as well.
    InputScript::parse(GetParam().script, "s.txt");
    FAIL() << "accepted";
  } catch (const InputScriptError& e) {
    // Only as much of the message as the case spells out is compared, so a case may leave out the
    // tail. The full message is printed on a mismatch.
    EXPECT_EQ(std::string(e.what()).substr(0, std::string(GetParam().error).size()),
              GetParam().error)
        << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, InputScriptRefused,
    ::testing::Values(
        RefusedCase{"UnknownVerb", "0 xyzzy high", "s.txt:1: unknown verb \"xyzzy\""},
        RefusedCase{"LineCountsCommentsAndBlanks", "# intro\n\n0 log ok\n2 xyzzy",
                    "s.txt:4: unknown verb"},
        RefusedCase{"NegativeTime", "-1 log x", "s.txt:1: bad time \"-1\""},
        RefusedCase{"TimeWithUnit", "1.5s log x", "s.txt:1: bad time"},
        RefusedCase{"TimeNotANumber", "soon log x", "s.txt:1: bad time"},
        RefusedCase{"InfiniteTime", "inf log x", "s.txt:1: bad time"},
        RefusedCase{"MissingVerb", "3", "s.txt:1: missing verb"},
        RefusedCase{"UnterminatedQuote", "1 log \"open", "s.txt:1: unterminated quote"},
        RefusedCase{"CallArgCount", "1 call A", "s.txt:1: call: takes PATH OP [ARG...]"},
        RefusedCase{"CallUnknownOp", "1 call A Dance",
                    "s.txt:1: call: no component type has an operation Dance"},
        RefusedCase{"CallTypeLacksOp", "1 call A:Probe Dance",
                    "s.txt:1: call: Probe has no operation Dance"},
        RefusedCase{"CallIntArgNotInt", "1 call A:Probe Add many",
                    "s.txt:1: call: operation Add: expected an integer"},
        RefusedCase{"CallIntArgOutOfRange", "1 call A:Probe Add 99999999999",
                    "s.txt:1: call: operation Add: integer out of range"},
        RefusedCase{"CallBoolArg", "1 call A:Probe SetFlag yes",
                    "s.txt:1: call: operation SetFlag: expected true or false"},
        RefusedCase{"CallMissingArg", "1 call A:Probe Add",
                    "s.txt:1: call: operation Add takes an int argument"},
        RefusedCase{"CallArgForNoArgOp", "1 call A:Probe Fire 3",
                    "s.txt:1: call: operation Fire takes no argument"},
        RefusedCase{"SetActiveWantsBool", "1 call A SetActive 1",
                    "s.txt:1: call: operation SetActive"},
        RefusedCase{"PutArgCount", "1 put A 1 2", "s.txt:1: put: takes PATH X Y Z"},
        RefusedCase{"PutBadNumber", "1 put A 1 x 3", "s.txt:1: put: expected a finite number"},
        RefusedCase{"NegativeTimescale", "1 timescale -2",
                    "s.txt:1: timescale: the scale cannot be negative"},
        RefusedCase{"LogWithoutText", "1 log", "s.txt:1: log: takes the text"},
        RefusedCase{"QuitWithArgs", "1 quit now", "s.txt:1: quit: takes no arguments"},
        RefusedCase{"SetNeedsAComponentPath", "1 set A count 3",
                    "s.txt:1: set: takes PATH:Type FIELD VALUE"},
        RefusedCase{"SetUnknownField", "1 set A:Probe cuont 3",
                    "s.txt:1: set: Probe has no field cuont"},
        RefusedCase{"SetRunTimeState", "1 set A:Probe hits 3",
                    "s.txt:1: set: Probe.hits: run-time state"},
        RefusedCase{"SetWrongValue", "1 set A:Probe count many",
                    "s.txt:1: set: Probe.count: expected an integer, got a text"},
        RefusedCase{"SetSceneEvent", "1 set A:Probe OnFire []",
                    "s.txt:1: set: Probe.OnFire: a scene event is wired in scene files"},
        RefusedCase{"ExpectUnknownField", "1 expect A:Probe cuont 3",
                    "s.txt:1: expect: Probe has no field cuont"},
        RefusedCase{"ExpectArgCount", "1 expect A:Probe count",
                    "s.txt:1: expect: takes PATH[:Type] FIELD VALUE"},
        RefusedCase{"CallManyNoSuchArity", "1 call A Tune 1 2 3",
                    "s.txt:1: call: no operation Tune takes 3 arguments"},
        RefusedCase{"CallManyBadArgument", "1 call A:Probe Tune 1 fast",
                    "s.txt:1: call: operation Tune, argument 2: expected a finite number"},
        RefusedCase{"SetNumberOutOfRange", "1 set A:Probe count 1e400",
                    "s.txt:1: set: value: number out of range"},
        RefusedCase{"SetIntegerBeyond64Bits", "1 set A:Probe count 18446744073709551615",
                    "s.txt:1: set: Probe.count: integer out of range"},
        RefusedCase{"ExpectNumberOutOfRange", "1 expect A:Probe count [1,-1e999]",
                    "s.txt:1: expect: value: number out of range"},
        RefusedCase{"RegisteredVerbRefuses", "1 tap", "s.txt:1: tap: takes one count"},
        RefusedCase{"RegisteredVerbThrows", "1 tap lots", "s.txt:1: tap: stoi"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputScriptParse, KeepsLinesTimesAndArgsAndToleratesCrlfAndBom) {
  auto s =
      InputScript::parse("\xEF\xBB\xBF# header\r\n0 log \"a b\"\r\n\r\n2.25 quit\r\n", "s.txt");
  ASSERT_EQ(s.entries().size(), 2u);
  EXPECT_EQ(s.entries()[0].line, 2);
  EXPECT_EQ(s.entries()[0].args, std::vector<std::string>{"a b"});
  EXPECT_DOUBLE_EQ(s.entries()[1].time, 2.25);
  // A carriage return left on the line would show up here as part of the verb.
  EXPECT_EQ(s.entries()[1].verb, "quit");
  EXPECT_EQ(s.entries()[1].line, 4);
}

TEST(InputScriptParse, UnreadableFileIsRefused) {
  EXPECT_THROW(InputScript::load("/no/such/script.txt"), InputScriptError);
  EXPECT_TRUE(InputScript::hasCommand("call"));
  EXPECT_TRUE(InputScript::hasCommand("tap"));
}

// Turns the outcome of a load into text that can be compared: the message of an InputScriptError,
// or "accepted" if nothing was thrown. Exceptions of other types pass through and fail the calling
// test.
std::string refusal(const std::function<void()>& load) {
  try {
    load();
  } catch (const InputScriptError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(InputScriptParse, FilesThatCannotBeReadWhollyAreRefusedByName) {
  // A device is no script: refused before a byte is read, so an endless one
  // cannot fill memory either.
  EXPECT_EQ(refusal([] { InputScript::load("/dev/zero"); }), "/dev/zero: is not a regular file");
  EXPECT_EQ(refusal([] { InputScript::load("/"); }), "/: is a folder, not a file");
  // The tail is the C library's usual text for a missing file, so this check depends on the
  // platform's wording.
  EXPECT_EQ(refusal([] { InputScript::load("/no/such/script.txt"); }),
            "/no/such/script.txt: cannot be read: No such file or directory");
}

// A script of exactly the size cap is read; one byte more is refused.
TEST(InputScriptParse, AFileOfExactlyTheCapIsRead) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "long.txt";
  std::string text = "1 quit\n# ";
  // The filler lengthens the comment on the second line, so the script stays valid at any size.
  // One byte is kept back for the newline added next, which makes the total exactly kMaxBytes.
  text.resize(InputScript::kMaxBytes - 1, 'x');
  text += '\n';
  // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
  // before load reads it. Binary mode keeps each newline at one byte.
  std::ofstream(file, std::ios::binary) << text;
  EXPECT_EQ(refusal([&] { InputScript::load(file); }), "accepted");
  // One more blank line changes nothing in the script's meaning, which leaves the size as the only
  // ground for refusal.
  std::ofstream(file, std::ios::binary | std::ios::app) << "\n";
  EXPECT_EQ(
      refusal([&] { InputScript::load(file); }),
      file.string() + ": is larger than " + std::to_string(InputScript::kMaxBytes) + " bytes");
}

TEST(InputScriptParse, LineCountAndValueNestingHaveLimits) {
  // A newline ends a line and does not open another, so this text has exactly kMaxLines blank
  // lines and is allowed. The quit appended below lands on line kMaxLines + 1.
  const std::string lines(InputScript::kMaxLines, '\n');
  EXPECT_TRUE(InputScript::parse(lines, "s.txt").empty());
  EXPECT_EQ(refusal([&] { InputScript::parse(lines + "0 quit\n", "s.txt"); }),
            "s.txt:" + std::to_string(InputScript::kMaxLines + 1) + ": more than " +
                std::to_string(InputScript::kMaxLines) + " lines");

  // Values nest as deep as data files may, and no deeper.
  auto nested = [](int depth) {
    // Depth 2 gives [[]], with no spaces, so the value stays one word without quotes.
    return "1 expect A:Probe count " + std::string(size_t(depth), '[') +
           std::string(size_t(depth), ']');
  };
  // An array is accepted here although the field is an integer: for expect, parsing reads the
  // value but leaves the comparison to the run.
  EXPECT_EQ(InputScript::parse(nested(200), "s.txt").entries().size(), 1u);
  EXPECT_EQ(refusal([&] {
              InputScript::parse(nested(201), "s.txt");
            }).rfind("s.txt:1: expect: value: nested deeper than 200 levels", 0),
            0u);
}

// ---- running ------------------------------------------------------------------

const char* kScene = R"({"objects": [
  {"name": "A", "components": [{"type": "Probe"}]},
  {"name": "B", "children": [{"name": "Lamp"}]},
  {"name": "Broken", "components": [{"type": "Probe"}]}]})";

// The scene is loaded before the script is set, so the script's time zero lies just before the
// first frame a test runs. A refused script throws out of the constructor.
struct Fixture {
  TestEngine e;
  explicit Fixture(const std::string& script) {
    e.load(kScene);
    e->system<InputScriptSystem>().setScript(InputScript::parse(script, "s.txt"));
  }
  Probe& a() { return e.component<Probe>("A"); }
};

TEST(InputScriptRun, LinesRunOnTheFirstFrameThatReachesTheirRealTime) {
  // Time scale 0 freezes game time; the script still counts real seconds.
  Fixture f("0 timescale 0\n0.5 call A Add 1\n1 put B 1 2 3\n1 call A:Probe Add 10\n");
  std::vector<int> counts;
  std::vector<float> xs;
  // Index i holds the state after frame i + 1, so index 29 is frame 30, at 30/60 = 0.5 s. The 61st
  // frame is there to show that lines already run do not run again.
  for (int frame = 1; frame <= 61; ++frame) {
    f.e.frame(1.0 / 60.0);
    counts.push_back(f.a().count);
    xs.push_back(f.e.find("B").position().x);
  }
  EXPECT_EQ(f.e->time().timeScale, 0.0);
  EXPECT_EQ(counts[28], 0);  // frame 29
  EXPECT_EQ(counts[29], 1);  // frame 30 reaches 0.5 s
  EXPECT_EQ(counts[58], 1);
  EXPECT_EQ(counts[59], 11);  // frame 60 reaches 1 s
  EXPECT_EQ(counts[60], 11);  // each line runs once
  EXPECT_EQ(xs[58], 0.0f);
  EXPECT_EQ(f.e.find("B").position(), glm::vec3(1, 2, 3));
  // Lamp has no offset from its parent, so it ends up at B's world position when B is put there.
  EXPECT_EQ(f.e.find("B/Lamp").position(), glm::vec3(1, 2, 3));
}

TEST(InputScriptRun, TimesCountFromWhenTheScriptIsSet) {
  TestEngine e;
  e.load(kScene);
  // Were times counted from the engine's start, the line due at 1 s would run on the very first
  // frame after this.
  e.run(2.0);
  e->system<InputScriptSystem>().setScript(InputScript::parse("1 call A Add 1", "s.txt"));
  e.frames(59);
  EXPECT_EQ(e.component<Probe>("A").count, 0);
  e.frame();
  EXPECT_EQ(e.component<Probe>("A").count, 1);
}

TEST(InputScriptRun, ArgumentsAreReadByTheBoundOperationsKind) {
  // A path may name just the object, and the operation then picks the component, or it may name
  // the type too. Lamp has no components, so SetActive there is answered by the object itself.
  Fixture f(R"(0 call A:Probe SetFlag true
0 call A SetSpeed 2.5
0 call A:Probe Say "two words"
0 call A Point B/Lamp
0 call B/Lamp SetActive false
0 call Test:A:Probe Add -4
0 call A:Probe SetEnabled false
)");
  f.e.frame();
  auto& p = f.a();
  EXPECT_TRUE(p.flag);
  EXPECT_FLOAT_EQ(p.speed, 2.5f);
  EXPECT_EQ(p.text, "two words");
  EXPECT_EQ(p.pointed, &f.e.find("B/Lamp"));
  EXPECT_FALSE(f.e.find("B/Lamp").activeSelf());
  EXPECT_EQ(p.count, -4);
  EXPECT_FALSE(p.enabled());
  // Misses are logged with this prefix, so its absence shows that all seven lines found their
  // target.
  EXPECT_FALSE(f.e.logged("input:")) << ::testing::PrintToString(f.e.lines());
}

TEST(InputScriptRun, SetAndCallsOfSeveralArgumentsChangeTheLiveState) {
  Fixture f(R"(0 set A:Probe label "a b"
0 set A:Probe list "[\"B\", \"B/Lamp\"]"
0 set A:Probe other Broken:Probe
0 call A:Probe Tune 3 1.5
0 set A:Probe other Nowhere
)");
  f.e.frame();
  auto& p = f.a();
  EXPECT_EQ(p.label, "a b");
  ASSERT_EQ(p.list.size(), 2u);
  EXPECT_EQ(p.list[1].get(), &f.e.find("B/Lamp"));
  EXPECT_EQ(p.count, 3);
  EXPECT_FLOAT_EQ(p.speed, 1.5f);
  // A reference that does not resolve changes nothing and is reported.
  EXPECT_EQ(p.other.get(), &f.e.component<Probe>("Broken"));
  EXPECT_TRUE(f.e.logged("input: line 5: set: Probe.other: no object \"Nowhere\""))
      << ::testing::PrintToString(f.e.lines());
}

TEST(InputScriptRun, AFailedExpectationStopsTheRunWithAOneLineDiff) {
  struct Case {
    const char* script;
    const char* failure;  // empty: every expectation holds
  };
  for (const Case& c : {
           // The value of the text case passes through two layers of quoting: the splitter yields
           // "x" with its quotes, which is then read as the string x. Note that hits may be
           // expected although set refuses it.
           Case{"0 call A Add 2\n0.1 expect A:Probe count 2\n0.1 expect A activeSelf true\n"
                "0.1 expect B/Lamp position [0,0,0]\n0.2 log marker\n0.3 expect log marker\n"
                "0.3 expect A:Probe hits 0\n",
                ""},
           Case{"0 call A Add 2\n0.5 expect A:Probe count 3\n1 log never\n",
                "s.txt:2: A:Probe count: expected 3, got 2"},
           Case{"0.1 expect A:Probe text \"\\\"x\\\"\"\n",
                "s.txt:1: A:Probe text: expected \"x\", got \"\""},
           Case{"0.5 expect log \"not said\"\n1 log never\n",
                "s.txt:1: log: expected a line holding \"not said\", none so far"},
           Case{"0 expect Nowhere:Probe count 1\n",
                "s.txt:1: Nowhere:Probe: no object \"Nowhere\""},
       }) {
    // The run goes past every time in the table, so a missing "never" means the script stopped,
    // not that the line was not yet due.
    Fixture f(c.script);
    f.e.run(1.5);
    auto& input = f.e->system<InputScriptSystem>();
    EXPECT_EQ(input.failure(), c.failure) << c.script;
    // A failed expectation also requests the quit, while a script whose expectations all hold
    // leaves the engine running.
    EXPECT_EQ(input.quitRequested(), *c.failure != 0);
    EXPECT_FALSE(f.e.logged("never"));
    if (*c.failure) {
      EXPECT_TRUE(f.e.logged(std::string("expect failed: ") + c.failure));
    }
  }
}

// Vectors, booleans and objects compare whole: one element, the truth value
// or one key wrong is a failure, and the same value holds.
TEST(InputScriptRun, ExpectComparesVectorsBooleansAndObjectsWhole) {
  // The outer quotes and backslashes make the object one word for the splitter. The scene sets
  // only fieldOfView, so the other two keys must match the component's defaults.
  const std::string lens =
      R"("{\"farClipPlane\": 1000, \"fieldOfView\": 45, \"nearClipPlane\": 0.3}")";
  struct Case {
    std::string line;
    bool holds;
  };
  for (
      const Case& c : {
          // Numbers get no generous tolerance: an offset of 0.001 in one element already counts as
          // different.
          Case{"expect B/Lamp position [0,0,0]", true},
          Case{"expect B/Lamp position [0,0.001,0]", false},
          Case{"expect B/Lamp position [1,0,0]", false},
          Case{"expect A activeSelf false", false},
          Case{"expect A:Probe flag true", false},
          Case{"expect A:Probe flag false", true},
          Case{"expect Cam:VirtualCamera lens " + lens, true},
          Case{
              R"(expect Cam:VirtualCamera lens "{\"farClipPlane\": 1000, \"fieldOfView\": 40, \"nearClipPlane\": 0.3}")",
              false},
          Case{
              R"(expect Cam:VirtualCamera lens "{\"farClipPlane\": 1000, \"fieldOfView\": 45, \"nearClip\": 0.3}")",
              false},
      }) {
    SCOPED_TRACE(c.line);
    TestEngine e;
    e.load(R"({"objects": [
      {"name": "A", "components": [{"type": "Probe"}]},
      {"name": "B", "children": [{"name": "Lamp"}]},
      {"name": "Cam", "components": [{"type": "VirtualCamera", "lens": {"fieldOfView": 45}}]}]})");
    e->system<InputScriptSystem>().setScript(InputScript::parse("0.1 " + c.line + "\n", "s.txt"));
    e.run(0.5);
    const std::string failure = e->system<InputScriptSystem>().failure();
    if (c.holds) {
      EXPECT_EQ(failure, "");
    } else {
      // The ": expected " part proves that the values were compared; a missing object, for
      // instance, is reported without it.
      EXPECT_EQ(failure.rfind("s.txt:1: ", 0), 0u) << failure;
      EXPECT_NE(failure.find(": expected "), std::string::npos) << failure;
    }
  }
}

TEST(InputScriptRun, MissesAreLoggedWithTheirLineAndTheRunGoesOn) {
  Fixture f(R"(0 call Nobody Fire
0 call B Fire
0 call A Point Nowhere
0 put Nowhere 1 1 1
0 call Broken UseTarget
0 call A Add 1
)");
  // All lines are due at time 0, so a single frame runs the five that miss and the one that
  // succeeds.
  f.e.frame();
  EXPECT_TRUE(f.e.logged("input: line 1: call: no object \"Nobody\""));
  EXPECT_TRUE(f.e.logged("input: line 2: call: no component of \"B\" has an operation Fire"));
  EXPECT_TRUE(f.e.logged("input: line 3: call: argument: no object \"Nowhere\""));
  EXPECT_TRUE(f.e.logged("input: line 4: put: no object \"Nowhere\""));
  // A data error inside the called operation is the component's, reported once.
  EXPECT_EQ(f.e.loggedCount("Broken (Probe): input call UseTarget: missing reference"), 1u)
      << ::testing::PrintToString(f.e.lines());
  EXPECT_EQ(f.a().count, 1);
  EXPECT_EQ(f.a().pointed, nullptr);
  // Lines that missed count as done; nothing is left waiting for a retry.
  EXPECT_TRUE(f.e->system<InputScriptSystem>().finished());
}

TEST(InputScriptRun, QuitStopsTheLinesAfterIt) {
  Fixture f("0 log before\n0 quit\n0 log same frame\n1 log later\n");
  auto& input = f.e->system<InputScriptSystem>();
  f.e.run(2.0);
  EXPECT_TRUE(input.quitRequested());
  EXPECT_TRUE(f.e.logged("before"));
  EXPECT_FALSE(f.e.logged("same frame"));
  EXPECT_FALSE(f.e.logged("later"));
  // The first log and the quit itself are counted. The third line was due in the same frame but is
  // neither run nor counted.
  EXPECT_EQ(input.applied(), 2u);
  EXPECT_EQ(input.state()["quit"], true);
}

TEST(InputScriptRun, DueLinesRunInFileOrderAndRegisteredVerbsRun) {
  // The line for 0.2 s is written first yet does not hold back the two for 0.1 s, and those two
  // keep their order in the file.
  Fixture f("0.2 log second\n0.1 log first\n0.1 tap 3\n");
  f.e.frames(6);  // 0.1 s
  f.e.frames(6);
  const auto lines = f.e.lines();
  // An exact count also shows that nothing else was logged and that no line ran twice.
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "tapped 3", "second"}));
}

}  // namespace
