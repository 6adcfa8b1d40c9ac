/*
 * Generates the positions, normals and triangle indices of six unit solids and a coarser sphere,
 * all centred on the origin. Each shape function fills a Builder, whose helpers append vertices
 * and index them by the place they were given. Vertices are repeated with another normal wherever
 * two faces meet at an edge, which keeps that edge sharp. unitMesh() and coarseSphere() build on
 * first use and then hand out references to the same static data.
 */
#include "engine/render/Meshes.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265f;

struct Builder {
  MeshData m;
  uint32_t vertex(glm::vec3 p, glm::vec3 n) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    return static_cast<uint32_t>(m.positions.size() - 1);
  }
  // The corners go round the outline, and the two triangles share the diagonal from a to c. The
  // normal is taken as given, not worked out from the corners.
  void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    const uint32_t i = vertex(a, n), j = vertex(b, n), k = vertex(c, n), l = vertex(d, n);
    m.indices.insert(m.indices.end(), {i, j, k, i, k, l});
  }
  // The order of the corners decides which way the normal points. Three corners in a line would
  // leave a zero vector to normalize.
  void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    const uint32_t i = vertex(a, n), j = vertex(b, n), k = vertex(c, n);
    m.indices.insert(m.indices.end(), {i, j, k});
  }
  // A flat disc at height y facing `ny` (+1 up, -1 down).
  void disc(float y, float ny, int slices) {
    // The rim has to follow the centre directly, since the indices count on from it. 18 slices
    // give 19 rim points, the last on top of the first, so the final triangle needs no
    // wrap-around.
    const uint32_t centre = vertex({0, y, 0}, {0, ny, 0});
    for (int j = 0; j <= slices; ++j) {
      const float t = 2 * kPi * static_cast<float>(j) / static_cast<float>(slices);
      vertex({0.5f * std::cos(t), y, 0.5f * std::sin(t)}, {0, ny, 0});
    }
    for (int j = 0; j < slices; ++j)
      m.indices.insert(m.indices.end(), {centre, centre + 1 + static_cast<uint32_t>(j),
                                         centre + 2 + static_cast<uint32_t>(j)});
  }
};

MeshData box() {
  Builder b;
  const glm::vec3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (glm::vec3 n : normals) {
    // u must not be parallel to n, or the cross product would be zero, so the top and bottom faces
    // take X in place of Y.
    const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 w = glm::cross(n, u);
    const glm::vec3 c = n * 0.5f;
    b.quad(c - u * 0.5f - w * 0.5f, c + u * 0.5f - w * 0.5f, c + u * 0.5f + w * 0.5f,
           c - u * 0.5f + w * 0.5f, n);
  }
  return b.m;
}

// A grid of rows from the top pole down, each closed by a repeat of its first point: 12 by 18
// gives 13 * 19 = 247 vertices.
MeshData sphere(int kStacks = 12, int kSlices = 18) {
  Builder b;
  for (int i = 0; i <= kStacks; ++i) {
    const float phi = kPi * static_cast<float>(i) / kStacks;
    for (int j = 0; j <= kSlices; ++j) {
      const float theta = 2 * kPi * static_cast<float>(j) / kSlices;
      const glm::vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi),
                        std::sin(phi) * std::sin(theta)};
      b.vertex(n * 0.5f, n);
    }
  }
  for (int i = 0; i < kStacks; ++i)
    for (int j = 0; j < kSlices; ++j) {
      // a is a grid point and c the one below it, a full row of kSlices + 1 further on. A pole's
      // whole row falls on one point, so one triangle of each pair there has no area.
      const auto a = static_cast<uint32_t>(i * (kSlices + 1) + j), c = a + kSlices + 1;
      b.m.indices.insert(b.m.indices.end(), {a, c, a + 1, a + 1, c, c + 1});
    }
  return b.m;
}

MeshData cylinder() {
  Builder b;
  constexpr int kSlices = 18;
  for (int j = 0; j <= kSlices; ++j) {
    const float t = 2 * kPi * static_cast<float>(j) / kSlices;
    const glm::vec3 n{std::cos(t), 0, std::sin(t)};
    b.vertex(n * 0.5f + glm::vec3(0, -0.5f, 0), n);
    b.vertex(n * 0.5f + glm::vec3(0, 0.5f, 0), n);
  }
  // The side vertices lie in pairs, bottom at 2j and top at 2j + 1, so a to a + 3 are the corners
  // of one strip.
  for (int j = 0; j < kSlices; ++j) {
    const auto a = static_cast<uint32_t>(j * 2);
    b.m.indices.insert(b.m.indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
  }
  b.disc(0.5f, 1, kSlices);
  b.disc(-0.5f, -1, kSlices);
  return b.m;
}

MeshData cone() {
  Builder b;
  constexpr int kSlices = 18;
  const float slope = 0.5f;  // radius over height: the side normal leans up by this much
  for (int j = 0; j < kSlices; ++j) {
    const float t0 = 2 * kPi * static_cast<float>(j) / kSlices;
    const float t1 = 2 * kPi * static_cast<float>(j + 1) / kSlices;
    const float tm = (t0 + t1) * 0.5f;
    const glm::vec3 n0 = glm::normalize(glm::vec3(std::cos(t0), slope, std::sin(t0)));
    const glm::vec3 n1 = glm::normalize(glm::vec3(std::cos(t1), slope, std::sin(t1)));
    const glm::vec3 nm = glm::normalize(glm::vec3(std::cos(tm), slope, std::sin(tm)));
    const uint32_t a = b.vertex({0.5f * std::cos(t0), -0.5f, 0.5f * std::sin(t0)}, n0);
    const uint32_t c = b.vertex({0.5f * std::cos(t1), -0.5f, 0.5f * std::sin(t1)}, n1);
    // The tip has no single normal, so each slice gets its own tip vertex, leaning the way the
    // middle of the slice does.
    const uint32_t apex = b.vertex({0, 0.5f, 0}, nm);
    b.m.indices.insert(b.m.indices.end(), {a, apex, c});
  }
  b.disc(-0.5f, -1, kSlices);
  return b.m;
}

MeshData wedge() {
  Builder b;
  const glm::vec3 l0{-0.5f, -0.5f, -0.5f}, r0{0.5f, -0.5f, -0.5f}, t0{0, 0.5f, -0.5f};
  const glm::vec3 l1{-0.5f, -0.5f, 0.5f}, r1{0.5f, -0.5f, 0.5f}, t1{0, 0.5f, 0.5f};
  // These corner orders make the computed normals face outward, -Z for the first end and +Z for
  // the second.
  b.triangle(l0, t0, r0);
  b.triangle(r1, t1, l1);
  // A side moves in by 0.5 while it rises by 1, and (-1, 0.5) is at right angles to that slope
  // (0.5, 1).
  const glm::vec3 left = glm::normalize(glm::vec3(-1, 0.5f, 0)),
                  right = glm::normalize(glm::vec3(1, 0.5f, 0));
  b.quad(l0, l1, t1, t0, left);
  b.quad(r0, t0, t1, r1, right);
  b.quad(l0, r0, r1, l1, {0, -1, 0});
  return b.m;
}

MeshData plane() {
  Builder b;
  b.quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
  return b.m;
}

MeshData named(MeshData m, const char* key) {
  m.key = key;
  return m;
}

}  // namespace

const MeshData& unitMesh(Mesh mesh) {
  // The value of `mesh` is the index, so the entries must keep the order of Mesh's enumerators.
  static const MeshData meshes[] = {named(box(), "box"),           named(sphere(), "sphere"),
                                    named(cylinder(), "cylinder"), named(cone(), "cone"),
                                    named(wedge(), "wedge"),       named(plane(), "plane")};
  return meshes[static_cast<int>(mesh)];
}

const MeshData& coarseSphere() {
  // 6 * 10 * 2 = 120 triangles against the full sphere's 432, under a key of its own that tells
  // the two apart.
  static const MeshData mesh = named(sphere(6, 10), "sphere-coarse");
  return mesh;
}

}  // namespace engine
