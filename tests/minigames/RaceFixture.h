#pragma once

#include <string>

#include "engine/animation/Animator.h"
#include "minigames/RacingScript.h"
#include "minigames/SwimmingScript.h"
#include "support/TestEngine.h"

namespace minigames_tests {

// A race ground: countdown signals, a race camera tween, the tap buttons
// wired to the race, a burst effect, three racers on carts with animators on
// their own "Action" layer, and the race component itself (`type` is
// "RacingScript" or "SwimmingScript"). Swimming adds the countdown camera and
// an "AdjustHeight" tween on the player's character. `tuning` adds fields of
// the race's own (`"ai1Speed": 1,` and so on, each with its comma).
std::string raceScene(const std::string& type, const std::string& tuning = "");

// The state an animator is in or fading into on its "Action" layer.
std::string actionOf(engine::Animator& animator);
std::string actionOf(testing_support::TestEngine& e, const std::string& path);

}  // namespace minigames_tests
