#pragma once

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace ORV {

// The app's first screen: starts the ads and opens the main menu 8 s of real
// time later, whatever the ads do meanwhile.
class Splash : public engine::Component {
 public:
  // Real seconds from the start to the main menu.
  static constexpr double kMenuDelay = 8.0;

  void start() override;

 private:
  void AdsInit();
  void LoadGame();
};

}  // namespace ORV
