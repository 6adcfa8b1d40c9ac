#pragma once

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/animation/Animator.h"

namespace ORV {

// Snaps this object into the player's hold: onto the player's object, or onto
// one bone of the player's humanoid rig, at the new parent's origin.
class IK_MakeChild : public engine::Component {
 public:
  bool makeChild = false;
  bool makeChildOfBone = false;
  engine::HumanBone bone = engine::HumanBone::RightHand;

  // Attaches (true) or lets go (false).
  void _MakeChild(bool state);

 private:
  friend struct engine::Reflection<IK_MakeChild>;
  void UnchildGameobject();

  engine::Ref<engine::Animator> playerAnim;
};

}  // namespace ORV
