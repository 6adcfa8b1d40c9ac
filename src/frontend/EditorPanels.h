#pragma once

#include <imgui.h>

#include <cctype>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "frontend/HudDraw.h"

namespace orv::frontend {

// A search box's match: `search` anywhere in `name`, whatever the case.
inline bool contains(const std::string& name, const char* search) {
  std::string a = name, b = search;
  for (auto* s : {&a, &b})
    for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return a.find(b) != std::string::npos;
}

// Where the editor's panels stood when last drawn, in window pixels. A press
// is the panels' or the world's by where it lands: the UI's own hover is a
// frame old, and a finger or a click without motion before it has none.
class EditorPanels {
 public:
  void clear() { rects_.clear(); }
  // The panel being drawn; after its Begin, which places it for the frame.
  void noteCurrent() {
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    rects_.push_back({{at.x, at.y}, {at.x + size.x, at.y + size.y}});
  }
  // True when `pixel` is on a panel, or a popup (a list opened from one) is
  // up: a press anywhere then is the popup's, to close it.
  bool take(glm::vec2 pixel) const {
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
      return true;
    for (const Rect& r : rects_)
      if (pixel.x >= r.lo.x && pixel.y >= r.lo.y && pixel.x < r.hi.x && pixel.y < r.hi.y)
        return true;
    return false;
  }

 private:
  struct Rect {
    glm::vec2 lo, hi;
  };
  std::vector<Rect> rects_;
};

}  // namespace orv::frontend
