/*
 * Generates a building from its kind, size and colours instead of a stored model. slabs() lays out
 * the walls and roof, and both awake(), which makes colliders of them, and addTo(), which draws
 * them, use that list, so the solid shell matches the visible one. addTo() then adds windows, the
 * doorway and details of each kind, which get no colliders here. Colliders are made once, while
 * drawing works from the current fields on each call, so a later change of size moves only what is
 * drawn.
 */
#include "world/Building.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/physics/Collider.h"

namespace ORV {

namespace {

constexpr float kWall = 0.3f;   // wall thickness
constexpr float kFloor = 3.0f;  // storey height
constexpr float kDoorHeight = 2.4f;

// 32-bit FNV-1a over the bytes of the string. A given name hashes to the same value on every run,
// which std::hash does not promise. The cast keeps bytes above 127 from being sign-extended, and
// the multiplication wraps by design.
uint32_t hashOf(const std::string& s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

glm::vec4 opaque(glm::vec3 c) {
  return {c, 1.0f};
}

}  // namespace

// Alpha decides whether a colour was authored: above 0 it wins, and at 0 the default of the kind
// applies. roof() and trim() follow the same rule.
glm::vec4 Building::wallColor() const {
  if (color.a > 0.0f) return color;
  switch (kind) {
    case BuildingKind::House: {
      static const glm::vec3 palette[] = {{0.93f, 0.86f, 0.70f},
                                          {0.82f, 0.52f, 0.42f},
                                          {0.66f, 0.78f, 0.84f},
                                          {0.72f, 0.80f, 0.62f},
                                          {0.95f, 0.93f, 0.88f}};
      // Picking by name gives a street of houses varied colours without authoring them, and each
      // keeps its own between runs; renaming the object may change it.
      return opaque(palette[hashOf(object().name()) % 5]);
    }
    case BuildingKind::Bakery:
      return opaque({0.95f, 0.84f, 0.64f});
    case BuildingKind::Police:
      return opaque({0.86f, 0.88f, 0.92f});
    case BuildingKind::Club:
      return opaque({0.24f, 0.13f, 0.30f});
    case BuildingKind::Stadium:
      return opaque({0.76f, 0.76f, 0.73f});
    case BuildingKind::Tower:
      return opaque({0.70f, 0.72f, 0.76f});
    case BuildingKind::Garage:
      return opaque({0.58f, 0.58f, 0.56f});
    case BuildingKind::Shop:
      return opaque({0.84f, 0.80f, 0.72f});
  }
  // Reached only by a kind without a case above. Leaving out a default lets compilers warn when a
  // new kind is missing from the switch.
  return opaque({0.8f, 0.8f, 0.8f});
}

glm::vec4 Building::roof() const {
  if (roofColor.a > 0.0f) return roofColor;
  switch (kind) {
    case BuildingKind::House:
      return opaque({0.55f, 0.24f, 0.18f});
    case BuildingKind::Bakery:
      return opaque({0.45f, 0.28f, 0.18f});
    case BuildingKind::Club:
      return opaque({0.12f, 0.08f, 0.14f});
    default:
      return opaque({0.40f, 0.40f, 0.42f});
  }
}

glm::vec4 Building::trim() const {
  if (trimColor.a > 0.0f) return trimColor;
  switch (kind) {
    case BuildingKind::Police:
      return opaque({0.14f, 0.28f, 0.70f});
    case BuildingKind::Bakery:
      return opaque({0.80f, 0.22f, 0.20f});
    case BuildingKind::Club:
      return opaque({1.0f, 0.25f, 0.75f});
    case BuildingKind::House:
      return opaque({0.42f, 0.28f, 0.20f});
    default:
      return opaque({0.30f, 0.32f, 0.36f});
  }
}

// Gives centres and full extents in local space: the origin is on the ground in the middle, y is
// up and the front faces +z. Each dimension is raised to at least 1. The order of the slabs
// carries no meaning, and addTo() tells the roof apart by its shape.
std::vector<Building::Slab> Building::slabs() const {
  const float w = std::max(size.x, 1.0f), h = std::max(size.y, 1.0f), d = std::max(size.z, 1.0f);
  std::vector<Slab> out;
  // Back, left and right walls.
  out.push_back({{0, h / 2, -d / 2 + kWall / 2}, {w, h, kWall}});
  out.push_back({{-w / 2 + kWall / 2, h / 2, 0}, {kWall, h, d}});
  out.push_back({{w / 2 - kWall / 2, h / 2, 0}, {kWall, h, d}});
  // The front, either side of the door and above it; a house's door is shut.
  const bool open = kind != BuildingKind::House && doorWidth > 0.0f;
  const float door = open ? std::clamp(doorWidth, 0.6f, w - 2 * kWall) : 0.0f;
  // Keeps at least 0.3 of wall above the door: h 3 gives the full 2.4, while h 2 lowers the door
  // to 1.7.
  const float doorTop = std::min(kDoorHeight, h - 0.3f);
  // With w 8 and a door of 2, each side piece is 3 wide and centred at x = -2.5 or 2.5, which
  // leaves -1 to 1 clear. At h 3 the piece above the door is 0.6 high and centred at 2.7.
  const float side = (w - door) / 2;
  const float z = d / 2 - kWall / 2;
  if (door > 0.0f) {
    out.push_back({{-w / 2 + side / 2, h / 2, z}, {side, h, kWall}});
    out.push_back({{w / 2 - side / 2, h / 2, z}, {side, h, kWall}});
    out.push_back({{0, (doorTop + h) / 2, z}, {door, h - doorTop, kWall}});
  } else {
    out.push_back({{0, h / 2, z}, {w, h, kWall}});
  }
  // The roof (a stadium is open to the sky).
  if (kind != BuildingKind::Stadium) out.push_back({{0, h - kWall / 2, 0}, {w, kWall, d}});
  return out;
}

void Building::awake() {
  // A building that is not solid is still drawn in full but adds no colliders.
  if (!solid) return;
  for (const Slab& s : slabs()) {
    auto& c = object().addComponent<engine::BoxCollider>();
    c.center = s.center;
    c.size = s.size;
    c.wall = true;
  }
}

void Building::addTo(engine::DrawList& list, const engine::LightSettings& light) const {
  // Has to repeat the minimum used in slabs(); otherwise the details would not sit on the walls
  // and the roof test below would compare against the wrong width.
  const float w = std::max(size.x, 1.0f), h = std::max(size.y, 1.0f), d = std::max(size.z, 1.0f);
  const engine::DrawPen pen{list, object().localToWorld(), &object()};
  const glm::vec4 walls = wallColor(), top = roof(), accent = trim();
  const bool night = light.lampsOn;
  const glm::vec4 glass =
      night ? glm::vec4(1.0f, 0.84f, 0.52f, 1) : glm::vec4(0.34f, 0.48f, 0.62f, 1);
  const glm::vec4 dark{0.16f, 0.17f, 0.2f, 1};

  for (const Slab& s : slabs()) {
    // The roof is as thin as a wall is thick and as wide as the building. The piece above a door
    // can be just as thin, 0.3 at h 2, so the width is checked too. The small tolerance absorbs
    // float rounding.
    const bool roofSlab = s.size.y <= kWall + 1e-3f && s.size.x >= w - 1e-3f;
    pen.box(s.center, s.size, roofSlab ? top : walls);
  }
  // A dim floor inside, and a plinth around the foot.
  pen.box({0, 0.02f, 0}, {w - 2 * kWall, 0.04f, d - 2 * kWall}, dark);
  pen.box({0, 0.15f, 0}, {w + 0.12f, 0.3f, d + 0.12f}, glm::vec4(glm::vec3(walls) * 0.7f, 1));

  // Windows on every storey of every side, clear of the door.
  const bool open = kind != BuildingKind::House && doorWidth > 0.0f;
  // Without an opening the width is taken as 1.1, so that ground floor windows still keep clear of
  // the middle of the front.
  const float door = open ? std::clamp(doorWidth, 0.6f, w - 2 * kWall) : 1.1f;
  // Only whole storeys count, so h 10 gives 3; anything lower than one storey still counts as one.
  const int floors = std::max(1, static_cast<int>(std::floor(h / kFloor)));
  const bool windowed = kind != BuildingKind::Club && kind != BuildingKind::Stadium;
  // Seeded afresh from the name on each call, so the pattern of lit windows differs between
  // buildings but does not flicker from frame to frame.
  uint32_t lit = hashOf(object().name());
  // Spreads windows evenly along a side and calls place for each. A length of 10 gives floor(9 /
  // 2.4) = 3 windows, centred at about -3.33, 0 and 3.33. A side shorter than 3.4 gets none, so
  // the division by count is never reached with 0.
  auto windowsAlong = [&](float length, auto&& place) {
    const int count = static_cast<int>(std::floor((length - 1.0f) / 2.4f));
    for (int f = 0; f < floors && windowed; ++f)
      for (int i = 0; i < count; ++i) {
        const float along =
            -length / 2 + (static_cast<float>(i) + 0.5f) * length / static_cast<float>(count);
        const float y = static_cast<float>(f) * kFloor + 1.6f;
        // Matters only for low buildings, where the single storey was forced: at h 2.4 the window
        // would reach 2.3, above the limit of 2.1, and is left out.
        if (y + 0.7f > h - 0.3f) continue;
        lit = lit * 1103515245u + 12345u;
        // Uses the upper bits because the low bits of such a generator repeat after a few steps.
        // At night about 7 windows in 10 come out lit; by day none do.
        const bool on = night && (lit >> 16) % 10 < 7;
        place(along, y, f, on);
      }
  };
  // Panes are 0.06 thick, so a centre 0.04 outside the wall leaves a gap of 0.01 and the two
  // surfaces do not flicker against each other.
  const float proud = 0.04f;
  auto pane = [&](glm::vec3 c, glm::vec3 s, bool on) {
    // By day every pane gets the same glass colour, since on is false then; by night the unlit
    // ones turn almost black.
    pen.box(c, s, on ? glass : (night ? glm::vec4(0.08f, 0.09f, 0.14f, 1) : glass), on);
  };
  // Back and front share one draw of on, so windows facing each other across the building are lit
  // together. The left and right sides do the same below.
  windowsAlong(w, [&](float x, float y, int f, bool on) {
    pane({x, y, -d / 2 - proud}, {1.1f, 1.3f, 0.06f}, on);
    // Skips the front window only, as the back one is already drawn. The 0.8 covers half a pane,
    // 0.55, and the 0.16 door frame: a door of 2 clears windows nearer than 1.8 to the middle.
    if (f == 0 && std::abs(x) < door / 2 + 0.8f) return;
    pane({x, y, d / 2 + proud}, {1.1f, 1.3f, 0.06f}, on);
    pen.box({x, y - 0.72f, d / 2 + 0.1f}, {1.3f, 0.1f, 0.2f}, accent);
  });
  windowsAlong(d, [&](float z, float y, int, bool on) {
    pane({-w / 2 - proud, y, z}, {0.06f, 1.3f, 1.1f}, on);
    pane({w / 2 + proud, y, z}, {0.06f, 1.3f, 1.1f}, on);
  });

  // The doorway: a frame, and a shut door on a house.
  const float doorTop = std::min(kDoorHeight, h - 0.3f);
  const float fz = d / 2 + 0.06f;
  if (kind == BuildingKind::House) {
    pen.box({0, doorTop / 2, d / 2 + 0.02f}, {1.0f, doorTop, 0.06f}, accent);
    pen.box({0.32f, doorTop * 0.48f, d / 2 + 0.07f}, {0.08f, 0.08f, 0.06f},
            opaque({0.9f, 0.8f, 0.3f}));
  } else if (door > 0.0f) {
    // The posts stand just outside the opening, so it keeps its full width; the piece on top is
    // 0.32 wider than the door to cover both.
    pen.box({-door / 2 - 0.08f, doorTop / 2, fz}, {0.16f, doorTop, 0.14f}, accent);
    pen.box({door / 2 + 0.08f, doorTop / 2, fz}, {0.16f, doorTop, 0.14f}, accent);
    pen.box({0, doorTop + 0.08f, fz}, {door + 0.32f, 0.16f, 0.14f}, accent);
  }

  // Adds what belongs to one kind only, on top of the shell, windows and doorway already drawn.
  switch (kind) {
    case BuildingKind::House: {
      // A gable roof along the depth, and a chimney.
      const float rise = std::min(w, d) * 0.38f;
      // The shorter side sets the rise, so 8 by 10 gives 8 * 0.38 = 3.04. The extra 0.6 on width
      // and depth makes the eaves overhang the walls by 0.3 on each side.
      pen.mesh(engine::Mesh::Wedge,
               glm::scale(glm::translate(glm::mat4(1.0f), {0, h + rise / 2, 0}),
                          {w + 0.6f, rise, d + 0.6f}),
               top);
      pen.box({w * 0.25f, h + rise * 0.7f, -d * 0.2f}, {0.6f, rise * 0.9f, 0.6f},
              opaque({0.5f, 0.3f, 0.25f}));
      break;
    }
    case BuildingKind::Bakery: {
      // A striped awning over the shop front and a sign with a loaf on it.
      const int stripes = std::max(4, static_cast<int>(w / 0.8f));
      // Stripes are about 0.8 wide but always fill the front exactly: w 6 gives 7 stripes of about
      // 0.86.
      for (int i = 0; i < stripes; ++i) {
        const float x = -w / 2 + (static_cast<float>(i) + 0.5f) * w / static_cast<float>(stripes);
        // The matrices apply from right to left: scale, tilt, move. Scaling after the tilt would
        // skew the stripe. The turn of 25 degrees about x lowers the edge farther from the wall.
        const glm::mat4 m = glm::scale(
            glm::rotate(glm::translate(glm::mat4(1.0f), {x, doorTop + 0.55f, d / 2 + 0.6f}),
                        glm::radians(25.0f), {1, 0, 0}),
            {w / static_cast<float>(stripes), 0.08f, 1.3f});
        pen.mesh(engine::Mesh::Box, m, i % 2 ? opaque({0.97f, 0.95f, 0.9f}) : accent);
      }
      pen.box({0, doorTop + 1.45f, d / 2 + 0.12f}, {std::min(w * 0.6f, 4.0f), 0.7f, 0.12f}, accent);
      pen.mesh(engine::Mesh::Sphere,
               glm::scale(glm::translate(glm::mat4(1.0f), {0, doorTop + 1.45f, d / 2 + 0.25f}),
                          {1.1f, 0.4f, 0.25f}),
               opaque({0.85f, 0.6f, 0.3f}));
      break;
    }
    case BuildingKind::Police: {
      // A blue band under the roof, a sign over the door, a light bar.
      pen.box({0, h - 0.6f, 0}, {w + 0.08f, 0.5f, d + 0.08f}, accent);
      pen.box({0, doorTop + 0.55f, d / 2 + 0.12f}, {std::min(w * 0.5f, 5.0f), 0.6f, 0.12f},
              opaque({0.97f, 0.97f, 1}));
      // The sign's front face is at d / 2 + 0.18, and this stripe starts there and stands 0.02
      // proud, so it stays visible.
      pen.box({0, doorTop + 0.55f, d / 2 + 0.19f}, {std::min(w * 0.45f, 4.5f), 0.2f, 0.02f},
              accent);
      pen.box({-0.4f, h + 0.2f, d / 2 - 1.0f}, {0.7f, 0.25f, 0.35f}, opaque({0.95f, 0.15f, 0.15f}),
              night);
      pen.box({0.4f, h + 0.2f, d / 2 - 1.0f}, {0.7f, 0.25f, 0.35f}, opaque({0.2f, 0.35f, 1.0f}),
              night);
      pen.box({0, 0.1f, d / 2 + 0.8f}, {door + 2.0f, 0.2f, 1.2f}, opaque({0.7f, 0.7f, 0.7f}));
      break;
    }
    case BuildingKind::Club: {
      // Neon along the roof line and round the door; lit from inside.
      const glm::vec4 cyan{0.2f, 0.95f, 1.0f, 1};
      pen.box({0, h - 0.25f, d / 2 + 0.08f}, {w, 0.14f, 0.1f}, accent, night);
      pen.box({0, h - 0.55f, d / 2 + 0.08f}, {w, 0.1f, 0.1f}, cyan, night);
      pen.box({-w / 2 - 0.08f, h - 0.25f, 0}, {0.1f, 0.14f, d}, accent, night);
      pen.box({w / 2 + 0.08f, h - 0.25f, 0}, {0.1f, 0.14f, d}, accent, night);
      pen.box({0, doorTop + 0.9f, d / 2 + 0.9f}, {door + 1.6f, 0.15f, 1.8f},
              opaque({0.1f, 0.08f, 0.12f}));
      pen.box({0, doorTop + 0.5f, d / 2 + 0.12f}, {std::min(w * 0.4f, 4.0f), 0.5f, 0.08f}, cyan,
              night);
      // These two strips pass true where the neon passes night, so they do not depend on the
      // lamps. At w 12 they run along the depth at x = -3 and 3.
      for (float x : {-0.3f, 0.3f})
        pen.box({x * (w - 2), h - 0.4f, 0}, {0.15f, 0.08f, d - 1.0f}, x < 0 ? accent : cyan, true);
      break;
    }
    case BuildingKind::Stadium: {
      // Stands stepping up inside the walls, a pitch, and floodlights.
      pen.box({0, 0.05f, 0}, {w - 6.0f, 0.1f, d - 6.0f}, opaque({0.3f, 0.62f, 0.3f}));
      for (int step = 0; step < 3; ++step) {
        // Distance from the outer face to the middle of the row: 0.75, 1.65 and 2.55. Rows are 0.9
        // deep, so they meet without gaps.
        const float inset = kWall + 0.9f * static_cast<float>(step) + 0.45f;
        const float y = (static_cast<float>(step) + 1) * h / 4;
        const glm::vec4 seats =
            step % 2 ? opaque({0.2f, 0.4f, 0.8f}) : opaque({0.85f, 0.85f, 0.85f});
        pen.box({0, y / 2, -d / 2 + inset}, {w - 2 * inset, y, 0.9f}, seats);
        pen.box({-w / 2 + inset, y / 2, 0}, {0.9f, y, d - 2 * inset}, seats);
        pen.box({w / 2 - inset, y / 2, 0}, {0.9f, y, d - 2 * inset}, seats);
      }
      for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
          const glm::vec3 at{sx * (w / 2 - 0.5f), 0, sz * (d / 2 - 0.5f)};
          // The centre height is half the length, so the mast stands on the ground: h 6 gives a
          // centre at 9, a length of 18 and the floodlight at 18.
          pen.mesh(engine::Mesh::Cylinder,
                   glm::scale(glm::translate(glm::mat4(1.0f), at + glm::vec3(0, h + 3, 0)),
                              {0.3f, h * 2 + 6, 0.3f}),
                   dark);
          pen.box(at + glm::vec3(0, 2 * h + 6, 0), {1.6f, 0.9f, 0.4f}, opaque({1.0f, 0.97f, 0.85f}),
                  night);
        }
      break;
    }
    case BuildingKind::Tower: {
      // The plant room and the mast keep to the back right corner, so the
      // flat roof stays clear for what goes on up there (the games shoot
      // their archery final on it).
      const glm::vec3 corner{w * 0.5f - 1.0f, 0, d * 0.5f - 1.0f};
      pen.box(corner + glm::vec3(0, h + 0.4f, 0), {1.4f, 0.8f, 1.4f}, top);
      pen.mesh(engine::Mesh::Cylinder,
               glm::scale(glm::translate(glm::mat4(1.0f), corner + glm::vec3(0, h + 3.0f, 0)),
                          {0.15f, 5.0f, 0.15f}),
               dark);
      pen.mesh(engine::Mesh::Sphere,
               glm::scale(glm::translate(glm::mat4(1.0f), corner + glm::vec3(0, h + 5.6f, 0)),
                          glm::vec3(0.35f)),
               opaque({1.0f, 0.15f, 0.1f}), night);
      break;
    }
    case BuildingKind::Garage: {
      pen.box({0, doorTop + 0.2f, d / 2 + 0.05f}, {door, 0.4f, 0.1f}, accent);
      break;
    }
    case BuildingKind::Shop: {
      // A depth of 1 centred 0.5 in front of the wall puts the canopy's back edge right on the
      // wall face.
      pen.box({0, doorTop + 0.4f, d / 2 + 0.5f}, {w * 0.8f, 0.08f, 1.0f}, accent);
      break;
    }
  }
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::Building, "Building") {
  using namespace ORV;
  // A size down to 0.5 is allowed here, but slabs() and addTo() build nothing smaller than 1. A
  // doorWidth of 0 gives an unbroken front wall.
  t.field("kind", &Building::kind)
      .field("size", &Building::size)
      .range(0.5, 200)
      .field("color", &Building::color)
      .field("roofColor", &Building::roofColor)
      .field("trimColor", &Building::trimColor)
      .field("doorWidth", &Building::doorWidth)
      .range(0, 200)
      .field("solid", &Building::solid);
}
