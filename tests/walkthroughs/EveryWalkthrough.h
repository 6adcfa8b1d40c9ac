#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/TestEngine.h"
#include "walkthroughs/Walkthrough.h"

namespace walkthroughs {

// Where the game's walkthroughs are.
inline const std::filesystem::path kInput = ORV_SOURCE_DATA_DIR "/input";

// A test run once for every walkthrough in data/input/: the case's script
// read (a header that does not read fails the case before its body), and a
// fresh folder for its runs.
class EveryWalkthrough : public ::testing::TestWithParam<std::filesystem::path> {
 protected:
  void SetUp() override;

  Walkthrough walkthrough;
  testing_support::TempDir dir;
};

// The first thing a run got wrong (firstProblem), with the script's name and
// the last lines it logged; nothing when it played as its header says.
std::optional<std::string> problemOf(const Walkthrough& w, const Played& p);

}  // namespace walkthroughs

// The cases of a test of EveryWalkthrough, named after their scripts.
#define ORV_EVERY_WALKTHROUGH(Suite)                                                              \
  INSTANTIATE_TEST_SUITE_P(Data, Suite,                                                           \
                           ::testing::ValuesIn(::walkthroughs::discover(::walkthroughs::kInput)), \
                           [](const auto& info) { return ::walkthroughs::caseName(info.param); })
