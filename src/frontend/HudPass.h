#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/render/DrawPlan.h"
#include "frontend/Gl.h"

struct ImDrawData;
struct ImDrawList;
struct ImGuiIO;

namespace orv::frontend {

// The GL side of the HUD: the font atlas as a texture, one program, and the
// buffers the draw lists stream through each frame.
class HudPass {
 public:
  // Uploads `io`'s font atlas (its faces already added) and builds the
  // program; false with `error` set when the program does not build.
  bool init(const Gl& gl, ImGuiIO& io, std::string& error);
  void shutdown();

  // Draws the lists over the window's `pixels`; the counts of what it issued.
  // Counts what `counted` draws when given (the game's HUD, not the tools'
  // windows over it), else everything.
  engine::PassCount render(ImDrawData& data, glm::ivec2 pixels,
                           const ImDrawList* counted = nullptr) const;

 private:
  const Gl* gl_ = nullptr;
  GLuint program_ = 0, fontTexture_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLint uProj_ = -1, uTexture_ = -1;
};

}  // namespace orv::frontend
