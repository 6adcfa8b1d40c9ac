/*
 * Copies the low-resolution corner of the frame into a texture and draws that texture back over
 * the whole frame with one triangle. A frame asks worldPixels() for the size, draws the world at
 * it, then calls stretch(). The GL table pointer doubles as the mark that init() succeeded:
 * without it stretch() and shutdown() return at once.
 */
#include "frontend/ScaledWorld.h"

#include <algorithm>
#include <cmath>

namespace orv::frontend {

namespace {

// One triangle over the whole frame, from the vertex number alone.
const char* kVertex = R"(
out vec2 vUv;
uniform vec2 uCover;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = corner * uCover;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUv;
out vec4 outColor;
uniform sampler2D uTexture;
void main() { outColor = vec4(texture(uTexture, vUv).rgb, 1.0); }
)";

}  // namespace

// The table is kept by pointer, so it must outlive this object or its shutdown().
bool ScaledWorld::init(const Gl& gl, std::string& error) {
  program_ = buildProgram(gl, kVertex, kFragment, {}, error);
  if (!program_) return false;
  gl_ = &gl;
  uTexture_ = gl.GetUniformLocation(program_, "uTexture");
  uCover_ = gl.GetUniformLocation(program_, "uCover");
  gl.GenVertexArrays(1, &vao_);
  gl.GenTextures(1, &texture_);
  return true;
}

void ScaledWorld::shutdown() {
  if (!gl_) return;
  if (texture_) gl_->DeleteTextures(1, &texture_);
  if (vao_) gl_->DeleteVertexArrays(1, &vao_);
  if (program_) gl_->DeleteProgram(program_);
  texture_ = vao_ = program_ = 0;
  // A later init() makes a texture without storage, so the remembered size must return to 0 for
  // stretch() to allocate it.
  size_ = glm::ivec2(0);
  gl_ = nullptr;
}

glm::ivec2 ScaledWorld::worldPixels(glm::ivec2 pixels, float scale) {
  // A scale that is not finite counts as 1. A frame of 1280 x 720 at 0.5 gives 640 x 360, and
  // neither side falls below 1.
  const float s = std::clamp(std::isfinite(scale) ? scale : 1.0f, 0.05f, 1.0f);
  return {std::max(1, static_cast<int>(std::lround(static_cast<float>(pixels.x) * s))),
          std::max(1, static_cast<int>(std::lround(static_cast<float>(pixels.y) * s)))};
}

void ScaledWorld::stretch(glm::ivec2 world, glm::ivec2 pixels) {
  if (!gl_) return;
  const Gl& gl = *gl_;
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, texture_);
  // The texture only grows: a smaller world is a corner of it.
  if (world.x > size_.x || world.y > size_.y) {
    // Axes grow separately: 800 x 600 followed by 600 x 700 gives 800 x 700.
    size_ = glm::max(size_, world);
    // RGB: a copy may not add components that the frame lacks.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, size_.x, size_.y, 0, GL_RGB, GL_UNSIGNED_BYTE,
                  nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // The copy must precede the draw, which overwrites the corner it reads.
  gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, world.x, world.y);
  gl.Viewport(0, 0, pixels.x, pixels.y);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_BLEND);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_SCISSOR_TEST);
  gl.UseProgram(program_);
  gl.Uniform1i(uTexture_, 0);
  // Half a texel in, so the stretch samples nothing past the world's edge.
  const glm::vec2 cover = (glm::vec2(world) - 0.5f) / glm::vec2(size_);
  // A world 640 wide in a texture 1280 wide gives 639.5 / 1280, about 0.4996, at the right edge of
  // the screen.
  gl.Uniform2fv(uCover_, 1, &cover.x);
  gl.BindVertexArray(vao_);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  gl.BindVertexArray(0);
}

}  // namespace orv::frontend
