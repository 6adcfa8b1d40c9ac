#pragma once

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace ORV {

// The main menu: raises the background music on every opening and offers
// level selection and the two store pages.
class MainMenuManager : public engine::Component {
 public:
  // The music volume of the menus (gameplay turns it down to 0).
  static constexpr float kMusicVolume = 0.25f;

  void onEnable() override;

  void LoadSelection();
  void RateUs();
  void MoreApps();
};

}  // namespace ORV
