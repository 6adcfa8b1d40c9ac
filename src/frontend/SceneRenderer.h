#pragma once

#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "engine/render/DrawPlan.h"
#include "engine/render/SceneDraw.h"
#include "frontend/Gl.h"

namespace engine {
class Camera;
}  // namespace engine

namespace orv::frontend {

// Draws a gathered frame from a camera: the sky's gradient with its sun,
// then the frame's items lit by the sun (with a shadow map) and the sky,
// fading into the horizon's colour with distance. Translucent items go
// last, far to near. The items are drawn as the frame's draw plan says:
// one instanced draw call a batch.
class SceneRenderer {
 public:
  bool init(const Gl& gl, std::string& error);
  void shutdown();

  // Draws into the current framebuffer of `pixels`. Without a camera, only
  // the sky's horizon colour.
  void draw(const engine::SceneFrame& frame, const engine::Camera* camera, glm::ivec2 pixels);

  // What the last draw did.
  struct Stats {
    size_t items = 0;        // in the colour pass
    size_t shadowItems = 0;  // in the shadow pass
  };
  const Stats& stats() const { return stats_; }
  // The batches the last draw issued (empty without a camera).
  const engine::DrawPlan& plan() const { return plan_; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
  };
  GpuMesh upload(const engine::MeshData& mesh);
  // A unit solid's, or one made in code by its key (uploaded when first drawn).
  const GpuMesh& meshOf(const engine::MeshData& mesh);
  // Points the bound mesh's instance attributes at the frame's instances
  // from `first` on.
  void pointInstances(size_t first);
  void fillInstances(const engine::SceneFrame& frame);
  void drawBatch(const engine::DrawBatch& batch, size_t first);
  void drawShadows(const glm::mat4& lightViewProj);
  void drawSky(const engine::LightSettings& light, const glm::mat4& viewProj, glm::vec3 eye);

  const Gl* gl_ = nullptr;
  GLuint program_ = 0, shadowProgram_ = 0, skyProgram_ = 0;
  GLuint shadowFbo_ = 0, shadowTexture_ = 0, emptyVao_ = 0;
  bool shadows_ = false;
  struct {
    GLint viewProj = -1, eye = -1, fog = -1, horizon = -1, sun = -1, sunColor = -1, ambient = -1,
          ground = -1, light = -1, shadow = -1, shadowStrength = -1, texel = -1;
  } u_;
  GLint uShadowLight_ = -1;
  GLuint instances_ = 0;  // the frame's instance attributes
  std::vector<float> instanceData_;
  engine::DrawPlan plan_;
  struct {
    GLint invViewProj = -1, eye = -1, top = -1, horizon = -1, ground = -1, sun = -1, sunColor = -1,
          sunSize = -1, stars = -1;
  } sky_;
  GpuMesh builtin_[6];
  std::map<std::string, GpuMesh> custom_;
  Stats stats_;
};

}  // namespace orv::frontend
