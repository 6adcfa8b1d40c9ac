#include "engine/render/DrawPlan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/camera/Camera.h"
#include "engine/render/Meshes.h"

namespace engine {

namespace {

// Culling keeps what reaches this far (world units) past a side of the
// view, so rounding never drops a sliver the rasteriser would have drawn.
constexpr float kCullSlack = 0.05f;

// The six sides of a view's clip box, as planes facing in (normalised).
struct Frustum {
  std::array<glm::vec4, 6> planes;

  explicit Frustum(const glm::mat4& m) {
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (glm::vec4& p : planes) {
      const float n = glm::length(glm::vec3(p));
      if (n > 0.0f) p /= n;
    }
  }

  // Whether any of the box may be inside.
  bool meets(const ItemBounds& b) const {
    for (const glm::vec4& p : planes) {
      const glm::vec3 far{p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y,
                          p.z >= 0 ? b.max.z : b.min.z};
      if (glm::dot(glm::vec3(p), far) + p.w < -kCullSlack) return false;
    }
    return true;
  }
};

// Two meshes of one key are the same triangles.
bool sameMesh(const MeshData& a, const MeshData& b) {
  return &a == &b || a.key == b.key;
}

// Batches by mesh, each in the order its first item comes.
class ByMesh {
 public:
  explicit ByMesh(std::vector<DrawBatch>& out) : out_(out) {}
  void add(const MeshData& mesh, uint32_t index) {
    auto [it, fresh] = slots_.try_emplace(mesh.key, out_.size());
    if (fresh) out_.push_back({&mesh, {}});
    out_[it->second].items.push_back(index);
  }

 private:
  std::vector<DrawBatch>& out_;
  std::unordered_map<std::string_view, size_t> slots_;
};

size_t triangles(const std::vector<DrawBatch>& batches) {
  size_t n = 0;
  for (const DrawBatch& b : batches) n += b.mesh->indices.size() / 3 * b.items.size();
  return n;
}

}  // namespace

FrameView frameView(const Camera& camera, const LightSettings& light, float aspect,
                    bool shadowMap) {
  FrameView v;
  const float nearPlane = std::max(camera.nearClipPlane, 0.01f);
  const float farPlane = std::max(camera.farClipPlane, nearPlane + 0.1f);
  const float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
  v.viewProj =
      glm::perspective(glm::radians(fov), aspect > 0 ? aspect : 1.0f, nearPlane, farPlane) *
      camera.viewMatrix();
  v.eye = camera.position();
  v.shadowed = shadowMap && light.shadowStrength > 0.0f && light.sunIntensity > 0.0f;
  if (!v.shadowed) return v;
  // The map covers a square around what the camera looks at, its centre
  // snapped to whole texels so that shadows do not crawl as it moves.
  const glm::vec3 sun = light.sunDirection();
  glm::vec3 focus = v.eye + camera.forward() * (kShadowReach * 0.6f);
  focus.y = 0.0f;
  const glm::vec3 up = std::abs(sun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 lightView = glm::lookAt(glm::vec3(0.0f), -sun, up);
  glm::vec3 at = glm::vec3(lightView * glm::vec4(focus, 1.0f));
  const float texel = 2.0f * kShadowReach / kShadowMapSize;
  at.x = std::floor(at.x / texel) * texel;
  at.y = std::floor(at.y / texel) * texel;
  const float depth = 160.0f;
  v.lightViewProj = glm::ortho(at.x - kShadowReach, at.x + kShadowReach, at.y - kShadowReach,
                               at.y + kShadowReach, -at.z - depth, -at.z + depth) *
                    lightView;
  return v;
}

const MeshData& meshSeen(const DrawItem& item, glm::vec3 eye) {
  if (item.custom) return *item.custom;
  if (item.mesh == Mesh::Sphere) {
    // Under about 3 % of the distance across: 10 pixels high on a phone
    // held sideways, 20 on a 720p window, where 120 triangles look as round
    // as 432.
    const float across =
        std::max({glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                  glm::length(glm::vec3(item.model[2]))});
    if (across < 0.03f * glm::length(glm::vec3(item.model[3]) - eye)) return coarseSphere();
  }
  return unitMesh(item.mesh);
}

size_t trianglesOf(const DrawItem& item) {
  const MeshData& m = item.custom ? *item.custom : unitMesh(item.mesh);
  return m.indices.size() / 3;
}

DrawPlan planFrame(const DrawList& list, const FrameView& view) {
  DrawPlan plan;
  const Frustum camera(view.viewProj);
  const Frustum sun(view.lightViewProj);
  ByMesh shadow(plan.shadow), opaque(plan.opaque);
  std::vector<std::pair<float, uint32_t>> translucent;
  const auto& items = list.items();
  for (uint32_t i = 0; i < items.size(); ++i) {
    const DrawItem& item = items[i];
    const ItemBounds b = boundsOf(item);
    const MeshData& mesh = meshSeen(item, view.eye);
    if (view.shadowed && item.castsShadow && item.color.a >= 0.99f && item.mesh != Mesh::Plane &&
        sun.meets(b))
      shadow.add(mesh, i);
    if (!camera.meets(b)) continue;
    if (item.color.a < 1.0f)
      translucent.emplace_back(glm::length(glm::vec3(item.model[3]) - view.eye), i);
    else
      opaque.add(mesh, i);
  }
  // Far to near; items at one distance keep the list's order.
  std::stable_sort(translucent.begin(), translucent.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [distance, i] : translucent) {
    const MeshData& mesh = meshSeen(items[i], view.eye);
    if (plan.translucent.empty() || !sameMesh(*plan.translucent.back().mesh, mesh))
      plan.translucent.push_back({&mesh, {}});
    plan.translucent.back().items.push_back(i);
  }

  // The shadow pass: its program, then a mesh a batch.
  if (!plan.shadow.empty())
    plan.shadowPass = {plan.shadow.size(), triangles(plan.shadow), 1 + plan.shadow.size()};
  // The sky: its program and an empty mesh, one triangle over the screen.
  plan.skyPass = {1, 1, 2};
  // The colour pass: its program, a mesh a batch, and blending switched on
  // (depth writes off) once before the translucent ones.
  const size_t batches = plan.opaque.size() + plan.translucent.size();
  plan.colourPass = {batches, triangles(plan.opaque) + triangles(plan.translucent),
                     1 + batches + (plan.translucent.empty() ? 0 : 1)};
  return plan;
}

size_t FrameCounts::drawCalls() const {
  return sky.drawCalls + shadow.drawCalls + colour.drawCalls + hud.drawCalls + stretch.drawCalls;
}

size_t FrameCounts::triangles() const {
  return sky.triangles + shadow.triangles + colour.triangles + hud.triangles + stretch.triangles;
}

FrameCounts frameCounts(const DrawPlan& plan, const PassCount& hud, const PassCount& stretch) {
  return {plan.skyPass, plan.shadowPass, plan.colourPass, hud, stretch};
}

nlohmann::json countsJson(const FrameCounts& c) {
  auto pass = [](const PassCount& p) {
    return nlohmann::json{
        {"drawCalls", p.drawCalls}, {"triangles", p.triangles}, {"stateChanges", p.stateChanges}};
  };
  return {{"sky", pass(c.sky)},        {"shadow", pass(c.shadow)},   {"colour", pass(c.colour)},
          {"hud", pass(c.hud)},        {"stretch", pass(c.stretch)}, {"drawCalls", c.drawCalls()},
          {"triangles", c.triangles()}};
}

std::vector<std::string> overBudget(const FrameCounts& counts, const DrawBudget& budget) {
  std::vector<std::string> out;
  if (counts.drawCalls() > budget.drawCalls)
    out.push_back("draw calls: " + std::to_string(counts.drawCalls()) + " > " +
                  std::to_string(budget.drawCalls));
  if (counts.triangles() > budget.triangles)
    out.push_back("triangles: " + std::to_string(counts.triangles()) + " > " +
                  std::to_string(budget.triangles));
  return out;
}

}  // namespace engine
