/*
 * Turns one gathered frame into GL calls: a depth pass from the sun, a sky triangle, opaque items,
 * then translucent ones sorted by distance. init() builds the three programs, the built-in meshes
 * and the shadow map, and has to succeed before draw(); shutdown() frees them while the context
 * still exists. Within draw(), the light matrix that fills the shadow map is the same one the main
 * shader uses to look it up, so both passes have to agree on it. Custom meshes are uploaded when
 * first met, in either pass, and stay cached until shutdown().
 */
#include "frontend/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/render/Meshes.h"

namespace orv::frontend {

namespace {

// Texels along a side of the shadow map, and the half width of the square
// of ground it covers around what the camera looks at.
constexpr int kShadowSize = 2048;
// The map spans 84 units across 2048 texels, so a texel is about 0.041 units wide. A longer reach
// without a larger map makes shadow edges coarser.
constexpr float kShadowReach = 42.0f;

// Locations 0 and 1 match the interleaved layout set in upload(). The world position is computed
// once and feeds the lighting, the shadow lookup and the clip position.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform mat4 uLight;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vLight;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = uNormal * aNormal;
  vLight = uLight * world;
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
uniform vec4 uColor;
uniform vec3 uEye;
uniform vec3 uHorizon;
uniform vec2 uFog;
uniform vec3 uSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uGround;
uniform float uShadowStrength;
uniform float uEmissive;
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
  if (uEmissive > 0.5) {
    lit = uColor.rgb;
  } else {
    float diffuse = max(dot(n, uSun), 0.0);
    float shade = diffuse > 0.0 && uTexel > 0.0 ? sunlight(n) : 1.0;
    shade = mix(1.0, shade, uShadowStrength);
    vec3 ambient = mix(uGround, uAmbient, 0.5 + 0.5 * n.y);
    lit = uColor.rgb * (ambient * 0.62 + uSunColor * diffuse * shade * 0.72);
    lit += vec3(pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.08) * uAmbient;
  }
  float d = length(uEye - vWorld);
  float fog = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(lit, uHorizon, fog), uColor.a);
}
)";

// Reads only location 0, so the vertex arrays made for the main program serve here too and the
// normals are skipped.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

// The colour goes nowhere, as the shadow framebuffer has no colour buffer; the depth written along
// the way is the result.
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

// A pixel's far-plane point is taken back to world space, and its direction from the eye picks the
// colour. Below the horizon the ground colour is reached in full at a slope of 1/6, since the
// blend factor is -up * 6. uSunSize is the disc's diameter in degrees, hence the halving. Stars
// come from hashing coarse cells of the direction, so they stay fixed in the sky as the camera
// turns; about one cell in 400 passes the 0.9975 threshold.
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

// Interleaves position and normal into one buffer and records the layout in a vertex array, so
// drawing needs only that array and the index count. The caller owns the returned GL names;
// shutdown() deletes them.
SceneRenderer::GpuMesh SceneRenderer::upload(const engine::MeshData& mesh) {
  const Gl& gl = *gl_;
  std::vector<float> vertices;
  vertices.reserve(mesh.positions.size() * 6);
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    const glm::vec3 p = mesh.positions[i];
    // A mesh with fewer normals than positions gets straight-up normals for the rest, which keeps
    // the stride constant.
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
  // The index buffer binding is stored in the bound vertex array, so this has to happen between
  // binding m.vao and unbinding it.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                mesh.indices.data(), GL_STATIC_DRAW);
  gl.EnableVertexAttribArray(0);
  // A vertex is six floats, 24 bytes; the position starts at byte 0 and the normal at byte 12.
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                         reinterpret_cast<const void*>(3 * sizeof(float)));
  gl.BindVertexArray(0);
  m.count = static_cast<GLsizei>(mesh.indices.size());
  return m;
}

// Custom meshes are cached by key alone: once a key is known its data is not read again, so
// changed geometry needs a new key. An upload leaves no vertex array bound, so callers bind the
// result after this call, not before.
const SceneRenderer::GpuMesh& SceneRenderer::meshOf(const engine::DrawItem& item) {
  if (!item.custom) return builtin_[static_cast<int>(item.mesh)];
  auto it = custom_.find(item.custom->key);
  if (it == custom_.end()) it = custom_.emplace(item.custom->key, upload(*item.custom)).first;
  return it->second;
}

// Keeps a pointer to gl, which must outlive the renderer's use. On failure the programs built so
// far remain, and shutdown() can free them because gl_ is set first.
bool SceneRenderer::init(const Gl& gl, std::string& error) {
  gl_ = &gl;
  program_ = buildProgram(gl, kVertex, kFragment, {{0, "aPos"}, {1, "aNormal"}}, error);
  if (!program_) return false;
  shadowProgram_ = buildProgram(gl, kShadowVertex, kShadowFragment, {{0, "aPos"}}, error);
  if (!shadowProgram_) return false;
  skyProgram_ = buildProgram(gl, kSkyVertex, kSkyFragment, {}, error);
  if (!skyProgram_) return false;
  auto at = [&](GLuint p, const char* name) { return gl.GetUniformLocation(p, name); };
  // The braces fill u_ by position, so the order of names must follow the order of its fields. A
  // uniform the driver dropped yields -1, which GL ignores when it is set.
  u_ = {at(program_, "uViewProj"), at(program_, "uModel"),
        at(program_, "uNormal"),   at(program_, "uColor"),
        at(program_, "uEye"),      at(program_, "uFog"),
        at(program_, "uHorizon"),  at(program_, "uSun"),
        at(program_, "uSunColor"), at(program_, "uAmbient"),
        at(program_, "uGround"),   at(program_, "uLight"),
        at(program_, "uShadow"),   at(program_, "uShadowStrength"),
        at(program_, "uEmissive"), at(program_, "uTexel")};
  uShadowMvp_ = at(shadowProgram_, "uMvp");
  sky_ = {at(skyProgram_, "uInvViewProj"), at(skyProgram_, "uEye"),     at(skyProgram_, "uTop"),
          at(skyProgram_, "uHorizon"),     at(skyProgram_, "uGround"),  at(skyProgram_, "uSun"),
          at(skyProgram_, "uSunColor"),    at(skyProgram_, "uSunSize"), at(skyProgram_, "uStars")};
  // The enum value is the array index, and meshOf() relies on the same cast.
  for (int i = 0; i < 6; ++i) builtin_[i] = upload(engine::unitMesh(static_cast<engine::Mesh>(i)));
  // The sky has no vertex data, but a core profile still refuses to draw without a vertex array
  // bound.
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
  // Comparison mode is what sampler2DShadow needs: a lookup gives 1 where the reference depth is
  // at most the stored one, meaning lit, and 0 where something nearer to the sun was drawn.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl.GenFramebuffers(1, &shadowFbo_);
  gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  const GLenum none = GL_NONE;
  // With no colour attachment, a draw buffer left at its default could make the framebuffer count
  // as incomplete.
  gl.DrawBuffers(1, &none);
  gl.ReadBuffer(GL_NONE);
  // draw() checks this flag before each shadow pass, so a refusal costs the shadows and not the
  // whole init().
  shadows_ = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  // Empties the error queue, so an error from a refused depth texture is not blamed on a later
  // call.
  while (gl.GetError() != GL_NO_ERROR) {
  }
  return true;
}

// Works after a failed init() and when called twice, since gl_ is null after the first run and GL
// ignores deleting the name 0. The context must still be current.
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
  custom_.clear();
  if (emptyVao_) gl_->DeleteVertexArrays(1, &emptyVao_);
  if (shadowFbo_) gl_->DeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) gl_->DeleteTextures(1, &shadowTexture_);
  for (GLuint* p : {&program_, &shadowProgram_, &skyProgram_}) {
    if (*p) gl_->DeleteProgram(*p);
    *p = 0;
  }
  emptyVao_ = shadowFbo_ = shadowTexture_ = 0;
  gl_ = nullptr;
}

// Renders depth as seen from the sun. It changes the viewport and leaves it changed, so the caller
// has to restore it.
void SceneRenderer::drawShadows(const engine::SceneFrame& frame, const glm::mat4& lightViewProj) {
  const Gl& gl = *gl_;
  gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl.Viewport(0, 0, kShadowSize, kShadowSize);
  // A clear obeys the depth mask, which draw() has turned on before coming here.
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.DepthMask(GL_TRUE);
  gl.Disable(GL_BLEND);
  // Pushes the stored depth slightly away from the sun. Together with the bias in the fragment
  // shader, this keeps lit surfaces from shadowing themselves.
  gl.Enable(GL_POLYGON_OFFSET_FILL);
  gl.PolygonOffset(1.5f, 2.0f);
  gl.UseProgram(shadowProgram_);
  for (const engine::DrawItem& item : frame.items.items()) {
    // Planes receive shadows but cast none. The alpha limit is a little below the one in draw():
    // an item at 0.995 is blended there and still casts here.
    if (!item.castsShadow || item.color.a < 0.99f || item.mesh == engine::Mesh::Plane) continue;
    const glm::mat4 mvp = lightViewProj * item.model;
    gl.UniformMatrix4fv(uShadowMvp_, 1, GL_FALSE, glm::value_ptr(mvp));
    const GpuMesh& m = meshOf(item);
    gl.BindVertexArray(m.vao);
    gl.DrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
    ++stats_.shadowItems;
  }
  gl.Disable(GL_POLYGON_OFFSET_FILL);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Runs before the items with depth test and depth writes off, so whatever is drawn later covers
// the sky.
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
  // Stars fade in as the top of the sky darkens. The weights give its brightness: at 0.2 or more
  // the result is 0 and no stars show, at 0.1 it is 0.5, and a black sky gives 1.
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
  // The shader derives the corners (-1,-1), (3,-1) and (-1,3) from the vertex index; the part
  // inside the screen covers it exactly.
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  gl.DepthMask(GL_TRUE);
}

// The order is fixed: shadow map, sky, solids, translucent items. The later passes rely on the
// depth and colour left by the earlier ones.
void SceneRenderer::draw(const engine::SceneFrame& frame, const engine::Camera* camera,
                         glm::ivec2 pixels) {
  const Gl& gl = *gl_;
  const engine::LightSettings& light = frame.light;
  stats_ = {};
  gl.Viewport(0, 0, pixels.x, pixels.y);
  gl.ClearColor(light.skyHorizon.r, light.skyHorizon.g, light.skyHorizon.b, 1.0f);
  gl.DepthMask(GL_TRUE);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Without a camera the frame stays in the horizon colour with zero counts. The size check also
  // protects the aspect division below.
  if (!camera || pixels.x <= 0 || pixels.y <= 0) return;
  // Planes are seen from both sides and mirrored transforms reverse the winding, so culling would
  // drop visible faces.
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_SCISSOR_TEST);

  const float aspect = static_cast<float>(pixels.x) / static_cast<float>(pixels.y);
  // A near plane of 0 would break the projection. Camera values of 0 and 0 become 0.01 and 0.11.
  const float nearPlane = std::max(camera->nearClipPlane, 0.01f);
  const float farPlane = std::max(camera->farClipPlane, nearPlane + 0.1f);
  const float fov = std::clamp(camera->fieldOfView, 1.0f, 179.0f);
  const glm::mat4 viewProj =
      glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane) * camera->viewMatrix();
  const glm::vec3 eye = camera->position();
  const glm::vec3 sun = light.sunDirection();

  // The shadow map covers a square around what the camera looks at, its
  // centre snapped to whole texels so that shadows do not crawl as it moves.
  glm::mat4 lightViewProj(1.0f);
  // When this is false the light matrix stays the identity and uTexel is sent as 0, which makes
  // the shader skip the lookup.
  const bool shadowed = shadows_ && light.shadowStrength > 0.0f && light.sunIntensity > 0.0f;
  if (shadowed) {
    // The focus lies 25.2 units ahead of the eye, dropped to height 0, so more of the map falls in
    // front of the camera than behind it.
    glm::vec3 focus = eye + camera->forward() * (kShadowReach * 0.6f);
    focus.y = 0.0f;
    // lookAt() breaks down when up is parallel to the view direction, so a sun almost overhead
    // uses the z axis instead.
    const glm::vec3 up = std::abs(sun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The view sits at the world origin and not at the eye, so the texel grid used for snapping
    // stays still while the camera moves.
    const glm::mat4 lightView = glm::lookAt(glm::vec3(0.0f), -sun, up);
    glm::vec3 at = glm::vec3(lightView * glm::vec4(focus, 1.0f));
    const float texel = 2.0f * kShadowReach / kShadowSize;
    // With a texel of 0.041016, an x of 10.0 is 243.8 texels and snaps to 243, about 9.967.
    at.x = std::floor(at.x / texel) * texel;
    at.y = std::floor(at.y / texel) * texel;
    const float depth = 160.0f;
    // The view looks down negative z, so -at.z is the distance to the focus. The range reaches 160
    // units to either side of it: at.z = -20 gives -140 to 180, which takes in casters between the
    // focus and the sun.
    lightViewProj = glm::ortho(at.x - kShadowReach, at.x + kShadowReach, at.y - kShadowReach,
                               at.y + kShadowReach, -at.z - depth, -at.z + depth) *
                    lightView;
    drawShadows(frame, lightViewProj);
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
  // The end is kept past the start: 50 and 50 become 50 and 50.1, a sharp edge instead of a
  // division by zero.
  const float fog[] = {std::max(light.fogStart, 0.0f),
                       std::max(light.fogEnd, light.fogStart + 0.1f)};
  gl.Uniform2fv(u_.fog, 1, fog);
  gl.Uniform3fv(u_.sun, 1, glm::value_ptr(sun));
  const glm::vec3 sunColor = light.sunColor * std::max(light.sunIntensity, 0.0f);
  gl.Uniform3fv(u_.sunColor, 1, glm::value_ptr(sunColor));
  gl.Uniform3fv(u_.ambient, 1, glm::value_ptr(light.ambient));
  gl.Uniform3fv(u_.ground, 1, glm::value_ptr(light.groundColor));
  gl.Uniform1f(u_.shadowStrength, std::clamp(light.shadowStrength, 0.0f, 1.0f));
  gl.Uniform1f(u_.texel, shadowed ? 1.0f / kShadowSize : 0.0f);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, shadowTexture_);
  gl.Uniform1i(u_.shadow, 0);

  auto drawItem = [&](const engine::DrawItem& item) {
    // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of 2 along x
    // halves the normal's x. The shader normalizes the result.
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
    gl.UniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(item.model));
    gl.UniformMatrix3fv(u_.normal, 1, GL_FALSE, glm::value_ptr(normal));
    gl.Uniform4fv(u_.color, 1, glm::value_ptr(item.color));
    gl.Uniform1f(u_.emissive, item.emissive ? 1.0f : 0.0f);
    const GpuMesh& m = meshOf(item);
    gl.BindVertexArray(m.vao);
    gl.DrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
    ++stats_.items;
  };

  // Solids first; translucent ones after, far to near, without writing depth.
  std::vector<std::pair<float, const engine::DrawItem*>> translucent;
  gl.Disable(GL_BLEND);
  for (const engine::DrawItem& item : frame.items.items()) {
    if (item.color.a < 1.0f) {
      // Sorts by the distance to the item's origin, the translation column of its matrix, and not
      // to its nearest surface.
      translucent.emplace_back(glm::length(glm::vec3(item.model[3]) - eye), &item);
      continue;
    }
    drawItem(item);
  }
  std::sort(translucent.begin(), translucent.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  gl.Enable(GL_BLEND);
  gl.BlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that an opaque target stays opaque: blending 0.25 over 1 gives
  // 0.25 + 0.75 = 1.
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.DepthMask(GL_FALSE);
  for (const auto& [distance, item] : translucent) drawItem(*item);
  gl.DepthMask(GL_TRUE);
  // Unbinding keeps later buffer bindings from altering the last mesh's vertex array. The depth
  // test ends up off, so flat drawing that follows, such as the HUD, is not hidden by the scene.
  gl.BindVertexArray(0);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  gl.Disable(GL_DEPTH_TEST);
}

}  // namespace orv::frontend
