// How a frame's draw list becomes draw calls: instances of one mesh in one
// call, translucent items far to near, nothing outside the camera's or the
// sun's view; and what a frame over the phone's budget is over by.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawPlan.h"
#include "engine/render/Meshes.h"
#include "support/TestEngine.h"

using testing_support::TestEngine;

namespace {

using engine::DrawItem;
using engine::Mesh;

// An alpha below 1 is what makes the item translucent for the plan. The model matrix only moves
// the mesh, so items keep unit size unless a test scales them.
DrawItem at(Mesh mesh, glm::vec3 p, float alpha = 1.0f) {
  DrawItem item;
  item.mesh = mesh;
  item.model = glm::translate(glm::mat4(1.0f), p);
  item.color = {0.5f, 0.5f, 0.5f, alpha};
  return item;
}

// The mesh field stays Box although a custom mesh is set; the plan must go by the custom one,
// which the triangle counts below confirm.
DrawItem custom(const std::shared_ptr<const engine::MeshData>& mesh, glm::vec3 p) {
  DrawItem item = at(Mesh::Box, p);
  item.custom = mesh;
  return item;
}

// Each call allocates a new copy, so two legs share a key but not an address; grouping by pointer
// would keep them apart.
std::shared_ptr<const engine::MeshData> leg() {
  auto m = std::make_shared<engine::MeshData>(engine::unitMesh(Mesh::Cone));
  m->key = "leg";
  return m;
}

// A camera at the origin looking down -z, and a sun straight above whose
// view is a box 20 wide around the origin, 20 deep.
engine::FrameView view() {
  engine::FrameView v;
  // The near plane is at 0.3 and the far plane at 200, which the culling cases below rely on.
  v.viewProj = glm::perspective(glm::radians(60.0f), 2.0f, 0.3f, 200.0f) *
               glm::lookAt(glm::vec3(0.0f), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
  v.shadowed = true;
  // The sun looks along -y, so the up vector can't be y as it is for the camera; -z is used
  // instead.
  v.lightViewProj = glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, -10.0f, 10.0f) *
                    glm::lookAt(glm::vec3(0.0f), glm::vec3(0, -1, 0), glm::vec3(0, 0, -1));
  return v;
}

// Keeps just the indices into the draw list, so grouping and order can be compared in one go.
std::vector<std::vector<uint32_t>> itemsOf(const std::vector<engine::DrawBatch>& batches) {
  std::vector<std::vector<uint32_t>> out;
  for (const auto& b : batches) out.push_back(b.items);
  return out;
}

size_t tris(Mesh m) {
  return engine::unitMesh(m).indices.size() / 3;
}

TEST(DrawPlan, InstancesOfAMeshShareADrawCallInTheOrderTheyCome) {
  engine::DrawList list;
  const auto a = leg(), b = leg();  // two copies under one key: one mesh
  list.add(at(Mesh::Box, {0, 0, -5}));
  list.add(at(Mesh::Sphere, {1, 0, -5}));
  list.add(at(Mesh::Box, {2, 0, -5}));
  list.add(custom(a, {0, 1, -5}));
  list.add(custom(b, {1, 1, -5}));
  list.add(at(Mesh::Plane, {0, -1, -5}));  // the ground casts no shadow
  DrawItem glow = at(Mesh::Sphere, {3, 0, -5});
  glow.emissive = true;
  glow.castsShadow = false;
  list.add(glow);

  const engine::DrawPlan plan = engine::planFrame(list, view());
  using Items = std::vector<std::vector<uint32_t>>;
  // Groups stand in the order in which their mesh first appears. The glowing sphere, item 6, joins
  // sphere 1 here but is missing from the shadow groups, as its castsShadow is off.
  EXPECT_EQ(itemsOf(plan.opaque), (Items{{0, 2}, {1, 6}, {3, 4}, {5}}));
  EXPECT_EQ(itemsOf(plan.shadow), (Items{{0, 2}, {1}, {3, 4}}));
  EXPECT_TRUE(plan.translucent.empty());
  const size_t cone = tris(Mesh::Cone);
  EXPECT_EQ(plan.colourPass.drawCalls, 4u);
  EXPECT_EQ(plan.colourPass.triangles,
            2 * tris(Mesh::Box) + 2 * tris(Mesh::Sphere) + 2 * cone + tris(Mesh::Plane));
  EXPECT_EQ(plan.colourPass.stateChanges, 5u);  // the program and four meshes
  EXPECT_EQ(plan.shadowPass.drawCalls, 3u);
  EXPECT_EQ(plan.shadowPass.triangles, 2 * tris(Mesh::Box) + tris(Mesh::Sphere) + 2 * cone);
  EXPECT_EQ(plan.skyPass.drawCalls, 1u);
}

TEST(DrawPlan, TranslucentItemsGoFarToNearNeighboursOfAMeshTogether) {
  engine::DrawList list;
  list.add(at(Mesh::Sphere, {0, 0, -5}, 0.5f));   // 0: nearest
  list.add(at(Mesh::Sphere, {0, 0, -20}, 0.5f));  // 1: farthest
  list.add(at(Mesh::Sphere, {0, 0, -15}, 0.5f));  // 2
  list.add(at(Mesh::Box, {0, 0, -10}, 0.5f));     // 3
  list.add(at(Mesh::Box, {0, 3, -14}, 0.5f));     // 4: between 2 and 3
  list.add(at(Mesh::Box, {0, 0, -3}));            // 5: opaque
  const engine::DrawPlan plan = engine::planFrame(list, view());
  using Items = std::vector<std::vector<uint32_t>>;
  // Items 1 and 2 are neighbours in depth, so they share a call. Sphere 0 can't join them, since
  // boxes 4 and 3 lie between and have to be drawn first; merging it would break the far-to-near
  // order.
  EXPECT_EQ(itemsOf(plan.translucent), (Items{{1, 2}, {4, 3}, {0}}));
  EXPECT_EQ(itemsOf(plan.opaque), (Items{{5}}));
  // Translucent items cast no shadow.
  EXPECT_EQ(itemsOf(plan.shadow), (Items{{5}}));
  // One opaque group and three translucent ones. Sphere and box alternate, so the mesh has to be
  // set again for each of the four.
  EXPECT_EQ(plan.colourPass.drawCalls, 4u);
  // The program, four meshes and blending switched on once.
  EXPECT_EQ(plan.colourPass.stateChanges, 6u);
}

TEST(DrawPlan, WhatNoViewSeesIsLeftOut) {
  struct Case {
    const char* name;
    glm::vec3 where;
    float size;
    bool colour, shadow;
  } cases[] = {
      {"in front, under the sun", {0, 0, -5}, 1, true, true},
      {"behind the camera, under the sun", {0, 0, 5}, 1, false, true},
      {"far ahead, outside the sun's box", {0, 0, -60}, 1, true, false},
      {"off to the side of both", {80, 0, -5}, 1, false, false},
      {"straddling the edge of the view", {0, 0, 1}, 4, true, true},
      {"past the far plane", {0, 0, -400}, 1, false, false},
  };
  for (const Case& c : cases) {
    engine::DrawList list;
    DrawItem item = at(Mesh::Box, c.where);
    // Scaling after the move makes the box grow about its own centre. In the straddling case it
    // spans z from -1 to 3, so it reaches past the near plane at -0.3 although its centre is
    // behind the camera.
    item.model = glm::scale(item.model, glm::vec3(c.size));
    list.add(item);
    const engine::DrawPlan plan = engine::planFrame(list, view());
    // Each view is checked on its own: an item behind the camera can still throw a shadow into the
    // picture, and one far ahead can be seen yet lie outside the sun's box.
    EXPECT_EQ(plan.opaque.size(), c.colour ? 1u : 0u) << c.name;
    EXPECT_EQ(plan.shadow.size(), c.shadow ? 1u : 0u) << c.name;
  }
  // Without sunlight there is no shadow pass at all.
  engine::DrawList list;
  list.add(at(Mesh::Box, {0, 0, -5}));
  engine::FrameView unlit = view();
  unlit.shadowed = false;
  const engine::DrawPlan plan = engine::planFrame(list, unlit);
  EXPECT_TRUE(plan.shadow.empty());
  // Both counts are unsigned, so a sum of zero means that each is zero.
  EXPECT_EQ(plan.shadowPass.drawCalls + plan.shadowPass.stateChanges, 0u);
}

TEST(DrawPlan, SpheresThatCoverAFewPixelsDrawCoarse) {
  engine::DrawList list;
  list.add(at(Mesh::Sphere, {0, 0, -5}));   // 0: near
  list.add(at(Mesh::Sphere, {0, 0, -60}));  // 1: far
  list.add(at(Mesh::Sphere, {1, 0, -6}));   // 2: near
  DrawItem big = at(Mesh::Sphere, {0, 0, -60});
  // Four times the size at 60 covers about as much of the screen as a unit sphere at 15, so
  // distance alone must not pick the coarse mesh.
  big.model = glm::scale(big.model, glm::vec3(4));
  list.add(big);                         // 3: far but large
  list.add(at(Mesh::Box, {0, 0, -60}));  // 4: other meshes stay as they are
  const engine::DrawPlan plan = engine::planFrame(list, view());
  ASSERT_EQ(plan.opaque.size(), 3u);
  // Compares addresses, which works because unitMesh and coarseSphere hand out the same object on
  // each call.
  EXPECT_EQ(plan.opaque[0].mesh, &engine::unitMesh(Mesh::Sphere));
  EXPECT_EQ(plan.opaque[0].items, (std::vector<uint32_t>{0, 2, 3}));
  EXPECT_EQ(plan.opaque[1].mesh, &engine::coarseSphere());
  // Item 1 gets a group of its own even though it comes between spheres 0 and 2 in the list; the
  // mesh chosen for it decides the group.
  EXPECT_EQ(plan.opaque[1].items, (std::vector<uint32_t>{1}));
  EXPECT_EQ(plan.opaque[2].mesh, &engine::unitMesh(Mesh::Box));
  EXPECT_LT(engine::coarseSphere().indices.size(), engine::unitMesh(Mesh::Sphere).indices.size());
}

TEST(DrawPlan, TheBudgetNamesWhatIsOver) {
  struct Case {
    // Totals for the whole frame. The limits themselves still pass: 100 calls are fine and 101 are
    // reported.
    size_t calls, triangles;
    std::vector<std::string> findings;
  } cases[] = {
      {100, 300000, {}},
      {101, 300000, {"draw calls: 101 > 100"}},
      {100, 300001, {"triangles: 300001 > 300000"}},
      {250, 400000, {"draw calls: 250 > 100", "triangles: 400000 > 300000"}},
  };
  for (const Case& c : cases) {
    engine::FrameCounts counts;
    counts.sky = {1, 1, 2};
    // The sky and the HUD take two calls and one triangle of the total, so the colour pass gets
    // the rest: for 101 calls the sum is 1 + 99 + 1. A check that looked at the colour pass alone
    // would miss this case.
    counts.colour = {c.calls - 2, c.triangles - 1, 0};
    counts.hud = {1, 0, 3};
    EXPECT_EQ(engine::overBudget(counts), c.findings) << c.calls << " " << c.triangles;
  }
}

}  // namespace
