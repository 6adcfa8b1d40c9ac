#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "frontend/Gl.h"

namespace engine {
class Engine;
class Camera;
}  // namespace engine

namespace orv::frontend {

// A text to draw in the world: character names and states, world texts.
struct WorldLabel {
  glm::vec3 position{0.0f};
  std::string text;  // may carry rich-text tags
  glm::vec4 color{1.0f};
  float worldHeight = 0.0f;  // world units per line; 0: a fixed small size
  bool above = false;        // sits on top of `position` rather than centred on it
};

// Draws the live scene's shapes from the main camera, simply lit: one
// shader, per-vertex normals, a sun and a sky light, fog toward the far clip
// plane. Characters (objects with an animator and no shape of their own)
// stand as capsules.
class SceneRenderer {
 public:
  bool init(const Gl& gl, std::string& error);
  void shutdown();

  // Draws into the current framebuffer of `pixels`; returns the labels to
  // draw over it. Without a camera, only the sky.
  std::vector<WorldLabel> draw(const engine::Engine& engine, const engine::Camera* camera,
                               glm::ivec2 pixels);

 private:
  struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
  };
  Mesh upload(const std::vector<float>& vertices, const std::vector<unsigned>& indices);
  void drawMesh(const Mesh& mesh, const glm::mat4& model, glm::vec4 color);

  const Gl* gl_ = nullptr;
  GLuint program_ = 0;
  GLint uViewProj_ = -1, uModel_ = -1, uNormal_ = -1, uColor_ = -1, uEye_ = -1, uFog_ = -1,
        uSky_ = -1;
  Mesh box_, sphere_, cylinder_, plane_;
  glm::mat4 viewProj_{1.0f};
};

}  // namespace orv::frontend
