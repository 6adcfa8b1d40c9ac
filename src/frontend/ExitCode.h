#pragma once

namespace orv {

// Exit codes of every command.
enum ExitCode : int { kExitOk = 0, kExitBadData = 1, kExitUsage = 2 };

}  // namespace orv
