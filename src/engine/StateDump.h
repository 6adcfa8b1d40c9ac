#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/AtomicFile.h"

namespace engine {

class Engine;
class SceneObject;

// What a tester needs to see of a run, as JSON:
//   {"format": 1,
//    "time": {"frame", "time", "realtime", "timeScale"},
//    "scenes": [{"name", "objects": [object...]}...],   // in load order
//    "keptAcrossLoads": {"name", "objects": [object...]},
//    "systems": {"<name>": state or null, ...},
//    "settings": {"<key>": int, ...}}
// object:
//   {"name", "path", "tag", "activeSelf", "activeInHierarchy",
//    "localPosition": [x,y,z], "position": [x,y,z],
//    "localRotation": [x,y,z], "rotation": [x,y,z],     // Euler degrees
//    "localScale": [x,y,z],
//    "components": [{"type", "enabled", "fields": {...}}...],
//    "children": [object...]}
// Numbers of the transform are rounded to 1/10000 so that a dump reads the
// same from run to run.
nlohmann::json dumpState(Engine& engine);
nlohmann::json dumpObject(const SceneObject& object);

// dumpState written with writeOutputFile (a file the user named), indented.
bool writeState(Engine& engine, const std::filesystem::path& file, std::string& error);

}  // namespace engine
