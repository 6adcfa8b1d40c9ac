#include "world/Crowd.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "engine/SceneObject.h"
#include "engine/animation/Pose.h"

namespace ORV {

namespace {

uint32_t mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

// 0..1 from a person's number and a salt.
float unit(size_t person, uint32_t salt) {
  return static_cast<float>(mix(static_cast<uint32_t>(person) * 2654435761U ^ salt) & 0xffff) /
         65535.0f;
}

// Row spacing off a stand: close enough to read as a crowd, far enough
// that the figures' elbows do not cross.
constexpr float kStandingDepth = 0.75f;
constexpr float kRopeAhead = 0.7f;

}  // namespace

std::vector<Crowd::Spectator> Crowd::spectators() const {
  std::vector<Spectator> out;
  const int nRows = std::clamp(rows, 0, 8), nSeats = std::clamp(seats, 0, 60);
  const float spacing = nSeats > 0 ? length / static_cast<float>(nSeats) : 0.0f;
  for (int r = 0; r < nRows; ++r)
    for (int s = 0; s < nSeats; ++s) {
      const size_t n = out.size();
      Spectator p;
      p.row = r;
      // Off a stand every other row stands in the gaps of the one in front.
      const float stagger = !tiered && r % 2 == 1 ? 0.5f : 0.0f;
      float x = (static_cast<float>(s) + 0.5f + stagger) * spacing - length / 2;
      x += (unit(n, 11) - 0.5f) * spacing * 0.25f;
      x = std::clamp(x, -length / 2 + 0.3f, length / 2 - 0.3f);
      p.feet = tiered ? glm::vec3(x, static_cast<float>(r) * kRise, -static_cast<float>(r) * kDepth)
                      : glm::vec3(x, 0.0f, -static_cast<float>(r) * kStandingDepth);
      // Faces the game, turned a little towards the middle of it.
      p.turn = -glm::degrees(std::atan2(x, 12.0f)) + (unit(n, 23) - 0.5f) * 16.0f;
      out.push_back(p);
    }
  return out;
}

void Crowd::solids(std::vector<engine::FigurePart>& out, double seconds) const {
  const glm::mat4 world = object().localToWorld();
  auto box = [&](glm::vec3 lo, glm::vec3 hi, glm::vec3 colour) {
    out.push_back({engine::PartShape::Box,
                   glm::scale(glm::translate(world, (lo + hi) / 2.0f), hi - lo), colour,
                   engine::Joint::Hips, false});
  };
  const int nRows = std::clamp(rows, 0, 8);
  if (tiered && nRows > 0) {
    // One band per row, each from the back of the stand to just behind the
    // feet of the row it seats; the band under it is the tread in front.
    const float back = -static_cast<float>(nRows - 1) * kDepth - 0.1f - 0.8f;
    for (int k = 0; k < nRows; ++k) {
      const float front = -static_cast<float>(k) * kDepth - 0.1f;
      const glm::vec3 shade = k % 2 ? color * 0.82f : color;
      box({-length / 2, static_cast<float>(k) * kRise, back},
          {length / 2, static_cast<float>(k + 1) * kRise, front}, shade);
    }
  } else if (nRows > 0) {
    // A rope on posts in front of the first row.
    const glm::vec3 post{0.85f, 0.85f, 0.82f}, rope{0.85f, 0.15f, 0.15f};
    const int posts = std::max(2, static_cast<int>(length / 2.5f) + 1);
    for (int i = 0; i < posts; ++i) {
      const float x = -length / 2 + length * static_cast<float>(i) / static_cast<float>(posts - 1);
      box({x - 0.04f, 0.0f, kRopeAhead - 0.04f}, {x + 0.04f, 1.0f, kRopeAhead + 0.04f}, post);
    }
    box({-length / 2, 0.86f, kRopeAhead - 0.02f}, {length / 2, 0.9f, kRopeAhead + 0.02f}, rope);
  }

  const std::vector<Spectator> people = spectators();
  if (figures_.size() != people.size()) {
    figures_.clear();
    figures_.reserve(people.size());
    for (size_t i = 0; i < people.size(); ++i) {
      engine::Look look = engine::defaultLook(object().name() + "/" + std::to_string(i));
      // Seated people fit the steps' height; standing ones may be any size.
      if (tiered) look.height = std::clamp(look.height, 1.66f, 1.8f);
      figures_.emplace_back(look);
    }
  }
  for (size_t i = 0; i < people.size(); ++i) {
    const Spectator& p = people[i];
    // Everyone keeps their own time, so the crowd never moves as one.
    const float t = static_cast<float>(seconds) + unit(i, 5) * 20.0f;
    const float cycle = std::fmod(t, 9.0f);
    const int variant = static_cast<int>(unit(i, 7) * 4.0f) % 4;
    engine::Pose pose;
    if (tiered) {
      pose = engine::statePose("Sit" + std::to_string(variant), t, 3.6f, engine::Motion{}, true);
      // Now and then a round of applause from the seat.
      const float clapping = std::clamp(std::min(cycle - 6.0f, 9.0f - cycle) * 3.0f, 0.0f, 1.0f);
      if (clapping > 0.0f)
        pose = engine::layer(pose, engine::statePose("Clap", t, 1.5f, engine::Motion{}, false),
                             clapping);
    } else {
      static const char* const moods[] = {"Clap", "Cheer", "Idle", "Wave"};
      const int mood = (variant + static_cast<int>(t / 9.0f)) % 4;
      pose = engine::statePose(moods[mood], cycle, 2.0f, engine::Motion{}, true);
    }
    const glm::mat4 toWorld =
        glm::rotate(glm::translate(world, p.feet), glm::radians(p.turn), glm::vec3(0, 1, 0));
    const engine::Figure& figure = figures_[i];
    figure.parts(figure.frames(pose), toWorld, out);
  }
}

void Crowd::addTo(engine::DrawList& list, const engine::LightSettings&) const {
  std::vector<engine::FigurePart> out;
  solids(out, engine().time().time);
  addSolids(list, out, &object());
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::Crowd, "Crowd") {
  using namespace ORV;
  t.field("rows", &Crowd::rows)
      .field("seats", &Crowd::seats)
      .field("length", &Crowd::length)
      .field("tiered", &Crowd::tiered)
      .field("color", &Crowd::color);
}
