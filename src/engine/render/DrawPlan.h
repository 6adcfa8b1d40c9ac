#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Lighting.h"

namespace engine {

class Camera;

// The shadow map: texels along a side, and the half width of the square of
// ground it covers around what the camera looks at.
constexpr int kShadowMapSize = 2048;
constexpr float kShadowReach = 42.0f;

// Where a frame is seen from: the camera's view and, when the sun casts
// shadows, the sun's view of the square the shadow map covers.
struct FrameView {
  glm::mat4 viewProj{1.0f};
  glm::vec3 eye{0.0f};
  bool shadowed = false;
  glm::mat4 lightViewProj{1.0f};
};
// The view of `camera` on a screen of `aspect` (width / height). Shadows
// need the sun up and shadows asked for, and `shadowMap` (a renderer that
// could not make one draws unshadowed).
FrameView frameView(const Camera& camera, const LightSettings& light, float aspect,
                    bool shadowMap = true);

// The triangles of an item's mesh.
size_t trianglesOf(const DrawItem& item);

// One draw call: every instance of one mesh that a pass draws in a row,
// as indices into the draw list, in drawing order.
struct DrawBatch {
  const MeshData* mesh = nullptr;  // what every instance draws
  std::vector<uint32_t> items;
};
// What an item is drawn with from `eye`: its own mesh, but a sphere that
// covers a few pixels in the coarse sphere.
const MeshData& meshSeen(const DrawItem& item, glm::vec3 eye);

// What one pass issues.
struct PassCount {
  size_t drawCalls = 0;
  size_t triangles = 0;
  // Program, mesh and blend or depth-write switches.
  size_t stateChanges = 0;
};

// How a frame's draw list is drawn: the shadow pass (opaque casters in the
// sun's view), then the sky, then the colour pass (opaque solids in the
// camera's view by mesh, then translucent ones far to near, neighbours of
// one mesh together). The renderer draws exactly these batches, and the
// frame report counts them.
struct DrawPlan {
  std::vector<DrawBatch> shadow;
  std::vector<DrawBatch> opaque;
  std::vector<DrawBatch> translucent;
  PassCount shadowPass, skyPass, colourPass;
};
DrawPlan planFrame(const DrawList& list, const FrameView& view);

// A frame's passes. The HUD's is what the window's renderer issued, or
// headless what it would issue. A world drawn at a share of the
// screen's pixels is stretched over the screen by one more call (`stretch`).
struct FrameCounts {
  PassCount sky, shadow, colour, hud, stretch;
  size_t drawCalls() const;
  size_t triangles() const;
};
FrameCounts frameCounts(const DrawPlan& plan, const PassCount& hud, const PassCount& stretch = {});
// The stretch of a scaled world: its program, mesh and texture, one triangle.
constexpr PassCount kStretchPass{1, 1, 3};
// {"sky": {"drawCalls", "triangles", "stateChanges"}, "shadow", "colour",
// "hud", "stretch", "drawCalls", "triangles"}: the whole frame's last.
nlohmann::json countsJson(const FrameCounts& counts);

// What a phone can draw at 60 frames a second.
struct DrawBudget {
  size_t drawCalls = 100;
  size_t triangles = 300000;
};
// What of the budget the frame breaks, one line each ("draw calls: 130 > 100").
std::vector<std::string> overBudget(const FrameCounts& counts, const DrawBudget& budget = {});

}  // namespace engine
