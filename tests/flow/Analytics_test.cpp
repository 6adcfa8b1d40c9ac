/*
 * Follows analytics events from the game's logger down to the places they end up: memory, a file
 * of JSON lines, or a console callback. An SDK first answers a dependency check on a later frame,
 * and the logger passes events on only after it has been initialised, normally by a good answer.
 * Events sent before that are lost, not queued. The first tests drive the logger through a memory
 * SDK whose answer they control; the later ones use the file and console SDKs directly, including
 * their failures and the environment variable that picks the check status.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "FlowScene.h"
#include "engine/services/Analytics.h"
#include "engine/services/AnalyticsFile.h"
#include "flow/FbAnalytics.h"

using engine::DependencyStatus;
using flow_test::FlowEngine;
using ORV::FbAnalytics;
using ORV::LevelManager;
using testing_support::TempDir;
using testing_support::TestEngine;

namespace {

const char* kLogger =
    R"({"objects": [{"name": "Analytics", "components": [{"type": "FbAnalytics"}]}]})";

// An engine whose analytics check waits for the test.
struct Pending : FlowEngine {
  Pending() {
    // With no status given, the check stays open until the test calls completeCheck. The new
    // object also replaces the one held in the analytics member, so the assertions look at the
    // same SDK the engine was given.
    analytics = std::make_shared<engine::MemoryAnalytics>(*e, std::nullopt);
    e->provide<engine::AnalyticsSdk>(analytics);
  }
};

TEST(FbAnalytics, EventsBeforeTheCheckReportsAreDroppedAndNeverReplayed) {
  Pending f;
  f.e.load(kLogger, "Gameplay");
  f.e.frames(3);
  FbAnalytics::Send("early");
  EXPECT_FALSE(FbAnalytics::Instance->sdkInitialized);
  f.analytics->completeCheck(DependencyStatus::Available);
  FbAnalytics::Send("still early");  // the answer is not in before the next frame
  f.e.frame();
  EXPECT_TRUE(FbAnalytics::Instance->sdkInitialized);
  EXPECT_EQ(FbAnalytics::Instance->dependencyStatus, DependencyStatus::Available);
  // Both early events are gone even though the SDK is ready by now, so initialising replays
  // nothing.
  EXPECT_TRUE(f.analytics->events().empty());
  FbAnalytics::Send("late");
  f.e.frames(2);
  EXPECT_EQ(f.analytics->events(), std::vector<std::string>{"late"});
  EXPECT_TRUE(f.errors.empty());
}

// Runs once for each status that must keep analytics off; Available is the one that opens it.
class BadStatus : public ::testing::TestWithParam<DependencyStatus> {};

TEST_P(BadStatus, OneErrorLineAndNoAnalyticsForTheRun) {
  Pending f;
  f.e.load(kLogger, "Gameplay");
  f.analytics->completeCheck(GetParam());
  f.e.frames(2);
  const std::string name = engine::dependencyStatusName(GetParam());
  // The count is asserted before errors[0] is read, since an empty list would make that index
  // invalid.
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(f.errors[0], "Could not resolve all analytics dependencies: " + name);
  EXPECT_FALSE(FbAnalytics::Instance->sdkInitialized);
  EXPECT_EQ(FbAnalytics::Instance->dependencyStatus, GetParam());
  // The event is sent after the bad answer has been handled, so its absence shows that the logger
  // stays shut and is not merely waiting.
  FbAnalytics::Send("Level_completed_mode_1_0");
  EXPECT_TRUE(f.analytics->events().empty());
  EXPECT_EQ(f.analytics->checksStarted(), 1u);  // no retry
}

INSTANTIATE_TEST_SUITE_P(FbAnalytics, BadStatus,
                         ::testing::Values(DependencyStatus::Missing, DependencyStatus::Disabled,
                                           DependencyStatus::UpdateRequired,
                                           DependencyStatus::Unavailable),
                         [](const auto& info) { return engine::dependencyStatusName(info.param); });

TEST(FbAnalytics, TheFirstLoggerOutlivesLoadsAndLaterCopiesRemoveThemselves) {
  FlowEngine f;
  f.e->loadScene("Logger", engine::LoadMode::Single);
  // The raw pointer is kept only to compare identity after the reloads; a replaced logger would
  // give a different address.
  FbAnalytics* first = FbAnalytics::Instance.get();
  ASSERT_NE(first, nullptr);
  f.e.frame();
  for (int load = 0; load < 2; ++load) {
    f.e->loadScene("Logger", engine::LoadMode::Single);
    f.e.frame();
    EXPECT_EQ(FbAnalytics::Instance.get(), first);
    EXPECT_EQ(f.e->findObjectsOfType<FbAnalytics>().size(), 1u);
    // The lookup is by scene and name. It finds nothing because the reloaded scene's copy has
    // removed itself and the surviving logger belongs to the persistent scene.
    EXPECT_EQ(f.e->findObject("Logger:Analytics"), nullptr);
  }
  EXPECT_EQ(first->object().scene(), &f.e->persistentScene());
  // Three loads made three loggers in turn, but only the first started a check.
  EXPECT_EQ(f.analytics->checksStarted(), 1u);
  EXPECT_TRUE(FbAnalytics::Instance->sdkInitialized);
}

TEST(FbAnalytics, InitializeSdkOpensTheWayWithoutACheck) {
  Pending f;
  f.e.load(kLogger, "Gameplay");
  // completeCheck is never called here, so the event can only pass because this call opens the
  // logger directly.
  FbAnalytics::Instance->InitializeSdk();
  FbAnalytics::Send("Level_clicked_mode_1_2");
  EXPECT_EQ(f.analytics->events(), std::vector<std::string>{"Level_clicked_mode_1_2"});
}

TEST(FbAnalytics, AGameplaySceneWithoutALoggerPlaysOnWithoutEvents) {
  FlowEngine f;
  flow_test::GameplayOptions o;
  o.logger = false;
  // The selected level must be set before start, which brings up the level that the checks below
  // expect: Level2 and its Complete2 counter.
  f.e->settings().set("SelectedLevel", 2);
  f.start(o);
  LevelManager::Instance()->_LevelComplete();
  EXPECT_EQ(f.activeLevels(), std::vector<std::string>{"Level2"});
  EXPECT_TRUE(f.active("HUD/CompletePanel"));
  EXPECT_EQ(f.counter("Complete2"), 1);
  EXPECT_TRUE(f.analytics->events().empty());
  EXPECT_TRUE(f.errors.empty());
}

// ---- the file stand-in ------------------------------------------------------

std::vector<nlohmann::json> readLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  // parse throws on a line that is not valid JSON, so a broken or split line fails the calling
  // test.
  for (const std::string& line : engine::readAnalyticsLines(file))
    out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(FileAnalytics, AppendsOneJsonLinePerEventAndKeepsWhatWasThere) {
  TempDir dir;
  const auto file = dir.path() / "analytics.jsonl";
  {
    // The stream is a temporary that closes at the end of the statement, so the earlier line is on
    // disk before the SDK touches the file.
    std::ofstream(file) << R"({"event":"from an earlier run","time":1.5})"
                        << "\n";
  }
  TestEngine e({}, dir.path());
  engine::FileAnalytics sdk(*e, file);
  // Moves the engine clock to 0.5 s so that the time stored with the next event can be told from a
  // default of zero.
  e.run(0.5);
  sdk.logEvent("UserIsPlaying_LevelNo_Mode_1_3");
  sdk.logEvent("odd \"name\"\nwith a break");
  auto lines = readLines(file);
  // One old line and two new ones. The raw line break in the second event has to be escaped, or it
  // would split that event and the count would be wrong.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "from an earlier run");
  EXPECT_EQ(lines[1]["event"], "UserIsPlaying_LevelNo_Mode_1_3");
  EXPECT_NEAR(lines[1]["time"].get<double>(), 0.5, 1e-6);
  EXPECT_EQ(lines[2]["event"], "odd \"name\"\nwith a break");
}

TEST(FileAnalytics, TheCheckAnswersOnALaterFrameWithWhatItFinds) {
  // writable decides whether the file path can be appended to, and forced, when set, gives the
  // answer in place of what the SDK finds.
  struct Case {
    const char* name;
    bool writable;
    std::optional<DependencyStatus> forced;
    DependencyStatus expected;
  };
  for (const Case& c :
       {Case{"Writable", true, std::nullopt, DependencyStatus::Available},
        Case{"NotWritable", false, std::nullopt, DependencyStatus::Unavailable},
        Case{"Forced", true, DependencyStatus::Missing, DependencyStatus::Missing}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TestEngine e({}, dir.path());
    // A directory where the file should be cannot be appended to.
    const auto file = dir.path() / "analytics.jsonl";
    if (!c.writable) std::filesystem::create_directories(file);
    engine::FileAnalytics sdk(*e, file, c.forced);
    std::optional<DependencyStatus> got;
    // The callback writes to got by reference, so got has to outlive the frame that delivers the
    // answer. An immediate answer would fail the next check.
    sdk.checkDependencies([&](DependencyStatus s) { got = s; });
    EXPECT_FALSE(got);
    e.frame();
    EXPECT_EQ(got, c.expected);
  }
}

TEST(FileAnalytics, WriteFailuresAreLoggedOnceNotThrown) {
  TempDir dir;
  TestEngine e({}, dir.path());
  const auto file = dir.path() / "analytics.jsonl";
  std::filesystem::create_directories(file);
  engine::FileAnalytics sdk(*e, file);
  EXPECT_NO_THROW(sdk.logEvent("a"));
  EXPECT_NO_THROW(sdk.logEvent("b"));
  // Two failed writes in a row share a single log line, so a lasting fault does not flood the log.
  EXPECT_EQ(e.loggedCount("analytics: cannot append to"), 1u);
  // Once the file can be written again, events land and a later failure is
  // reported anew.
  std::filesystem::remove(file);
  sdk.logEvent("c");
  EXPECT_EQ(readLines(file).size(), 1u);
  std::filesystem::remove(file);
  std::filesystem::create_directories(file);
  sdk.logEvent("d");
  // The successful write of "c" ended the first run of failures, so this one adds a second line: 1
  // + 1 = 2.
  EXPECT_EQ(e.loggedCount("analytics: cannot append to"), 2u);
}

// The browser's analytics: the file's lines, on the console.
TEST(ConsoleAnalytics, PrintsTheFilesLinesAndAnswersTheCheckOnALaterFrame) {
  TempDir dir;
  TestEngine e({}, dir.path());
  const auto file = dir.path() / "analytics.jsonl";
  std::vector<std::string> printed;
  // The callback stands in for the console and collects each printed line for comparison.
  engine::ConsoleAnalytics console(*e, std::nullopt,
                                   [&](const std::string& line) { printed.push_back(line); });
  engine::FileAnalytics filed(*e, file);
  e.run(0.25);
  for (const char* name : {"UserIsPlaying_LevelNo_Mode_1_3", "odd \"name\"\nwith a break"}) {
    console.logEvent(name);
    filed.logEvent(name);
  }
  const auto lines = readLines(file);
  ASSERT_EQ(printed.size(), 2u);
  ASSERT_EQ(lines.size(), 2u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(printed[i].find('\n'), std::string::npos) << "one line per event";
    // Both SDKs read the same engine and no frame passes between the calls, so the times agree as
    // well as the names.
    EXPECT_EQ(nlohmann::json::parse(printed[i]), lines[i]);
  }
  EXPECT_NEAR(lines[0]["time"].get<double>(), 0.25, 1e-6);

  for (auto forced :
       {std::optional<DependencyStatus>{}, std::optional{DependencyStatus::Disabled}}) {
    engine::ConsoleAnalytics sdk(*e, forced, [](const std::string&) {});
    std::optional<DependencyStatus> got;
    sdk.checkDependencies([&](DependencyStatus s) { got = s; });
    EXPECT_FALSE(got);
    e.frame();
    // With no forced status the console answers Available; otherwise it hands back the forced one.
    EXPECT_EQ(got, forced.value_or(DependencyStatus::Available));
  }
}

TEST(DefaultAnalytics, TheEnvironmentPicksTheCheckStatus) {
  struct Case {
    const char* env;
    DependencyStatus expected;
    size_t warnings;
  };
  // Names are matched by exact case: "updaterequired" is not recognised, falls back to Available
  // and costs one warning. An unset variable is normal and logs nothing.
  for (const Case& c : {Case{nullptr, DependencyStatus::Available, 0},
                        Case{"UpdateRequired", DependencyStatus::UpdateRequired, 0},
                        Case{"updaterequired", DependencyStatus::Available, 1}}) {
    SCOPED_TRACE(c.env ? c.env : "unset");
    if (c.env)
      ::setenv("ORV_ANALYTICS_STATUS", c.env, 1);
    else
      ::unsetenv("ORV_ANALYTICS_STATUS");
    TempDir dir;
    TestEngine e({}, dir.path());
    // The variable is cleared straight after this call, so the status must be read while the SDK
    // is being made. Clearing it also keeps the value from leaking into other tests.
    auto sdk = engine::makeDefaultAnalytics(*e);
    ::unsetenv("ORV_ANALYTICS_STATUS");
    std::optional<DependencyStatus> got;
    sdk->checkDependencies([&](DependencyStatus s) { got = s; });
    e.frame();
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(e.loggedCount("ORV_ANALYTICS_STATUS"), c.warnings);
    sdk->logEvent("Level_failed_mode_1_1");
    // The SDK writes the event whatever the check answered; holding events back after a bad status
    // is the logger's job.
    EXPECT_EQ(readLines(dir.path() / "analytics.jsonl").size(), 1u);
  }
}

}  // namespace
