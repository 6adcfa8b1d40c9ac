/*
 * Turns a character's name and the components on and below it into one complete Look.
 * resolveLook() starts from defaultLook(), which spends a hash of the name on sizes, colours and
 * styles, then walks the object tree, taking the top's colour from capsule shapes and gathering
 * appearances. applyAppearance() lays those over the look in the order gathered, so a later one
 * wins wherever it sets a field.
 */
#include "engine/render/Appearance.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "engine/SceneObject.h"
#include "engine/render/Body.h"
#include "engine/render/Shape.h"

namespace engine {

namespace {

// FNV-1a, then a finaliser so that nearby names spread over all the bits.
uint64_t hashName(std::string_view name) {
  uint64_t h = 1469598103934665603ull;
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// Takes `count` choices out of the hash, a few bits at a time.
struct Draw {
  uint64_t bits;
  // Treats the hash as a mixed-radix number: with bits at 100 and a count of 6 it returns 4 and
  // leaves 16 for the next call. The draws in defaultLook() use about 38 of the 64 bits, so the
  // last ones still vary.
  unsigned pick(unsigned count) {
    const unsigned v = static_cast<unsigned>(bits % count);
    bits /= count;
    return v;
  }
  float range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(pick(64)) / 63.0f; }
};

constexpr glm::vec3 kSkins[] = {{0.96f, 0.80f, 0.69f}, {0.91f, 0.71f, 0.56f},
                                {0.80f, 0.58f, 0.42f}, {0.66f, 0.45f, 0.30f},
                                {0.47f, 0.31f, 0.20f}, {0.33f, 0.21f, 0.14f}};
constexpr glm::vec3 kHair[] = {{0.08f, 0.06f, 0.05f}, {0.23f, 0.14f, 0.08f}, {0.42f, 0.26f, 0.13f},
                               {0.62f, 0.28f, 0.12f}, {0.86f, 0.72f, 0.42f}, {0.70f, 0.70f, 0.68f}};
constexpr glm::vec3 kTops[] = {{0.85f, 0.25f, 0.22f}, {0.22f, 0.45f, 0.80f}, {0.95f, 0.75f, 0.20f},
                               {0.30f, 0.65f, 0.40f}, {0.60f, 0.35f, 0.70f}, {0.95f, 0.55f, 0.20f},
                               {0.92f, 0.92f, 0.90f}, {0.20f, 0.70f, 0.72f}, {0.90f, 0.45f, 0.60f},
                               {0.35f, 0.35f, 0.38f}};
constexpr glm::vec3 kBottoms[] = {{0.18f, 0.22f, 0.38f}, {0.25f, 0.25f, 0.27f},
                                  {0.45f, 0.36f, 0.25f}, {0.12f, 0.12f, 0.13f},
                                  {0.55f, 0.55f, 0.50f}, {0.30f, 0.38f, 0.25f}};
constexpr glm::vec3 kShoes[] = {
    {0.10f, 0.10f, 0.10f}, {0.92f, 0.92f, 0.92f}, {0.35f, 0.22f, 0.12f}, {0.75f, 0.20f, 0.18f}};
// Repeated entries act as weights: Short fills two of the seven places, so it comes up about twice
// as often as each other style.
constexpr HairStyle kHairStyles[] = {HairStyle::Short,    HairStyle::Short, HairStyle::Long,
                                     HairStyle::Ponytail, HairStyle::Bun,   HairStyle::Curly,
                                     HairStyle::None};
constexpr TopStyle kTopStyles[] = {TopStyle::Short, TopStyle::Short, TopStyle::Long,
                                   TopStyle::Vest};
constexpr BottomStyle kBottomStyles[] = {BottomStyle::Long, BottomStyle::Long, BottomStyle::Shorts,
                                         BottomStyle::Skirt};

template <class T, size_t N>
const T& pickFrom(Draw& d, const T (&values)[N]) {
  return values[d.pick(N)];
}

// One negative channel marks the whole colour as unset, while black (0, 0, 0) counts as a choice.
bool set(glm::vec3 c) {
  return c.r >= 0.0f && c.g >= 0.0f && c.b >= 0.0f;
}

void layColour(glm::vec3& out, glm::vec3 c) {
  if (set(c)) out = glm::clamp(c, glm::vec3(0.0f), glm::vec3(1.0f));
}

}  // namespace

Look defaultLook(std::string_view name) {
  // The order of draws is part of the result: adding or moving one, or resizing a palette, changes
  // the later picks for existing names.
  Draw d{hashName(name)};
  Look l;
  l.height = d.range(1.62f, 1.90f);
  l.shoulders = d.range(0.90f, 1.14f);
  l.girth = d.range(0.90f, 1.20f);
  l.skin = pickFrom(d, kSkins);
  l.hair = pickFrom(d, kHair);
  l.top = pickFrom(d, kTops);
  l.bottom = pickFrom(d, kBottoms);
  l.shoes = pickFrom(d, kShoes);
  l.hairStyle = pickFrom(d, kHairStyles);
  l.topStyle = pickFrom(d, kTopStyles);
  l.bottomStyle = pickFrom(d, kBottomStyles);
  l.hat = l.top * 0.6f;
  return l;
}

void applyAppearance(Look& look, const Appearance& a) {
  // Zero or less means unset. Anything above is clamped, so 3.0 becomes 2.5 and 0.3 becomes 0.6.
  if (a.height > 0.0f) look.height = std::clamp(a.height, 0.6f, 2.5f);
  if (a.shoulders > 0.0f) look.shoulders = std::clamp(a.shoulders, 0.6f, 1.6f);
  if (a.girth > 0.0f) look.girth = std::clamp(a.girth, 0.6f, 2.0f);
  layColour(look.skin, a.skin);
  layColour(look.hair, a.hair);
  // Comes before the hat's own colour is laid, so a hat set in the same appearance replaces the
  // shade derived here.
  if (set(a.top)) {
    layColour(look.top, a.top);
    // A hat that was only the old top's shade follows the new top.
    look.hat = look.top * 0.6f;
  }
  layColour(look.bottom, a.bottom);
  layColour(look.shoes, a.shoes);
  layColour(look.hat, a.hat);
  if (a.hairStyle != HairStyle::Inherit) look.hairStyle = a.hairStyle;
  if (a.headwear != Headwear::Inherit) look.headwear = a.headwear;
  if (a.topStyle != TopStyle::Inherit) look.topStyle = a.topStyle;
  if (a.bottomStyle != BottomStyle::Inherit) look.bottomStyle = a.bottomStyle;
}

Look resolveLook(const SceneObject& character) {
  Look look = defaultLook(character.name());
  // Gathered during the walk and applied after it, so a capsule deep in the tree cannot overwrite
  // a top colour set by an appearance higher up.
  std::vector<const Appearance*> layers;
  std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
    // The character itself is exempt, so its look can be resolved while it is switched off. Below
    // it, an inactive object cuts off its whole subtree, which is why activeSelf() is enough.
    if (&o != &character && !o.activeSelf()) return;
    if (!bodyPartOf(o, character)) return;
    for (auto* s : o.getComponents<Shape>())
      if (s->enabled() && s->shape == ShapeKind::Capsule) {
        look.top = glm::clamp(glm::vec3(s->color), glm::vec3(0.0f), glm::vec3(1.0f));
        look.hat = look.top * 0.6f;
      }
    for (auto* a : o.getComponents<Appearance>())
      if (a->enabled()) layers.push_back(a);
    for (auto& child : o.children())
      if (!child->destroying()) walk(*child);
  };
  walk(character);
  for (const Appearance* a : layers) applyAppearance(look, *a);
  return look;
}

}  // namespace engine

ENGINE_COMPONENT(engine::Appearance, "Appearance") {
  using engine::Appearance;
  // No limits are given here; sizes and colours are clamped only when applyAppearance() lays them
  // over a look.
  t.field("height", &Appearance::height)
      .field("shoulders", &Appearance::shoulders)
      .field("girth", &Appearance::girth)
      .field("skin", &Appearance::skin)
      .field("hair", &Appearance::hair)
      .field("top", &Appearance::top)
      .field("bottom", &Appearance::bottom)
      .field("shoes", &Appearance::shoes)
      .field("hat", &Appearance::hat)
      .field("hairStyle", &Appearance::hairStyle)
      .field("headwear", &Appearance::headwear)
      .field("topStyle", &Appearance::topStyle)
      .field("bottomStyle", &Appearance::bottomStyle);
}
