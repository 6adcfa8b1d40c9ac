#pragma once

#include <glm/glm.hpp>
#include <string_view>
#include <utility>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace engine {

class SceneObject;

enum class HairStyle { Inherit, None, Short, Long, Ponytail, Bun, Curly };
enum class Headwear { Inherit, None, Cap, Helmet, Beanie, Band };
// How much of the torso and arms the top covers.
enum class TopStyle { Inherit, Long, Short, Vest, Bare };
// How much of the legs the bottom covers.
enum class BottomStyle { Inherit, Long, Shorts, Skirt, Briefs };

template <>
struct EnumNames<HairStyle> {
  static constexpr std::pair<HairStyle, const char*> values[] = {
      {HairStyle::Inherit, "inherit"},   {HairStyle::None, "none"},
      {HairStyle::Short, "short"},       {HairStyle::Long, "long"},
      {HairStyle::Ponytail, "ponytail"}, {HairStyle::Bun, "bun"},
      {HairStyle::Curly, "curly"},
  };
};

template <>
struct EnumNames<Headwear> {
  static constexpr std::pair<Headwear, const char*> values[] = {
      {Headwear::Inherit, "inherit"}, {Headwear::None, "none"},     {Headwear::Cap, "cap"},
      {Headwear::Helmet, "helmet"},   {Headwear::Beanie, "beanie"}, {Headwear::Band, "band"},
  };
};

template <>
struct EnumNames<TopStyle> {
  static constexpr std::pair<TopStyle, const char*> values[] = {
      {TopStyle::Inherit, "inherit"}, {TopStyle::Long, "long"}, {TopStyle::Short, "short"},
      {TopStyle::Vest, "vest"},       {TopStyle::Bare, "bare"},
  };
};

template <>
struct EnumNames<BottomStyle> {
  static constexpr std::pair<BottomStyle, const char*> values[] = {
      {BottomStyle::Inherit, "inherit"}, {BottomStyle::Long, "long"},
      {BottomStyle::Shorts, "shorts"},   {BottomStyle::Skirt, "skirt"},
      {BottomStyle::Briefs, "briefs"},
  };
};

// How a character looks: build, skin, hair and clothes. Every field starts
// unset (0 for sizes, a negative colour, "inherit") and then takes its value
// from further up: an appearance on an outfit object below the character
// overrides the character's own, which overrides the defaults drawn from the
// character's name. So an outfit needs to name only the clothes it changes.
class Appearance : public Component {
 public:
  float height = 0.0f;     // metres, feet to crown
  float shoulders = 0.0f;  // width against an average build (1)
  float girth = 0.0f;      // waist and limb thickness against an average build (1)
  glm::vec3 skin{-1.0f};
  glm::vec3 hair{-1.0f};
  glm::vec3 top{-1.0f};
  glm::vec3 bottom{-1.0f};
  glm::vec3 shoes{-1.0f};
  glm::vec3 hat{-1.0f};  // headwear colour; a darker top when unset
  HairStyle hairStyle = HairStyle::Inherit;
  Headwear headwear = Headwear::Inherit;
  TopStyle topStyle = TopStyle::Inherit;
  BottomStyle bottomStyle = BottomStyle::Inherit;
};

// An appearance with every field decided.
struct Look {
  float height = 1.75f;
  float shoulders = 1.0f;
  float girth = 1.0f;
  glm::vec3 skin{0.8f, 0.6f, 0.45f};
  glm::vec3 hair{0.2f, 0.12f, 0.08f};
  glm::vec3 top{0.5f};
  glm::vec3 bottom{0.3f};
  glm::vec3 shoes{0.15f};
  glm::vec3 hat{0.3f};
  HairStyle hairStyle = HairStyle::Short;
  Headwear headwear = Headwear::None;
  TopStyle topStyle = TopStyle::Short;
  BottomStyle bottomStyle = BottomStyle::Long;
};

// The look a name gives a character that says nothing of its own: the same
// name always gives the same look, different names mostly different ones.
Look defaultLook(std::string_view name);

// Lays the fields that `a` sets over `look`; out-of-range values are clamped
// to a plausible person.
void applyAppearance(Look& look, const Appearance& a);

// The look of the character on `character`: its name's defaults, then the
// colour of its active capsule stand-in body (as the top), then the enabled
// appearances on it and on its active objects below, outer before inner.
// Objects below another character's animator belong to that character.
Look resolveLook(const SceneObject& character);

}  // namespace engine
