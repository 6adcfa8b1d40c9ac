// Fixed moments of the real levels in the window, checked by what the
// renderer reports of each drawn frame rather than by pixels: the named
// objects are on screen with nothing solid between them and the camera, the
// camera is not inside a collider and no two HUD elements cover each other.
// Each level plays its win walkthrough once, fast-forwarded to its shots.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TestEngine.h"
#include "support/WindowRun.h"

namespace {

namespace fs = std::filesystem;

// An object the shot must show: at least `share` of the screen, and, when
// `clear`, seen with no other object's solid collider in the way.
struct Seen {
  std::string object;
  float share = 0.01f;
  bool clear = true;
};

struct Moment {
  std::string name;
  double time = 0;
  std::vector<Seen> seen;
  bool night = false;
};

std::string describe(const nlohmann::json& report) {
  std::stringstream out;
  out << "camera " << report["camera"].dump() << "\n";
  for (const auto& o : report.value("onScreen", nlohmann::json::array()))
    if (o.value("share", 0.0f) >= 0.005f)
      out << "  " << o.value("object", "") << " " << o.value("share", 0.0f)
          << (o.value("clear", false) ? "" : " (behind something)") << "\n";
  return out.str();
}

void expectMoment(const Moment& m, const nlohmann::json& report) {
  SCOPED_TRACE(m.name + " at " + std::to_string(m.time) + " s\n" + describe(report));
  ASSERT_TRUE(report.is_object());
  ASSERT_TRUE(report["camera"].is_object()) << "no camera drew the frame";
  EXPECT_TRUE(report["camera"]["inside"].is_null())
      << "camera inside " << report["camera"]["inside"];
  EXPECT_EQ(report["hudOverlaps"], nlohmann::json::array());
  EXPECT_EQ(report.value("lampsOn", false), m.night);
  // What the renderers issued for the frame keeps to a phone's budget, the
  // HUD's own call included.
  const nlohmann::json& passes = report["passes"];
  EXPECT_LE(passes.value("drawCalls", 1000), 100) << passes.dump();
  EXPECT_LE(passes.value("triangles", 1000000), 300000) << passes.dump();
  EXPECT_GE(passes["hud"].value("drawCalls", 0), 1) << passes.dump();
  // The headless count of the HUD (what `orv direct` and `--draw-budget`
  // use) is what the renderer issued: its one call, and its triangles but
  // for the debug build's F3 tab and glyphs cut at the window's edge.
  const nlohmann::json& counted = report["hudCounted"];
  EXPECT_EQ(counted.value("drawCalls", -1), passes["hud"].value("drawCalls", 0)) << counted.dump();
  const double issued = passes["hud"].value("triangles", 0.0);
  EXPECT_NEAR(counted.value("triangles", 0.0), issued, issued * 0.05 + 40)
      << counted.dump() << " " << passes["hud"].dump();
  for (const Seen& want : m.seen) {
    const nlohmann::json* found = nullptr;
    for (const auto& o : report["onScreen"])
      if (o.value("object", "") == want.object) found = &o;
    if (!found) {
      ADD_FAILURE() << want.object << " is not on screen";
      continue;
    }
    EXPECT_GE((*found).value("share", 0.0f), want.share) << want.object;
    if (want.clear) {
      EXPECT_TRUE((*found).value("clear", false)) << want.object << " is hidden";
    }
  }
}

// Plays level `level`'s win walkthrough in the window with a screenshot and
// a frame report at each moment, and checks each report.
void playMoments(int level, const std::string& script, const std::vector<Moment>& moments) {
  testing_support::TempDir dir;
  fs::create_directories(dir.path() / "data");
  std::ofstream(dir.path() / "data" / "settings.json")
      << "{\"SelectedLevel\": " << level << ", \"UnlockedLevels\": " << level + 1 << "}";
  std::vector<std::string> args = {
      "--scene",        "Gameplay",
      "--scenes",       (fs::path(ORV_SOURCE_DATA_DIR) / "scenes").string(),
      "--data-dir",     (dir.path() / "data").string(),
      "--input",        (fs::path(ORV_SOURCE_DATA_DIR) / "input" / script).string(),
      "--fast-forward", "--report-frames"};
  auto shot = [&](size_t i) { return dir.path() / ("moment" + std::to_string(i) + ".png"); };
  for (size_t i = 0; i < moments.size(); ++i) {
    args.push_back("--screenshot");
    args.push_back(std::to_string(moments[i].time) + ":" + shot(i).string());
  }
  // The reports count shares of the screen: a small window of the same shape will do.
  const testing_support::WindowPlay play =
      testing_support::playInWindow(args, dir.path(), 640, 360);
  if (play.fail) FAIL() << play.skip << " (CI=true: the window must be had)";
  if (!play.skip.empty()) GTEST_SKIP() << play.skip;
  ASSERT_EQ(play.run.code, 0) << play.run.err;
  for (size_t i = 0; i < moments.size(); ++i) {
    std::ifstream in(shot(i).string() + ".json");
    expectMoment(moments[i], nlohmann::json::parse(in, nullptr, false));
  }
}

TEST(WindowMoments, TheTownStreetAndTwoFocusShots) {
  playMoments(
      0, "level0_firstday_win.txt",
      {// Up Main Street toward the station, Sam seen from behind.
       Moment{"Main Street",
              10.5,
              {{"Player", 0.02f},
               {"Environment/Buildings/PoliceStation", 0.02f},
               {"Environment/Buildings/Bakery", 0.02f},
               {"Levels/Level0/Bakery/Nino", 0.004f},
               {"Levels/Level0/Station/Reyes", 0.001f}}},
       // Nino's focus shot at the bakery door: Nino and Sam side by side,
       // neither in front of the other.
       Moment{"Nino's focus shot", 14.5, {{"Levels/Level0/Bakery/Nino", 0.05f}, {"Player", 0.05f}}},
       // The cup in its glass case by the patrol car.
       Moment{"the cup's focus shot",
              27,
              {{"Levels/Level0/Station/CupCase/Box/Cup", 0.01f},
               {"Levels/Level0/Station/CupCase/Box", 0.05f},
               {"Levels/Level0/Station/PatrolCar", 0.1f}}}});
}

TEST(WindowMoments, TheRaceOnTheField) {
  playMoments(1, "level1_race_win.txt",
              {// The first lap: the three racers on the track, seen from behind.
               Moment{"the race",
                      31,
                      {{"Levels/Level1/PlayerRacer", 0.01f},
                       {"Levels/Level1/Opponent1", 0.01f},
                       {"Levels/Level1/Opponent2", 0.01f},
                       {"Levels/Level1/Field/Surface", 0.2f}}}});
}

TEST(WindowMoments, TheSwimmingRaceAtThePool) {
  playMoments(6, "level6_swim_win.txt",
              {// The announcer calls the lanes while the countdown runs: the three
               // on their marks, seen from the deck.
               Moment{"the swimmers on their marks",
                      24,
                      {{"Levels/Level6/Race/Assets/Sam", 0.02f},
                       {"Levels/Level6/Pool/Kai", 0.01f},
                       {"Levels/Level6/Pool/Ines", 0.01f},
                       {"Levels/Level6/Pool/Water", 0.2f}}},
               // The race: three swimmers in their lanes.
               Moment{"the race",
                      30,
                      {{"Levels/Level6/Pool/Water", 0.2f},
                       {"Levels/Level6/Race/Assets/Sam", 0.005f},
                       {"Levels/Level6/Pool/Kai", 0.005f},
                       {"Levels/Level6/Pool/Ines", 0.005f}}}});
}

TEST(WindowMoments, TheNightClubFromTheDoorToTheDanceFloor) {
  playMoments(9, "level9_club_win.txt",
              {// Sam walks up to Bruno at the door, under the night's sign.
               Moment{"the club door",
                      8,
                      {{"Levels/Level9/Door/Bruno", 0.01f},
                       {"Levels/Level9/Door/Frame", 0.01f},
                       {"Player", 0.02f}},
                      true},
               // Just through the club: the camera went with Sam, not through
               // the building.
               Moment{"out on the terrace",
                      12,
                      {{"Player", 0.1f}, {"Levels/Level9/Terrace/Lena", 0.02f}},
                      true},
               // Lena's focus shot, under the hint that sent Sam to her.
               Moment{"Lena's focus shot",
                      14,
                      {{"Levels/Level9/Terrace/Lena", 0.05f}, {"Player", 0.05f}},
                      true},
               // On the dance floor: the dancers, Sam and the booth.
               Moment{"the dance floor",
                      18,
                      {{"Levels/Level9/Terrace/DanceFloor/Dancer1", 0.05f},
                       {"Levels/Level9/Terrace/DanceFloor/Dancer2", 0.05f},
                       {"Levels/Level9/Terrace/Booth/Dorian", 0.005f},
                       {"Player", 0.02f}},
                      true}});
}

}  // namespace
