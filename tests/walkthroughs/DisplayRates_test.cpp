// The game steps 1/60 s at a time whatever the display draws at: every
// walkthrough played under displays of other rates, and under uneven frames
// with stalls, ends as it does at 60 Hz, with the same log, analytics events,
// stored settings and final state.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "walkthroughs/EveryWalkthrough.h"

using namespace walkthroughs;

namespace {

struct Display {
  const char* name;
  std::vector<std::string> args;
};

const Display kDisplays[] = {
    {"24 Hz", {"--display-hz", "24"}},
    {"30 Hz", {"--display-hz", "30"}},
    {"90 Hz", {"--display-hz", "90"}},
    {"144 Hz", {"--display-hz", "144"}},
    {"60 Hz with jitter", {"--display-hz", "60", "--display-jitter"}},
};

nlohmann::json readJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in, nullptr, false);
}

// The log less its last line, which counts the frames drawn.
std::vector<std::string> logOf(const Played& p) {
  std::vector<std::string> lines = p.out;
  if (!lines.empty() && lines.back().starts_with("run: ")) lines.pop_back();
  return lines;
}

struct Ending {
  Played played;
  nlohmann::json state, settings;
};

Ending playAt(const Walkthrough& w, const std::filesystem::path& dir,
              std::vector<std::string> args) {
  const auto state = dir / "state.json";
  args.insert(args.end(), {"--state", state.string()});
  Ending e;
  e.played = play(w, dir / "data", args);
  e.state = readJson(state);
  e.settings = readJson(dir / "data" / "settings.json");
  return e;
}

class DisplayRates : public EveryWalkthrough {};

TEST_P(DisplayRates, EndTheSameAsAtSixtyHertz) {
  const Walkthrough& w = walkthrough;
  const Ending at60 = playAt(w, dir.path() / "60", {"--display-hz", "60"});
  const auto problem = problemOf(w, at60.played);
  ASSERT_FALSE(problem) << *problem;
  ASSERT_TRUE(at60.state.is_object());
  for (const Display& d : kDisplays) {
    SCOPED_TRACE(d.name);
    const Ending e = playAt(w, dir.path() / d.name, d.args);
    EXPECT_EQ(e.played.code, at60.played.code);
    EXPECT_EQ(e.played.events, at60.played.events);
    EXPECT_EQ(logOf(e.played), logOf(at60.played));
    EXPECT_EQ(e.played.err, at60.played.err);
    EXPECT_EQ(e.settings, at60.settings);
    EXPECT_EQ(e.state, at60.state)
        << "state differs: " << nlohmann::json::diff(at60.state, e.state).dump().substr(0, 2000);
  }
}

ORV_EVERY_WALKTHROUGH(DisplayRates);

}  // namespace
