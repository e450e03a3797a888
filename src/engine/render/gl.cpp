/*
 * Builds the engine's shader programs and draws its full-screen passes, on desktop GL or GLES.
 * Source text gets a dialect-dependent prelude, is compiled stage by stage and linked, and the
 * resulting handle is owned by a Program, which remembers uniform locations. Failures come back as
 * 0 or false with the driver's log in the error string. The dialect, the full-screen vertex array
 * and the draw counters are file-wide state without locking, and the GL calls need a current
 * context.
 */
#include "engine/render/gl.h"

#include <utility>
#include <vector>

namespace gloam::gl {

namespace {
// Starts as desktop, so on a GLES context detectDialect() or setDialect() has to run before the
// first compile, or shaders get the wrong version line.
Dialect gDialect = Dialect::Desktop33;
GLuint gFullscreenVao = 0;
DrawCounters gCounters;

const char* stageName(GLenum stage) {
    switch (stage) {
        case GL_VERTEX_SHADER:
            return "vertex shader";
        case GL_FRAGMENT_SHADER:
            return "fragment shader";
        default:
            return "shader";
    }
}
}  // namespace

Dialect dialect() {
    return gDialect;
}
void setDialect(Dialect d) {
    gDialect = d;
}

// Asks epoxy about the current context, and replaces whatever setDialect() chose earlier.
Dialect detectDialect() {
    gDialect = epoxy_is_desktop_gl() ? Dialect::Desktop33 : Dialect::Es30;
    return gDialect;
}

std::string shaderPrelude(GLenum stage, Dialect d) {
    std::string s;
    if (d == Dialect::Desktop33) {
        s = "#version 330 core\n";
    } else {
        s = "#version 300 es\n";
        // Fragment shaders of ES have no default float precision; vertex shaders default to highp.
        (void)stage;
        s += "precision highp float;\n";
        s += "precision highp int;\nprecision highp sampler2D;\nprecision highp sampler2DShadow;\n";
    }
    s += d == Dialect::Desktop33 ? "#define GLOAM_DESKTOP 1\n" : "#define GLOAM_ES 1\n";
    // Restarts line numbering after the prelude, so line numbers in a compile log count from the
    // caller's own source.
    s += "#line 1\n";
    return s;
}

GLuint compileShader(GLenum stage, const std::string& source, const std::string& name, std::string& error) {
    std::string full = shaderPrelude(stage) + source;
    GLuint sh = glCreateShader(stage);
    if (!sh) {
        error = name + ": " + stageName(stage) + ": glCreateShader failed (no current GL context?)";
        return 0;
    }
    const char* text = full.c_str();
    glShaderSource(sh, 1, &text, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
        // The reported length includes the terminating NUL. At least one zeroed byte is kept, so a
        // length of 0 still gives a valid empty string.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetShaderInfoLog(sh, len, nullptr, log.data());
        error = name + ": " + stageName(stage) + " does not compile: " + log.data();
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

GLuint linkProgram(const std::string& vertex, const std::string& fragment, const std::string& name,
                   std::string& error) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertex, name, error);
    if (!vs) return 0;
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragment, name, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Fixed attribute slots, shared by every mesh shader: 0 position, 1 normal, 2 uv, 3 colour,
    // 4 emission and smoothness.
    glBindAttribLocation(p, 0, "aPosition");
    glBindAttribLocation(p, 1, "aNormal");
    glBindAttribLocation(p, 2, "aUv");
    glBindAttribLocation(p, 3, "aColor");
    glBindAttribLocation(p, 4, "aSurface");
    // Attribute slots bound above take effect only at linking, so those calls must come first.
    glLinkProgram(p);
    // GL only marks an attached shader for deletion; it goes when the program does. Dropping both
    // here covers the failure path below too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetProgramInfoLog(p, len, nullptr, log.data());
        error = name + ": program does not link: " + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// ---- Program ----

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

// Leaves the source with id 0, so its destructor does not delete the program that moved here.
Program::Program(Program&& o) noexcept : id_(std::exchange(o.id_, 0)), locations_(std::move(o.locations_)) {}

Program& Program::operator=(Program&& o) noexcept {
    if (this != &o) {
        if (id_) glDeleteProgram(id_);
        id_ = std::exchange(o.id_, 0);
        locations_ = std::move(o.locations_);
    }
    return *this;
}

bool Program::build(const std::string& vertex, const std::string& fragment, const std::string& name,
                    std::string& error) {
    // The old program is replaced only after the new one links, so a failed rebuild leaves the
    // previous program and its cached locations usable.
    GLuint p = linkProgram(vertex, fragment, name, error);
    if (!p) return false;
    if (id_) glDeleteProgram(id_);
    id_ = p;
    locations_.clear();
    return true;
}

GLint Program::uniform(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, name);
    // A result of -1 is cached as well, so a missing uniform is asked for just once per build.
    locations_.emplace(name, loc);
    return loc;
}

// ---- full-screen pass ----

const char* const kFullscreenVertex = R"(
out vec2 vUv;
void main() {
    // One triangle that covers the screen: (-1,-1), (3,-1), (-1,3).
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The caller must already have its program in use. The vertex array has no attributes, but a core
// profile refuses to draw without one bound. Positions come from gl_VertexID: index 1 gives p =
// (2, 0), hence (3, -1).
void drawFullscreen() {
    if (!gFullscreenVao) glGenVertexArrays(1, &gFullscreenVao);
    glBindVertexArray(gFullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    countDraw(1);
    ++gCounters.fullscreenPasses;
}

DrawCounters& counters() {
    return gCounters;
}

std::string takeErrors() {
    std::string out;
    // Each glGetError() call clears one flag. The cap ends the loop if the driver keeps reporting
    // errors, as may happen without a usable context.
    for (int guard = 0; guard < 32; ++guard) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        if (!out.empty()) out += ", ";
        switch (e) {
            case GL_INVALID_ENUM:
                out += "GL_INVALID_ENUM";
                break;
            case GL_INVALID_VALUE:
                out += "GL_INVALID_VALUE";
                break;
            case GL_INVALID_OPERATION:
                out += "GL_INVALID_OPERATION";
                break;
            case GL_INVALID_FRAMEBUFFER_OPERATION:
                out += "GL_INVALID_FRAMEBUFFER_OPERATION";
                break;
            case GL_OUT_OF_MEMORY:
                out += "GL_OUT_OF_MEMORY";
                break;
            default:
                out += "GL error " + std::to_string(e);
                break;
        }
    }
    return out;
}

void releaseHelpers() {
    if (gFullscreenVao) glDeleteVertexArrays(1, &gFullscreenVao);
    // Zero makes the next drawFullscreen() create a fresh array, for instance in a new context.
    gFullscreenVao = 0;
}

}  // namespace gloam::gl
