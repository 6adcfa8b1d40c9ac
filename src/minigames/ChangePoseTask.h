#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "player/ActionTrigger.h"

namespace ORV {

// The group photo: four characters in turn (the player, Mira, Corin, Dorian)
// take poses from one shared numbered series, each confirmation moves on to
// the next with a hint, and the fourth brings up the take-photo button.
class ChangePoseTask : public engine::Component {
 public:
  static constexpr int32_t kPoseStates = 10;  // "F_Pose0" to "F_Pose9" and so on
  static constexpr int32_t kCharacters = 4;

  std::vector<engine::Ref<engine::SceneObject>> PoseButtons;
  engine::Ref<engine::SceneObject> confirmPoseBtn;
  engine::Ref<engine::SceneObject> takePhotoBtn;
  engine::Ref<ActionTriggerAI> mira;
  engine::Ref<ActionTriggerAI> corin;
  engine::Ref<ActionTriggerAI> dorian;

  // A pose button's press; `str` is a character key ("petra", "mira",
  // "corin", "dorian"; anything else poses the player).
  void ChangePose(std::string str);
  void ConfirmPose();

  int32_t nextPose() const { return num; }
  int32_t turn() const { return poseCount; }

 private:
  friend struct engine::Reflection<ChangePoseTask>;
  void SetAction(const std::string& str);
  void DropHints(int32_t i);
  void TakePhoto();
  engine::SceneObject& poseButtons(size_t i) const;

  int32_t num = 0;
  int32_t poseCount = 0;
};

}  // namespace ORV
