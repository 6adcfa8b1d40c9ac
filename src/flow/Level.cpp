/*
 * Exposes a level's data to scenes; position is required because LevelManager dereferences it when
 * the level starts.
 */
#include "flow/Level.h"

#include "engine/Reflection.h"

ENGINE_COMPONENT(ORV::Level, "Level") {
  using namespace ORV;
  t.field("position", &Level::position, engine::Need::Required)
      .field("outfit", &Level::outfit)
      .field("OnInit", &Level::OnInit)
      .field("OnLevelComplete", &Level::OnLevelComplete)
      .field("OnLevelFail", &Level::OnLevelFail);
}
