#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "editor/BeatReview.h"

namespace orv {

// The editor's review of walkthrough beats over the game's content in
// `scenesDir`, each run headless in an engine of its own beside the game's.
std::shared_ptr<editor::BeatReview> makeBeatReview(const std::filesystem::path& scenesDir,
                                                   uint64_t seed);

}  // namespace orv
