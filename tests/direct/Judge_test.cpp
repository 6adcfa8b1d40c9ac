// The director's judgements, each on a small scene where it must fire and
// one where it must not.

#include <gtest/gtest.h>

#include <algorithm>

#include "direct/Judge.h"
#include "engine/camera/Camera.h"
#include "support/TestEngine.h"

namespace {

using direct::Beat;
using direct::BeatKind;
using direct::Fault;

std::string camera(float x, float y, float z, float pitch = 0, float yaw = 0,
                   const char* lens = "") {
  char text[256];
  std::snprintf(text, sizeof text,
                R"({"name": "Cam", "tag": "MainCamera", "position": [%g, %g, %g],
                    "rotation": [%g, %g, 0], "components": [{"type": "Camera"%s}]},)",
                x, y, z, pitch, yaw, lens);
  return text;
}

std::string person(const char* name, float x, float y, float z, const char* extra = "",
                   const char* children = "") {
  char text[1024];
  std::snprintf(text, sizeof text,
                R"({"name": "%s", "tag": "%s", "position": [%g, %g, %g], "rotation": [0, 180, 0],
                    "components": [{"type": "Animator", "layers": [{"name": "Base",
                    "states": [{"name": "Idle"}]}]}%s]%s},)",
                name, std::string(name) == "Player" ? "Player" : "Untagged", x, y, z, extra,
                children);
  return text;
}

std::string box(const char* name, float x, float y, float z, float sx, float sy, float sz,
                const char* shape = "box") {
  char text[256];
  std::snprintf(text, sizeof text,
                R"({"name": "%s", "position": [%g, %g, %g], "components": [{"type": "Shape",
                    "shape": "%s", "size": [%g, %g, %g], "color": [0.5, 0.5, 0.5, 1]}]},)",
                name, x, y, z, shape, sx, sy, sz);
  return text;
}

const std::string kGround =
    R"({"name": "Ground", "components": [{"type": "Shape", "shape": "plane",
        "size": [600, 0, 600], "color": [0.35, 0.55, 0.3, 1]}]})";
const std::string kFramed = camera(0, 1.6f, -4) + person("Lena", 0, 0, 0);

// A HUD of two panels, `b` placed by its offset from the middle.
std::string hud(float bx) {
  char text[512];
  std::snprintf(text, sizeof text, R"(
    {"name": "A", "components": [{"type": "UIElement", "anchorMin": [0.5, 0.5],
      "anchorMax": [0.5, 0.5], "size": [300, 200], "color": [0, 0, 0, 0.8]}]},
    {"name": "B", "components": [{"type": "UIElement", "anchorMin": [0.5, 0.5],
      "anchorMax": [0.5, 0.5], "offset": [%g, 0], "size": [300, 200],
      "color": [0, 0, 0, 0.8]}]},)",
                bx);
  return text;
}

// A bar across the top of the screen, marked as part of the picture or not,
// with a pause button in its corner.
std::string barUnderButton(bool backdrop) {
  return std::string(R"(
    {"name": "Bar", "components": [{"type": "UIElement", "anchorMin": [0, 0.9],
      "anchorMax": [1, 1], "size": [0, 0], "color": [0, 0, 0, 1])") +
         (backdrop ? R"(, "backdrop": true)" : "") + R"(}]},
    {"name": "Pause", "components": [{"type": "UIElement", "anchorMin": [1, 1],
      "anchorMax": [1, 1], "pivot": [1, 1], "offset": [-40, -40], "size": [120, 120],
      "color": [1, 1, 1, 0.3]}]},)";
}

// A world sign, its lettering `size` metres a line.
std::string sign(const char* text, float x, float y, float z, float size) {
  char out[256];
  std::snprintf(out, sizeof out, R"({"name": "Sign", "position": [%g, %g, %g], "components": [
                    {"type": "WorldText", "text": "%s", "fontSize": %g}]},)",
                x, y, z, text, size);
  return out;
}

// A panel down the screen's right edge.
const std::string kEdgePanel = R"(
    {"name": "Edge", "components": [{"type": "UIElement", "anchorMin": [0.8, 0.3],
      "anchorMax": [1, 0.7], "size": [0, 0], "color": [0, 0, 0, 0.8]}]},)";

// A gameplay HUD whose hint is up, with the complete panel up or not.
std::string hintHud(bool complete) {
  std::string refs;
  for (const char* field :
       {"cineFocusUI", "moveJoystick", "runButton", "trackPad", "lookJoystick", "carControls",
        "loadingPanel", "pausePanel", "failPanel", "rewardNotAvailableDialogue"})
    refs += std::string(", \"") + field + "\": \"Spare\"";
  return std::string(R"(
    {"name": "Hint", "components": [{"type": "UIElement", "anchorMin": [0.5, 0.9],
      "anchorMax": [0.5, 0.9], "size": [600, 100], "color": [0, 0, 0, 0.7]},
      {"type": "Text", "text": "Walk to the line"}]},
    {"name": "Complete", "active": )") +
         (complete ? "true" : "false") + R"(, "components": [{"type": "UIElement",
      "anchorMin": [0.3, 0.2], "anchorMax": [0.7, 0.6], "color": [0, 0, 0, 1]}]},
    {"name": "Spare", "active": false, "components": [{"type": "CanvasGroup"},
      {"type": "Button"}]},
    {"name": "UI", "components": [{"type": "UI_Manager", "PlayerControls": "Spare:CanvasGroup",
      "actionButton": "Spare:Button", "hintPanel": "Hint", "hintText": "Hint:Text",
      "completePanel": "Complete")" +
         refs + "}]},";
}

// A cutscene's timeline beside the hint HUD, playing or played out (left on,
// as a race is after its introduction).
std::string film(bool playing) {
  return std::string(R"(
    {"name": "Body"},
    {"name": "Game", "components": [{"type": "GameManager", "player": "Lena:Animator",
      "playerMesh": "Body", "playerCar": "Body"}]},
    {"name": "Film", "components": [
      {"type": "TimelineDirector", "playOnAwake": )") +
         (playing ? "true" : "false") + R"(, "wrapMode": "none",
       "timeline": {"name": "Film", "duration": 10.0, "tracks": []}},
      {"type": "TimelineEvents", "timelineAssets": "Film/Assets"}],
     "children": [{"name": "Assets", "active": false}]},)";
}

struct Case {
  const char* name;
  std::string objects;  // the scene besides the ground (given unless `ground` is false)
  BeatKind kind;
  const char* subject;  // the beat's subject, by path
  Fault fault;
  const char* message;  // a part of the finding; null: this fault must not be found
  bool offScreen = false;
  bool ground = true;
  // Run after the first frame: what a faulty HUD would leave.
  void (*after)(testing_support::TestEngine&) = nullptr;
  // What the finding marks on its shot, "role Name" each (a box alone by
  // its role), in order; null: not checked.
  const char* marks = nullptr;
};

std::string marksOf(const direct::Finding& f) {
  std::string out;
  for (const direct::Mark& m : f.marks) {
    if (!out.empty()) out += ", ";
    out += m.role;
    if (m.object) out += " " + m.object->name();
  }
  return out;
}

bool overlap(const direct::Mark& a, const direct::Mark& b) {
  return a.lo.x < b.hi.x && b.lo.x < a.hi.x && a.lo.y < b.hi.y && b.lo.y < a.hi.y;
}

// The hint put back up after the HUD has stepped it aside.
void hintLeftUp(testing_support::TestEngine& e) {
  e.find("Hint").setActive(true);
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class Judgements : public ::testing::TestWithParam<Case> {};

TEST_P(Judgements, FireWhereTheShotIsWrongOnly) {
  const Case& c = GetParam();
  testing_support::TestEngine e;
  std::string objects = c.objects + (c.ground ? kGround : std::string("{\"name\": \"Nothing\"}"));
  e.load("{\"objects\": [" + objects + "]}");
  e.frame();
  if (c.after) c.after(e);
  engine::SceneFrame frame;
  engine::gatherScene(*e, frame, false);
  Beat beat;
  beat.kind = c.kind;
  beat.subject = c.subject ? &e.find(c.subject) : nullptr;
  beat.offScreen = c.offScreen;
  const auto view = direct::stagedView(*e, nullptr);
  ASSERT_TRUE(view);
  const auto findings = direct::judge(*e, frame, &*view, beat);
  std::string all;
  for (const auto& f : findings)
    all += std::string(direct::faultName(f.fault)) + ": " + f.message + "\n";
  const auto found = std::find_if(findings.begin(), findings.end(), [&](const direct::Finding& f) {
    return f.fault == c.fault && (!c.message || f.message.find(c.message) != std::string::npos);
  });
  if (!c.message) {
    EXPECT_EQ(found, findings.end()) << "found:\n" << all;
    return;
  }
  ASSERT_NE(found, findings.end()) << "expected \"" << c.message << "\", found:\n" << all;
  if (c.marks) {
    EXPECT_EQ(marksOf(*found), c.marks);
  }
  // A box is on the screen (a sign's may run off its edge), and the two boxes of an overlap (or of
  // a sign under the HUD) are seen on each other.
  std::vector<const direct::Mark*> boxes;
  for (const direct::Mark& m : found->marks) {
    if (m.kind == direct::Mark::Kind::Object) continue;
    EXPECT_TRUE(m.lo.x < m.hi.x && m.lo.y < m.hi.y) << m.role;
    EXPECT_TRUE(m.hi.x > 0 && m.hi.y > 0 && m.lo.x < 1 && m.lo.y < 1)
        << m.role << " " << m.lo.x << "," << m.lo.y << " " << m.hi.x << "," << m.hi.y;
    boxes.push_back(&m);
    // The bar stands across the top of the screen.
    if (m.object && m.object->name() == "Bar") {
      EXPECT_LT(m.lo.y, 0.02f) << m.lo.y;
    }
  }
  if (c.fault == Fault::HudOverlap || c.fault == Fault::WorldText) {
    ASSERT_EQ(boxes.size(), 2u) << marksOf(*found);
    EXPECT_TRUE(overlap(*boxes[0], *boxes[1])) << marksOf(*found);
  }
  // A cut sign's box runs past the screen's edge, or into the letterbox along its top.
  if (c.fault == Fault::SignCut) {
    ASSERT_EQ(boxes.size(), 1u) << marksOf(*found);
    const direct::Mark& b = *boxes[0];
    EXPECT_TRUE(b.lo.x < 0 || b.hi.x > 1 || b.lo.y < 0.1f || b.hi.y > 1)
        << b.lo.x << "," << b.lo.y << " " << b.hi.x << "," << b.hi.y;
  }
}

const Case kCases[] = {
    // A line's speaker.
    {"SpeakerFramed", kFramed, BeatKind::Dialogue, "Lena", Fault::Speaker, nullptr},
    {"SpeakerBehindTheCamera", camera(0, 1.6f, -4, 0, 180) + person("Lena", 0, 0, 0),
     BeatKind::Dialogue, "Lena", Fault::Speaker, "speaker off screen", false, true, nullptr,
     "speaker Lena"},
    {"LineSaidOffScreen", camera(0, 1.6f, -4, 0, 180) + person("Lena", 0, 0, 0), BeatKind::Dialogue,
     "Lena", Fault::Speaker, nullptr, true},
    {"SpeakerBehindAPole", kFramed + box("Pole", 0, 2, -2, 0.4f, 4, 0.4f), BeatKind::Dialogue,
     "Lena", Fault::Speaker, "speaker's head hidden by Pole", false, true, nullptr,
     "speaker Lena, in the way Pole"},
    {"SpeakerBehindThePlayer", kFramed + person("Player", 0, 0, -2.5f), BeatKind::Dialogue, "Lena",
     Fault::Speaker, "speaker's head hidden by Player"},
    {"SpeakerAtTheEdge", camera(0, 1.6f, -4) + person("Lena", -3.0f, 0, 0), BeatKind::Dialogue,
     "Lena", Fault::Speaker, "speaker's head cut by the screen's edge"},
    {"SpeakerUnderTheHud", kFramed + R"({"name": "Panel", "components": [{"type": "UIElement",
       "anchorMin": [0.2, 0.5], "anchorMax": [0.8, 0.9], "color": [0, 0, 0, 0.8]}]},)",
     BeatKind::Dialogue, "Lena", Fault::Speaker, "speaker's head under HUD Panel", false, true,
     nullptr, "speaker Lena, HUD Panel"},
    // The player in play.
    {"PlayerFramed", camera(0, 1.6f, -4) + person("Player", 0, 0, 0), BeatKind::Play, nullptr,
     Fault::Player, nullptr},
    {"PlayerBehindAWall",
     camera(0, 1.6f, -4) + person("Player", 0, 0, 0) + box("Wall", 0, 1.5f, -2, 3, 3, 0.2f),
     BeatKind::Play, nullptr, Fault::Player, "player hidden by Wall", false, true, nullptr,
     "player Player, in the way Wall"},
    {"PlayerCutAtTheWaist", camera(0, 2.2f, -1.5f, 10) + person("Player", 0, 0, 0), BeatKind::Play,
     nullptr, Fault::Player, "player cut by the screen's edge"},
    // A focus shot's target.
    {"FocusTargetFramed", kFramed + box("Target", 0, 0.5f, 0, 1, 1, 1), BeatKind::Focus, "Target",
     Fault::Focus, nullptr},
    {"FocusTargetHalfOut", kFramed + box("Target", 3.6f, 0.5f, 0, 1, 1, 1), BeatKind::Focus,
     "Target", Fault::Focus, "focus target Target cut by the screen's edge", false, true, nullptr,
     "focus target Target"},
    {"FocusTargetBehind", kFramed + box("Target", 0, 0.5f, -8, 1, 1, 1), BeatKind::Focus, "Target",
     Fault::Focus, "focus target Target off screen"},
    // The camera in something.
    {"CameraInACanopy", kFramed + box("Canopy", 0, 1.6f, -4, 3, 3, 3, "sphere"), BeatKind::Dialogue,
     "Lena", Fault::CameraIn, "camera inside Canopy", false, true, nullptr, "camera inside Canopy"},
    {"CameraInAThinPole", kFramed + box("Pole", 0, 2, -4, 0.1f, 4, 0.1f, "capsule"),
     BeatKind::Dialogue, "Lena", Fault::CameraIn, nullptr},
    {"CameraAgainstAWall", kFramed + box("Wall", 0, 1.5f, -3.7f, 3, 3, 0.2f), BeatKind::Dialogue,
     "Lena", Fault::CameraIn, "camera against Wall"},
    // Bare ground.
    {"LookingAtTheGround", camera(0, 1.6f, -4, 70) + person("Lena", 0, 0, 9), BeatKind::Dialogue,
     "Lena", Fault::EmptyView, "mostly ground and sky"},
    {"GroundWithTheSpeaker", kFramed, BeatKind::Dialogue, "Lena", Fault::EmptyView, nullptr},
    // The HUD.
    {"HudApart", kFramed + hud(400), BeatKind::Play, nullptr, Fault::HudOverlap, nullptr},
    {"HudOnEachOther", kFramed + hud(150), BeatKind::Play, nullptr, Fault::HudOverlap,
     "HUD A overlaps HUD B", false, true, nullptr, "HUD A, HUD B"},
    {"ButtonOverTheLetterbox", kFramed + barUnderButton(true), BeatKind::Focus, nullptr,
     Fault::HudOverlap, nullptr},
    {"ButtonOverABar", kFramed + barUnderButton(false), BeatKind::Focus, nullptr, Fault::HudOverlap,
     "HUD Bar overlaps HUD Pause"},
    {"SignUnderTheHud",
     camera(0, 1.6f, -4) + R"({"name": "Sign", "position": [0, 1.6, 0], "components": [
       {"type": "WorldText", "text": "GAMES", "fontSize": 0.5}]},)" +
         hud(400),
     BeatKind::Play, nullptr, Fault::WorldText, "world text \"GAMES\" under HUD A", false, true,
     nullptr, "world text, HUD A"},
    {"SignInTheClear",
     camera(0, 1.6f, -4) + R"({"name": "Sign", "position": [0, 3.5, 0], "components": [
       {"type": "WorldText", "text": "GAMES", "fontSize": 0.5}]},)" +
         hud(400),
     BeatKind::Play, nullptr, Fault::WorldText, nullptr},
    // A letterbox bar is the shot's edge: a sign it cuts is out of the
    // shot, not under the HUD.
    {"SignUnderTheLetterbox",
     camera(0, 1.6f, -4) + R"({"name": "Sign", "position": [0, 3.75, 0], "components": [
       {"type": "WorldText", "text": "GAMES", "fontSize": 0.5}]},)" +
         barUnderButton(true),
     BeatKind::Focus, nullptr, Fault::WorldText, nullptr},
    {"SignUnderABar",
     camera(0, 1.6f, -4) + R"({"name": "Sign", "position": [0, 3.75, 0], "components": [
       {"type": "WorldText", "text": "GAMES", "fontSize": 0.5}]},)" +
         barUnderButton(false),
     BeatKind::Focus, nullptr, Fault::WorldText, "world text \"GAMES\" under HUD Bar"},
    {"SignTooFarOffToRead",
     camera(0, 1.6f, -4) + R"({"name": "Sign", "position": [0, 1.6, 60], "components": [
       {"type": "WorldText", "text": "GAMES", "fontSize": 0.5}]},)" +
         hud(400),
     BeatKind::Play, nullptr, Fault::WorldText, nullptr},
    // Lettering cut by the frame's edge, where it is large enough to read.
    {"SignCutAtTheRight", camera(0, 1.6f, -4) + sign("GAMES", 3.6f, 1.6f, 0, 0.5f), BeatKind::Play,
     nullptr, Fault::SignCut, "world text \"GAMES\" cut by the frame's right edge", false, true,
     nullptr, "world text"},
    {"SignCutAtTheLeft", camera(0, 1.6f, -4) + sign("GAMES", -3.6f, 1.6f, 0, 0.5f), BeatKind::Play,
     nullptr, Fault::SignCut, "world text \"GAMES\" cut by the frame's left edge"},
    {"SignWhole", camera(0, 1.6f, -4) + sign("GAMES", 0, 1.6f, 0, 0.5f), BeatKind::Play, nullptr,
     Fault::SignCut, nullptr},
    // The bottoms of the letters along the top edge are no word.
    {"SignAllButASliverOut", camera(0, 1.6f, -4) + sign("GAMES", 0, 3.95f, 0, 0.5f), BeatKind::Play,
     nullptr, Fault::SignCut, nullptr},
    // Far off, lettering legible in the middle of the screen is scenery at
    // its edge; the same place with a banner's lettering is not.
    {"SmallSignFarOffAtTheEdge", camera(0, 1.6f, -4) + sign("GAMES", 20.5f, 1.6f, 16, 0.5f),
     BeatKind::Play, nullptr, Fault::SignCut, nullptr},
    {"BannerFarOffAtTheEdge", camera(0, 1.6f, -4) + sign("GAMES", 20.5f, 1.6f, 16, 1.5f),
     BeatKind::Play, nullptr, Fault::SignCut, "cut by the frame's right edge"},
    {"SignCutByTheLetterbox",
     camera(0, 1.6f, -4) + sign("GAMES", 0, 3.4f, 0, 0.5f) + barUnderButton(true), BeatKind::Focus,
     nullptr, Fault::SignCut, "world text \"GAMES\" cut by the frame's top edge"},
    // Cut and under a HUD element at the edge: told once, as under the HUD.
    {"CutSignUnderTheHud", camera(0, 1.6f, -4) + sign("GAMES", 3.6f, 1.6f, 0, 0.5f) + kEdgePanel,
     BeatKind::Play, nullptr, Fault::WorldText, "world text \"GAMES\" under HUD Edge"},
    {"CutSignUnderTheHudToldOnce",
     camera(0, 1.6f, -4) + sign("GAMES", 3.6f, 1.6f, 0, 0.5f) + kEdgePanel, BeatKind::Play, nullptr,
     Fault::SignCut, nullptr},
    // A hint left up.
    {"HintInPlay", kFramed + hintHud(false), BeatKind::Play, nullptr, Fault::HintUnder, nullptr},
    {"HintUnderTheCompletePanel", kFramed + hintHud(true), BeatKind::Complete, nullptr,
     Fault::HintUnder, "hint \"Walk to the line\" up under the complete panel", false, true,
     hintLeftUp, "hint Hint, over it Complete"},
    {"HintUnderACutscene", kFramed + hintHud(false) + film(true), BeatKind::Subtitle, nullptr,
     Fault::HintUnder, "hint \"Walk to the line\" up under a cutscene", false, true, hintLeftUp},
    {"HintAfterATimelineHasPlayed", kFramed + hintHud(false) + film(false), BeatKind::GameStart,
     nullptr, Fault::HintUnder, nullptr},
    // The world's edge.
    {"GroundToTheFog", kFramed, BeatKind::Dialogue, "Lena", Fault::WorldEdge, nullptr},
    {"GroundEndsShort", kFramed + box("Yard", 0, 0, 0, 40, 0, 40, "plane"), BeatKind::Dialogue,
     "Lena", Fault::WorldEdge, "the ground ends before the fog", false, false},
    {"FarPlaneCutsTheGround",
     camera(0, 1.6f, -4, 0, 0, R"(, "farClipPlane": 60)") + person("Lena", 0, 0, 0),
     BeatKind::Dialogue, "Lena", Fault::WorldEdge, "the far plane at 60.0 m cuts the ground"},
    // From up high the far plane meets the ground in the frame, but where the
    // haze has hidden it: the cut does not show.
    {"FarPlanePastTheHaze",
     camera(0, 6, -4, 0, 0, R"(, "farClipPlane": 60)") + person("Lena", 0, 0, 0) +
         R"({"name": "Haze", "components": [{"type": "Lighting", "priority": 5,
       "fogStart": 20, "fogEnd": 50}]},)",
     BeatKind::Dialogue, "Lena", Fault::WorldEdge, nullptr},
    {"FarPlaneShortOfTheHaze",
     camera(0, 6, -4, 0, 0, R"(, "farClipPlane": 40)") + person("Lena", 0, 0, 0) +
         R"({"name": "Haze", "components": [{"type": "Lighting", "priority": 5,
       "fogStart": 20, "fogEnd": 50}]},)",
     BeatKind::Dialogue, "Lena", Fault::WorldEdge, "the far plane at 40.0 m cuts the ground"},
    // Standing on something.
    {"Standing", kFramed, BeatKind::Dialogue, "Lena", Fault::Floating, nullptr},
    {"Floating", camera(0, 1.6f, -4) + person("Lena", 0, 0.6f, 0), BeatKind::Dialogue, "Lena",
     Fault::Floating, "Lena floats 0.6 m above the ground"},
    {"Sunk", camera(0, 1.6f, -4) + person("Lena", 0, -0.5f, 0), BeatKind::Dialogue, "Lena",
     Fault::Floating, "Lena sinks 0.5 m into the ground"},
    {"CupInTheHand",
     camera(0, 1.6f, -4) +
         person("Player", 0, 0, 0, R"(, {"type": "Appearance"})", R"(, "children": [
       {"name": "Cup", "position": [0.3, 0.8, 0], "components": [{"type": "IK_MakeChild"},
         {"type": "Shape", "size": [0.1, 0.15, 0.1], "color": [0.9, 0.8, 0.2, 1]}]}])"),
     BeatKind::Play, nullptr, Fault::Floating, nullptr},
    {"CupOverTheHead",
     camera(0, 1.6f, -4) +
         person("Player", 0, 0, 0, R"(, {"type": "Appearance"})", R"(, "children": [
       {"name": "Cup", "position": [0, 2.4, 0], "components": [{"type": "IK_MakeChild"},
         {"type": "Shape", "size": [0.2, 0.3, 0.2], "color": [0.9, 0.8, 0.2, 1]}]}])"),
     BeatKind::Play, nullptr, Fault::Floating, "Cup is not in Player's hand", false, true, nullptr,
     "held Cup, holder Player"},
    {"OnABench",
     camera(0, 1.6f, -4) + person("Lena", 0, 0.5f, 0) + box("Bench", 0, 0.25f, 0, 1, 0.5f, 1),
     BeatKind::Dialogue, "Lena", Fault::Floating, nullptr},
    // At night.
    {"FaceInTheLamplight",
     camera(0, 1.6f, -4) + person("Lena", 0, 0, 0, R"(, {"type": "Appearance",
       "skin": [0.85, 0.7, 0.55]})") +
         R"({"name": "Night", "components": [{"type": "Lighting", "priority": 5,
       "lampsOn": true, "skyTop": [0.02, 0.02, 0.05], "skyHorizon": [0.03, 0.03, 0.06],
       "ambient": [0.5, 0.5, 0.55], "sunIntensity": 0.5}]},)",
     BeatKind::Dialogue, "Lena", Fault::Contrast, nullptr},
    {"FaceLostInTheDark",
     camera(0, 1.6f, -4) + person("Lena", 0, 0, 0, R"(, {"type": "Appearance",
       "skin": [0.1, 0.1, 0.12], "hair": [0.05, 0.05, 0.06]})") +
         R"({"name": "Night", "components": [{"type": "Lighting", "priority": 5,
       "lampsOn": true, "skyTop": [0.05, 0.05, 0.08], "skyHorizon": [0.05, 0.05, 0.08],
       "ambient": [0.15, 0.15, 0.2], "sunIntensity": 0.1}]},)",
     BeatKind::Dialogue, "Lena", Fault::Contrast, "Lena's face does not read at night"},
};

INSTANTIATE_TEST_SUITE_P(Director, Judgements, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DirectorLightness, RunsFromBlackToWhiteInEvenSteps) {
  EXPECT_NEAR(direct::lightness({0, 0, 0}), 0.0f, 1e-4f);
  EXPECT_NEAR(direct::lightness({1, 1, 1}), 100.0f, 0.1f);
  // Middle grey on the screen is about half way, not a fifth of the way.
  EXPECT_NEAR(direct::lightness({0.5f, 0.5f, 0.5f}), 53.4f, 0.5f);
}

}  // namespace
