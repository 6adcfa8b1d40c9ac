#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Sequence.h"

namespace ORV {

// The gameplay scene's bootstrap: brings in the player scene, shows the
// loading overlay, then starts the stored level.
class LoadOrvController : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> Enviornment;
  engine::Ref<engine::SceneObject> loading;
  // False silences the menu music (the object tagged "BGM") for gameplay.
  bool Testing = true;

  void LoadingState(bool state);
  void BGM();
  void _LoadScene(std::string str);

  void awake() override;

 private:
  engine::Sequence LoadControllerAsync();
};

}  // namespace ORV
