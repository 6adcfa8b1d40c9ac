#pragma once

// The OpenGL entry points the window uses, loaded through SDL at run time so
// one build runs on a desktop core profile and on an ES 3 context.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace orv::frontend {

// One GL entry point a line.
// clang-format off
#define ORV_GL_FUNCTIONS(X)                                                                       \
  X(ActiveTexture)                                                                                \
  X(AttachShader) X(BindBuffer) X(BindTexture) X(BindVertexArray) X(BlendEquation)                \
      X(BlendFuncSeparate) X(BufferData) X(Clear) X(ClearColor) X(CompileShader) X(CreateProgram) \
          X(CreateShader) X(CullFace) X(DeleteBuffers) X(DeleteProgram) X(DeleteShader)           \
              X(DeleteTextures) X(DeleteVertexArrays) X(DepthFunc) X(DepthMask) X(Disable)        \
                  X(DrawElements) X(Enable) X(EnableVertexAttribArray) X(Finish) X(GenBuffers)    \
                      X(GenTextures) X(GenVertexArrays) X(GetError) X(GetProgramInfoLog)          \
                          X(GetProgramiv) X(GetShaderInfoLog) X(GetShaderiv) X(GetString)         \
                              X(GetUniformLocation) X(LinkProgram) X(PixelStorei) X(ReadBuffer)   \
                                  X(ReadPixels) X(Scissor) X(ShaderSource) X(TexImage2D)          \
                                      X(TexParameteri) X(Uniform1i) X(Uniform2fv) X(Uniform3fv)   \
                                          X(Uniform4fv) X(UniformMatrix3fv) X(UniformMatrix4fv)   \
                                              X(UseProgram) X(VertexAttribPointer) X(Viewport)    \
                                                  X(BindAttribLocation) X(GenFramebuffers)        \
  X(BindFramebuffer) X(FramebufferTexture2D) X(CheckFramebufferStatus) X(DeleteFramebuffers)      \
  X(DrawBuffers) X(Uniform1f) X(DrawArrays) X(PolygonOffset) X(ColorMask)                        \
  X(CopyTexSubImage2D) X(DrawElementsInstanced) X(VertexAttribDivisor)

struct Gl {
  // clang-format on

#define ORV_GL_MEMBER(name) decltype(&::gl##name) name = nullptr;
  ORV_GL_FUNCTIONS(ORV_GL_MEMBER)
#undef ORV_GL_MEMBER
  bool es = false;  // an ES 3 context: shaders take the ES header

  // Loads every entry point from the current context. Returns false with
  // `error` naming the first one missing.
  bool load(std::string& error);
  // "#version ..." and precision lines for this context.
  const char* shaderHeader() const;
};

// Compiles and links a program from vertex and fragment bodies (without a
// version line). Returns 0 with `error` set on failure.
GLuint buildProgram(const Gl& gl, const char* vertex, const char* fragment,
                    std::initializer_list<std::pair<GLuint, const char*>> attributes,
                    std::string& error);

}  // namespace orv::frontend
