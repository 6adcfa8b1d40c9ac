// `orv direct` as CI runs it: a clean walkthrough passes, a faulty one fails
// with its finding, and the report says the same.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/OrvProcess.h"
#include "support/TestEngine.h"

namespace {

const std::string kFixtures = ORV_FIXTURES_DIR "/direct";

testing_support::OrvResult direct(const std::string& script, const std::string& json = {}) {
  std::vector<std::string> args{"direct", "--scenes", kFixtures + "/scenes",
                                kFixtures + "/" + script};
  if (!json.empty()) args.insert(args.end(), {"--json", json});
  return testing_support::runOrv(args);
}

TEST(OrvDirect, ACleanWalkthroughPasses) {
  const auto r = direct("level0_yard_win.txt");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("direct: 1 script, 1 beats judged"), std::string::npos) << r.out;
}

TEST(OrvDirect, AFaultyWalkthroughFailsWithItsFindingInTheReportToo) {
  testing_support::TempDir dir;
  const std::string json = (dir.path() / "report.json").string();
  const auto r = direct("level0_yard_lose.txt", json);
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  const std::string line =
      "level 0 1.5s dialogue \"Lena: Over here!\": speaker's head hidden by Pole";
  EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << r.out;
  const auto report = nlohmann::json::parse(testing_support::readFile(json));
  ASSERT_EQ(report["findings"], 1) << report.dump(1);
  const auto& f = report["scripts"][0]["findings"][0];
  EXPECT_EQ(f["fault"], "speaker");
  EXPECT_EQ(f["line"], line);
  EXPECT_EQ(f["aspects"].size(), 3u);
}

// A sample of free play waits for the camera's blend; when play ends first
// (the controls fade out as a cutscene starts and Sam is put away), it is
// not judged on the cutscene's state. While play goes on it still is.
TEST(OrvDirect, APlaySampleIsJudgedOnPlayNotOnWhatEndedIt) {
  const auto ended = direct("level0_yard_playends.txt");
  EXPECT_EQ(ended.code, 0) << ended.out << ended.err;
  EXPECT_EQ(ended.out.find("player off screen"), std::string::npos) << ended.out;
  const auto playing = direct("level0_yard_playgoeson.txt");
  EXPECT_EQ(playing.code, 1) << playing.out << playing.err;
  EXPECT_NE(playing.out.find("level 0 1.0s play: player off screen"), std::string::npos)
      << playing.out;
}

TEST(OrvDirect, AScriptWithoutAWalkthroughHeaderIsRefused) {
  testing_support::TempDir dir;
  const auto script = dir.path() / "plain.txt";
  std::ofstream(script) << "1 log hello\n";
  const auto r =
      testing_support::runOrv({"direct", "--scenes", kFixtures + "/scenes", script.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no \"# walkthrough: level=N seconds=S outcome=complete|fail\" line"),
            std::string::npos)
      << r.err;
}

}  // namespace
