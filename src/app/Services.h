#pragma once

#include <string>

#include "app/Options.h"

namespace engine {
class Engine;
}

namespace orv {

// Chooses the services of a run (ads network, analytics sink, URL opener...)
// and provides them to the engine before the first scene loads. Returns
// false with `error` set when a service's configuration is bad.
bool installServices(engine::Engine& engine, const RunOptions& options, std::string& error);

}  // namespace orv
