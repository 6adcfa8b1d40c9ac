#pragma once

#include <glm/glm.hpp>
#include <string>

#include "frontend/Gl.h"

namespace orv::frontend {

// The world drawn at fewer pixels than the screen has: the scene renderer
// draws into the bottom left corner of the frame, and this stretches that
// corner over the whole frame before the HUD is drawn on top at the full
// resolution, sharp.
class ScaledWorld {
 public:
  bool init(const Gl& gl, std::string& error);
  void shutdown();
  // The pixels to draw the world at, for a frame of `pixels` at `scale`.
  static glm::ivec2 worldPixels(glm::ivec2 pixels, float scale);
  // Stretches the corner of `world` pixels over the frame of `pixels`.
  void stretch(glm::ivec2 world, glm::ivec2 pixels);

 private:
  const Gl* gl_ = nullptr;
  GLuint program_ = 0, texture_ = 0, vao_ = 0;
  GLint uTexture_ = -1, uCover_ = -1;
  glm::ivec2 size_{0};
};

}  // namespace orv::frontend
