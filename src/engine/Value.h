#pragma once

#include <string>
#include <variant>

#include "engine/Ref.h"

namespace engine {

// The constant argument of a bound call: none, bool, int, float, text or an
// object reference (a scene object or a component).
enum class ArgKind { None, Bool, Int, Float, Text, Object };

const char* argKindName(ArgKind kind);

using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

ArgKind kindOf(const Value& v);

}  // namespace engine
