// The renderer's thin layer over OpenGL: every GL call of the engine goes through epoxy, and every
// shader is written once and compiled as GLSL 3.30 core on the desktop or GLSL ES 3.00 on phones;
// the version line and the precision lines come from shaderPrelude().
//
// Shader sources handed to compileShader()/Program::build() start right after the version line:
// no "#version", no precision statements. Use `in`/`out`, `texture()`, and declare the fragment
// output yourself (`out vec4 fragColor;`).
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace gloam::gl {

enum class Dialect { Desktop33, Es30 };

// The dialect of the current context (desktop GL 3.3 core, or GLES 3.0); detected by
// detectDialect() once a context is current, overridable for tests of the ES path.
Dialect dialect();
void setDialect(Dialect d);
Dialect detectDialect();

// The lines that open every shader of the given stage (GL_VERTEX_SHADER, GL_FRAGMENT_SHADER) in
// the given dialect: "#version 330 core" or "#version 300 es" plus default precisions.
std::string shaderPrelude(GLenum stage, Dialect d);
inline std::string shaderPrelude(GLenum stage) {
    return shaderPrelude(stage, dialect());
}

// Compiles one stage with the prelude prepended; 0 with `error` set ("name: vertex shader: log").
GLuint compileShader(GLenum stage, const std::string& source, const std::string& name, std::string& error);
// Compiles and links a program; 0 with `error` set.
GLuint linkProgram(const std::string& vertex, const std::string& fragment, const std::string& name,
                   std::string& error);

// A linked program with cached uniform locations.
class Program {
  public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    Program(Program&& o) noexcept;
    Program& operator=(Program&& o) noexcept;

    bool build(const std::string& vertex, const std::string& fragment, const std::string& name,
               std::string& error);
    GLuint id() const { return id_; }
    bool valid() const { return id_ != 0; }
    void use() const { glUseProgram(id_); }
    // -1 when the uniform does not exist (or was optimised away); setting -1 is a no-op in GL.
    GLint uniform(const char* name);
    void set(const char* name, int v) { glUniform1i(uniform(name), v); }
    void set(const char* name, float v) { glUniform1f(uniform(name), v); }
    void set(const char* name, float x, float y) { glUniform2f(uniform(name), x, y); }
    void set(const char* name, float x, float y, float z) { glUniform3f(uniform(name), x, y, z); }
    void set(const char* name, float x, float y, float z, float w) { glUniform4f(uniform(name), x, y, z, w); }
    void setMat4(const char* name, const float* m) { glUniformMatrix4fv(uniform(name), 1, GL_FALSE, m); }

  private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

// The vertex stage of every full-screen pass: a triangle covering the screen, `vUv` in 0..1.
extern const char* const kFullscreenVertex;
// Draws the full-screen triangle (binds its own empty vertex array; counts one draw call).
void drawFullscreen();

// Draw calls and triangles of the current frame, counted by everything that draws (3-D view,
// image effects and UI). The renderer resets them when a frame begins.
struct DrawCounters {
    int drawCalls = 0;
    long long triangles = 0;
    int fullscreenPasses = 0;  // of the draw calls, full-screen triangles (drawFullscreen)
};
DrawCounters& counters();
inline void countDraw(long long triangles) {
    counters().drawCalls += 1;
    counters().triangles += triangles;
}

// Every pending GL error as text ("GL_INVALID_ENUM ..."), or "" when there is none.
std::string takeErrors();

// Frees the objects the helpers above made (before the context goes away).
void releaseHelpers();

}  // namespace gloam::gl
