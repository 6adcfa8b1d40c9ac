/*
 * Runs the group photo's turns. A pose button's press goes through ChangePose, which looks the key
 * up in kFamilies, builds a state name from the shared number and sends it to that character.
 * ConfirmPose then moves poseCount on, which selects the next pose button and hint, until the last
 * turn swaps the confirm button for the photo button.
 */
#include "minigames/ChangePoseTask.h"

#include <string_view>

#include "flow/InstanceManager.h"
#include "player/GameManager.h"

namespace ORV {

namespace {

enum class Poser { Player, Mira, Corin, Dorian };

struct PoseFamily {
  std::string_view key;
  Poser who;
  const char* states;  // followed by the pose number
};

// The first row also answers every key not listed.
constexpr PoseFamily kFamilies[] = {
    {"petra", Poser::Player, "F_Pose"},
    {"mira", Poser::Mira, "F_PoseSit"},
    {"corin", Poser::Corin, "M_PoseSit"},
    {"dorian", Poser::Dorian, "M_Pose"},
};

// Keys match exactly, case included; an unknown or empty key falls back to row 0, the player.
const PoseFamily& familyOf(std::string_view key) {
  for (const auto& f : kFamilies)
    if (f.key == key) return f;
  return kFamilies[0];
}

struct Hint {
  int32_t turn;
  const char* text;
};

constexpr Hint kHints[] = {
    {1, "Great! Now set the pose of Mira."},
    {2, "Good Job! Now set the pose of Corin."},
    {3, "Now finally! Now set the pose of Dorian."},
};

}  // namespace

// Checks the index first, so a list that is too short gives an error naming both sizes instead of
// an out-of-range read.
engine::SceneObject& ChangePoseTask::poseButtons(size_t i) const {
  if (i >= PoseButtons.size())
    throw engine::MissingReference("PoseButtons has " + std::to_string(PoseButtons.size()) +
                                   " entries; the task needs " + std::to_string(kCharacters));
  return PoseButtons[i].require();
}

void ChangePoseTask::ChangePose(std::string str) {
  // Wraps on the press after the last pose: ten presses leave num at 10, and the eleventh plays
  // pose 0 again. The number is shared, so "petra" at 3 plays "F_Pose3" and "mira" next plays
  // "F_PoseSit4".
  if (num == kPoseStates) num = 0;
  const PoseFamily& family = familyOf(str);
  const std::string state = family.states + std::to_string(num);
  switch (family.who) {
    case Poser::Player:
      SetAction(state);
      break;
    case Poser::Mira:
      mira->SetAction(state);
      break;
    case Poser::Corin:
      corin->SetAction(state);
      break;
    case Poser::Dorian:
      dorian->SetAction(state);
      break;
  }
  // Advances only after the action was set, so a throw above leaves the number unused.
  ++num;
  confirmPoseBtn->setActive(true);
}

void ChangePoseTask::ConfirmPose() {
  ++poseCount;
  // Hides the whole list rather than just the previous entry, so only the new turn's button shows
  // afterwards.
  for (size_t i = 0; i < PoseButtons.size(); ++i) poseButtons(i).setActive(false);
  if (poseCount >= kCharacters) {
    TakePhoto();
    return;
  }
  // The first confirmation makes poseCount 1, showing entry 1 and Mira's hint; the fourth makes it
  // 4 and has already returned.
  poseButtons(static_cast<size_t>(poseCount)).setActive(true);
  DropHints(poseCount);
}

void ChangePoseTask::SetAction(const std::string& str) {
  ORV::GameManager* gm = ORV::GameManager::Instance();
  engine::SceneObject& playerObject = gm->player->object();
  ActionTrigger* action = playerObject.getComponent<ActionTrigger>();
  if (!action)
    throw engine::MissingReference(playerObject.path() + " (the player) has no ActionTrigger");
  action->SetAction(str);
}

void ChangePoseTask::DropHints(int32_t i) {
  for (const auto& h : kHints)
    if (h.turn == i) ORV::InstanceManager::Instance()->GiveHint(h.text);
}

void ChangePoseTask::TakePhoto() {
  confirmPoseBtn->setActive(false);
  takePhotoBtn->setActive(true);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::ChangePoseTask, "ChangePoseTask") {
  using namespace ORV;
  using engine::Need;
  t.state("num", &ChangePoseTask::num)
      .state("poseCount", &ChangePoseTask::poseCount)
      .field("PoseButtons", &ChangePoseTask::PoseButtons)
      .field("confirmPoseBtn", &ChangePoseTask::confirmPoseBtn, Need::Required)
      .field("takePhotoBtn", &ChangePoseTask::takePhotoBtn, Need::Required)
      .field("mira", &ChangePoseTask::mira, Need::Required)
      .field("corin", &ChangePoseTask::corin, Need::Required)
      .field("dorian", &ChangePoseTask::dorian, Need::Required);
  t.op("ChangePose", &ChangePoseTask::ChangePose).op("ConfirmPose", &ChangePoseTask::ConfirmPose);
}
