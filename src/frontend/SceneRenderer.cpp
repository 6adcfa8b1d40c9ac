/*
 * Draws a frame of the 3D scene with OpenGL: an optional shadow map, then the sky, the solid items
 * and the translucent ones. The engine's draw plan sorts the items into batches, and the data of
 * all their instances goes into one buffer before the first draw call. The passes then walk that
 * buffer in the order it was filled, so the filling and the drawing must agree on the order of
 * passes and batches. Meshes are uploaded once and kept until shutdown(), the built-in ones in
 * init() and others when first drawn. The methods need a current GL context, and init() must have
 * succeeded before draw().
 */
#include "frontend/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/render/DrawPlan.h"
#include "engine/render/Meshes.h"

namespace orv::frontend {

namespace {

constexpr int kShadowSize = engine::kShadowMapSize;

// Each instance of a mesh brings its placement, normal matrix, colour and
// glow as vertex attributes that step once per instance.
enum Attribute : GLuint {
  // The numbers must match the layout locations in the shaders. A matrix takes one location per
  // column, so the model fills 2 to 5 and the normal matrix 6 to 8.
  kPosition = 0,
  kNormal = 1,
  kModel = 2,         // four columns
  kNormalMatrix = 6,  // three columns
  kColor = 9,
  kGlow = 10,
};
// An instance is 30 floats, or 120 bytes: the model at 0, the normal matrix at 16, the colour at
// 25 and the glow at 29. fillInstances() writes this layout and pointInstances() describes it to
// GL, so a change must be made in both.
constexpr int kInstanceFloats = 16 + 9 + 4 + 1;

const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in mat3 aNormalMatrix;
layout(location = 9) in vec4 aColor;
layout(location = 10) in float aGlow;
uniform mat4 uViewProj;
uniform mat4 uLight;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vLight;
out vec4 vColor;
out float vGlow;
void main() {
  vec4 world = aModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = aNormalMatrix * aNormal;
  vLight = uLight * world;
  vColor = aColor;
  vGlow = aGlow;
  gl_Position = uViewProj * world;
}
)";

// The sun (shadowed through the map, softened over four taps), a sky/ground
// ambient, a faint rim, and linear fog into the horizon. Normals face the
// eye, so planes and mirrored transforms light the same from both sides.
const char* kFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vLight;
in vec4 vColor;
in float vGlow;
uniform vec3 uEye;
uniform vec3 uHorizon;
uniform vec2 uFog;
uniform vec3 uSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uGround;
uniform float uShadowStrength;
uniform float uTexel;
uniform sampler2DShadow uShadow;
out vec4 fragColor;
float sunlight(vec3 n) {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, uSun), 0.0));
  float s = 0.0;
  s += texture(uShadow, vec3(p.xy + vec2(-0.5, -0.5) * uTexel, p.z - bias));
  s += texture(uShadow, vec3(p.xy + vec2(0.5, -0.5) * uTexel, p.z - bias));
  s += texture(uShadow, vec3(p.xy + vec2(-0.5, 0.5) * uTexel, p.z - bias));
  s += texture(uShadow, vec3(p.xy + vec2(0.5, 0.5) * uTexel, p.z - bias));
  return s * 0.25;
}
void main() {
  vec3 n = normalize(vNormal);
  vec3 toEye = normalize(uEye - vWorld);
  if (dot(n, toEye) < 0.0) n = -n;
  vec3 lit;
  if (vGlow > 0.5) {
    lit = vColor.rgb;
  } else {
    float diffuse = max(dot(n, uSun), 0.0);
    float shade = diffuse > 0.0 && uTexel > 0.0 ? sunlight(n) : 1.0;
    shade = mix(1.0, shade, uShadowStrength);
    vec3 ambient = mix(uGround, uAmbient, 0.5 + 0.5 * n.y);
    lit = vColor.rgb * (ambient * 0.62 + uSunColor * diffuse * shade * 0.72);
    lit += vec3(pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.08) * uAmbient;
  }
  float d = length(uEye - vWorld);
  float fog = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(lit, uHorizon, fog), vColor.a);
}
)";

// Uses the same locations for position and model as the main vertex shader, so one vertex array
// per mesh serves both programs.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in mat4 aModel;
uniform mat4 uLight;
void main() { gl_Position = uLight * (aModel * vec4(aPos, 1.0)); }
)";

// The shadow framebuffer has no colour target, so this colour goes nowhere; the depth is written
// without help from the shader.
const char* kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A triangle over the whole screen; each pixel looks along its own ray.
const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.999, 1.0);
}
)";

// The far end of the pixel's ray, minus the eye, gives the direction to colour. The sun's size is
// a diameter in degrees: at 10 the disc is full within 4.2 degrees of the centre and gone at 5.
// Stars come from hashing the direction's grid cell, so they stay fixed in the sky as the camera
// turns, and about one cell in 400 passes the threshold.
const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSun;
uniform vec3 uSunColor;
uniform float uSunSize;
uniform float uStars;
out vec4 fragColor;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(far.xyz / far.w - uEye);
  float up = d.y;
  vec3 c = up >= 0.0 ? mix(uHorizon, uTop, pow(clamp(up, 0.0, 1.0), 0.55))
                     : mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
  float facing = dot(d, uSun);
  float disc = smoothstep(cos(radians(uSunSize * 0.5)), cos(radians(uSunSize * 0.42)), facing);
  float glow = pow(max(facing, 0.0), 48.0) * 0.35 + pow(max(facing, 0.0), 6.0) * 0.12;
  c += uSunColor * glow;
  c = mix(c, uSunColor * 1.2, disc);
  if (uStars > 0.0 && up > 0.05) {
    vec3 cell = floor(d * 260.0);
    float h = fract(sin(dot(cell, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
    c += vec3(step(0.9975, h) * uStars * clamp(up * 3.0, 0.0, 1.0));
  }
  fragColor = vec4(c, 1.0);
}
)";

}  // namespace

// Interleaves position and normal, six floats a vertex, and records the whole vertex setup in the
// mesh's vertex array. A vertex without a normal gets one pointing up. The instance buffer must
// already exist, because the array refers to it too.
SceneRenderer::GpuMesh SceneRenderer::upload(const engine::MeshData& mesh) {
  const Gl& gl = *gl_;
  std::vector<float> vertices;
  vertices.reserve(mesh.positions.size() * 6);
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    const glm::vec3 p = mesh.positions[i];
    const glm::vec3 n = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
    vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
  }
  GpuMesh m;
  gl.GenVertexArrays(1, &m.vao);
  gl.BindVertexArray(m.vao);
  gl.GenBuffers(1, &m.vbo);
  gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                vertices.data(), GL_STATIC_DRAW);
  gl.GenBuffers(1, &m.ibo);
  // The index buffer binding is stored in the vertex array, so it has to be made while that array
  // is bound, and drawBatch() need not repeat it.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                mesh.indices.data(), GL_STATIC_DRAW);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                         reinterpret_cast<const void*>(3 * sizeof(float)));
  // An attribute pointer remembers the array buffer bound when it is set, so the switch from mesh
  // to instance data must come before pointInstances().
  gl.BindBuffer(GL_ARRAY_BUFFER, instances_);
  for (GLuint a = kModel; a <= kGlow; ++a) {
    gl.EnableVertexAttribArray(a);
    gl.VertexAttribDivisor(a, 1);
  }
  pointInstances(0);
  gl.BindVertexArray(0);
  m.count = static_cast<GLsizei>(mesh.indices.size());
  return m;
}

// Points the instance attributes of the bound vertex array at instance `first`, since the
// instanced draw call used here takes no starting instance. For `first` 10 the model begins at
// byte 10 * 30 * 4 = 1200. The instance buffer must be bound to GL_ARRAY_BUFFER.
void SceneRenderer::pointInstances(size_t first) {
  const Gl& gl = *gl_;
  const GLsizei stride = kInstanceFloats * sizeof(float);
  auto at = [&](size_t floats) {
    return reinterpret_cast<const void*>((first * kInstanceFloats + floats) * sizeof(float));
  };
  for (GLuint c = 0; c < 4; ++c)
    gl.VertexAttribPointer(kModel + c, 4, GL_FLOAT, GL_FALSE, stride, at(4 * c));
  for (GLuint c = 0; c < 3; ++c)
    gl.VertexAttribPointer(kNormalMatrix + c, 3, GL_FLOAT, GL_FALSE, stride, at(16 + 3 * c));
  gl.VertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, at(25));
  gl.VertexAttribPointer(kGlow, 1, GL_FLOAT, GL_FALSE, stride, at(29));
}

// Draws one batch with the program the caller has set. `first` is the batch's place in the
// instance buffer, counted in instances over the batches of all passes before it.
void SceneRenderer::drawBatch(const engine::DrawBatch& batch, size_t first) {
  const Gl& gl = *gl_;
  // Looked up before the vertex array is bound, because a first use uploads the mesh and leaves no
  // array bound.
  const GpuMesh& m = meshOf(*batch.mesh);
  gl.BindVertexArray(m.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, instances_);
  pointInstances(first);
  gl.DrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr,
                           static_cast<GLsizei>(batch.items.size()));
}

// Needs the finished plan, and must run before any batch is drawn. An item listed in two passes,
// such as shadow and opaque, is written twice, so each batch is one unbroken run.
void SceneRenderer::fillInstances(const engine::SceneFrame& frame) {
  // Every batch's instances, pass after pass, in one buffer for the frame.
  const auto& items = frame.items.items();
  // The size is settled before writing, as the loop below writes through a raw pointer that a
  // later resize could leave dangling.
  size_t count = 0;
  for (const auto* pass : {&plan_.shadow, &plan_.opaque, &plan_.translucent})
    for (const engine::DrawBatch& b : *pass) count += b.items.size();
  instanceData_.resize(count * kInstanceFloats);
  float* out = instanceData_.data();
  for (const auto* pass : {&plan_.shadow, &plan_.opaque, &plan_.translucent})
    for (const engine::DrawBatch& b : *pass)
      for (uint32_t i : b.items) {
        const engine::DrawItem& item = items[i];
        // The inverse transpose keeps normals at right angles to their surface under uneven
        // scaling: a scale of (2, 1, 1) multiplies them by (0.5, 1, 1). The fragment shader
        // restores their length.
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
        out = std::copy_n(glm::value_ptr(item.model), 16, out);
        out = std::copy_n(glm::value_ptr(normal), 9, out);
        out = std::copy_n(glm::value_ptr(item.color), 4, out);
        *out++ = item.emissive ? 1.0f : 0.0f;
      }
  const Gl& gl = *gl_;
  gl.BindBuffer(GL_ARRAY_BUFFER, instances_);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)),
                instanceData_.data(), GL_STREAM_DRAW);
}

// Built-in meshes are known by address and others by key. A key seen before returns the buffers of
// its first upload, so new geometry under an old key would not show.
const SceneRenderer::GpuMesh& SceneRenderer::meshOf(const engine::MeshData& mesh) {
  for (int i = 0; i < 6; ++i)
    if (&mesh == &engine::unitMesh(static_cast<engine::Mesh>(i))) return builtin_[i];
  auto it = custom_.find(mesh.key);
  if (it == custom_.end()) it = custom_.emplace(mesh.key, upload(mesh)).first;
  return it->second;
}

bool SceneRenderer::init(const Gl& gl, std::string& error) {
  // Set before anything can fail, so that shutdown() can release what a half-finished init() has
  // made.
  gl_ = &gl;
  program_ =
      buildProgram(gl, kVertex, kFragment, {{kPosition, "aPos"}, {kNormal, "aNormal"}}, error);
  if (!program_) return false;
  shadowProgram_ = buildProgram(gl, kShadowVertex, kShadowFragment, {{0, "aPos"}}, error);
  if (!shadowProgram_) return false;
  skyProgram_ = buildProgram(gl, kSkyVertex, kSkyFragment, {}, error);
  if (!skyProgram_) return false;
  auto at = [&](GLuint p, const char* name) { return gl.GetUniformLocation(p, name); };
  // The values are given by position, so their order must follow the fields of the struct.
  u_ = {at(program_, "uViewProj"),
        at(program_, "uEye"),
        at(program_, "uFog"),
        at(program_, "uHorizon"),
        at(program_, "uSun"),
        at(program_, "uSunColor"),
        at(program_, "uAmbient"),
        at(program_, "uGround"),
        at(program_, "uLight"),
        at(program_, "uShadow"),
        at(program_, "uShadowStrength"),
        at(program_, "uTexel")};
  uShadowLight_ = at(shadowProgram_, "uLight");
  // Must come before the uploads below, which tie each mesh's vertex array to this buffer.
  gl.GenBuffers(1, &instances_);
  sky_ = {at(skyProgram_, "uInvViewProj"), at(skyProgram_, "uEye"),     at(skyProgram_, "uTop"),
          at(skyProgram_, "uHorizon"),     at(skyProgram_, "uGround"),  at(skyProgram_, "uSun"),
          at(skyProgram_, "uSunColor"),    at(skyProgram_, "uSunSize"), at(skyProgram_, "uStars")};
  for (int i = 0; i < 6; ++i) builtin_[i] = upload(engine::unitMesh(static_cast<engine::Mesh>(i)));
  // The sky triangle has no vertex data, but a core profile still wants a vertex array bound to
  // draw.
  gl.GenVertexArrays(1, &emptyVao_);

  // The shadow map: a depth texture compared in the lookup. Without one
  // (a driver that refuses it) the world is drawn unshadowed.
  gl.GenTextures(1, &shadowTexture_);
  gl.BindTexture(GL_TEXTURE_2D, shadowTexture_);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The shader reads the map through sampler2DShadow, which has defined results only with the
  // comparison switched on. A lookup then returns how far the point is lit, not a depth.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl.GenFramebuffers(1, &shadowFbo_);
  gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  const GLenum none = GL_NONE;
  // With only a depth attachment there is no colour buffer to write or read, and some drivers call
  // the framebuffer incomplete unless told so.
  gl.DrawBuffers(1, &none);
  gl.ReadBuffer(GL_NONE);
  // A failure here does not fail init(); draw() hands the flag to the engine's frame view.
  shadows_ = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  // Clears the errors a refused depth texture may have left, so that a later check does not take
  // them for its own.
  while (gl.GetError() != GL_NO_ERROR) {
  }
  return true;
}

// Also fits a renderer whose init() failed, since GL ignores the deletion of name 0. A second call
// returns at once.
void SceneRenderer::shutdown() {
  if (!gl_) return;
  auto release = [&](GpuMesh& m) {
    gl_->DeleteBuffers(1, &m.vbo);
    gl_->DeleteBuffers(1, &m.ibo);
    gl_->DeleteVertexArrays(1, &m.vao);
    m = {};
  };
  for (GpuMesh& m : builtin_) release(m);
  for (auto& [key, m] : custom_) release(m);
  // The entries must go with their buffers, or a later init() would find keys that lead to deleted
  // meshes.
  custom_.clear();
  if (emptyVao_) gl_->DeleteVertexArrays(1, &emptyVao_);
  if (instances_) gl_->DeleteBuffers(1, &instances_);
  instances_ = 0;
  if (shadowFbo_) gl_->DeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) gl_->DeleteTextures(1, &shadowTexture_);
  for (GLuint* p : {&program_, &shadowProgram_, &skyProgram_}) {
    if (*p) gl_->DeleteProgram(*p);
    *p = 0;
  }
  emptyVao_ = shadowFbo_ = shadowTexture_ = 0;
  gl_ = nullptr;
}

// Fills the depth map as seen from the light. Shadow batches lie at the start of the instance
// buffer, so counting begins at 0. The viewport is left at the map's size for draw() to set back.
void SceneRenderer::drawShadows(const glm::mat4& lightViewProj) {
  const Gl& gl = *gl_;
  gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl.Viewport(0, 0, kShadowSize, kShadowSize);
  // The clear obeys the depth mask, which draw() has turned on by now.
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.DepthMask(GL_TRUE);
  gl.Disable(GL_BLEND);
  gl.Enable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths away from the light, so that a lit surface does not shadow itself
  // through rounding. The fragment shader adds a bias of its own on top.
  gl.PolygonOffset(1.5f, 2.0f);
  gl.UseProgram(shadowProgram_);
  gl.UniformMatrix4fv(uShadowLight_, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  size_t first = 0;
  for (const engine::DrawBatch& batch : plan_.shadow) {
    drawBatch(batch, first);
    first += batch.items.size();
    stats_.shadowItems += batch.items.size();
  }
  gl.Disable(GL_POLYGON_OFFSET_FILL);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Paints every pixel and leaves the depth buffer alone, so it has to come before the solids, which
// then cover it wherever they are.
void SceneRenderer::drawSky(const engine::LightSettings& light, const glm::mat4& viewProj,
                            glm::vec3 eye) {
  const Gl& gl = *gl_;
  gl.Disable(GL_DEPTH_TEST);
  gl.DepthMask(GL_FALSE);
  gl.Disable(GL_BLEND);
  gl.UseProgram(skyProgram_);
  const glm::mat4 inv = glm::inverse(viewProj);
  const glm::vec3 sun = light.sunDirection();
  const glm::vec3 sunColor = light.sunColor * std::max(light.sunIntensity, 0.0f);
  // Stars fade in as the top of the sky darkens. A grey of 0.1 has brightness 0.1, times 5 is 0.5,
  // so the stars are at half strength; from a brightness of 0.2 up there are none.
  const float darkness =
      1.0f - std::clamp(glm::dot(light.skyTop, glm::vec3(0.3f, 0.59f, 0.11f)) * 5.0f, 0.0f, 1.0f);
  gl.UniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
  gl.Uniform3fv(sky_.eye, 1, glm::value_ptr(eye));
  gl.Uniform3fv(sky_.top, 1, glm::value_ptr(light.skyTop));
  gl.Uniform3fv(sky_.horizon, 1, glm::value_ptr(light.skyHorizon));
  gl.Uniform3fv(sky_.ground, 1, glm::value_ptr(light.groundColor));
  gl.Uniform3fv(sky_.sun, 1, glm::value_ptr(sun));
  gl.Uniform3fv(sky_.sunColor, 1, glm::value_ptr(sunColor));
  gl.Uniform1f(sky_.sunSize, std::max(light.sunSize, 0.0f));
  gl.Uniform1f(sky_.stars, darkness);
  gl.BindVertexArray(emptyVao_);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  // The solids drawn next need depth writes again.
  gl.DepthMask(GL_TRUE);
}

// Renders one frame into framebuffer 0 when shadows are drawn, else into the one already bound.
// Planning comes first, then the instance upload, then the passes that read both.
void SceneRenderer::draw(const engine::SceneFrame& frame, const engine::Camera* camera,
                         glm::ivec2 pixels) {
  const Gl& gl = *gl_;
  const engine::LightSettings& light = frame.light;
  // Reset before the early return, so a frame without a camera reports no items instead of the
  // last frame's.
  stats_ = {};
  plan_ = {};
  gl.Viewport(0, 0, pixels.x, pixels.y);
  gl.ClearColor(light.skyHorizon.r, light.skyHorizon.g, light.skyHorizon.b, 1.0f);
  // A depth mask left off would keep the clear below from touching the depth buffer.
  gl.DepthMask(GL_TRUE);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!camera || pixels.x <= 0 || pixels.y <= 0) return;
  // Planes are seen from both sides and mirrored transforms turn the winding round, so culling
  // would drop visible faces.
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_SCISSOR_TEST);

  const float aspect = static_cast<float>(pixels.x) / static_cast<float>(pixels.y);
  const engine::FrameView view = engine::frameView(*camera, light, aspect, shadows_);
  const glm::mat4& viewProj = view.viewProj;
  const glm::mat4& lightViewProj = view.lightViewProj;
  const glm::vec3 eye = view.eye;
  const glm::vec3 sun = light.sunDirection();
  const bool shadowed = view.shadowed;
  plan_ = engine::planFrame(frame.items, view);
  fillInstances(frame);

  if (shadowed) {
    drawShadows(lightViewProj);
    gl.Viewport(0, 0, pixels.x, pixels.y);
  }

  drawSky(light, viewProj, eye);

  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.UseProgram(program_);
  gl.UniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  gl.UniformMatrix4fv(u_.light, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  gl.Uniform3fv(u_.eye, 1, glm::value_ptr(eye));
  gl.Uniform3fv(u_.horizon, 1, glm::value_ptr(light.skyHorizon));
  // The end stays at least 0.1 past the given start: a start of 50 with an end of 20 is sent as 50
  // and 50.1.
  const float fog[] = {std::max(light.fogStart, 0.0f),
                       std::max(light.fogEnd, light.fogStart + 0.1f)};
  gl.Uniform2fv(u_.fog, 1, fog);
  gl.Uniform3fv(u_.sun, 1, glm::value_ptr(sun));
  const glm::vec3 sunColor = light.sunColor * std::max(light.sunIntensity, 0.0f);
  gl.Uniform3fv(u_.sunColor, 1, glm::value_ptr(sunColor));
  gl.Uniform3fv(u_.ambient, 1, glm::value_ptr(light.ambient));
  gl.Uniform3fv(u_.ground, 1, glm::value_ptr(light.groundColor));
  gl.Uniform1f(u_.shadowStrength, std::clamp(light.shadowStrength, 0.0f, 1.0f));
  // One texel's width in map coordinates spaces the four shadow taps. A 0 tells the shader to
  // leave the map unread and treat the point as lit.
  gl.Uniform1f(u_.texel, shadowed ? 1.0f / kShadowSize : 0.0f);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, shadowTexture_);
  gl.Uniform1i(u_.shadow, 0);

  // Solids first; translucent ones after, far to near, without writing depth.
  size_t first = 0;
  // Skips the instances of the shadow pass. With 3 of them and 5 opaque ones, the opaque batches
  // start at 3 and the translucent at 8. This holds even if the shadow pass was not drawn.
  for (const engine::DrawBatch& batch : plan_.shadow) first += batch.items.size();
  gl.Disable(GL_BLEND);
  for (const engine::DrawBatch& batch : plan_.opaque) {
    drawBatch(batch, first);
    first += batch.items.size();
    // Shadow draws are counted apart, so an item that is both seen and casts a shadow appears in
    // both counts.
    stats_.items += batch.items.size();
  }
  if (!plan_.translucent.empty()) {
    gl.Enable(GL_BLEND);
    gl.BlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that an opaque frame stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1, where the colour factors would give 0.75.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Without depth writes one translucent item cannot hide another, while the solids in front
    // still hide both.
    gl.DepthMask(GL_FALSE);
  }
  for (const engine::DrawBatch& batch : plan_.translucent) {
    drawBatch(batch, first);
    first += batch.items.size();
    stats_.items += batch.items.size();
  }
  // Depth writes go back on and the depth test goes off for whatever draws next. Blending stays on
  // after translucent batches, and the shadow, sky and solid passes turn it off themselves.
  gl.DepthMask(GL_TRUE);
  gl.BindVertexArray(0);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  gl.Disable(GL_DEPTH_TEST);
}

}  // namespace orv::frontend
