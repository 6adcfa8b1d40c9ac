#pragma once

#include <imgui.h>

#include <algorithm>
#include <glm/glm.hpp>

// Small conversions every part of the HUD's drawing shares.
namespace orv::frontend {

inline ImU32 rgba(glm::vec4 c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a, 0.0f, 1.0f)));
}

inline ImVec2 iv(glm::vec2 v) {
  return {v.x, v.y};
}

}  // namespace orv::frontend
