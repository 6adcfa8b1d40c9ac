#include "frontend/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/Engine.h"
#include "platform/animation/Animator.h"
#include "platform/camera/Camera.h"
#include "platform/physics/Collider.h"
#include "platform/render/Shape.h"
#include "platform/render/TouchControls.h"
#include "platform/ui/WorldText.h"

namespace orv::frontend {

namespace {

constexpr glm::vec3 kSky{0.56f, 0.74f, 0.92f};
constexpr float kPi = 3.14159265f;

const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormal;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = uNormal * aNormal;
  gl_Position = uViewProj * world;
}
)";

// A sun from above and behind the usual camera, a sky/ground ambient, and
// linear fog to the far clip plane. Normals face the eye, so planes and
// mirrored transforms light the same from both sides.
const char* kFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uEye;
uniform vec3 uSky;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec3 toEye = normalize(uEye - vWorld);
  if (dot(n, toEye) < 0.0) n = -n;
  vec3 sun = normalize(vec3(0.35, 0.85, -0.4));
  float diffuse = max(dot(n, sun), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  vec3 lit = uColor.rgb * (0.30 + 0.25 * sky + 0.62 * diffuse);
  float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.12;
  lit += vec3(rim);
  float d = length(uEye - vWorld);
  float fog = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(lit, uSky, fog), uColor.a);
}
)";

void pushVertex(std::vector<float>& v, glm::vec3 p, glm::vec3 n) {
  v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

void boxMesh(std::vector<float>& v, std::vector<unsigned>& idx) {
  const glm::vec3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (glm::vec3 n : normals) {
    const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 w = glm::cross(n, u);
    const auto base = static_cast<unsigned>(v.size() / 6);
    for (int i = 0; i < 4; ++i) {
      const float a = (i == 1 || i == 2) ? 0.5f : -0.5f;
      const float b = (i >= 2) ? 0.5f : -0.5f;
      pushVertex(v, n * 0.5f + u * a + w * b, n);
    }
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

void sphereMesh(std::vector<float>& v, std::vector<unsigned>& idx) {
  constexpr int kStacks = 16, kSlices = 24;
  for (int i = 0; i <= kStacks; ++i) {
    const float phi = kPi * static_cast<float>(i) / kStacks;
    for (int j = 0; j <= kSlices; ++j) {
      const float theta = 2 * kPi * static_cast<float>(j) / kSlices;
      const glm::vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi),
                        std::sin(phi) * std::sin(theta)};
      pushVertex(v, n * 0.5f, n);
    }
  }
  for (int i = 0; i < kStacks; ++i)
    for (int j = 0; j < kSlices; ++j) {
      const auto a = static_cast<unsigned>(i * (kSlices + 1) + j), b = a + kSlices + 1;
      idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}

void cylinderMesh(std::vector<float>& v, std::vector<unsigned>& idx) {
  constexpr int kSlices = 24;
  for (int j = 0; j <= kSlices; ++j) {
    const float theta = 2 * kPi * static_cast<float>(j) / kSlices;
    const glm::vec3 n{std::cos(theta), 0, std::sin(theta)};
    pushVertex(v, n * 0.5f + glm::vec3(0, -0.5f, 0), n);
    pushVertex(v, n * 0.5f + glm::vec3(0, 0.5f, 0), n);
  }
  for (int j = 0; j < kSlices; ++j) {
    const auto a = static_cast<unsigned>(j * 2);
    idx.insert(idx.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
  }
}

void planeMesh(std::vector<float>& v, std::vector<unsigned>& idx) {
  const glm::vec3 n{0, 1, 0};
  pushVertex(v, {-0.5f, 0, -0.5f}, n);
  pushVertex(v, {0.5f, 0, -0.5f}, n);
  pushVertex(v, {0.5f, 0, 0.5f}, n);
  pushVertex(v, {-0.5f, 0, 0.5f}, n);
  idx.insert(idx.end(), {0, 1, 2, 0, 2, 3});
}

// A steady pastel per name, so every character keeps its colour.
glm::vec4 colorOfName(const std::string& name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  const float hue = static_cast<float>(h % 360) / 60.0f;
  const float x = 1.0f - std::abs(std::fmod(hue, 2.0f) - 1.0f);
  glm::vec3 rgb = hue < 1   ? glm::vec3(1, x, 0)
                  : hue < 2 ? glm::vec3(x, 1, 0)
                  : hue < 3 ? glm::vec3(0, 1, x)
                  : hue < 4 ? glm::vec3(0, x, 1)
                  : hue < 5 ? glm::vec3(x, 0, 1)
                            : glm::vec3(1, 0, x);
  return {glm::mix(rgb, glm::vec3(1.0f), 0.35f) * 0.9f, 1.0f};
}

std::string playing(const engine::Animator& animator, int layer) {
  const std::string next = animator.nextState(layer);
  return next.empty() ? animator.currentState(layer) : next;
}

// The action played over the gait when there is one (the action layer out
// of its first state), else what the first layer plays.
std::string stateOf(const engine::Animator& animator) {
  if (animator.layerCount() == 0) return {};
  const int action = animator.getLayerIndex("Action");
  if (action >= 0) {
    const engine::AnimatorLayer* layer = animator.layer(action);
    const std::string state = playing(animator, action);
    const bool resting = layer && !layer->states.empty() && state == layer->states.front().name;
    if (!resting || action == 0) return state;
  }
  return playing(animator, 0);
}

}  // namespace

SceneRenderer::Mesh SceneRenderer::upload(const std::vector<float>& vertices,
                                          const std::vector<unsigned>& indices) {
  const Gl& gl = *gl_;
  Mesh m;
  gl.GenVertexArrays(1, &m.vao);
  gl.BindVertexArray(m.vao);
  gl.GenBuffers(1, &m.vbo);
  gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                vertices.data(), GL_STATIC_DRAW);
  gl.GenBuffers(1, &m.ibo);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)),
                indices.data(), GL_STATIC_DRAW);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                         reinterpret_cast<const void*>(3 * sizeof(float)));
  gl.BindVertexArray(0);
  m.count = static_cast<GLsizei>(indices.size());
  return m;
}

bool SceneRenderer::init(const Gl& gl, std::string& error) {
  gl_ = &gl;
  program_ = buildProgram(gl, kVertex, kFragment, {{0, "aPos"}, {1, "aNormal"}}, error);
  if (!program_) return false;
  uViewProj_ = gl.GetUniformLocation(program_, "uViewProj");
  uModel_ = gl.GetUniformLocation(program_, "uModel");
  uNormal_ = gl.GetUniformLocation(program_, "uNormal");
  uColor_ = gl.GetUniformLocation(program_, "uColor");
  uEye_ = gl.GetUniformLocation(program_, "uEye");
  uFog_ = gl.GetUniformLocation(program_, "uFog");
  uSky_ = gl.GetUniformLocation(program_, "uSky");
  auto make = [&](void (*build)(std::vector<float>&, std::vector<unsigned>&)) {
    std::vector<float> v;
    std::vector<unsigned> i;
    build(v, i);
    return upload(v, i);
  };
  box_ = make(boxMesh);
  sphere_ = make(sphereMesh);
  cylinder_ = make(cylinderMesh);
  plane_ = make(planeMesh);
  return true;
}

void SceneRenderer::shutdown() {
  if (!gl_) return;
  for (Mesh* m : {&box_, &sphere_, &cylinder_, &plane_}) {
    gl_->DeleteBuffers(1, &m->vbo);
    gl_->DeleteBuffers(1, &m->ibo);
    gl_->DeleteVertexArrays(1, &m->vao);
    *m = {};
  }
  if (program_) gl_->DeleteProgram(program_);
  program_ = 0;
  gl_ = nullptr;
}

void SceneRenderer::drawMesh(const Mesh& mesh, const glm::mat4& model, glm::vec4 color) {
  const Gl& gl = *gl_;
  const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
  gl.UniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(model));
  gl.UniformMatrix3fv(uNormal_, 1, GL_FALSE, glm::value_ptr(normal));
  gl.Uniform4fv(uColor_, 1, glm::value_ptr(color));
  gl.BindVertexArray(mesh.vao);
  gl.DrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
}

std::vector<WorldLabel> SceneRenderer::draw(const engine::Engine& engine,
                                            const engine::Camera* camera, glm::ivec2 pixels) {
  const Gl& gl = *gl_;
  std::vector<WorldLabel> labels;
  gl.Viewport(0, 0, pixels.x, pixels.y);
  gl.ClearColor(kSky.r, kSky.g, kSky.b, 1.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!camera || pixels.x <= 0 || pixels.y <= 0) return labels;

  const float aspect = static_cast<float>(pixels.x) / static_cast<float>(pixels.y);
  const float nearPlane = std::max(camera->nearClipPlane, 0.01f);
  const float farPlane = std::max(camera->farClipPlane, nearPlane + 0.1f);
  const float fov = std::clamp(camera->fieldOfView, 1.0f, 179.0f);
  glm::mat4 mirror{1.0f};
  if (engine::viewMirrorsRight(*camera)) mirror[0][0] = -1.0f;
  viewProj_ = mirror * glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane) *
              camera->viewMatrix();
  const glm::vec3 eye = camera->position();

  // One solid to draw; translucent ones go last, far to near.
  struct Item {
    const Mesh* mesh;
    glm::mat4 model;
    glm::vec4 color;
    float distance;
  };
  std::vector<Item> opaque, translucent;
  auto add = [&](const Mesh& mesh, const glm::mat4& model, glm::vec4 color) {
    if (color.a <= 0.0f) return;
    const float d = glm::length(glm::vec3(model[3]) - eye);
    (color.a < 1.0f ? translucent : opaque).push_back({&mesh, model, color, d});
  };
  auto capsule = [&](const glm::mat4& base, float diameter, float height, glm::vec4 color) {
    height = std::max(height, diameter);
    const float straight = height - diameter;
    add(cylinder_, glm::scale(base, {diameter, std::max(straight, 1e-4f), diameter}), color);
    for (float end : {-0.5f, 0.5f})
      add(sphere_, glm::scale(glm::translate(base, {0, straight * end, 0}), glm::vec3(diameter)),
          color);
  };

  engine.forEachObject(
      [&](engine::SceneObject& o) {
        if (o.destroying()) return;
        bool shaped = false;
        for (auto* s : o.getComponents<engine::Shape>()) {
          if (!s->enabled()) continue;
          shaped = true;
          const glm::mat4 base = s->placement();
          switch (s->shape) {
            case engine::ShapeKind::Box:
              add(box_, glm::scale(base, s->size), s->color);
              break;
            case engine::ShapeKind::Plane:
              add(plane_, glm::scale(base, {s->size.x, 1, s->size.z}), s->color);
              break;
            case engine::ShapeKind::Sphere:
              add(sphere_, glm::scale(base, glm::vec3(s->size.x)), s->color);
              break;
            case engine::ShapeKind::Capsule:
              capsule(base, s->size.x, s->size.y, s->color);
              break;
          }
        }
        if (auto* animator = o.getComponent<engine::Animator>()) {
          float diameter = 0.6f, height = 1.8f;
          glm::vec3 center{0, 0.9f, 0};
          if (auto* c = o.getComponent<engine::CapsuleCollider>()) {
            diameter = c->radius * 2;
            height = c->height;
            center = c->center;
          }
          // A character with shapes of its own (a body, outfits) is drawn by
          // them, and not at all while they are hidden (a cutscene, a car).
          const bool authored = shaped || o.getComponentInChildren<engine::Shape>(true);
          if (!authored)
            capsule(glm::translate(o.localToWorld(), center), diameter, height,
                    colorOfName(o.name()));
          if (authored && !shaped && !o.getComponentInChildren<engine::Shape>(false)) return;
          // A soft shadow at the feet grounds the figure.
          const glm::vec3 feet = o.position();
          add(sphere_,
              glm::scale(glm::translate(glm::mat4(1.0f), feet + glm::vec3(0, 0.02f, 0)),
                         {diameter * 1.3f, 0.02f, diameter * 1.3f}),
              {0.05f, 0.05f, 0.08f, 0.35f});
          const std::string state = stateOf(*animator);
          labels.push_back(
              {o.localToWorld() * glm::vec4(center + glm::vec3(0, height * 0.5f + 0.1f, 0), 1.0f),
               "<b>" + o.name() + "</b>" +
                   (state.empty() ? "" : "\n<size=80%>" + state + "</size>"),
               {1, 1, 1, 1},
               0.0f,
               true});
        }
        if (auto* t = o.getComponent<engine::WorldText>(); t && t->enabled())
          labels.push_back({o.position(), t->text, t->color, t->fontSize});
      },
      false);

  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_SCISSOR_TEST);
  gl.UseProgram(program_);
  gl.UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj_));
  gl.Uniform3fv(uEye_, 1, glm::value_ptr(eye));
  gl.Uniform3fv(uSky_, 1, glm::value_ptr(kSky));
  const float fog[] = {farPlane * 0.4f, farPlane};
  gl.Uniform2fv(uFog_, 1, fog);
  gl.Disable(GL_BLEND);
  for (const Item& i : opaque) drawMesh(*i.mesh, i.model, i.color);
  std::sort(translucent.begin(), translucent.end(),
            [](const Item& a, const Item& b) { return a.distance > b.distance; });
  gl.Enable(GL_BLEND);
  gl.BlendEquation(GL_FUNC_ADD);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.DepthMask(GL_FALSE);
  for (const Item& i : translucent) drawMesh(*i.mesh, i.model, i.color);
  gl.DepthMask(GL_TRUE);
  gl.BindVertexArray(0);
  gl.Disable(GL_DEPTH_TEST);
  return labels;
}

}  // namespace orv::frontend
