/*
 * Checks how a character's look is built up and when its figure is drawn. A look starts from
 * values derived from the name, then takes what the character's own appearance sets, then what the
 * active outfits below it set. The scene tests load one shared character, switch objects and
 * components on or off, and ask again at once, so the answers must come from the current state of
 * the scene. Props in the hand and characters further down must not leak into that answer.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "engine/render/Appearance.h"
#include "engine/render/Body.h"
#include "engine/render/Shape.h"
#include "support/TestEngine.h"

using engine::Look;
using testing_support::TestEngine;

namespace {

// A player-like character: its own appearance (build, skin), a capsule
// stand-in, outfits below a body object, a prop under a hand bone, and a
// pet with an animator of its own riding along.
const char* kCharacter = R"({"objects": [
  {"name": "Sam", "components": [
    {"type": "Animator", "bones": [{"bone": "RightHand", "transform": "Sam/Hand"}]},
    {"type": "Appearance", "height": 1.7, "skin": [0.5, 0.3, 0.2], "top": [0.1, 0.1, 0.1]}],
   "children": [
    {"name": "Body", "children": [
      {"name": "Uniform", "components": [
        {"type": "Shape", "shape": "capsule", "color": [0.2, 0.3, 0.8, 1]},
        {"type": "Appearance", "top": [0.2, 0.3, 0.8], "headwear": "cap"}]},
      {"name": "Swim", "active": false, "components": [
        {"type": "Appearance", "topStyle": "bare", "bottomStyle": "briefs", "bottom": [0, 0.5, 1]}]}]},
    {"name": "Hand", "children": [
      {"name": "Ball", "components": [{"type": "Shape", "shape": "capsule"},
                                      {"type": "Appearance", "top": [1, 0, 0]}]}]},
    {"name": "Pet", "components": [{"type": "Animator"},
                                   {"type": "Shape", "shape": "capsule"},
                                   {"type": "Appearance", "top": [0, 1, 0]}]}]},
  {"name": "Stranger", "components": [{"type": "Animator"}]},
  {"name": "Flag", "components": [{"type": "Animator"}], "children": [
    {"name": "Cloth", "components": [{"type": "Shape", "size": [1, 0.6, 0.02]}]}]},
  {"name": "Mime", "components": [{"type": "Animator"}, {"type": "Appearance"}], "children": [
    {"name": "Hat", "components": [{"type": "Shape", "shape": "sphere"}]}]}
]})";

// Compares by distance, so small rounding errors pass, and prints the colour it got when the check
// fails.
void expectColour(glm::vec3 got, glm::vec3 want) {
  EXPECT_LT(glm::distance(got, want), 1e-4f) << got.r << "," << got.g << "," << got.b;
}

TEST(Appearance, NamesGiveSteadyLooksThatTellPeopleApart) {
  const char* names[] = {"Officer Reyes", "Dorian",  "Coach Mara", "Nino",   "Lena",
                         "Bruno",         "Runner1", "Runner2",    "Player", "Guest"};
  std::set<std::tuple<float, float, float, float, float>> distinct;
  for (const char* n : names) {
    // Asks twice for the same name: the look has to depend on the name alone, or people would
    // change between calls.
    const Look a = engine::defaultLook(n), b = engine::defaultLook(n);
    EXPECT_EQ(a.height, b.height) << n;
    EXPECT_EQ(a.top, b.top) << n;
    EXPECT_GE(a.height, 1.6f);
    EXPECT_LE(a.height, 1.9f);
    // Red and green of the top are folded into one number with different weights, so swapping them
    // still counts as a difference: (0.2, 0.4) gives 1.0 and (0.4, 0.2) gives 0.8.
    distinct.insert({a.height, a.top.r + 2 * a.top.g, a.skin.r, a.hair.r, a.bottom.g});
  }
  // The set drops equal entries, so two names that share all five values would leave it smaller
  // than the list.
  EXPECT_EQ(distinct.size(), std::size(names)) << "every name looks different from the others";
}

TEST(Appearance, OutfitsOverrideTheClothesTheyNameAndNothingElse) {
  TestEngine e;
  e.load(kCharacter);
  auto& sam = e.find("Sam");
  // The baseline: whatever no active appearance sets must come out equal to this.
  const Look name = engine::defaultLook("Sam");

  Look look = engine::resolveLook(sam);
  EXPECT_FLOAT_EQ(look.height, 1.7f);
  expectColour(look.skin, {0.5f, 0.3f, 0.2f});
  expectColour(look.top, {0.2f, 0.3f, 0.8f});  // the uniform over the character's own
  EXPECT_EQ(look.headwear, engine::Headwear::Cap);
  expectColour(look.hair, name.hair);  // nobody set it
  EXPECT_EQ(look.topStyle, name.topStyle);

  // Changes the outfit by switching objects, not components. The uniform's cap and blue top must
  // go with it, since Swim names neither a top colour nor headwear.
  e.find("Sam/Body/Uniform").setActive(false);
  e.find("Sam/Body/Swim").setActive(true);
  look = engine::resolveLook(sam);
  EXPECT_EQ(look.topStyle, engine::TopStyle::Bare);
  EXPECT_EQ(look.bottomStyle, engine::BottomStyle::Briefs);
  expectColour(look.bottom, {0, 0.5f, 1});
  expectColour(look.top, {0.1f, 0.1f, 0.1f});  // back to the character's own; no cap
  expectColour(look.skin, {0.5f, 0.3f, 0.2f});
  EXPECT_EQ(look.headwear, name.headwear);

  // Without appearances a capsule stand-in's colour still dresses the figure.
  for (auto* a : {sam.getComponent<engine::Appearance>(),
                  e.find("Sam/Body/Uniform").getComponent<engine::Appearance>()})
    a->setEnabled(false);
  // Swim's appearance is still enabled, so it has to be switched off with its object or it would
  // go on dressing the figure.
  e.find("Sam/Body/Swim").setActive(false);
  e.find("Sam/Body/Uniform").setActive(true);
  // With both appearances off, the blue can only come from the uniform's capsule, and the height
  // falls back from Sam's 1.7 to the one derived from the name.
  look = engine::resolveLook(sam);
  expectColour(look.top, {0.2f, 0.3f, 0.8f});
  EXPECT_EQ(look.height, name.height);
}

TEST(Appearance, OutOfRangeValuesAreClampedToAPerson) {
  engine::Appearance a;
  a.height = 40.0f;
  a.girth = 0.01f;
  a.skin = {2.0f, 0.5f, 0.5f};
  Look look;
  // The limits apply on the way into the look, and the component keeps its raw values. A red of 2
  // becomes 1, while the channels already in range stay as they are.
  engine::applyAppearance(look, a);
  EXPECT_LE(look.height, 2.5f);
  EXPECT_GE(look.girth, 0.6f);
  expectColour(look.skin, {1.0f, 0.5f, 0.5f});
}

TEST(Body, StandInsAndVisibilityFollowTheCharactersOwnBody) {
  TestEngine e;
  e.load(kCharacter);
  auto& sam = e.find("Sam");
  // The path must lead to an object with a Shape, as the result is dereferenced unchecked. A null
  // owner means that the shape stands in for nobody.
  auto standIn = [&](const std::string& path) {
    return engine::standInOwner(*e.find(path).getComponent<engine::Shape>());
  };
  EXPECT_EQ(standIn("Sam/Body/Uniform"), &sam);
  EXPECT_EQ(standIn("Sam/Hand/Ball"), nullptr) << "a prop in the hand is drawn as itself";
  EXPECT_EQ(standIn("Sam/Pet"), &e.find("Sam/Pet")) << "a character below owns its own body";

  // A ball in the hand or a pet does not keep a hidden body on screen.
  EXPECT_TRUE(engine::figureShown(sam));
  // Switching off Body takes both outfits away, while Ball and Pet stay active with shapes and
  // appearances of their own; neither may count for Sam.
  e.find("Sam/Body").setActive(false);
  EXPECT_FALSE(engine::figureShown(sam));
  e.find("Sam/Body").setActive(true);
  e.find("Sam/Body/Uniform").getComponent<engine::Shape>()->setEnabled(false);
  EXPECT_TRUE(engine::figureShown(sam)) << "the uniform's appearance still shows it";
  e.find("Sam/Body/Uniform").setActive(false);
  EXPECT_FALSE(engine::figureShown(sam));
  EXPECT_TRUE(engine::figureShown(e.find("Stranger"))) << "nothing authored: always shown";
  // Flag has an animator but just a box below it, with neither an appearance nor a capsule. Mime
  // also has only a plain shape below, and its appearance tips the answer the other way.
  EXPECT_FALSE(engine::figureShown(e.find("Flag"))) << "an animated thing of other shapes";
  EXPECT_TRUE(engine::figureShown(e.find("Mime"))) << "an appearance makes it a person";
}

}  // namespace
