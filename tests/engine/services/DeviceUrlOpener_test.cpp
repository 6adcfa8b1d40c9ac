/*
 * Checks which links may leave the game and what becomes of them. urlRefusal() and browserFormOf()
 * are called directly with tables of links, while DesktopUrlOpener runs a small script that writes
 * down its arguments. openUrl() goes through an engine, so its log lines and its request history
 * with the outcomes refused, recorded and failed can be read back. The last test covers the
 * screen's sleep setting and its entry in the state dump.
 */
#include "engine/services/UrlOpener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/services/ScreenSleep.h"
#include "support/TestEngine.h"

using testing_support::TempDir;
using testing_support::TestEngine;

namespace {

struct LinkCase {
  const char* url;
  bool accepted;
};

class DeviceUrlPolicy : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DeviceUrlPolicy, OnlyWebAndStoreLinksLeaveTheGame) {
  // The refusal comes back as text, and an empty text means the link is accepted. The reason is
  // printed on a mismatch.
  const std::string why = engine::urlRefusal(GetParam().url);
  EXPECT_EQ(why.empty(), GetParam().accepted) << GetParam().url << ": " << why;
}

INSTANTIATE_TEST_SUITE_P(
    Links, DeviceUrlPolicy,
    ::testing::Values(
        LinkCase{"https://example.test/orv", true}, LinkCase{"http://example.test", true},
        LinkCase{"market://details?id=com.orvstudio.orv", true},
        LinkCase{"HTTPS://EXAMPLE.TEST/", true},
        // Shell metacharacters are data in one argument, not commands.
        LinkCase{"https://example.test/?q=$(touch x);rm -rf ~&a=`id`|cat", true},
        LinkCase{"file:///etc/passwd", false}, LinkCase{"javascript:alert(1)", false},
        LinkCase{"JavaScript://%0Aalert(1)", false},
        LinkCase{"intent://scan/#Intent;scheme=zxing;end", false},
        LinkCase{"data:text/html,<script>alert(1)</script>", false}, LinkCase{"--help", false},
        LinkCase{"example.test", false}, LinkCase{"", false}, LinkCase{"https:example.test", false},
        LinkCase{"https://", false}, LinkCase{"https://example.test/\nfile:///x", false},
        LinkCase{"https://exa\tmple.test", false}));

// What a browser opens: web links as they are, store links as the store's
// web pages, refused links not at all.
TEST(DeviceUrlPolicy, TheBrowserOpensStoreLinksAsTheirWebPages) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://example.test/orv?a=1", "https://example.test/orv?a=1"},
      {"HTTP://example.test", "HTTP://example.test"},
      {"market://details?id=com.orvstudio.orv",
       "https://play.google.com/store/apps/details?id=com.orvstudio.orv"},
      {"MARKET://Details?id=com.orvstudio.orv",
       "https://play.google.com/store/apps/details?id=com.orvstudio.orv"},
      {"market://search?q=pub:ORV+Studio",
       "https://play.google.com/store/search?q=pub:ORV+Studio&c=apps"},
      {"market://dev?id=42", "https://play.google.com/store/apps/dev?id=42"},
      {"javascript:alert(1)", ""},
      {"market:details?id=x", ""},
      {"https://exa\tmple.test", ""},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(engine::browserFormOf(url), expected) << url;
}

// A stand-in opener that writes how many arguments it got and the first one.
class DeviceDesktopOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    script = dir.path() / "opener";
    // The first printf truncates the file and writes the argument count with a newline; the second
    // appends the first argument without one. The temporary stream closes the script at the end of
    // this statement, before it is made executable.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" > \""
                          << (dir.path() / "got").string() << "\"\nprintf '%s' \"$1\" >> \""
                          << (dir.path() / "got").string() << "\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  std::string got() {
    std::ifstream in(dir.path() / "got");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  TempDir dir;
  std::filesystem::path script;
};

TEST_F(DeviceDesktopOpener, TheLinkIsOneArgumentAndNeverReachesAShell) {
  const std::string marker = (dir.path() / "pwned").string();
  // If a shell parsed this link, the parts after ";" and inside "$( )" or the backticks would
  // create the marker file, and the spaces, quotes and "*" would change the text or the argument
  // count.
  const std::string url = "https://example.test/?a=1;touch " + marker + "&b=$(touch " + marker +
                          ")`touch " + marker + "` \"quoted\" 'single' *";
  engine::DesktopUrlOpener opener(script.string());
  std::string error;
  ASSERT_TRUE(opener.launch(url, error)) << error;
  // The script is a process of its own, so its output is read only after this wait of at most ten
  // seconds.
  ASSERT_TRUE(opener.waitForLaunched(std::chrono::seconds(10)));
  EXPECT_EQ(got(), "1\n" + url);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(DeviceDesktopOpener, AMissingOpenerIsAFailureTheSystemReports) {
  TestEngine e;
  // An opener that really starts a program has to be installed for this failure to occur, since a
  // headless engine otherwise just records the link.
  e->provide<engine::UrlOpener>(
      std::make_shared<engine::DesktopUrlOpener>((dir.path() / "no-such-opener").string()));
  EXPECT_FALSE(engine::openUrl(*e, "https://example.test"));
  EXPECT_TRUE(e.logged("url: could not open https://example.test: cannot start"));
  ASSERT_EQ(e->system<engine::UrlOpenerSystem>().requests().size(), 1u);
  EXPECT_EQ(e->system<engine::UrlOpenerSystem>().requests()[0].outcome, "failed");
}

TEST(DeviceUrlOpenerSystem, RefusesLogsAndRecordsEveryRequestForTheStateDump) {
  TestEngine e;
  EXPECT_FALSE(engine::openUrl(*e, "file:///etc/passwd"));
  // Returns true although no browser starts: in a headless run a recorded link counts as opened.
  EXPECT_TRUE(engine::openUrl(*e, "market://details?id=x"));
  EXPECT_TRUE(e.logged("url: refused \"file:///etc/passwd\": only http, https and market links"));
  EXPECT_TRUE(
      e.logged("url: open market://details?id=x (headless run, recorded and not launched)"));
  const auto state = e->system<engine::UrlOpenerSystem>().state();
  ASSERT_EQ(state["requests"].size(), 2u);
  EXPECT_EQ(state["requests"][0]["outcome"], "refused");
  EXPECT_EQ(state["requests"][1]["url"], "market://details?id=x");
  EXPECT_EQ(state["requests"][1]["outcome"], "recorded");

  // Two requests are already stored, so kHistoryLimit + 7 have been made when the loop ends, and
  // the history must still hold no more than the limit.
  for (size_t i = 0; i < engine::UrlOpenerSystem::kHistoryLimit + 5; ++i)
    engine::openUrl(*e, "https://example.test/" + std::to_string(i));
  EXPECT_EQ(e->system<engine::UrlOpenerSystem>().requests().size(),
            engine::UrlOpenerSystem::kHistoryLimit);
}

TEST(DeviceScreenSleep, StartsAtTheDeviceSettingAndShowsInTheStateDump) {
  TestEngine e;
  auto& screen = e->system<engine::ScreenSleep>();
  EXPECT_EQ(screen.sleepTimeout(), engine::ScreenSleep::kSystemSetting);
  screen.setSleepTimeout(engine::ScreenSleep::kNeverSleep);
  EXPECT_TRUE(screen.neverSleeps());
  // The dump holds the bare number, so a new value for kNeverSleep would also change what readers
  // of the dump see.
  EXPECT_EQ(screen.state()["sleepTimeout"], -1);
}

}  // namespace
