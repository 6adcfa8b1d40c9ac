#pragma once

#include "platform/render/DrawList.h"

namespace engine {

// The triangles of a unit solid (see Mesh), built once.
const MeshData& unitMesh(Mesh mesh);

}  // namespace engine
