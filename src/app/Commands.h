#pragma once

#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Play.h"

namespace orv {

// Each returns an exit code.
int runHeadless(const RunOptions& options);
int runWindow(const RunOptions& options, const PlayOptions& play);
int runValidate(const std::vector<std::string>& paths);

}  // namespace orv
