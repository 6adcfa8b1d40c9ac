/*
 * Turns ImGui's draw data into GL draw calls. Setup bakes the font atlas into a texture, builds
 * the program and records the vertex layout in a vertex array; each frame then streams every draw
 * list through the same two buffers and issues its commands clipped by the scissor. The GL table
 * passed to init is kept by pointer, so it must outlive this object, and render relies on an init
 * that succeeded.
 */
#include "frontend/HudPass.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include "hud/HudPieces.h"

namespace orv::frontend {

namespace {

const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUV); }
)";

}  // namespace

bool HudPass::init(const Gl& gl, ImGuiIO& io, std::string& error) {
  gl_ = &gl;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Builds the atlas if that has not happened yet, so the faces have to be added before this call.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

  gl.GenTextures(1, &fontTexture_);
  gl.BindTexture(GL_TEXTURE_2D, fontTexture_);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // ImGui hands this id back in the commands that draw text, where render casts it to a texture
  // name again.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));

  // Slots 0, 1 and 2 must agree with the shader's layout lines and the attribute pointers below.
  program_ = buildProgram(gl, kVertex, kFragment, {{0, "aPos"}, {1, "aUV"}, {2, "aColor"}}, error);
  if (!program_) return false;
  uProj_ = gl.GetUniformLocation(program_, "uProj");
  uTexture_ = gl.GetUniformLocation(program_, "uTexture");
  gl.GenVertexArrays(1, &vao_);
  gl.BindVertexArray(vao_);
  gl.GenBuffers(1, &vbo_);
  gl.GenBuffers(1, &ibo_);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The index buffer binding is stored in the vertex array, so it is made while that is bound.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                         reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                         reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
  gl.EnableVertexAttribArray(2);
  // Colours are four packed bytes; normalising maps 255 to 1.0 in the shader.
  gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                         reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
  gl.BindVertexArray(0);
  return true;
}

void HudPass::shutdown() {
  // Also cleans up after an init whose program failed: gl_ is set by then, and GL ignores the
  // buffer and array names still at zero.
  if (!gl_) return;
  gl_->DeleteBuffers(1, &vbo_);
  gl_->DeleteBuffers(1, &ibo_);
  gl_->DeleteVertexArrays(1, &vao_);
  gl_->DeleteTextures(1, &fontTexture_);
  if (program_) gl_->DeleteProgram(program_);
  program_ = 0;
  gl_ = nullptr;
}

engine::PassCount HudPass::render(ImDrawData& data, glm::ivec2 pixels,
                                  const ImDrawList* counted) const {
  const Gl& gl = *gl_;
  size_t commands = 0, triangles = 0;
  gl.Viewport(0, 0, pixels.x, pixels.y);
  gl.Enable(GL_BLEND);
  gl.BlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that coverage adds up in the target: 0.5 drawn over 0.5 gives
  // 0.75.
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_DEPTH_TEST);
  gl.Enable(GL_SCISSOR_TEST);
  const float w = static_cast<float>(pixels.x), h = static_cast<float>(pixels.y);
  // Column-major map from top-left pixels to clip space: at 1920x1080, (0, 0) goes to (-1, 1) and
  // (1920, 1080) to (1, -1).
  const float proj[16] = {2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
  gl.UseProgram(program_);
  gl.UniformMatrix4fv(uProj_, 1, GL_FALSE, proj);
  gl.Uniform1i(uTexture_, 0);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindVertexArray(vao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList* cmds = data.CmdLists[n];
    gl.BufferData(GL_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(cmds->VtxBuffer.Size * sizeof(ImDrawVert)),
                  cmds->VtxBuffer.Data, GL_STREAM_DRAW);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(cmds->IdxBuffer.Size * sizeof(ImDrawIdx)),
                  cmds->IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : cmds->CmdBuffer) {
      if (cmd.UserCallback) continue;
      const ImVec4 clip = cmd.ClipRect;
      // An empty clip rectangle shows nothing, and a negative size would be a GL error.
      if (clip.z <= clip.x || clip.w <= clip.y) continue;
      // GL counts scissor rows from the bottom: with h = 1080, a clip from y 100 to 300 starts at
      // 780 and is 200 high.
      gl.Scissor(static_cast<GLint>(clip.x), static_cast<GLint>(h - clip.w),
                 static_cast<GLsizei>(clip.z - clip.x), static_cast<GLsizei>(clip.w - clip.y));
      gl.BindTexture(GL_TEXTURE_2D,
                     static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
      // IdxOffset counts indices while GL wants bytes, so 300 two-byte indices become offset 600.
      gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                      sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                      reinterpret_cast<const void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
      // Lists other than `counted` are still drawn, just left out of the totals.
      if (counted && cmds != counted) continue;
      ++commands;
      triangles += cmd.ElemCount / 3;
    }
  }
  // Left on, the scissor would also clip later clears. Blending stays on and culling and depth
  // testing off, so passes that need them otherwise must set them.
  gl.Disable(GL_SCISSOR_TEST);
  gl.BindVertexArray(0);
  return ORV::hudPass(commands, triangles);
}

}  // namespace orv::frontend
