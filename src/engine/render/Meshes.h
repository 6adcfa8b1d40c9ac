#pragma once

#include "engine/render/DrawList.h"

namespace engine {

// The triangles of a unit solid (see Mesh), built once.
const MeshData& unitMesh(Mesh mesh);
// The unit sphere in fewer triangles, for spheres that cover a few pixels.
const MeshData& coarseSphere();

}  // namespace engine
