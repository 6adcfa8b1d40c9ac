/*
 * Checks poses by where they put the body instead of by joint angles. A state's pose is layered
 * over the gait's pose, the figure turns the result into one matrix per joint, and the tests read
 * joint and hand positions from those matrices. The same route serves the animator's blends and
 * the gait cycle, while the motion tracker that supplies speed and phase is fed positions
 * directly. The last tests use the figure itself, for arms that reach for targets and for the
 * solids it builds. The pose thresholds are fractions of body height, but the figure tests work in
 * metres.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/Pose.h"
#include "engine/render/Figure.h"

using engine::Figure;
using engine::Joint;
using engine::Motion;
using engine::Pose;

namespace {

constexpr float kH = 1.75f;  // the test figure's height

Figure figure() {
  engine::Look look;
  look.height = kH;
  return Figure(look);
}

// Where the joints of a pose end up, in figure space, in heights.
struct Posed {
  Figure::Frames f;
  // Column 3 of a joint's matrix is its position. Dividing by the height makes limits independent
  // of size: 0.55 means 0.55 * 1.75 = 0.96 m here.
  glm::vec3 at(Joint j) const {
    return glm::vec3(f[static_cast<size_t>(engine::index(j))][3]) / kH;
  }
  // Needs a figure of the same look as the one that made the frames, so both come from figure().
  glm::vec3 hand(bool left) const { return glm::vec3(figure().grip(f, left)[3]) / kH; }
};

Posed posed(const Pose& p) {
  return {figure().frames(p)};
}

// Lays the named state at full weight over the gait of m, so joints that the state leaves alone
// keep the gait's pose.
Posed state(const std::string& name, float seconds, float length = 2.0f, Motion m = {},
            bool base = false) {
  return posed(
      engine::layer(engine::gaitPose(m), engine::statePose(name, seconds, length, m, base), 1));
}

struct Case {
  const char* state;
  float seconds;
  const char* looks;
  // Gets the posed figure and says whether it reads as the state; looks is the wording printed
  // when it does not.
  std::function<bool(const Posed&)> check;
};

TEST(Pose, EachStateHasAPoseThatReadsAsIt) {
  const Case cases[] = {
      {"Idle", 1.0f, "hands at the thighs, feet on the ground, head at the top",
       [](const Posed& p) {
         return p.hand(true).y < 0.55f && p.hand(false).y < 0.55f &&
                p.at(Joint::LeftFoot).y < 0.06f && p.at(Joint::Head).y > 0.85f;
       }},
      {"Wave", 0.5f, "the right hand above the head, the left one down",
       [](const Posed& p) { return p.hand(false).y > 0.95f && p.hand(true).y < 0.55f; }},
      {"Cheer", 0.3f, "both hands above the head",
       [](const Posed& p) { return p.hand(true).y > 1.0f && p.hand(false).y > 1.0f; }},
      {"Sit", 1.0f, "hips down at knee height, knees out in front",
       [](const Posed& p) {
         // The lower leg's origin is the knee, so this asks for knees ahead of the body (+z is
         // forward) with the feet still near the ground.
         return p.at(Joint::Hips).y < 0.33f && p.at(Joint::LeftLowerLeg).z > 0.1f &&
                p.at(Joint::LeftFoot).y < 0.08f;
       }},
      {"SwimLoop", 0.7f, "lying along the water, head ahead of the hips",
       [](const Posed& p) {
         // Lying down turns the line from hips to head from upright to forward: hardly any y, at
         // least a quarter of the height in z.
         const glm::vec3 d = p.at(Joint::Head) - p.at(Joint::Hips);
         return std::abs(d.y) < 0.1f && d.z > 0.25f && p.at(Joint::Hips).y < 0.15f;
       }},
      {"Point", 1.0f, "the right arm straight ahead at shoulder height",
       [](const Posed& p) {
         return p.hand(false).z > 0.3f && std::abs(p.hand(false).y - 0.82f) < 0.1f;
       }},
      {"Think", 1.0f, "the right hand at the chin",
       [](const Posed& p) { return glm::distance(p.hand(false), p.at(Joint::Head)) < 0.12f; }},
      {"DrawBow", 2.0f, "the bow hand far ahead, the string hand back at the face",
       [](const Posed& p) {
         return p.hand(true).z > 0.3f && p.hand(false).z < 0.12f && p.hand(false).y > 0.75f;
       }},
      {"Throw", 0.8f, "wound up: the throwing hand high and behind",
       [](const Posed& p) { return p.hand(false).y > 0.9f && p.hand(false).z < 0.0f; }},
      {"Fall", 1.5f, "down on the ground",
       [](const Posed& p) { return p.at(Joint::Head).y < 0.2f && p.at(Joint::Hips).y < 0.15f; }},
      {"Talk", 1.0f, "both hands out in front at the waist",
       [](const Posed& p) {
         return p.hand(true).z > 0.1f && p.hand(false).z > 0.1f && p.hand(false).y > 0.45f &&
                p.hand(false).y < 0.75f;
       }},
      {"Dance", 0.1f, "arms up and out, knees bent",
       [](const Posed& p) {
         // One raised hand is enough, as the other may be lower at this moment. Hips below 0.53
         // stand for bent knees.
         return std::max(p.hand(true).y, p.hand(false).y) > 0.75f && p.at(Joint::Hips).y < 0.53f;
       }},
      {"Clap", 0.3f, "hands together in front",
       [](const Posed& p) {
         return glm::distance(p.hand(true), p.hand(false)) < 0.08f && p.hand(true).z > 0.15f;
       }},
      {"F_Pose3", 1.0f, "flexing: both elbows out at shoulder height, hands up",
       [](const Posed& p) {
         // The lower arm's origin is the elbow; it may lie between 0.78 and 0.90 of the height.
         return std::abs(p.at(Joint::LeftLowerArm).y - 0.84f) < 0.06f && p.hand(true).y > 0.9f &&
                p.hand(false).y > 0.9f;
       }},
  };
  // Standing is the baseline that the other states are measured against below.
  const Posed rest = state("Idle", 1.0f);
  for (const Case& c : cases) {
    const Posed p = state(c.state, c.seconds);
    EXPECT_TRUE(c.check(p)) << c.state << ": " << c.looks << "; hands at " << p.hand(true).x << ","
                            << p.hand(true).y << "," << p.hand(true).z << " and " << p.hand(false).x
                            << "," << p.hand(false).y << "," << p.hand(false).z;
    if (std::string(c.state) != "Idle") {
      // Adds up three distances so that a pose may differ in either hand or in the hips alone, as
      // sitting mostly does. The sum must pass 0.1 heights, 17.5 cm on this figure.
      EXPECT_GT(glm::distance(p.hand(false), rest.hand(false)) +
                    glm::distance(p.hand(true), rest.hand(true)) +
                    glm::distance(p.at(Joint::Hips), rest.at(Joint::Hips)),
                0.1f)
          << c.state << " must not look like standing";
    }
  }
}

TEST(Pose, PhotoPosesDifferFromEachOtherAndNumbersPickThem) {
  std::vector<Posed> poses;
  for (int n = 0; n < 12; ++n) poses.push_back(state("F_Pose" + std::to_string(n), 1.0f));
  // Starting b at a + 1 compares each pair once: 12 * 11 / 2 = 66 pairs.
  for (size_t a = 0; a < poses.size(); ++a)
    for (size_t b = a + 1; b < poses.size(); ++b) {
      const float apart =
          glm::distance(poses[a].hand(true), poses[b].hand(true)) +
          glm::distance(poses[a].hand(false), poses[b].hand(false)) +
          glm::distance(poses[a].at(Joint::RightFoot), poses[b].at(Joint::RightFoot));
      EXPECT_GT(apart, 0.08f) << "poses " << a << " and " << b << " look alike";
    }
  // A pose state without a number shows the animator's "pose" number.
  const Pose numbered = engine::statePose("Pose", 1.0f, 2.0f, {}, false, 7);
  EXPECT_LT(glm::distance(posed(engine::layer(engine::gaitPose({}), numbered, 1)).hand(false),
                          poses[7].hand(false)),
            1e-4f);
}

// How far the feet get apart along the way over one gait cycle, in heights.
float stride(float speed) {
  float most = 0.0f;
  for (int i = 0; i < 16; ++i) {
    // Motion is speed, phase and a time that drives the breathing. Sixteen evenly spaced phases
    // cover one cycle, and the widest gap between the feet counts as the stride.
    const Posed p = posed(engine::gaitPose({speed, i / 16.0f, 0.0f}));
    // The sign flips when the other foot takes the lead, hence the absolute value.
    most = std::max(most, std::abs(p.at(Joint::LeftFoot).z - p.at(Joint::RightFoot).z));
  }
  return most;
}

TEST(Pose, TheGaitGrowsWithSpeedAndStandsStillWhenStill) {
  EXPECT_LT(stride(0.0f), 0.02f);
  EXPECT_LT(stride(0.0f), stride(1.5f));
  EXPECT_LT(stride(1.5f) + 0.05f, stride(4.5f));
  EXPECT_LT(stride(4.5f), stride(7.0f));
  // The legs take turns: half a cycle later the other foot leads.
  const Posed a = posed(engine::gaitPose({1.5f, 0.25f, 0})),
              b = posed(engine::gaitPose({1.5f, 0.75f, 0}));
  EXPECT_GT(a.at(Joint::LeftFoot).z - a.at(Joint::RightFoot).z, 0.05f);
  EXPECT_GT(b.at(Joint::RightFoot).z - b.at(Joint::LeftFoot).z, 0.05f);
  // Standing, it breathes: the chest moves a little over a few seconds, the hands stay down.
  const Posed in = posed(engine::gaitPose({0, 0, 0.9f})),
              out = posed(engine::gaitPose({0, 0, 2.7f}));
  // Bounded on both sides: a frozen head fails the first check and a swaying one the second. In
  // metres the range is about 3.5 mm to 5 cm.
  EXPECT_GT(glm::distance(in.at(Joint::Head), out.at(Joint::Head)), 0.002f);
  EXPECT_LT(glm::distance(in.at(Joint::Head), out.at(Joint::Head)), 0.03f);
  // A run state on the spot still runs.
  EXPECT_GT(engine::nominalSpeed("SprintLoop"), engine::nominalSpeed("JoggingLoop"));
  EXPECT_EQ(engine::nominalSpeed("Idle"), 0.0f);
}

// Walking or running, a foot stays on the ground through the whole cycle: a
// figure with both feet up mid-stride reads as floating along.
TEST(Pose, TheGaitKeepsAFootOnTheGround) {
  for (float speed : {1.5f, 3.5f, 4.5f, 7.0f})
    for (int i = 0; i < 32; ++i) {
      const Posed p = posed(engine::gaitPose({speed, i / 32.0f, 0.0f}));
      // The lower foot is the one that should carry the weight. Its joint may lie from 0.03
      // heights under the ground to 0.05 above it, which catches both floating and sinking.
      const float low = std::min(p.at(Joint::LeftFoot).y, p.at(Joint::RightFoot).y);
      EXPECT_LT(low, 0.05f) << "at " << speed << " m/s, " << i << "/32 of the cycle";
      EXPECT_GT(low, -0.03f) << "at " << speed << " m/s, " << i << "/32 of the cycle";
    }
}

TEST(MotionTracker, FollowsSpeedAndDistanceButNotTeleports) {
  engine::MotionTracker t;
  // Each frame moves 2/60 m in 1/60 s, so the tracker should settle at 2 m/s after walking 2 m.
  for (int i = 0; i <= 60; ++i) t.advance({2.0f * i / 60.0f, 0, 0}, 1 / 60.0f, 0);
  EXPECT_NEAR(t.motion().speed, 2.0f, 0.05f);
  const float phase = t.motion().phase;
  // Asks for just half of the phase that 2 m would give, which leaves room for the speed to build
  // up.
  EXPECT_GT(phase, 0.5f * 2.0f / engine::strideLength(2.0f));
  // From x = 2 to x = 60 in one frame would be 3480 m/s. The jump must be ignored, not averaged
  // in.
  t.advance({60, 0, 0}, 1 / 60.0f, 0);
  EXPECT_LT(t.motion().speed, 2.1f) << "a teleport is no stride";
  for (int i = 0; i < 120; ++i) t.advance({60, 0, 0}, 1 / 60.0f, 0);
  // Exactly zero after two seconds in place: the speed has to come to rest, not merely shrink
  // towards it.
  EXPECT_EQ(t.motion().speed, 0.0f);
  const float still = t.motion().phase;
  // The position stays put, so the 4.5 m/s given as the last argument is all that can move the
  // phase.
  for (int i = 0; i < 60; ++i) t.advance({60, 0, 0}, 1 / 60.0f, 4.5f);
  EXPECT_GT(t.motion().phase - still, 0.5f) << "running on the spot keeps the cycle going";
}

TEST(Pose, AnimatorCrossFadesBlendAndLayerWeightsScale) {
  engine::Animator a;
  a.layers.resize(2);
  a.layers[0].name = "Base";
  auto stateOf = [](const char* name, bool loop = true) {
    engine::AnimatorState s;
    s.name = name;
    s.length = 2.0f;
    s.loop = loop;
    return s;
  };
  a.layers[0].states = {stateOf("Idle")};
  a.layers[0].state = "Idle";
  a.layers[1].name = "Action";
  a.layers[1].states = {stateOf("Idle"), stateOf("Wave", false)};
  a.layers[1].state = "Idle";
  // Reads the animator afresh at each call, so the edits to its layers below show up in the next
  // handY().
  auto handY = [&] { return posed(engine::animatorPose(a, {})).hand(false).y; };
  const float rest = handY();
  a.layers[1].state = "Wave";
  // Half a second into the wave, the same moment at which the table above expects the hand over
  // the head.
  a.layers[1].time = 0.5f;
  const float waving = handY();
  EXPECT_GT(waving, rest + 0.3f);

  // Fading back out of the wave passes smoothly through the heights between.
  a.layers[1].next = "Idle";
  float last = waving;
  for (float t : {0.25f, 0.5f, 0.75f}) {
    // The transition is the share of the way from state to next: 0.25 is still mostly the wave, 1
    // is wholly Idle.
    a.layers[1].transition = t;
    const float y = handY();
    EXPECT_LT(y, last) << "at " << t;
    EXPECT_GT(y, rest) << "at " << t;
    last = y;
  }
  a.layers[1].transition = 1.0f;
  EXPECT_NEAR(handY(), rest, 1e-3f);

  // Without a next state the layer shows the full wave again, so what follows measures the weight
  // alone.
  a.layers[1].next.clear();
  a.layers[1].weight = 0.0f;
  EXPECT_NEAR(handY(), rest, 1e-4f) << "a layer of weight 0 shows nothing";
  a.layers[1].weight = 0.5f;
  EXPECT_GT(handY(), rest + 0.1f);
  EXPECT_LT(handY(), waving - 0.1f);
}

TEST(Figure, HandsReachForTargetsByTheirWeight) {
  const Figure fig = figure();
  const Pose rest = engine::gaitPose({});
  // Positions here stay in metres, as the targets are, and are not divided by the height.
  auto grip = [&](const Pose& p, bool left) { return glm::vec3(fig.grip(fig.frames(p), left)[3]); };
  struct {
    glm::vec3 target;
    bool left;
  } reaches[] = {
      {{0.25f, 1.1f, 0.35f}, false}, {{-0.3f, 1.0f, 0.3f}, true}, {{0.1f, 1.5f, 0.2f}, false}};
  for (const auto& r : reaches) {
    Pose p = rest;
    // Changes the pose in place, so each reach starts from its own copy of rest.
    fig.reach(p, r.left, r.target, 1.0f);
    EXPECT_LT(glm::distance(grip(p, r.left), r.target), 0.01f);
    EXPECT_LT(glm::distance(grip(p, !r.left), grip(rest, !r.left)), 1e-4f)
        << "the other hand stays";
    Pose half = rest;
    fig.reach(half, r.left, r.target, 0.5f);
    const float d = glm::distance(grip(half, r.left), r.target);
    // At half weight the hand must stop short of the target and yet be nearer to it than at rest.
    EXPECT_GT(d, 0.02f);
    EXPECT_LT(d, glm::distance(grip(rest, r.left), r.target));
  }
  // Out of reach the arm points straight at the target.
  Pose p = rest;
  // About 3.6 m away, far beyond the arm of a figure 1.75 m tall.
  const glm::vec3 far{3, 1.4f, 2};
  fig.reach(p, false, far, 1.0f);
  const Figure::Frames f = fig.frames(p);
  const glm::vec3 shoulder = f[static_cast<size_t>(engine::index(Joint::RightUpperArm))][3];
  // The dot product of two unit vectors is the cosine of the angle between them, so 0.99 allows
  // about 8 degrees.
  EXPECT_GT(glm::dot(glm::normalize(grip(p, false) - shoulder), glm::normalize(far - shoulder)),
            0.99f);
}

TEST(Figure, BuildAndClothesShowInTheSolids) {
  engine::Look tall, swim;
  tall.height = 1.95f;
  swim.height = 1.6f;
  swim.topStyle = engine::TopStyle::Bare;
  swim.bottomStyle = engine::BottomStyle::Briefs;
  // Red although the top is bare: a solid that still took the top's colour would give itself away.
  swim.top = {1, 0, 0};
  const Pose rest = engine::gaitPose({});
  auto solids = [&](const engine::Look& l) {
    std::vector<engine::FigurePart> out;
    const Figure f(l);
    // The identity matrix leaves the figure at the origin, so a solid's y is its height above the
    // ground.
    f.parts(f.frames(rest), glm::mat4(1.0f), out);
    return out;
  };
  // Takes each solid as one unit tall before scaling, so half the length of its y column reaches
  // from centre to top: a centre at 1.8 with a column of length 0.3 tops out at 1.95.
  auto top = [](const std::vector<engine::FigurePart>& parts) {
    float most = 0;
    for (const auto& p : parts)
      most = std::max(most, p.model[3].y + 0.5f * glm::length(glm::vec3(p.model[1])));
    return most;
  };
  EXPECT_NEAR(top(solids(tall)), 1.95f, 0.05f);
  EXPECT_NEAR(top(solids(swim)), 1.6f, 0.05f);
  // Swimwear: no red top anywhere; the torso and thighs show skin.
  for (const auto& p : solids(swim)) {
    EXPECT_NE(p.color, glm::vec3(1, 0, 0));
    if (p.joint == Joint::Torso || p.joint == Joint::LeftUpperLeg) {
      EXPECT_EQ(p.color, swim.skin);
    }
  }
  // A cap adds solids of the hat's colour on the head.
  engine::Look capped = tall;
  capped.headwear = engine::Headwear::Cap;
  capped.hat = {0, 0, 1};
  EXPECT_GT(solids(capped).size(), solids(tall).size());
}

}  // namespace
