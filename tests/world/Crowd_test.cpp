#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "support/TestEngine.h"
#include "world/Crowd.h"

using engine::FigurePart;
using engine::Joint;
using engine::PartShape;
using ORV::Crowd;
using testing_support::TestEngine;

namespace {

// The lowest point of a unit solid placed by its model matrix.
float lowest(const FigurePart& s) {
  const glm::mat4& m = s.model;
  const float x = m[0].y, y = m[1].y, z = m[2].y;
  switch (s.shape) {
    case PartShape::Box:
      return m[3].y - 0.5f * (std::abs(x) + std::abs(y) + std::abs(z));
    case PartShape::Sphere:
      return m[3].y - 0.5f * std::sqrt(x * x + y * y + z * z);
    case PartShape::Cylinder:
      return m[3].y - 0.5f * (std::abs(y) + std::sqrt(x * x + z * z));
  }
  return m[3].y;
}

bool isFoot(Joint j) {
  return j == Joint::LeftFoot || j == Joint::RightFoot;
}
bool isThigh(Joint j) {
  return j == Joint::LeftUpperLeg || j == Joint::RightUpperLeg;
}

struct Case {
  const char* name;
  bool tiered;
  int rows, seats;
  float hop;  // how far above their step the lowest foot may be
};

// Every spectator's feet rest on the step (or the ground) under them, and
// on a stand the thighs on the seat behind: nobody floats, sinks into the
// steps or sits on air, at any moment of their fidgeting and clapping.
TEST(Crowd, SpectatorsStandAndSitOnTheStandAtEveryMoment) {
  const Case cases[] = {
      {"stand", true, 3, 8, 0.04f},
      {"roped", false, 2, 6, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e;
    e.load(std::string(R"({"objects": [{"name": "Fans", "position": [4, 2, -3],
                           "components": [{"type": "Crowd", "tiered": )") +
           (c.tiered ? "true" : "false") + R"(, "rows": )" + std::to_string(c.rows) +
           R"(, "seats": )" + std::to_string(c.seats) + R"(, "length": 8}]}]})");
    const Crowd& crowd = e.component<Crowd>("Fans");
    const auto people = crowd.spectators();
    ASSERT_EQ(people.size(), static_cast<size_t>(c.rows * c.seats));
    for (double seconds : {0.0, 2.5, 6.8, 7.7, 13.1}) {
      std::vector<FigurePart> parts;
      crowd.solids(parts, seconds);
      // Each foot and thigh belongs to the spectator it stands nearest to.
      std::vector<float> footLow(people.size(), 1e9f), thighLow(people.size(), 1e9f);
      for (const FigurePart& p : parts) {
        if (!isFoot(p.joint) && !isThigh(p.joint)) continue;
        const glm::vec3 at = glm::vec3(p.model[3]) - glm::vec3(4, 2, -3);
        size_t nearest = 0;
        for (size_t i = 1; i < people.size(); ++i)
          if (glm::distance(glm::vec2(at.x, at.z), glm::vec2(people[i].feet.x, people[i].feet.z)) <
              glm::distance(glm::vec2(at.x, at.z),
                            glm::vec2(people[nearest].feet.x, people[nearest].feet.z)))
            nearest = i;
        float& low = isFoot(p.joint) ? footLow[nearest] : thighLow[nearest];
        low = std::min(low, lowest(p) - 2.0f);
      }
      for (size_t i = 0; i < people.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "spectator " << i << " at " << seconds << " s");
        // Not into the step; off it only by a cheer's hop.
        EXPECT_GT(footLow[i], people[i].feet.y - 0.04f) << "feet on the step";
        EXPECT_LT(footLow[i], people[i].feet.y + c.hop) << "feet on the step";
        if (c.tiered) {
          EXPECT_NEAR(thighLow[i], people[i].feet.y + Crowd::kRise, 0.035f) << "seated on the step";
        }
      }
    }
  }
}

}  // namespace
