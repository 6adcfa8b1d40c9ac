/*
 * Draws street furniture, roads and sports grounds from a few basic meshes, placed in each
 * object's own frame with y up from the ground. The components keep no drawing state: each addTo()
 * works out its shapes again from the fields, so a changed field shows at the next draw.
 * StreetProp also gives its larger kinds a box collider, made once in awake(). Flat surfaces are
 * stacked a few millimetres to centimetres apart in height, and that order decides which paint
 * shows on top.
 */
#include "world/StreetProp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/physics/Collider.h"

namespace ORV {

namespace {

constexpr float kPi = 3.14159265f;

glm::vec4 rgb(float r, float g, float b) {
  return {r, g, b, 1.0f};
}

// A shift in the object's own frame; the pen's base matrix is what takes it into the world.
glm::mat4 at(glm::vec3 p) {
  return glm::translate(glm::mat4(1.0f), p);
}

// 32-bit FNV-1a, used to pick a parked car's paint from its object's name, so the car keeps its
// colour from run to run.
uint32_t hashOf(const std::string& s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

}  // namespace

void StreetProp::awake() {
  if (!solid) return;
  glm::vec3 center{0.0f}, extent{0.0f};
  // The boxes cover what a walker would bump into: for trees that is the trunk, not the crown.
  // Bushes, bins and hydrants take the default branch and get no collider.
  switch (kind) {
    case StreetPropKind::Tree:
    case StreetPropKind::Pine:
      center = {0, 1.2f, 0}, extent = {0.5f, 2.4f, 0.5f};
      break;
    case StreetPropKind::Lamp:
      center = {0, 2.0f, 0}, extent = {0.3f, 4.0f, 0.3f};
      break;
    case StreetPropKind::Car:
      center = {0, 0.75f, 0}, extent = {1.8f, 1.5f, 4.1f};
      break;
    case StreetPropKind::Bench:
      center = {0, 0.45f, 0}, extent = {1.8f, 0.9f, 0.6f};
      break;
    default:
      return;
  }
  auto& c = object().addComponent<engine::BoxCollider>();
  // The centre is scaled along with the size so that the box stays on the ground: a tree at scale
  // 2 is 4.8 high and centred at 2.4. Changing kind, scale or solid later doesn't rebuild it.
  c.center = center * scale;
  c.size = extent * scale;
  c.wall = true;
}

void StreetProp::addTo(engine::DrawList& list, const engine::LightSettings& light) const {
  // The floor of 0.01 keeps a zero or negative scale from flattening or mirroring the prop.
  const engine::DrawPen pen{
      list, glm::scale(object().localToWorld(), glm::vec3(std::max(scale, 0.01f))), &object()};
  const bool night = light.lampsOn;
  // An alpha of 0 means that no colour was chosen, so the kind's own is used. Only the main part
  // follows it; bark and metal keep theirs.
  auto main = [&](glm::vec4 fallback) { return color.a > 0.0f ? color : fallback; };
  const glm::vec4 bark = rgb(0.42f, 0.3f, 0.2f), metal = rgb(0.22f, 0.24f, 0.27f);
  switch (kind) {
    case StreetPropKind::Tree: {
      const glm::vec4 leaves = main(rgb(0.27f, 0.55f, 0.25f));
      // The trunk ends at 2.4 while the big crown sphere reaches down to 1.9, so no gap shows
      // between them. The two smaller spheres are tinted slightly apart to break up the outline.
      pen.solid(engine::Mesh::Cylinder, {0, 1.2f, 0}, {0.35f, 2.4f, 0.35f}, bark);
      pen.solid(engine::Mesh::Sphere, {0, 3.2f, 0}, glm::vec3(2.6f), leaves);
      pen.solid(engine::Mesh::Sphere, {0.7f, 2.7f, 0.3f}, glm::vec3(1.8f),
                leaves * glm::vec4(0.9f, 0.95f, 0.9f, 1));
      pen.solid(engine::Mesh::Sphere, {-0.6f, 2.8f, -0.4f}, glm::vec3(1.9f),
                leaves * glm::vec4(1.05f, 1.05f, 1, 1));
      break;
    }
    case StreetPropKind::Pine: {
      const glm::vec4 needles = main(rgb(0.16f, 0.42f, 0.26f));
      pen.solid(engine::Mesh::Cylinder, {0, 0.8f, 0}, {0.3f, 1.6f, 0.3f}, bark);
      for (int i = 0; i < 3; ++i) {
        const float f = static_cast<float>(i);
        // Each tier is 1.1 higher and 0.7 narrower than the last: 2.6, 1.9, 1.2. At 2.0 high they
        // overlap by 0.9, so the trunk doesn't show between them.
        pen.solid(engine::Mesh::Cone, {0, 2.0f + f * 1.1f, 0},
                  glm::vec3(2.6f - f * 0.7f, 2.0f, 2.6f - f * 0.7f), needles);
      }
      break;
    }
    case StreetPropKind::Bush:
      pen.solid(engine::Mesh::Sphere, {0, 0.5f, 0}, {1.4f, 1.0f, 1.4f},
                main(rgb(0.25f, 0.5f, 0.22f)));
      break;
    case StreetPropKind::Lamp: {
      const glm::vec4 post = main(metal);
      pen.solid(engine::Mesh::Cylinder, {0, 0.15f, 0}, {0.32f, 0.3f, 0.32f}, post);
      pen.solid(engine::Mesh::Cylinder, {0, 2.1f, 0}, {0.14f, 4.2f, 0.14f}, post);
      pen.box({0, 4.2f, 0.35f}, {0.1f, 0.1f, 0.8f}, post);
      pen.box({0, 4.1f, 0.75f}, {0.45f, 0.18f, 0.6f}, post);
      const glm::vec4 bulb = night ? rgb(1.0f, 0.9f, 0.62f) : rgb(0.85f, 0.85f, 0.8f);
      // The bulb's top touches the underside of the lamp head at 4.01, and it glows only at night.
      pen.box({0, 3.98f, 0.75f}, {0.36f, 0.06f, 0.5f}, bulb, night);
      if (night) {
        // A soft pool of light under the lamp and a halo round the bulb.
        engine::DrawItem pool;
        pool.mesh = engine::Mesh::Cylinder;
        // This item goes to the list without the pen's help, so the base matrix has to be applied
        // by hand; otherwise the light would lie at the world's origin.
        pool.model = pen.base * glm::scale(at({0, 0.03f, 0.75f}), {5.0f, 0.02f, 5.0f});
        pool.color = {1.0f, 0.85f, 0.5f, 0.16f};
        pool.emissive = true;
        // A patch of light must not throw a shadow. This flag, the glow and the source stay set
        // when the same item is turned into the halo below.
        pool.castsShadow = false;
        pool.source = &object();
        list.add(pool);
        pool.mesh = engine::Mesh::Sphere;
        pool.model = pen.base * glm::scale(at({0, 3.9f, 0.75f}), glm::vec3(1.2f));
        pool.color = {1.0f, 0.88f, 0.6f, 0.22f};
        list.add(pool);
      }
      break;
    }
    case StreetPropKind::Bench: {
      const glm::vec4 wood = main(rgb(0.6f, 0.42f, 0.25f));
      for (float x : {-0.75f, 0.75f}) {
        pen.box({x, 0.22f, 0}, {0.08f, 0.44f, 0.5f}, metal);
        pen.box({x, 0.7f, -0.22f}, {0.08f, 0.55f, 0.08f}, metal);
      }
      // The three slats rest on the legs, whose tops are at 0.44, and the two back slats sit on
      // the rear posts, so the bench faces +Z.
      for (float z : {-0.15f, 0.0f, 0.15f}) pen.box({0, 0.46f, z}, {1.7f, 0.05f, 0.12f}, wood);
      for (float y : {0.68f, 0.86f}) pen.box({0, y, -0.25f}, {1.7f, 0.12f, 0.05f}, wood);
      break;
    }
    case StreetPropKind::Car: {
      static const glm::vec3 paints[] = {{0.8f, 0.15f, 0.15f}, {0.15f, 0.35f, 0.75f},
                                         {0.9f, 0.9f, 0.88f},  {0.2f, 0.2f, 0.22f},
                                         {0.95f, 0.75f, 0.2f}, {0.3f, 0.6f, 0.4f}};
      // A chosen colour wins; otherwise the name's hash modulo 6 picks a paint. The 6 has to match
      // the length of the table.
      const glm::vec4 paint = main(glm::vec4(paints[hashOf(object().name()) % 6], 1));
      const glm::vec4 glass = night ? rgb(0.1f, 0.12f, 0.18f) : rgb(0.35f, 0.45f, 0.55f);
      pen.box({0, 0.62f, 0}, {1.8f, 0.62f, 4.1f}, paint);
      pen.box({0, 1.2f, -0.2f}, {1.6f, 0.55f, 2.1f}, paint);
      // Slightly wider than the cabin but shorter, so glass shows on both sides while the cabin's
      // ends remain as painted pillars.
      pen.box({0, 1.2f, -0.2f}, {1.64f, 0.4f, 1.9f}, glass);
      pen.box({0, 1.2f, 0.86f}, {1.5f, 0.42f, 0.06f}, glass);
      pen.box({0, 1.2f, -1.26f}, {1.5f, 0.42f, 0.06f}, glass);
      // Tyres with a light rim on their outer face, so a parked car's wheels
      // read as wheels and not as dark blots.
      for (float x : {-0.9f, 0.9f})
        for (float z : {-1.35f, 1.35f}) {
          // The quarter turn lays the cylinder on its side as an axle along x. At 0.34 up with a
          // diameter of 0.68, the tyre just touches the ground.
          const glm::mat4 axle = glm::rotate(at({x, 0.34f, z}), kPi / 2, {0, 0, 1});
          pen.mesh(engine::Mesh::Cylinder, glm::scale(axle, {0.68f, 0.26f, 0.68f}),
                   rgb(0.08f, 0.08f, 0.09f));
          // Local +Y now points along -X, so -x * 0.03 pushes the rim 2.7 cm outwards on either
          // side. Though narrower than the tyre, it ends 7 mm beyond the tyre's face.
          pen.mesh(engine::Mesh::Cylinder,
                   glm::scale(glm::translate(axle, {0, -x * 0.03f, 0}), {0.4f, 0.22f, 0.4f}),
                   rgb(0.72f, 0.73f, 0.75f));
        }
      for (float x : {-0.6f, 0.6f}) {
        pen.box({x, 0.72f, 2.06f}, {0.35f, 0.16f, 0.04f}, rgb(1.0f, 0.95f, 0.8f), night);
        pen.box({x, 0.72f, -2.06f}, {0.35f, 0.16f, 0.04f}, rgb(0.8f, 0.1f, 0.1f), night);
      }
      break;
    }
    case StreetPropKind::Bin:
      pen.solid(engine::Mesh::Cylinder, {0, 0.45f, 0}, {0.55f, 0.9f, 0.55f},
                main(rgb(0.2f, 0.45f, 0.3f)));
      pen.solid(engine::Mesh::Cylinder, {0, 0.92f, 0}, {0.6f, 0.06f, 0.6f}, metal);
      break;
    case StreetPropKind::Hydrant:
      pen.solid(engine::Mesh::Cylinder, {0, 0.35f, 0}, {0.28f, 0.7f, 0.28f},
                main(rgb(0.85f, 0.15f, 0.12f)));
      pen.solid(engine::Mesh::Sphere, {0, 0.72f, 0}, glm::vec3(0.3f),
                main(rgb(0.85f, 0.15f, 0.12f)));
      // A flattened upright cylinder, wider than the barrel, whose ends stick out as the side
      // outlets.
      pen.solid(engine::Mesh::Cylinder, {0, 0.45f, 0}, {0.45f, 0.12f, 0.12f}, metal);
      break;
  }
}

void Street::addTo(engine::DrawList& list, const engine::LightSettings&) const {
  const engine::DrawPen pen{list, object().localToWorld(), &object()};
  const float l = std::max(length, 1.0f), w = std::max(width, 1.0f);
  // The road is the lowest layer at 0.012, with the dashes at 0.02 and the crossings at 0.022. At
  // equal heights the surfaces would flicker through one another.
  pen.mesh(engine::Mesh::Plane, glm::scale(at({0, 0.012f, 0}), {w, 1, l}), color);
  // Dashes down the middle: 3 m of paint, 3 m gap.
  for (float z = -l / 2 + 1.5f; z < l / 2 - 1.4f; z += 6.0f)
    pen.mesh(engine::Mesh::Plane, glm::scale(at({0, 0.02f, z + 1.5f}), {0.15f, 1, 3.0f}),
             rgb(0.95f, 0.93f, 0.85f));
  if (pavement > 0.0f)
    for (float side : {-1.0f, 1.0f}) {
      // With a road 6 wide and a pavement of 2, each side's slab is centred at 4 and spans 3 to 5.
      pen.box({side * (w / 2 + pavement / 2), 0.07f, 0}, {pavement, 0.14f, l}, pavementColor);
      // The kerb covers the pavement's inner 16 cm and rises 2 cm above it, so its darker top
      // isn't buried in the slab.
      pen.box({side * (w / 2 + 0.08f), 0.08f, 0}, {0.16f, 0.16f, l},
              pavementColor * glm::vec4(0.85f, 0.85f, 0.85f, 1));
    }
  // Each crossing is centred 2 m in from its end of the road and is 3 m deep, so it covers 0.5 to
  // 3.5 m from the end. The stripes are half a metre wide with half a metre between them.
  if (crossings)
    for (float end : {-1.0f, 1.0f})
      for (float x = -w / 2 + 0.5f; x < w / 2 - 0.3f; x += 1.0f)
        pen.mesh(engine::Mesh::Plane,
                 glm::scale(at({x + 0.25f, 0.022f, end * (l / 2 - 2.0f)}), {0.5f, 1, 3.0f}),
                 rgb(0.95f, 0.95f, 0.95f));
}

void SportsField::addTo(engine::DrawList& list, const engine::LightSettings&) const {
  const engine::DrawPen pen{list, object().localToWorld(), &object()};
  // size.x runs across the field (x) and size.y along it (z).
  const float w = std::max(size.x, 2.0f), l = std::max(size.y, 2.0f);
  // Lanes on a track or in a pool, targets on an archery range; a court doesn't use it.
  const int n = std::clamp(lanes, 1, 12);
  const glm::vec4 white = rgb(0.96f, 0.96f, 0.96f);
  switch (kind) {
    case SportsFieldKind::Track: {
      // Two straights joined by half circles round a grass field.
      const float laneWidth = 1.2f, band = laneWidth * static_cast<float>(n);
      // The half circles take up the full width, so the straights get what is left of the length:
      // 40 by 80 leaves straights of 40 and an outer radius of 20. A field no longer than it is
      // wide becomes a circle.
      const float outer = w / 2, inner = outer - band, straight = std::max(l - w, 0.0f);
      pen.mesh(engine::Mesh::Plane, glm::scale(at({0, 0.01f, 0}), {w + 2, 1, l + 2}),
               rgb(0.3f, 0.58f, 0.3f));
      // Lays a closed loop of the given width whose centre line runs at `radius`: two strips for
      // the straights, then 20 flat pieces for each end.
      auto ring = [&](float radius, float thick, glm::vec4 c, float y) {
        for (float side : {-1.0f, 1.0f})
          pen.mesh(engine::Mesh::Plane, glm::scale(at({side * radius, y, 0}), {thick, 1, straight}),
                   c);
        constexpr int kSegments = 20;
        for (float end : {-1.0f, 1.0f})
          for (int i = 0; i < kSegments; ++i) {
            // The half step puts each piece at the middle of its 9 degrees, so the first sits at
            // 4.5 and the last at 175.5.
            const float a = kPi * (static_cast<float>(i) + 0.5f) / kSegments;
            const glm::vec3 p{radius * std::cos(a), y, end * (straight / 2 + radius * std::sin(a))};
            // 8% longer than its share of the arc, so that neighbouring pieces overlap along the
            // centre line: 3.39 rather than 3.14 at radius 20.
            const float arc = kPi * radius / kSegments * 1.08f;
            pen.mesh(engine::Mesh::Plane,
                     glm::scale(glm::rotate(at(p), end * -a + (end < 0 ? kPi : 0.0f), {0, 1, 0}),
                                {thick, 1, arc}),
                     c);
          }
      };
      // A single wide loop at the mean radius fills the band from inner to outer edge. The lane
      // lines then go on top at 0.03, one more than there are lanes because both edges get one.
      ring((outer + inner) / 2, band, rgb(0.72f, 0.3f, 0.22f), 0.02f);
      for (int i = 0; i <= n; ++i)
        ring(inner + laneWidth * static_cast<float>(i), 0.06f, white, 0.03f);
      // A line across all the lanes, on the +X straight only, above the lane lines.
      pen.mesh(engine::Mesh::Plane,
               glm::scale(at({(outer + inner) / 2, 0.035f, 0}), {band, 1, 0.3f}), white);
      break;
    }
    case SportsFieldKind::Pool: {
      pen.box({0, 0.1f, 0}, {w + 2.0f, 0.2f, l + 2.0f}, rgb(0.85f, 0.87f, 0.88f));
      // The deck is a solid block with its top at 0.2, so the blue has to lie just above it to be
      // seen.
      pen.mesh(engine::Mesh::Plane, glm::scale(at({0, 0.205f, 0}), {w, 1, l}),
               rgb(0.3f, 0.65f, 0.85f));
      engine::DrawItem water;
      water.mesh = engine::Mesh::Box;
      water.model = pen.base * glm::scale(at({0, 0.16f, 0}), {w, 0.06f, l});
      water.color = {0.2f, 0.6f, 0.95f, 0.55f};
      water.castsShadow = false;
      water.source = &object();
      list.add(water);
      // n lanes need n - 1 ropes, and a single lane has none. Floats are 0.5 m apart, so the
      // colour index rises by one per float and gives two red, then two white. Adding l keeps that
      // index from going negative, where % would too.
      for (int i = 1; i < n; ++i) {
        const float x = -w / 2 + w * static_cast<float>(i) / static_cast<float>(n);
        for (float z = -l / 2 + 0.25f; z < l / 2; z += 0.5f)
          pen.solid(engine::Mesh::Sphere, {x, 0.22f, z}, glm::vec3(0.16f),
                    static_cast<int>((z + l) * 2) % 4 < 2 ? rgb(0.9f, 0.2f, 0.2f) : white);
      }
      break;
    }
    case SportsFieldKind::Court: {
      pen.mesh(engine::Mesh::Plane, glm::scale(at({0, 0.012f, 0}), {w + 2, 1, l + 2}),
               rgb(0.55f, 0.32f, 0.22f));
      pen.mesh(engine::Mesh::Plane, glm::scale(at({0, 0.014f, 0}), {w, 1, l}),
               rgb(0.2f, 0.42f, 0.62f));
      auto line = [&](glm::vec3 c, glm::vec3 s) {
        pen.mesh(engine::Mesh::Plane, glm::scale(at(c), s), white);
      };
      for (float side : {-1.0f, 1.0f}) {
        line({side * w / 2, 0.02f, 0}, {0.08f, 1, l});
        line({0, 0.02f, side * l / 2}, {w, 1, 0.08f});
        // With the two side lines below, this closes a box 3.6 wide and 2.9 deep against the end
        // line. Those are 2.9 long and centred at half of it, so the three numbers must change
        // together.
        line({0, 0.02f, side * (l / 2 - 2.9f)}, {3.6f, 1, 0.08f});
        for (float x : {-1.8f, 1.8f}) line({x, 0.02f, side * (l / 2 - 1.45f)}, {0.08f, 1, 2.9f});
        // The hoop: a post, a board and a ring of small blocks.
        const float z = side * (l / 2 + 0.6f);
        pen.solid(engine::Mesh::Cylinder, {0, 1.6f, z}, {0.14f, 3.2f, 0.14f},
                  rgb(0.3f, 0.3f, 0.32f));
        pen.box({0, 3.25f, z - side * 0.7f}, {0.1f, 0.1f, 1.4f}, rgb(0.3f, 0.3f, 0.32f));
        pen.box({0, 3.4f, side * (l / 2 - 0.1f)}, {1.8f, 1.05f, 0.06f}, white);
        // The ring's centre is 0.35 in front of the board. Twelve blocks on a radius of 0.23 lie
        // about 12 cm apart, which reads as a ring from a distance.
        const glm::vec3 rim{0, 3.05f, side * (l / 2 - 0.45f)};
        for (int i = 0; i < 12; ++i) {
          const float a = 2 * kPi * static_cast<float>(i) / 12;
          pen.box(rim + glm::vec3(0.23f * std::cos(a), 0, 0.23f * std::sin(a)),
                  {0.07f, 0.03f, 0.07f}, rgb(0.95f, 0.4f, 0.1f));
        }
      }
      // The halfway line belongs to neither end, so it is drawn once, outside the loop.
      line({0, 0.02f, 0}, {w, 1, 0.08f});
      break;
    }
    case SportsFieldKind::Archery: {
      pen.mesh(engine::Mesh::Plane, glm::scale(at({0, 0.012f, 0}), {w, 1, l}),
               rgb(0.36f, 0.62f, 0.3f));
      // From the outermost ring to the centre. The loop over r below counts on exactly five
      // entries.
      const glm::vec4 rings[] = {white, rgb(0.1f, 0.1f, 0.1f), rgb(0.2f, 0.45f, 0.9f),
                                 rgb(0.9f, 0.15f, 0.15f), rgb(1.0f, 0.85f, 0.1f)};
      for (int i = 0; i < n; ++i) {
        // Each target stands in the middle of an equal share of the width: four on a width of 12
        // stand at -4.5, -1.5, 1.5 and 4.5.
        const float x = -w / 2 + w * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        const float z = l / 2 - 1.0f;
        // A straw boss on legs, the face toward the shooting line (-Z).
        for (float lx : {-0.45f, 0.45f})
          pen.mesh(engine::Mesh::Box,
                   glm::scale(glm::rotate(at({x + lx, 0.75f, z + 0.25f}), 0.25f, {1, 0, 0}),
                              {0.08f, 1.6f, 0.08f}),
                   rgb(0.45f, 0.32f, 0.2f));
        const glm::mat4 face = glm::rotate(at({x, 1.3f, z}), kPi / 2, {1, 0, 0});
        pen.mesh(engine::Mesh::Cylinder, glm::scale(face, {1.3f, 0.2f, 1.3f}),
                 rgb(0.85f, 0.75f, 0.45f));
        for (int r = 0; r < 5; ++r) {
          // Diameters run 1.2, 0.972, 0.744, 0.516, 0.288. Each disc lies 5 mm further out along
          // the axis than the one before, so the smaller ones aren't hidden inside the larger.
          const float d = 1.2f * (1.0f - static_cast<float>(r) * 0.19f);
          pen.mesh(engine::Mesh::Cylinder,
                   glm::scale(glm::translate(face, {0, 0.11f + 0.005f * static_cast<float>(r), 0}),
                              {d, 0.01f, d}),
                   rings[r]);
        }
      }
      // The shooting line.
      pen.mesh(engine::Mesh::Plane, glm::scale(at({0, 0.02f, -l / 2 + 1.0f}), {w, 1, 0.1f}), white);
      break;
    }
  }
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::StreetProp, "StreetProp") {
  using namespace ORV;
  t.field("kind", &StreetProp::kind)
      .field("scale", &StreetProp::scale)
      .field("color", &StreetProp::color)
      .field("solid", &StreetProp::solid);
}

ENGINE_COMPONENT(ORV::Street, "Street") {
  using namespace ORV;
  // Zero lies within these ranges, but addTo() draws a length or width below 1 as 1. A pavement of
  // 0 leaves out both slabs and kerbs.
  t.field("length", &Street::length)
      .range(0, 2000)
      .field("width", &Street::width)
      .range(0, 200)
      .field("pavement", &Street::pavement)
      .field("crossings", &Street::crossings)
      .field("color", &Street::color)
      .field("pavementColor", &Street::pavementColor);
}

ENGINE_COMPONENT(ORV::SportsField, "SportsField") {
  using namespace ORV;
  // lanes has no range here; addTo() holds it to 1 to 12 and raises either side of the field to at
  // least 2.
  t.field("kind", &SportsField::kind)
      .field("size", &SportsField::size)
      .range(0, 500)
      .field("lanes", &SportsField::lanes);
}
