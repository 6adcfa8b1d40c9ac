#pragma once

#include <string>
#include <vector>

#include "app/Options.h"
#include "frontend/Play.h"

namespace orv {

// Each returns an exit code.
int runHeadless(const RunOptions& options);
int runWindow(const RunOptions& options, const PlayOptions& play);
// `reportUnused` also lists the game's component types that none of the
// files places (and fails when there is one).
// Plays walkthroughs headless and judges the shot at every beat; exits 1 on
// any finding.
int runDirect(const DirectOptions& options);
int runValidate(const std::vector<std::string>& paths, bool reportUnused);
// The component types with their fields, operations and scene events.
int runTypes(bool json);
// A JSON Schema of scene files, for editors.
int runSchema();

}  // namespace orv
