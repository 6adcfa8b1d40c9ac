#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/SceneDraw.h"
#include "hud/HudLayout.h"

namespace engine {
class Camera;
class Collider;
}  // namespace engine

namespace ORV {

// Two HUD elements that show something and cover each other, neither
// holding the other (a label in its button is fine), with no drawn
// full-screen backdrop between them (a pause panel's buttons over the
// dimmed game are not crowding what lies under the dimmer).
struct HudOverlap {
  const HudNode* a = nullptr;
  const HudNode* b = nullptr;
  engine::UIRect shared;
};
// Elements that count: visible, drawing a background, an image or a text,
// and not a full-screen backdrop (a panel's dimmer, a menu background).
std::vector<HudOverlap> hudOverlaps(const HudLayout& layout);
// Whether an element counts as shown in the sense above.
bool hudShows(const HudNode& node, glm::vec2 canvas);

// A solid collider the point is inside, or null.
const engine::Collider* colliderAround(const engine::Engine& engine, glm::vec3 point);

// An object of the frame seen by the camera: the share of the screen its
// bounds cover, and whether the line from the camera to its middle is free
// of other objects' solid colliders.
struct SeenObject {
  const engine::SceneObject* object = nullptr;
  float share = 0.0f;
  bool clear = true;
};
std::vector<SeenObject> objectsOnScreen(const engine::Engine& engine,
                                        const engine::SceneFrame& frame,
                                        const engine::Camera& camera);

// What a drawn frame showed, by numbers: the camera (and the collider it is
// inside, if any), the objects on screen, the HUD's overlaps.
nlohmann::json reportFrame(const engine::Engine& engine, const engine::SceneFrame& frame,
                           const engine::Camera* camera, const HudLayout& layout);
// Writes the report whole or not at all.
bool writeReport(const std::filesystem::path& file, const nlohmann::json& report,
                 std::string& error);

}  // namespace ORV
