// The editor's Beats panel in the window: a walkthrough judged beside the
// game, a beat jumped to and drawn from the review's engine with its
// finding marked, and back to the game, which went on as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/PngFile.h"
#include "support/TestEngine.h"
#include "support/WindowRun.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = ORV_FIXTURES_DIR "/direct";

// Pixels near the marks' colours: the speaker's outline (orange red) and
// what is in the way (magenta); and the colour at the middle of Lena's
// chest, as the shot shows it.
struct Looked {
  size_t subject = 0, cause = 0;
  int r = 0, g = 0, b = 0;
};
Looked look(const fs::path& file) {
  testing_support::PngImage png;
  std::string error;
  EXPECT_TRUE(testing_support::readPngFile(file, png, error)) << error;
  Looked m;
  for (size_t i = 0; i + 3 < png.rgba.size(); i += 4) {
    const int r = png.rgba[i], g = png.rgba[i + 1], b = png.rgba[i + 2];
    if (r > 220 && g > 40 && g < 100 && b < 70) ++m.subject;
    if (r > 220 && g < 100 && b > 190) ++m.cause;
  }
  const size_t chest = (png.height * 400 / 720 * png.width + png.width / 2) * 4;
  if (chest + 2 < png.rgba.size())
    m.r = png.rgba[chest], m.g = png.rgba[chest + 1], m.b = png.rgba[chest + 2];
  return m;
}

// The share of the screen an object takes in a frame report, 0 when absent.
double shareOf(const nlohmann::json& report, const std::string& object) {
  for (const auto& o : report["onScreen"])
    if (o["object"] == object) return o["share"].get<double>();
  return 0;
}

TEST(FrontendBeats, JumpsToABeatShowsItsFindingOnItsShotAndGoesBack) {
  testing_support::TempDir dir;
  const fs::path script = dir.path() / "review.txt";
  std::ofstream(script) << "0.3 editor open\n"
                        << "0.35 editor beat 1\n"
                        << "0.4 editor review level0_nowhere_win.txt\n"
                        << "0.5 editor review " << kFixtures << "/level0_yard_lose.txt\n"
                        << "0.8 editor beat 1\n"
                        << "1.0 editor beat 5\n"
                        << "1.6 editor back\n";
  const fs::path beat = dir.path() / "beat.png", game = dir.path() / "game.png";
  PLAY_OR_SKIP(run, dir.path(), "--scene", "Gameplay", "--scenes", kFixtures + "/scenes",
               "--data-dir", (dir.path() / "data").string(), "--input", script.string(),
               "--report-frames", "--screenshot", "1.5:" + beat.string(), "--screenshot",
               "2.0:" + game.string());
  EXPECT_NE(run.err.find("editor: judged level0_yard_lose.txt: 1 beats, 1 finding"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("editor: beat 1 of 1 at 1.5s dialogue \"Lena: Over here!\", shot at "
                         "1.5s: 1 finding: speaker's head hidden by Pole"),
            std::string::npos)
      << run.err;
  // Asked too soon, or for what is not there, it says why.
  EXPECT_NE(run.err.find("editor: beat 1: judge a walkthrough first"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("editor: review: no walkthrough level0_nowhere_win.txt"),
            std::string::npos)
      << run.err;
  // A beat the list does not have is refused, and the one shown stays.
  EXPECT_NE(run.err.find("editor: beat 5: no beat 5 in level0_yard_lose.txt"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("editor: back to the game"), std::string::npos) << run.err;

  // The beat's frame is the review's: its pole moved in front of Lena, as
  // the walkthrough put it, where the game's own shows her green shirt; the
  // finding is drawn on it, the speaker and the pole each outlined.
  const Looked shown = look(beat), gone = look(game);
  EXPECT_LT(std::max({shown.r, shown.g, shown.b}), 90) << "no pole in front of Lena";
  EXPECT_GT(gone.g, gone.r + 30) << "not Lena's shirt in the game";
  EXPECT_GT(shown.subject, 500u);
  EXPECT_GT(shown.cause, 500u);
  EXPECT_LT(gone.subject + gone.cause, 20u);
  // The frame report is of the frame shown: drawn from the beat's shot,
  // with the review's pole, nearer the camera than the game's, taking more
  // of the screen.
  const auto atBeat = nlohmann::json::parse(testing_support::readFile(beat.string() + ".json"));
  const auto inGame = nlohmann::json::parse(testing_support::readFile(game.string() + ".json"));
  const auto& eye = atBeat["camera"]["position"];
  ASSERT_EQ(eye.size(), 3u) << atBeat.dump();
  EXPECT_NEAR(eye[1].get<double>(), 1.6, 1e-4);
  EXPECT_NEAR(eye[2].get<double>(), -4.0, 1e-4);
  EXPECT_GT(shareOf(atBeat, "Pole"), 1.3 * shareOf(inGame, "Pole")) << atBeat.dump() << "\n"
                                                                    << inGame.dump();
}

}  // namespace
