#include "engine/render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include <SDL.h>

#include "engine/core/images.h"
#include "engine/core/meshes.h"
#include "engine/core/world.h"
#include "engine/render/gl.h"
#include "engine/render/math3d.h"
#include "engine/render/quality.h"
#include "engine/render/shaders.h"
#include "platform/gloam.h"

namespace gloam {

using r3d::Mat4;
using SteadyClock = std::chrono::steady_clock;

namespace {

double msSince(SteadyClock::time_point t) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count();
}

// Scene colours are written as the eye sees them (sRGB); light is added up in linear terms.
float toLinear(float c) {
    return c <= 0 ? 0 : std::pow(c, 2.2f);
}
Vector3 linear(Color c) {
    return {toLinear(c.r), toLinear(c.g), toLinear(c.b)};
}
bool allFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

GLuint makeTexture(int w, int h, GLenum internal, GLenum format, GLenum type, const void* data, GLenum filter,
                   GLenum wrap) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), w, h, 0, format, type, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrap));
    return t;
}

// An offscreen target: one colour texture and, when asked, a depth texture.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;

    bool make(int width, int height, GLenum colorFormat, bool withDepth, bool depthOnly = false) {
        release();
        w = width;
        h = height;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (!depthOnly) {
            GLenum type = GL_UNSIGNED_BYTE;
            if (colorFormat == GL_RGBA16F) type = GL_HALF_FLOAT;
            color = makeTexture(w, h, colorFormat, GL_RGBA, type, nullptr, GL_LINEAR, GL_CLAMP_TO_EDGE);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        }
        if (withDepth || depthOnly) {
            depth = makeTexture(w, h, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr,
                                depthOnly ? GL_LINEAR : GL_NEAREST, GL_CLAMP_TO_EDGE);
            if (depthOnly) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            }
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        }
        GLenum none = GL_NONE, c0 = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, depthOnly ? &none : &c0);
        if (depthOnly) glReadBuffer(GL_NONE);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return ok;
    }
    void release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteTextures(1, &color);
        if (depth) glDeleteTextures(1, &depth);
        fbo = color = depth = 0;
        w = h = 0;
    }
    void bind() const {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
    }
};

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    long long lastUsed = 0;
    void release() {
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
        vao = vbo = ibo = 0;
    }
};

// Targets of one camera size.
struct TargetSet {
    Target scene, a, b, ldr, flare, shaftA, shaftB;
    std::array<Target, 5> bloom;
    int w = 0, h = 0;
    long long lastUsed = 0;
    void release() {
        for (Target* t : {&scene, &a, &b, &ldr, &flare, &shaftA, &shaftB})
            t->release();
        for (auto& t : bloom)
            t.release();
    }
};

struct FrameLight {
    const Light* light = nullptr;
    Vector3 pos, dir, color;
    float invRange = 0, type = 0, cosOuter = 0, invSpread = 0;
    bool shadow = false;
    float score = 0;
};

// The frame's lights that reach one object, by index into the frame's list.
struct LightSet {
    std::array<unsigned char, 8> index{};
    int count = 0;
    bool operator==(const LightSet& o) const {
        return count == o.count && std::equal(index.begin(), index.begin() + count, o.index.begin());
    }
};

struct Draw {
    const MeshRenderer* renderer = nullptr;
    GpuMesh* mesh = nullptr;
    Mat4 model;
    Vector3 lo, hi;  // world box
    GLuint texture = 0;
    float depth = 0;        // distance to the camera, for sorting
    bool mirrored = false;  // a negative scale turns the triangles' winding
    // uniforms, worked out before any GL call
    std::array<float, 9> normal{};
    std::array<float, 4> color{};
    Vector3 emission;
    LightSet lights;
};

struct CameraEffects {
    const ImageEffect *fxaa = nullptr, *bloom = nullptr, *flares = nullptr, *curves = nullptr,
                      *lookup = nullptr, *ramp = nullptr, *fog = nullptr, *blur = nullptr, *shafts = nullptr,
                      *fisheye = nullptr, *vignette = nullptr, *night = nullptr;
};

template <class T>
const ImageEffect* effectOn(const GameObject& go) {
    for (auto* e : go.getComponents<T>())
        if (e->isActiveAndEnabled()) return e;
    return nullptr;
}

std::string objectPath(const GameObject& go) {
    std::string p = go.name();
    for (Transform* t = go.transform().parent(); t; t = t->parent())
        p = t->gameObject().name() + "/" + p;
    return p;
}

}  // namespace

struct Renderer::Impl {
    bool ready = false;
    std::string assetsDir;
    bool qualityLoaded = false;
    std::vector<QualityLevel> levels = defaultQualityLevels();
    GLenum hdrFormat = GL_RGBA16F;

    gl::Program scene, shadow, water, copy, motion, bright, down, up, flare, shaftMask, shaftBlur, resolve,
        fxaa;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<std::string, GLuint> textures;
    GLuint white = 0, curvesTex = 0, lutTex = 0, rampTex = 0, dummyShadow = 0;
    std::map<std::pair<int, int>, TargetSet> targets;
    Target shadowMap;
    std::shared_ptr<Mesh> waterGrid;

    struct Prev {
        std::weak_ptr<Lifetime> life;
        Mat4 viewProj;
        long long frame = 0;
    };
    std::unordered_map<const Camera*, Prev> prev;
    std::set<std::string> logged;
    World* world = nullptr;
    long long frameNo = 0;
    int lastW = 0, lastH = 0;
    bool rendered = false;
    float filmGrain = 0.012f;
    int forcedQuality = -1;
    bool syncedTimings = false;
    FrameStats stats;

    // GPU timestamps: per frame three per camera (start, scene done, effects done), read back
    // a few frames later.
    bool gpuTimers = false;
    GLint maxTextureSize = 4096;
    struct TimerFrame {
        std::vector<GLuint> queries;
        int used = 0;
    };
    std::array<TimerFrame, 4> timers;
    double gpuScene = 0, gpuEffects = 0;
    void stamp() {
        if (!gpuTimers) return;
        TimerFrame& f = timers[size_t(frameNo % long(timers.size()))];
        if (f.used >= 24) return;  // eight cameras are plenty
        if (size_t(f.used) == f.queries.size()) {
            GLuint q = 0;
            glGenQueries(1, &q);
            f.queries.push_back(q);
        }
        glQueryCounter(f.queries[size_t(f.used++)], GL_TIMESTAMP);
    }
    // Reads the slot this frame is about to reuse, if its GPU work is done.
    void collectTimers() {
        if (!gpuTimers) return;
        TimerFrame& f = timers[size_t(frameNo % long(timers.size()))];
        if (f.used >= 3) {
            GLint ready = 0;
            glGetQueryObjectiv(f.queries[size_t(f.used - 1)], GL_QUERY_RESULT_AVAILABLE, &ready);
            if (ready) {
                double scene = 0, effects = 0;
                for (int i = 0; i + 2 < f.used; i += 3) {
                    GLuint64 t0 = 0, t1 = 0, t2 = 0;
                    glGetQueryObjectui64v(f.queries[size_t(i)], GL_QUERY_RESULT, &t0);
                    glGetQueryObjectui64v(f.queries[size_t(i + 1)], GL_QUERY_RESULT, &t1);
                    glGetQueryObjectui64v(f.queries[size_t(i + 2)], GL_QUERY_RESULT, &t2);
                    scene += double(t1 - t0) * 1e-6;
                    effects += double(t2 - t1) * 1e-6;
                }
                gpuScene = scene, gpuEffects = effects;
            }
        }
        f.used = 0;
    }

    // per-frame scratch
    std::unordered_map<const Transform*, Mat4> matrices;
    std::vector<Draw> draws;
    std::vector<FrameLight> lights;

    bool init(std::string& error);
    void release();
    void logOnce(const std::string& line) {
        if (!world || logged.size() > 200 || !logged.insert(line).second) return;
        world->log().error(line);
    }
    const QualityLevel& quality(World& w);
    const Mat4& worldMatrix(const Transform& t);
    GpuMesh* gpuMesh(const MeshRef& mesh);
    GLuint texture(const std::string& name, const GameObject& who);
    TargetSet& targetsFor(int w, int h);
    void ensure(Target& t, int w, int h, GLenum format) {
        if (t.fbo) return;
        if (!t.make(std::max(1, w), std::max(1, h), format, false))
            logOnce("RENDER: an offscreen target of " + std::to_string(w) + " x " + std::to_string(h) +
                    " is incomplete");
    }
    void makeLookupTextures();
    void gatherLights(World& w, const Vector3& camPos, const r3d::Frustum& fr, int maxLights);
    // The frame's lights that reach the box lo..hi (CPU only).
    LightSet pickLights(Vector3 lo, Vector3 hi) const;
    // Uploads a set of lights; skips the upload when it is the set last uploaded to that program.
    void uploadLights(gl::Program& p, const LightSet& set);
    LightSet lastLights;
    const gl::Program* lastLightProgram = nullptr;
    void renderShadow(const FrameLight& l, int size, Mat4& shadowMatrix);
    void renderCamera(World& w, Camera& cam, int winW, int winH, const QualityLevel& q, double& prepMs,
                      double& effectsMs);
};

// ---- set-up ----

bool Renderer::Impl::init(std::string& error) {
    if (!SDL_GL_GetCurrentContext()) {
        error = "no current OpenGL context";
        return false;
    }
    gl::detectDialect();
    int version = epoxy_gl_version();
    bool desktop = gl::dialect() == gl::Dialect::Desktop33;
    if ((desktop && version < 33) || (!desktop && version < 30)) {
        error = std::string("the renderer needs OpenGL 3.3 or OpenGL ES 3.0; this context offers ") +
                (desktop ? "OpenGL " : "OpenGL ES ") + std::to_string(version / 10) + "." +
                std::to_string(version % 10);
        return false;
    }
    if (!desktop && !epoxy_has_gl_extension("GL_EXT_color_buffer_half_float") &&
        !epoxy_has_gl_extension("GL_EXT_color_buffer_float"))
        hdrFormat = GL_RGBA8;  // phones without float targets: the glow works in the screen's range

    struct P {
        gl::Program* p;
        const char* vs;
        const char* fs;
        const char* name;
    };
    const P programs[] = {
        {&scene, shaders::kSceneVertex, shaders::kSceneFragment, "scene"},
        {&shadow, shaders::kShadowVertex, shaders::kShadowFragment, "shadow"},
        {&water, shaders::kWaterVertex, shaders::kWaterFragment, "water"},
        {&copy, gl::kFullscreenVertex, shaders::kCopyFragment, "copy"},
        {&motion, gl::kFullscreenVertex, shaders::kMotionBlurFragment, "motion blur"},
        {&bright, gl::kFullscreenVertex, shaders::kBrightFragment, "bloom bright pass"},
        {&down, gl::kFullscreenVertex, shaders::kDownsampleFragment, "bloom downsample"},
        {&up, gl::kFullscreenVertex, shaders::kUpsampleFragment, "bloom upsample"},
        {&flare, gl::kFullscreenVertex, shaders::kFlareFragment, "lens flares"},
        {&shaftMask, gl::kFullscreenVertex, shaders::kShaftMaskFragment, "sun shafts mask"},
        {&shaftBlur, gl::kFullscreenVertex, shaders::kShaftBlurFragment, "sun shafts blur"},
        {&resolve, gl::kFullscreenVertex, shaders::kResolveFragment, "resolve"},
        {&fxaa, gl::kFullscreenVertex, shaders::kFxaaFragment, "fxaa"},
    };
    for (auto& p : programs)
        if (!p.p->build(p.vs, p.fs, p.name, error)) return false;

    const unsigned char px[4] = {255, 255, 255, 255};
    white = makeTexture(1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, px, GL_NEAREST, GL_REPEAT);
    const unsigned d = 0xffffffffu;
    dummyShadow = makeTexture(1, 1, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &d, GL_NEAREST,
                              GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    makeLookupTextures();
    waterGrid = makeBuiltinMesh("plane");
    // Texture units stay fixed per program.
    scene.use();
    scene.set("uAlbedo", 0);
    scene.set("uShadowMap", 1);
    for (gl::Program* p : {&copy, &bright, &down, &up, &flare, &shaftBlur, &fxaa}) {
        p->use();
        p->set("uTex", 0);
    }
    for (gl::Program* p : {&motion, &shaftMask}) {
        p->use();
        p->set("uScene", 0);
        p->set("uDepth", 1);
    }
    resolve.use();
    const char* units[] = {"uScene", "uBloom", "uFlare", "uShafts", "uCurves", "uLut", "uRamp", "uDepth"};
    for (int i = 0; i < 8; ++i)
        resolve.set(units[i], i);
    glUseProgram(0);
    std::string glErr = gl::takeErrors();
    if (!glErr.empty()) {
        error = "setting up the renderer: " + glErr;
        return false;
    }
    // Timestamps are core in GL 3.3; ES has them only through an extension we do not rely on.
    gpuTimers = gl::dialect() == gl::Dialect::Desktop33;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    maxTextureSize = std::max(maxTextureSize, 256);
    ready = true;
    return true;
}

void Renderer::Impl::release() {
    for (auto& [k, m] : meshes)
        m.release();
    meshes.clear();
    for (auto& [k, t] : textures)
        if (t && t != white) glDeleteTextures(1, &t);
    textures.clear();
    for (GLuint* t : {&white, &curvesTex, &lutTex, &rampTex, &dummyShadow})
        if (*t) glDeleteTextures(1, t), *t = 0;
    for (auto& [k, t] : targets)
        t.release();
    targets.clear();
    shadowMap.release();
    for (auto& f : timers) {
        if (!f.queries.empty()) glDeleteQueries(GLsizei(f.queries.size()), f.queries.data());
        f.queries.clear();
        f.used = 0;
    }
    gl::releaseHelpers();
    ready = false;
}

// Colour correction tables made at start-up (a PNG under assets/textures overrides the lookup
// texture, "colorlut.png", 256 x 16, and the ramp, "colorramp.png", 256 x 1).
void Renderer::Impl::makeLookupTextures() {
    auto smooth = [](float x) { return x * x * (3 - 2 * x); };
    std::vector<unsigned char> curves(256 * 4), ramp(256 * 4), lut(256 * 16 * 4);
    auto q = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (int i = 0; i < 256; ++i) {
        float x = float(i) / 255.0f;
        float s = x + 0.35f * (smooth(x) - x);  // contrast: deeper shadows, firmer mids
        curves[size_t(i) * 4 + 0] = q(std::pow(s, 1.08f) * 0.97f);
        curves[size_t(i) * 4 + 1] = q(s * 0.98f + 0.005f);
        curves[size_t(i) * 4 + 2] = q(std::pow(s, 0.9f) * 1.02f);  // cold shadows
        curves[size_t(i) * 4 + 3] = 255;
        // ramp: black, a bruised blue, a sick yellow-grey, bone white
        struct Stop {
            float at, r, g, b;
        };
        const Stop stops[] = {{0, 0.0f, 0.0f, 0.02f},
                              {0.3f, 0.07f, 0.09f, 0.15f},
                              {0.65f, 0.46f, 0.44f, 0.30f},
                              {1, 0.94f, 0.91f, 0.80f}};
        int k = 0;
        while (k < 2 && x > stops[k + 1].at)
            ++k;
        float t = (x - stops[k].at) / (stops[k + 1].at - stops[k].at);
        ramp[size_t(i) * 4 + 0] = q(stops[k].r + (stops[k + 1].r - stops[k].r) * t);
        ramp[size_t(i) * 4 + 1] = q(stops[k].g + (stops[k + 1].g - stops[k].g) * t);
        ramp[size_t(i) * 4 + 2] = q(stops[k].b + (stops[k + 1].b - stops[k].b) * t);
        ramp[size_t(i) * 4 + 3] = 255;
    }
    // lookup: 16 slices of blue, each 16 x 16 of red and green. The grade drains colour, greens
    // the shadows and yellows the highlights a little.
    for (int b = 0; b < 16; ++b)
        for (int g = 0; g < 16; ++g)
            for (int r = 0; r < 16; ++r) {
                float R = float(r) / 15, G = float(g) / 15, B = float(b) / 15;
                float l = 0.299f * R + 0.587f * G + 0.114f * B;
                R = l + (R - l) * 0.7f, G = l + (G - l) * 0.7f, B = l + (B - l) * 0.7f;
                float sh = 1 - l;
                R *= 1 - 0.10f * sh + 0.04f * l;
                G *= 1 + 0.05f * sh + 0.02f * l;
                B *= 1 - 0.02f * sh - 0.08f * l;
                size_t o = (size_t(g) * 256 + size_t(b) * 16 + size_t(r)) * 4;
                lut[o] = q(R), lut[o + 1] = q(G), lut[o + 2] = q(B), lut[o + 3] = 255;
            }
    Bitmap over;
    std::string err;
    if (!assetsDir.empty() && loadTexture(assetsDir, "colorlut", over, err) && over.width == 256 &&
        over.height == 16)
        lut = over.rgba;
    if (!assetsDir.empty() && loadTexture(assetsDir, "colorramp", over, err) && over.width == 256 &&
        over.height >= 1)
        ramp.assign(over.rgba.begin(), over.rgba.begin() + 256 * 4);
    curvesTex =
        makeTexture(256, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, curves.data(), GL_LINEAR, GL_CLAMP_TO_EDGE);
    rampTex =
        makeTexture(256, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, ramp.data(), GL_LINEAR, GL_CLAMP_TO_EDGE);
    lutTex =
        makeTexture(256, 16, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, lut.data(), GL_LINEAR, GL_CLAMP_TO_EDGE);
}

const QualityLevel& Renderer::Impl::quality(World& w) {
    if (!qualityLoaded) {
        qualityLoaded = true;
        std::string dir = assetsDir.empty() ? w.assets().root() : assetsDir;
        std::string path = dir + "/quality.json";
        std::string err;
        levels = loadQualityLevels(path, err);
        if (!err.empty()) logOnce("RENDER: " + err + "; using the built-in quality levels");
    }
    int index = int(levels.size()) - 1;
    if (forcedQuality >= 0) {
        index = forcedQuality;
    } else {
        try {
            index = w.system().qualityLevel();
        } catch (const std::exception&) {
            // a world without system services (a test's) renders at the best level
        }
    }
    index = std::clamp(index, 0, int(levels.size()) - 1);
    stats.qualityLevel = index;
    return levels[size_t(index)];
}

const Mat4& Renderer::Impl::worldMatrix(const Transform& t) {
    auto it = matrices.find(&t);
    if (it != matrices.end()) return it->second;
    Mat4 local = Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
    Mat4 m = t.parent() ? worldMatrix(*t.parent()) * local : local;
    return matrices.emplace(&t, m).first->second;
}

GpuMesh* Renderer::Impl::gpuMesh(const MeshRef& mesh) {
    auto it = meshes.find(mesh.get());
    if (it != meshes.end()) {
        if (it->second.source.lock() == mesh) {
            it->second.lastUsed = frameNo;
            return &it->second;
        }
        it->second.release();  // the address now belongs to another mesh
        meshes.erase(it);
    }
    const Mesh& m = *mesh;
    size_t n = m.positions.size();
    if (n == 0 || m.indices.empty()) return nullptr;
    std::vector<float> v(n * 8, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        float* o = &v[i * 8];
        o[0] = m.positions[i].x, o[1] = m.positions[i].y, o[2] = m.positions[i].z;
        if (i < m.normals.size()) o[3] = m.normals[i].x, o[4] = m.normals[i].y, o[5] = m.normals[i].z;
        if (i < m.uvs.size()) o[6] = m.uvs[i].x, o[7] = m.uvs[i].y;
    }
    std::vector<unsigned> idx;
    idx.reserve(m.indices.size());
    for (unsigned i : m.indices)
        idx.push_back(i < n ? i : 0);  // a stray index cannot read past the buffer
    GpuMesh g;
    g.source = mesh;
    g.count = GLsizei(idx.size() / 3 * 3);
    g.lastUsed = frameNo;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(unsigned)), idx.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    return &meshes.emplace(mesh.get(), g).first->second;
}

GLuint Renderer::Impl::texture(const std::string& name, const GameObject& who) {
    if (name.empty()) return white;
    auto it = textures.find(name);
    if (it != textures.end()) return it->second;
    Bitmap img;
    std::string err;
    std::string root = assetsDir.empty() ? world->assets().root() : assetsDir;
    if (!loadTexture(root, name, img, err)) {
        logOnce("RENDER: " + objectPath(who) + ": MeshRenderer.material.texture: " + err);
        textures[name] = white;
        return white;
    }
    // Rows from the top of the image: the first row goes to t = 1, so uv (0, 0) is the bottom left.
    std::vector<unsigned char> flipped(img.rgba.size());
    size_t row = size_t(img.width) * 4;
    for (int y = 0; y < img.height; ++y)
        std::memcpy(&flipped[size_t(img.height - 1 - y) * row], &img.rgba[size_t(y) * row], row);
    GLuint t = makeTexture(img.width, img.height, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data(),
                           GL_LINEAR, GL_REPEAT);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4.0f);
    textures[name] = t;
    return t;
}

TargetSet& Renderer::Impl::targetsFor(int w, int h) {
    auto key = std::make_pair(w, h);
    auto it = targets.find(key);
    if (it != targets.end()) {
        it->second.lastUsed = frameNo;
        return it->second;
    }
    // Sizes not used for a while (the window was resized) go.
    for (auto i = targets.begin(); i != targets.end();) {
        if (frameNo - i->second.lastUsed > 2) {
            i->second.release();
            i = targets.erase(i);
        } else {
            ++i;
        }
    }
    TargetSet& s = targets[key];
    s.w = w, s.h = h, s.lastUsed = frameNo;
    // The scene target now; the effects' targets when an effect first needs them (ensure()).
    if (!s.scene.make(w, h, hdrFormat, true))
        logOnce("RENDER: the scene target of " + std::to_string(w) + " x " + std::to_string(h) +
                " is incomplete");
    return s;
}

// ---- lights ----

void Renderer::Impl::gatherLights(World& w, const Vector3& camPos, const r3d::Frustum& fr, int maxLights) {
    lights.clear();
    for (Light* l : w.componentsOf<Light>()) {
        if (!l->isActiveAndEnabled() || l->intensity <= 0) continue;
        FrameLight f;
        f.light = l;
        const Transform& t = l->transform();
        f.pos = t.position();
        f.dir = t.forward();
        f.color = linear(l->color) * l->intensity;
        // a light gone wrong (a script wrote NaN) must not blacken the frame
        if (!allFinite(f.pos) || !allFinite(f.dir) || !allFinite(f.color) || !std::isfinite(l->range) ||
            !std::isfinite(l->spotAngle)) {
            logOnce("RENDER: " + objectPath(l->gameObject()) +
                    ": Light: a value is not a number; the light is skipped");
            continue;
        }
        if (f.color.sqrMagnitude() <= 0) continue;
        float range = std::max(l->range, 0.01f);
        f.type = float(int(l->type));
        f.invRange = l->type == LightType::Directional ? 0.0f : 1.0f / range;
        float half = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * mathf::kDeg2Rad;
        f.cosOuter = l->type == LightType::Spot ? std::cos(half) : -2.0f;
        float cosInner = std::cos(half * 0.75f);
        f.invSpread = l->type == LightType::Spot ? 1.0f / std::max(cosInner - f.cosOuter, 1e-3f) : 0.0f;
        if (l->type == LightType::Directional) {
            f.score = 1e9f * l->intensity;
        } else {
            if (!fr.intersectsSphere(f.pos, range)) continue;
            float d = Vector3::distance(camPos, f.pos);
            f.score = l->intensity * range / (range + d);
            if (l->shadows) f.score += 1e6f;  // the camera's own light always shades
        }
        lights.push_back(f);
    }
    std::stable_sort(lights.begin(), lights.end(),
                     [](const FrameLight& a, const FrameLight& b) { return a.score > b.score; });
    if (int(lights.size()) > maxLights) lights.resize(size_t(maxLights));
    bool shadowTaken = false;
    for (auto& l : lights)
        if (!shadowTaken && l.light->shadows && l.light->type == LightType::Spot)
            l.shadow = shadowTaken = true;
    stats.lights = std::max(stats.lights, int(lights.size()));
}

LightSet Renderer::Impl::pickLights(Vector3 lo, Vector3 hi) const {
    LightSet set;
    for (size_t i = 0; i < lights.size() && set.count < shaders::kMaxLights; ++i) {
        const FrameLight& l = lights[i];
        if (l.invRange > 0) {
            // the light's reach against the box
            Vector3 c = Vector3::clamp(l.pos, lo, hi);
            float r = 1.0f / l.invRange;
            if ((c - l.pos).sqrMagnitude() > r * r) continue;
        }
        set.index[size_t(set.count++)] = static_cast<unsigned char>(i);
    }
    return set;
}

void Renderer::Impl::uploadLights(gl::Program& p, const LightSet& set) {
    if (&p == lastLightProgram && set == lastLights) return;
    lastLightProgram = &p;
    lastLights = set;
    float pos[shaders::kMaxLights * 4] = {}, col[shaders::kMaxLights * 4] = {},
                                    dir[shaders::kMaxLights * 4] = {}, spot[shaders::kMaxLights * 4] = {};
    for (int i = 0; i < set.count; ++i) {
        const FrameLight& l = lights[set.index[size_t(i)]];
        float* P = &pos[i * 4];
        P[0] = l.pos.x, P[1] = l.pos.y, P[2] = l.pos.z, P[3] = l.invRange;
        float* C = &col[i * 4];
        C[0] = l.color.x, C[1] = l.color.y, C[2] = l.color.z, C[3] = l.type;
        float* D = &dir[i * 4];
        D[0] = l.dir.x, D[1] = l.dir.y, D[2] = l.dir.z, D[3] = l.cosOuter;
        float* S = &spot[i * 4];
        S[0] = l.invSpread, S[1] = l.shadow ? 1.0f : 0.0f;
    }
    p.set("uLightCount", set.count);
    glUniform4fv(p.uniform("uLightPos"), shaders::kMaxLights, pos);
    glUniform4fv(p.uniform("uLightColor"), shaders::kMaxLights, col);
    glUniform4fv(p.uniform("uLightDir"), shaders::kMaxLights, dir);
    glUniform4fv(p.uniform("uLightSpot"), shaders::kMaxLights, spot);
}

void Renderer::Impl::renderShadow(const FrameLight& l, int size, Mat4& shadowMatrix) {
    if (shadowMap.w != size) {
        if (!shadowMap.make(size, size, GL_NONE, true, true)) logOnce("RENDER: the shadow map is incomplete");
    }
    const Transform& t = l.light->transform();
    float range = std::max(l.light->range, 0.1f);
    Mat4 view = r3d::viewMatrix(t.position(), t.rotation());
    Mat4 proj = Mat4::perspective(std::clamp(l.light->spotAngle + 4.0f, 5.0f, 170.0f), 1.0f, 0.05f, range);
    Mat4 vp = proj * view;
    r3d::Frustum fr = r3d::Frustum::fromMatrix(vp);
    shadowMap.bind();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);  // (with the test off GL writes no depth at all)
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadow.use();
    shadow.setMat4("uViewProj", vp.data());
    for (const Draw& d : draws) {
        if (!d.renderer->castShadows || d.renderer->material.transparent) continue;
        if (!fr.intersectsBox(d.lo, d.hi)) continue;
        glFrontFace(d.mirrored ? GL_CCW : GL_CW);
        shadow.setMat4("uModel", d.model.data());
        glBindVertexArray(d.mesh->vao);
        glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
        gl::countDraw(d.mesh->count / 3);
        ++stats.shadowDrawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    Mat4 bias = Mat4::translation({0.5f, 0.5f, 0.5f}) * Mat4::scaling({0.5f, 0.5f, 0.5f});
    shadowMatrix = bias * vp;
}

// ---- a camera ----

void Renderer::Impl::renderCamera(World& w, Camera& cam, int winW, int winH, const QualityLevel& q,
                                  double& prepMs, double& effectsMs) {
    auto tPrep = SteadyClock::now();
    Rect vp = cam.viewport;
    int vx = int(std::lround(std::clamp(vp.x, 0.0f, 1.0f) * float(winW)));
    int vy = int(std::lround(std::clamp(vp.y, 0.0f, 1.0f) * float(winH)));
    int vw = std::max(1, int(std::lround(std::clamp(vp.width, 0.0f, 1.0f) * float(winW))));
    int vh = std::max(1, int(std::lround(std::clamp(vp.height, 0.0f, 1.0f) * float(winH))));
    vw = std::min(vw, winW - vx), vh = std::min(vh, winH - vy);
    if (vw <= 0 || vh <= 0) return;
    stamp();
    int rw = std::clamp(int(std::lround(float(vw) * q.renderScale)), 1, int(maxTextureSize));
    int rh = std::clamp(int(std::lround(float(vh) * q.renderScale)), 1, int(maxTextureSize));
    stats.renderScale = q.renderScale;

    const Transform& ct = cam.transform();
    Vector3 camPos = ct.position();
    float nearZ = std::max(cam.nearClipPlane, 0.001f);
    float farZ = std::max(cam.farClipPlane, nearZ + 0.01f);
    float fov = std::clamp(cam.fieldOfView, 1.0f, 179.0f);
    Mat4 view = r3d::viewMatrix(camPos, ct.rotation());
    Mat4 proj = Mat4::perspective(fov, float(vw) / float(vh), nearZ, farZ);
    Mat4 viewProj = proj * view;
    r3d::Frustum fr = r3d::Frustum::fromMatrix(viewProj);

    CameraEffects fx;
    const GameObject& cgo = cam.gameObject();
    fx.fxaa = effectOn<Antialiasing>(cgo);
    fx.bloom = effectOn<Bloom>(cgo);
    fx.flares = effectOn<BloomAndFlares>(cgo);
    fx.curves = effectOn<ColorCorrectionCurves>(cgo);
    fx.lookup = effectOn<ColorCorrectionLookup>(cgo);
    fx.ramp = effectOn<ColorCorrectionRamp>(cgo);
    fx.fog = effectOn<GlobalFog>(cgo);
    fx.blur = effectOn<CameraMotionBlur>(cgo);
    fx.shafts = effectOn<SunShafts>(cgo);
    fx.fisheye = effectOn<Fisheye>(cgo);
    fx.vignette = effectOn<VignetteAndChromaticAberration>(cgo);
    fx.night = effectOn<NightVision>(cgo);

    struct {
        Color ambient{0.02f, 0.02f, 0.03f, 1};
        Color fogColor{0.01f, 0.01f, 0.015f, 1};
        float fogDensity = 0;  // no environment: no fog
    } env;
    for (Environment* e : w.componentsOf<Environment>()) {
        env.ambient = e->ambient, env.fogColor = e->fogColor, env.fogDensity = e->fogDensity;
        break;
    }
    // The night light's picture sees further than the eye: the fog thins under it.
    float fogScale = fx.night ? 0.35f : 1.0f;
    Vector3 fogColor = linear(env.fogColor);
    Vector3 ambient{env.ambient.r, env.ambient.g, env.ambient.b};  // an amount of light, not a paint colour

    // Culling and the draw list.
    draws.clear();
    int culled = 0;
    for (MeshRenderer* mr : w.componentsOf<MeshRenderer>()) {
        if (!mr->isActiveAndEnabled() || !mr->mesh) continue;
        Draw d;
        d.renderer = mr;
        d.model = worldMatrix(mr->transform());
        r3d::transformBox(d.model, mr->mesh->boundsMin, mr->mesh->boundsMax, d.lo, d.hi);
        if (!allFinite(d.lo) || !allFinite(d.hi))
            continue;  // a transform gone wrong: nothing sensible to draw
        d.mesh = nullptr;
        draws.push_back(d);
    }
    gatherLights(w, camPos, fr, std::clamp(q.lightCount, 1, shaders::kMaxLights));
    prepMs += msSince(tPrep);

    // GPU meshes and textures are made on first use (outside our preparation time: they are GL work).
    for (Draw& d : draws) {
        d.mesh = gpuMesh(d.renderer->mesh);
        d.texture = texture(d.renderer->material.texture, d.renderer->gameObject());
    }
    draws.erase(std::remove_if(draws.begin(), draws.end(), [](const Draw& d) { return d.mesh == nullptr; }),
                draws.end());

    Mat4 shadowMatrix;
    shadowMatrix.m.fill(0);
    bool haveShadow = false;
    if (q.shadowSize > 0)
        for (auto& l : lights)
            if (l.shadow) {
                renderShadow(l, q.shadowSize, shadowMatrix);
                haveShadow = true;
            }
    if (!haveShadow)
        for (auto& l : lights)
            l.shadow = false;

    tPrep = SteadyClock::now();
    std::vector<const Draw*> opaque, transparent;
    for (Draw& d : draws) {
        if (!fr.intersectsBox(d.lo, d.hi)) {
            ++culled;
            continue;
        }
        if (d.renderer->material.transparent) {
            d.depth = Vector3::distance(camPos, (d.lo + d.hi) * 0.5f);
            transparent.push_back(&d);
        } else {
            // to the nearest point of the box: the walls around the camera come first
            d.depth = Vector3::distance(camPos, Vector3::clamp(camPos, d.lo, d.hi));
            opaque.push_back(&d);
        }
    }
    for (auto* list : {&opaque, &transparent})
        for (const Draw* cd : *list) {
            Draw& d = *const_cast<Draw*>(cd);
            const Material& m = d.renderer->material;
            d.normal = d.model.normalMatrix();
            Vector3 c = linear(m.color);
            d.color = {c.x, c.y, c.z, std::clamp(m.color.a, 0.0f, 1.0f)};
            d.emission = linear(m.emission);
            if (!m.unlit) d.lights = pickLights(d.lo, d.hi);
        }
    // Nearest first, so that the depth test spares the shading of what is hidden; see-through
    // things farthest first, so that they blend over what is behind them.
    std::sort(opaque.begin(), opaque.end(), [](const Draw* a, const Draw* b) { return a->depth < b->depth; });
    std::sort(transparent.begin(), transparent.end(),
              [](const Draw* a, const Draw* b) { return a->depth > b->depth; });
    stats.visibleMeshes += int(opaque.size() + transparent.size());
    stats.culledMeshes += culled;
    prepMs += msSince(tPrep);

    // ---- the scene ----
    TargetSet& ts = targetsFor(rw, rh);
    ts.scene.bind();
    Vector3 bg = linear(cam.backgroundColor);
    float bgA = std::clamp(cam.backgroundColor.a, 0.0f, 1.0f);
    // the background sits in the fog like everything else far away
    glClearColor(bg.x, bg.y, bg.z, bgA);
    if (gl::dialect() == gl::Dialect::Desktop33)
        glClearDepth(1.0);
    else
        glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    scene.use();
    scene.setMat4("uViewProj", viewProj.data());
    scene.setMat4("uShadowMatrix", shadowMatrix.data());
    scene.set("uCameraPos", camPos.x, camPos.y, camPos.z);
    scene.set("uAmbient", ambient.x, ambient.y, ambient.z);
    scene.set("uFogColor", fogColor.x, fogColor.y, fogColor.z);
    scene.set("uFogDensity", std::max(env.fogDensity, 0.0f) * fogScale);
    scene.set("uShadowTexel", 1.0f / float(std::max(q.shadowSize, 1)),
              1.0f / float(std::max(q.shadowSize, 1)));
    lastLightProgram = nullptr;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, haveShadow ? shadowMap.depth : dummyShadow);
    glActiveTexture(GL_TEXTURE0);

    GLuint boundTex = 0;
    auto drawOne = [&](const Draw& d) {
        const Material& m = d.renderer->material;
        glFrontFace(d.mirrored ? GL_CCW : GL_CW);
        scene.setMat4("uModel", d.model.data());
        glUniformMatrix3fv(scene.uniform("uNormalMatrix"), 1, GL_FALSE, d.normal.data());
        glUniform4fv(scene.uniform("uColor"), 1, d.color.data());
        scene.set("uEmission", d.emission.x, d.emission.y, d.emission.z);
        scene.set("uTiling", m.tiling.x, m.tiling.y);
        scene.set("uSmoothness", std::clamp(m.smoothness, 0.0f, 1.0f));
        scene.set("uUnlit", m.unlit ? 1 : 0);
        if (!m.unlit) uploadLights(scene, d.lights);
        if (d.texture != boundTex) {
            glBindTexture(GL_TEXTURE_2D, d.texture);
            boundTex = d.texture;
        }
        glBindVertexArray(d.mesh->vao);
        glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
        gl::countDraw(d.mesh->count / 3);
    };
    for (const Draw* d : opaque)
        drawOne(*d);

    // Water, then whatever is see-through, farthest first.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    auto waters = w.componentsOf<Water>();
    if (!waters.empty()) {
        GpuMesh* grid = gpuMesh(waterGrid);
        water.use();
        water.setMat4("uViewProj", viewProj.data());
        water.set("uTime", w.clock().time());
        water.set("uCameraPos", camPos.x, camPos.y, camPos.z);
        water.set("uAmbient", ambient.x, ambient.y, ambient.z);
        water.set("uFogColor", fogColor.x, fogColor.y, fogColor.z);
        water.set("uFogDensity", std::max(env.fogDensity, 0.0f) * fogScale);
        glDisable(GL_CULL_FACE);
        for (Water* wa : waters) {
            if (!wa->isActiveAndEnabled() || !grid) continue;
            // the grid is 10 x 10 units; the surface is `size`
            Mat4 model =
                worldMatrix(wa->transform()) * Mat4::scaling({wa->size.x / 10.0f, 1.0f, wa->size.y / 10.0f});
            Vector3 lo, hi;
            r3d::transformBox(model, waterGrid->boundsMin - Vector3{0, 0.05f, 0},
                              waterGrid->boundsMax + Vector3{0, 0.05f, 0}, lo, hi);
            if (!fr.intersectsBox(lo, hi)) continue;
            Vector3 c = linear(wa->color);
            uploadLights(water, pickLights(lo, hi));
            water.setMat4("uModel", model.data());
            water.set("uWaterColor", c.x, c.y, c.z, std::clamp(wa->color.a, 0.0f, 1.0f));
            water.set("uQuality", std::clamp(std::min(wa->quality, q.waterQuality), 0, 2));
            glBindVertexArray(grid->vao);
            glDrawElements(GL_TRIANGLES, grid->count, GL_UNSIGNED_INT, nullptr);
            gl::countDraw(grid->count / 3);
        }
        glEnable(GL_CULL_FACE);
        scene.use();
        lastLightProgram = nullptr;
    }
    glDepthMask(GL_FALSE);
    for (const Draw* d : transparent)
        drawOne(*d);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);

    // ---- image effects ----
    if (syncedTimings) glFinish();
    auto tFx = SteadyClock::now();
    stamp();
    int eq = std::clamp(q.effectQuality, 0, 2);
    Mat4 invViewProj = viewProj.inverse();
    GLuint cur = ts.scene.color;
    Target* free = &ts.a;
    auto other = [&](Target* t) { return t == &ts.a ? &ts.b : &ts.a; };
    auto bindTex = [](int unit, GLuint t) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, t);
    };

    // (Global fog is applied in the resolve pass below, from the depth buffer.)
    if (fx.blur) {
        ensure(ts.a, rw, rh, hdrFormat);
        ensure(ts.b, rw, rh, hdrFormat);
    }

    auto prevIt = prev.find(&cam);
    bool prevValid =
        prevIt != prev.end() && !prevIt->second.life.expired() && prevIt->second.frame == frameNo - 1;
    if (fx.blur && prevValid) {
        free->bind();
        motion.use();
        bindTex(0, cur);
        bindTex(1, ts.scene.depth);
        motion.setMat4("uInvViewProj", invViewProj.data());
        motion.setMat4("uPrevViewProj", prevIt->second.viewProj.data());
        motion.set("uAmount", std::max(fx.blur->intensity, 0.0f));
        motion.set("uSamples", eq == 0 ? 4 : (eq == 1 ? 8 : 12));
        gl::drawFullscreen();
        cur = free->color;
        free = other(free);
    }
    prev[&cam] = Prev{cam.lifetime(), viewProj, frameNo};

    float bloomAmount = 0, flareAmount = 0, shaftAmount = 0;
    Vector3 shaftColor{0.75f, 0.8f, 1.0f};
    if (fx.bloom || fx.flares) {
        int levelsUsed = eq == 0 ? 3 : (eq == 1 ? 4 : 5);
        int bw = rw, bh = rh;
        for (auto& t : ts.bloom) {
            bw = std::max(1, bw / 2), bh = std::max(1, bh / 2);
            ensure(t, bw, bh, hdrFormat);
        }
        if (fx.flares) ensure(ts.flare, rw / 4, rh / 4, hdrFormat);
        ts.bloom[0].bind();
        bright.use();
        bindTex(0, cur);
        bright.set("uTexel", 1.0f / float(rw), 1.0f / float(rh));
        bright.set("uThreshold", 0.6f);
        bright.set("uKnee", 0.3f);
        gl::drawFullscreen();
        down.use();
        for (int i = 1; i < levelsUsed; ++i) {
            ts.bloom[size_t(i)].bind();
            bindTex(0, ts.bloom[size_t(i - 1)].color);
            down.set("uTexel", 1.0f / float(ts.bloom[size_t(i - 1)].w),
                     1.0f / float(ts.bloom[size_t(i - 1)].h));
            gl::drawFullscreen();
        }
        if (fx.flares) {
            ts.flare.bind();
            flare.use();
            bindTex(0, ts.bloom[std::min<size_t>(2, size_t(levelsUsed - 1))].color);
            flare.set("uGhosts", eq == 0 ? 3 : 5);
            gl::drawFullscreen();
            flareAmount = 0.6f * std::max(fx.flares->intensity, 0.0f);
        }
        up.use();
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        for (int i = levelsUsed - 1; i > 0; --i) {
            ts.bloom[size_t(i - 1)].bind();
            bindTex(0, ts.bloom[size_t(i)].color);
            up.set("uTexel", 1.0f / float(ts.bloom[size_t(i)].w), 1.0f / float(ts.bloom[size_t(i)].h));
            up.set("uWeight", 1.0f);
            gl::drawFullscreen();
        }
        glDisable(GL_BLEND);
        // both glows on add up; each level of the chain adds its own width of glow
        if (fx.bloom) bloomAmount += 0.3f * std::max(fx.bloom->intensity, 0.0f);
        if (fx.flares) bloomAmount += 0.3f * std::max(fx.flares->intensity, 0.0f);
        bloomAmount *= 4.0f / float(levelsUsed);
    }

    if (fx.shafts) {
        // The sun: the first directional light (its light comes from behind its forward), else the
        // strongest light in front of the camera.
        bool found = false;
        Vector3 sunWorld;
        for (auto& l : lights)
            if (l.light->type == LightType::Directional) {
                sunWorld = camPos - l.dir * (farZ * 0.5f);
                shaftColor = linear(l.light->color);
                found = true;
                break;
            }
        if (!found)
            for (auto& l : lights) {
                auto c = viewProj.project(l.pos);
                if (c[3] > 0) {
                    sunWorld = l.pos;
                    shaftColor = linear(l.light->color);
                    found = true;
                    break;
                }
            }
        auto clip = found ? viewProj.project(sunWorld) : std::array<float, 4>{0, 0.6f, 0, 1};
        if (clip[3] > 0) {
            float sx = clip[0] / clip[3] * 0.5f + 0.5f, sy = clip[1] / clip[3] * 0.5f + 0.5f;
            ensure(ts.shaftA, rw / 4, rh / 4, hdrFormat);
            ensure(ts.shaftB, rw / 4, rh / 4, hdrFormat);
            ts.shaftA.bind();
            shaftMask.use();
            bindTex(0, cur);
            bindTex(1, ts.scene.depth);
            shaftMask.set("uSun", sx, sy);
            shaftMask.set("uAspect", float(vw) / float(vh));
            shaftMask.set("uRadius", 0.6f);
            gl::drawFullscreen();
            shaftBlur.use();
            int samples = eq == 0 ? 8 : (eq == 1 ? 12 : 16);
            shaftBlur.set("uSamples", samples);
            Target* src = &ts.shaftA;
            Target* dst = &ts.shaftB;
            int passes = eq == 0 ? 2 : 3;
            for (int i = 0; i < passes; ++i) {
                dst->bind();
                bindTex(0, src->color);
                shaftBlur.set("uSun", sx, sy);
                shaftBlur.set("uStep", 0.6f / float(samples) / float(1 << i) * (i == 0 ? 1.0f : 1.6f));
                gl::drawFullscreen();
                std::swap(src, dst);
            }
            if (src != &ts.shaftA) std::swap(ts.shaftA, ts.shaftB);
            shaftAmount = 1.5f * std::max(fx.shafts->intensity, 0.0f);
        }
    }

    // Resolve to the screen range, with the per-pixel looks.
    bool toScreen = !fx.fxaa;
    bool overlay = bgA < 0.999f;
    if (toScreen) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(vx, vy, vw, vh);
    } else {
        ensure(ts.ldr, rw, rh, GL_RGBA8);
        ts.ldr.bind();
    }
    if (toScreen && overlay) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    resolve.use();
    bindTex(0, cur);
    bindTex(1, ts.bloom[0].color);
    bindTex(2, ts.flare.color);
    bindTex(3, ts.shaftA.color);
    bindTex(4, curvesTex);
    bindTex(5, lutTex);
    bindTex(6, rampTex);
    bindTex(7, ts.scene.depth);
    resolve.set("uBloomAmount", bloomAmount);
    resolve.set("uFlareAmount", flareAmount);
    resolve.set("uShaftAmount", shaftAmount);
    resolve.set("uShaftColor", shaftColor.x, shaftColor.y, shaftColor.z);
    resolve.set("uFisheye", fx.fisheye ? std::max(fx.fisheye->intensity, 0.0f) : 0.0f);
    resolve.set("uChroma", fx.vignette ? std::max(fx.vignette->intensity, 0.0f) : 0.0f);
    resolve.set("uVignette", fx.vignette ? std::max(fx.vignette->intensity, 0.0f) : 0.0f);
    resolve.set("uCurvesAmount", fx.curves ? std::max(fx.curves->intensity, 0.0f) : 0.0f);
    resolve.set("uLutAmount", fx.lookup ? std::max(fx.lookup->intensity, 0.0f) : 0.0f);
    resolve.set("uRampAmount", fx.ramp ? 0.5f * std::max(fx.ramp->intensity, 0.0f) : 0.0f);
    resolve.set("uNight", fx.night ? std::max(fx.night->intensity, 0.0f) : 0.0f);
    resolve.set("uGrain", filmGrain);
    resolve.set("uSeed", float(w.frameIndex() % 997));
    resolve.set("uResolution", float(rw), float(rh));
    resolve.set("uOpaque", overlay ? 0.0f : 1.0f);
    resolve.set("uFogAmount", fx.fog ? std::max(fx.fog->intensity, 0.0f) * fogScale : 0.0f);
    if (fx.fog) {
        resolve.setMat4("uInvViewProj", invViewProj.data());
        resolve.set("uCameraPos", camPos.x, camPos.y, camPos.z);
        resolve.set("uFogColor", fogColor.x, fogColor.y, fogColor.z);
        resolve.set("uFogDensity", std::max(env.fogDensity, 0.01f) * 0.6f);
        resolve.set("uFogHeight", 0.0f);
        resolve.set("uFogFalloff", 0.6f);
    }
    gl::drawFullscreen();
    if (fx.fxaa) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(vx, vy, vw, vh);
        if (overlay) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        fxaa.use();
        bindTex(0, ts.ldr.color);
        fxaa.set("uTexel", 1.0f / float(rw), 1.0f / float(rh));
        gl::drawFullscreen();
    }
    glDisable(GL_BLEND);
    for (int i = 7; i >= 0; --i)
        bindTex(i, 0);
    stamp();
    if (syncedTimings) glFinish();
    effectsMs += msSince(tFx);
    stats.cameras += 1;
}

// ---- Renderer ----

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    if (impl_->ready && SDL_GL_GetCurrentContext()) impl_->release();
}

bool Renderer::init(std::string& error) {
    return impl_->init(error);
}

void Renderer::setAssetsDir(const std::string& dir) {
    impl_->assetsDir = dir;
    impl_->qualityLoaded = false;
}

void Renderer::render(World& world, int width, int height) {
    Impl& I = *impl_;
    if (I.ready && I.syncedTimings) glFinish();
    auto t0 = SteadyClock::now();
    gl::counters() = {};
    I.stats = FrameStats{};
    I.world = &world;
    ++I.frameNo;
    if (!I.ready) return;  // no GL context was ever set up: touch nothing
    I.collectTimers();
    width = std::max(width, 1), height = std::max(height, 1);
    I.lastW = width, I.lastH = height;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    I.rendered = true;

    double prepMs = 0, fxMs = 0;
    auto tPrep = SteadyClock::now();
    const QualityLevel& q = I.quality(world);
    I.matrices.clear();
    std::vector<Camera*> cams;
    for (Camera* c : world.componentsOf<Camera>())
        if (c->isActiveAndEnabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    prepMs += msSince(tPrep);
    for (Camera* c : cams)
        I.renderCamera(world, *c, width, height, q, prepMs, fxMs);

    // Forget the cameras that have gone, and meshes unused for a while.
    if (I.frameNo % 120 == 0) {
        for (auto it = I.prev.begin(); it != I.prev.end();)
            it = it->second.life.expired() ? I.prev.erase(it) : std::next(it);
        for (auto it = I.meshes.begin(); it != I.meshes.end();) {
            if (it->second.source.expired() || I.frameNo - it->second.lastUsed > 600) {
                it->second.release();
                it = I.meshes.erase(it);
            } else {
                ++it;
            }
        }
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    std::string err = gl::takeErrors();
    if (!err.empty()) I.logOnce("RENDER: OpenGL reported " + err);

    double total = msSince(t0);
    I.stats.prepareMs = prepMs;
    I.stats.gpuSceneMs = I.gpuScene;
    I.stats.gpuEffectsMs = I.gpuEffects;
    I.stats.effectsMs = fxMs;
    I.stats.sceneMs = std::max(0.0, total - fxMs);
}

FrameStats Renderer::stats() const {
    FrameStats s = impl_->stats;
    s.drawCalls = gl::counters().drawCalls;
    s.triangles = gl::counters().triangles;
    s.passes = gl::counters().fullscreenPasses;
    return s;
}

void Renderer::forceQualityLevel(int index) {
    impl_->forcedQuality = index < 0 ? -1 : index;
}

void Renderer::setSyncedTimings(bool on) {
    impl_->syncedTimings = on;
}

void Renderer::setFilmGrain(float amount) {
    impl_->filmGrain = std::clamp(amount, 0.0f, 0.2f);
}

void Renderer::noteUiTime(double ms) {
    impl_->stats.uiMs = ms;
}

bool Renderer::readPixels(std::vector<unsigned char>& rgba, int& width, int& height) {
    Impl& I = *impl_;
    if (!I.rendered || I.lastW <= 0 || I.lastH <= 0) return false;
    width = I.lastW, height = I.lastH;
    std::vector<unsigned char> raw(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (!gl::takeErrors().empty()) return false;
    // GL's rows run from the bottom up; image files want the top row first.
    rgba.resize(raw.size());
    size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
    return true;
}

}  // namespace gloam
