/*
 * Fills the table of OpenGL functions through SDL and uses that table to turn pairs of shader
 * bodies into linked programs. A context must be current and load must have succeeded before
 * buildProgram runs, and es must already hold its final value, since it picks the header placed
 * before both bodies. Failure comes back as false or 0 with the reason in error.
 */
#include "frontend/Gl.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

namespace orv::frontend {

bool Gl::load(std::string& error) {
#define ORV_GL_LOAD(name)                                                     \
  name = reinterpret_cast<decltype(name)>(SDL_GL_GetProcAddress("gl" #name)); \
  if (!name) {                                                                \
    error = "the OpenGL context lacks gl" #name;                              \
    return false;                                                             \
  }
  // Expands to one lookup per listed name and returns at the first null one; pointers found before
  // it stay set.
  ORV_GL_FUNCTIONS(ORV_GL_LOAD)
#undef ORV_GL_LOAD
  return true;
}

const char* Gl::shaderHeader() const {
  return es ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
            : "#version 330 core\n";
}

namespace {

GLuint compile(const Gl& gl, GLenum type, const char* body, std::string& error) {
  const GLuint s = gl.CreateShader(type);
  // The header goes first because GLSL wants the version directive ahead of any other code.
  const char* parts[] = {gl.shaderHeader(), body};
  gl.ShaderSource(s, 2, parts, nullptr);
  gl.CompileShader(s);
  GLint ok = 0;
  gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    gl.GetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so the log reads as an empty string when the driver reports length
    // 0.
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
    gl.GetShaderInfoLog(s, length, nullptr, log.data());
    error = std::string("shader does not compile: ") + log.data();
    gl.DeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint buildProgram(const Gl& gl, const char* vertex, const char* fragment,
                    std::initializer_list<std::pair<GLuint, const char*>> attributes,
                    std::string& error) {
  const GLuint vs = compile(gl, GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  const GLuint fs = compile(gl, GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    gl.DeleteShader(vs);
    return 0;
  }
  const GLuint p = gl.CreateProgram();
  gl.AttachShader(p, vs);
  gl.AttachShader(p, fs);
  // Locations bound by name take effect at the next link, so this has to precede LinkProgram.
  for (auto& [index, name] : attributes) gl.BindAttribLocation(p, index, name);
  gl.LinkProgram(p);
  // While attached, the shaders are merely marked for deletion; they go when the program does.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = 0;
  gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    gl.GetProgramiv(p, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
    gl.GetProgramInfoLog(p, length, nullptr, log.data());
    error = std::string("shaders do not link: ") + log.data();
    gl.DeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace orv::frontend
