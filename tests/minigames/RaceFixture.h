#pragma once

#include <string>

#include "minigames/RacingScript.h"
#include "minigames/SwimmingScript.h"
#include "engine/animation/Animator.h"
#include "support/TestEngine.h"

namespace minigames_tests {

// A race ground: countdown signals, a race camera tween, the tap buttons
// wired to the race, a burst effect, three racers on carts with animators on
// their own "Action" layer, and the race component itself (`type` is
// "RacingScript" or "SwimmingScript"). Swimming adds the countdown camera and
// an "AdjustHeight" tween on the player's character.
std::string raceScene(const std::string& type);

// The state an animator is in or fading into on its "Action" layer.
std::string actionOf(engine::Animator& animator);
std::string actionOf(testing_support::TestEngine& e, const std::string& path);

}  // namespace minigames_tests
