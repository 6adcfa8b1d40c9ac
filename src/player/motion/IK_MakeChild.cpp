/*
 * Attaches the object to the player or to a bone of the player's rig, or detaches it. Attaching
 * takes the animator from the game manager, sets the parent and then clears the local position and
 * rotation.
 */
#include "player/motion/IK_MakeChild.h"

#include "player/GameManager.h"

namespace ORV {

void IK_MakeChild::UnchildGameobject() {
  object().setParent(nullptr, true);
}

void IK_MakeChild::_MakeChild(bool state) {
  if (!state) {
    UnchildGameobject();
    return;
  }
  // Fetched on each attach, so the object follows whichever player the game manager holds at that
  // moment.
  playerAnim = GameManager::Instance()->player;
  if (makeChild) object().setParent(&playerAnim->object(), true);
  // Applied last, so the bone wins when both are set.
  if (makeChildOfBone) {
    engine::SceneObject* b = playerAnim->getBoneTransform(bone);
    if (!b) {
      // The name serves only the error message; a value not found in the table shows as "?".
      const char* name = "?";
      for (auto& [value, text] : engine::EnumNames<engine::HumanBone>::values)
        if (value == bone) name = text;
      throw engine::MissingReference(playerAnim->object().path() +
                                     ": the player's rig has no bone " + name);
    }
    object().setParent(b, true);
  }
  // Even with neither flag set this snaps onto the current parent's origin.
  object().setLocalPosition(glm::vec3(0.0f));
  object().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::IK_MakeChild, "IK_MakeChild") {
  using ORV::IK_MakeChild;
  t.state("playerAnim", &IK_MakeChild::playerAnim)
      .field("makeChild", &IK_MakeChild::makeChild)
      .field("makeChildOfBone", &IK_MakeChild::makeChildOfBone)
      .field("bone", &IK_MakeChild::bone);
  t.op("_MakeChild", &IK_MakeChild::_MakeChild);
}
