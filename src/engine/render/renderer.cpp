/*
 * Draws a World through its cameras with OpenGL. Once a frame, render() picks the quality level,
 * lists the components and updates the static batches; then each enabled camera, lowest depth
 * first, goes through view set-up, draw list and lights, shadow map, scene pass and image effects.
 * The draw list, lights and cluster masks are scratch shared through Impl and rebuilt per camera,
 * so the steps must keep their order. Meshes, textures and targets are cached across frames.
 * Nothing is drawn until init() has succeeded with a current GL context.
 */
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
#include "engine/core/quality.h"
#include "engine/core/world.h"
#include "engine/render/batches.h"
#include "engine/render/clusters.h"
#include "engine/render/effects.h"
#include "engine/render/gl.h"
#include "engine/render/math3d.h"
#include "engine/render/shaders.h"
#include "engine/render/targets.h"
#include "platform/gloam.h"

namespace gloam {

using gl::makeTexture;
using gl::Target;
using r3d::allFinite;
using r3d::linear;
using r3d::Mat4;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Measures CPU time. GL calls mostly queue work, so around them this is the cost of submitting
// unless glFinish() is called first.
double msSince(SteadyClock::time_point t) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count();
}

// Plain GL names without a destructor: copies share them, and whoever drops an entry from the
// cache must call release() first. The weak pointer does not keep the mesh alive; it shows whether
// the cache's address key still means the same mesh.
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

// The scene target of one camera size.
struct SceneTarget {
    Target target;
    long long lastUsed = 0;
};

// A light with its values worked out for the shader. invRange is 0 for a directional light, and
// cosOuter is -2, below any real cosine, for lights that are not spots.
struct FrameLight {
    const Light* light = nullptr;
    Vector3 pos, dir, color;
    float invRange = 0, type = 0, cosOuter = 0, invSpread = 0;
    bool shadow = false;
    float score = 0;
};

// A mesh renderer drawn on its own, or a batch of static ones (`batch` set, `renderer` null).
struct Draw {
    // These pointers are borrowed from the World, the batches and the mesh cache, and hold for the
    // current camera's passes.
    const MeshRenderer* renderer = nullptr;
    const Batch* batch = nullptr;
    GpuMesh* mesh = nullptr;
    // Stays the identity for a batch, whose vertices are already in world coordinates.
    Mat4 model;
    Vector3 lo, hi;  // world box
    GLuint texture = 0;
    float depth = 0;        // distance to the camera, for sorting
    bool mirrored = false;  // a negative scale turns the triangles' winding
    // uniforms and vertex constants, worked out before any GL call
    std::array<float, 9> normal{};
    std::array<float, 4> color{};
    std::array<float, 4> surface{};  // emission, smoothness
};

// Walks up the parents and puts each name in front, giving "Root/Arm/Hand" for log messages.
std::string objectPath(const GameObject& go) {
    std::string p = go.name();
    for (Transform* t = go.transform().parent(); t; t = t->parent())
        p = t->gameObject().name() + "/" + p;
    return p;
}

// The World's components the renderer reads, listed once a frame for every camera.
struct FrameComponents {
    // Borrowed pointers; the World owns the components, so the lists must not outlive the render()
    // call that made them.
    std::vector<MeshRenderer*> renderers;
    std::vector<Light*> lights;
    std::vector<Water*> waters;
    const Environment* environment = nullptr;
};

// One camera's view of the frame, worked out before anything is drawn.
struct View {
    Camera* camera = nullptr;
    int vx = 0, vy = 0, vw = 0, vh = 0;  // the viewport in the window
    int rw = 0, rh = 0;                  // the scene target's size, at the render scale
    Vector3 camPos;
    float farZ = 1000;
    Mat4 viewProj;
    ClusterView clusters;
    r3d::Frustum frustum;
    CameraEffects fx;
    Vector3 ambient, fogColor;
    float fogDensity = 0, fogScale = 1;
    Vector3 background;
    float backgroundAlpha = 1;
};

}  // namespace

// Holds the GL objects that live across frames, the settings made through Renderer, and the
// scratch that one camera's steps hand to the next.
struct Renderer::Impl {
    bool ready = false;
    std::string assetsDir;
    bool qualityLoaded = false;
    std::vector<QualityLevel> levels = defaultQualityLevels();
    // init() lowers this to 8 bits when the context cannot render to float targets. The scene
    // targets and the effects both use it, so it is settled before either is made.
    GLenum hdrFormat = GL_RGBA16F;

    gl::Program scene, shadow, water;
    ImageEffects effects;
    StaticBatches batches;
    // Keyed by address, which a new mesh can inherit from a dead one; gpuMesh() checks the weak
    // pointer before trusting a hit.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    // A name that failed to load maps to `white`, so several entries can share that one texture
    // and release() must not delete it through them.
    std::unordered_map<std::string, GLuint> textures;
    GLuint white = 0, dummyShadow = 0, clusterTex = 0;
    std::map<std::pair<int, int>, SceneTarget> targets;
    Target shadowMap;
    std::shared_ptr<Mesh> waterGrid;
    std::set<std::string> logged;
    // Set at the start of render() and null before the first one; logOnce() drops messages until
    // then, and texture() needs it to find the assets.
    World* world = nullptr;
    long long frameNo = 0;
    int lastW = 0, lastH = 0;
    bool rendered = false;
    // -1 means that the system services choose the level.
    int forcedQuality = -1;
    float brightness = 1.0f;  // the system services' gamma of this frame
    bool syncedTimings = false;
    bool batching = true;
    FrameStats stats;

    // GPU timestamps: per frame three per camera (start, scene done, effects done), read back
    // a few frames later.
    bool gpuTimers = false;
    GLint maxTextureSize = 4096;
    struct TimerFrame {
        std::vector<GLuint> queries;
        int used = 0;
    };
    // A ring indexed by frameNo % 4: frame 5 writes slot 1, and frame 9 reads it before writing it
    // again. The delay gives the GPU time to finish, so that reading does not stall.
    std::array<TimerFrame, 4> timers;
    double gpuScene = 0, gpuEffects = 0;
    void stamp() {
        if (!gpuTimers) return;
        TimerFrame& f = timers[size_t(frameNo % long(timers.size()))];
        // The limit is a multiple of three, so a camera's set of stamps is stored whole or not at
        // all.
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
            // Asks about the last stamp alone: the GPU reaches them in order, so when it is done
            // the earlier ones are too.
            glGetQueryObjectiv(f.queries[size_t(f.used - 1)], GL_QUERY_RESULT_AVAILABLE, &ready);
            if (ready) {
                double scene = 0, effects = 0;
                // Steps through whole sets of three: start to scene done, scene done to effects
                // done. The times are nanoseconds, and 1e-6 turns them into milliseconds, summed
                // over the cameras.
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
        // Emptied even when the results were not ready: that frame's numbers are given up, and
        // gpuScene and gpuEffects keep their previous values.
        f.used = 0;
    }

    // per-frame scratch
    std::unordered_map<const Transform*, Mat4> matrices;
    // `opaque` and `transparent` point into this vector, so it must not grow or shrink once they
    // are filled.
    std::vector<Draw> draws;
    std::vector<const Draw*> opaque, transparent;
    std::vector<FrameLight> lights;
    std::vector<std::uint8_t> clusterMasks;
    std::vector<EffectLight> effectLights;

    bool init(std::string& error);
    void release();
    void logOnce(const std::string& line) {
        // The order of the tests matters: without a world the line is not recorded, so it can
        // still be reported later. The size limit stops messages with changing text from filling
        // the log.
        if (!world || logged.size() > 200 || !logged.insert(line).second) return;
        world->log().error(line);
    }
    const QualityLevel& quality(World& w);
    const Mat4& worldMatrix(const Transform& t);
    GpuMesh* gpuMesh(const MeshRef& mesh);
    GLuint texture(const std::string& name, const GameObject& who);
    Target& sceneTarget(int w, int h);
    void gatherLights(const std::vector<Light*>& all, const Vector3& camPos, const r3d::Frustum& fr,
                      int maxLights);
    // The frame's lights, and the camera's clusters to find them by, for a program that shades.
    void useLights(gl::Program& p, const View& v);
    void renderShadow(const FrameLight& l, int size, Mat4& shadowMatrix);

    // A camera's frame, in its steps.
    void renderCamera(World& w, Camera& cam, const FrameComponents& frame, int winW, int winH,
                      const QualityLevel& q, double& prepMs, double& effectsMs);
    // Where the camera looks from and what its object asks of the frame; false when its viewport
    // is empty.
    bool setUpView(const FrameComponents& frame, Camera& cam, int winW, int winH, const QualityLevel& q,
                   View& v);
    // The lights, and the renderers that may be drawn (the static batches, and the renderers drawn
    // on their own): every one for the shadow map, those in the view in `opaque` (nearest first)
    // and `transparent` (farthest first). Our own CPU time goes to `prepMs`.
    void buildDrawList(const FrameComponents& frame, const View& v, const QualityLevel& q, double& prepMs);
    // The camera light's shadow map, when the quality level has one; false when nothing shades.
    bool renderShadowPass(const QualityLevel& q, Mat4& shadowMatrix);
    // The lit scene into the scene target: opaque things, water, then see-through things.
    void renderScenePass(World& w, const FrameComponents& frame, const View& v, const QualityLevel& q,
                         Target& target, const Mat4& shadowMatrix, bool haveShadow);
    // The image effects from the scene target to the camera's viewport.
    void renderEffects(World& w, const View& v, const QualityLevel& q, const Target& target);
};

// ---- set-up ----

bool Renderer::Impl::init(std::string& error) {
    // Every later step makes GL calls, which need a context current on this thread.
    if (!SDL_GL_GetCurrentContext()) {
        error = "no current OpenGL context";
        return false;
    }
    // Comes before the version check and the format choice, since both depend on whether this is
    // desktop GL or ES.
    gl::detectDialect();
    int version = gl::contextVersion();
    bool desktop = gl::dialect() == gl::Dialect::Desktop33;
    // Versions are major * 10 + minor, so 3.3 is 33; the message below splits it again.
    if ((desktop && version < 33) || (!desktop && version < 30)) {
        error = std::string("the renderer needs OpenGL 3.3 or OpenGL ES 3.0; this context offers ") +
                (desktop ? "OpenGL " : "OpenGL ES ") + std::to_string(version / 10) + "." +
                std::to_string(version % 10);
        return false;
    }
    if (!desktop && !gl::hasExtension("GL_EXT_color_buffer_half_float") &&
        !gl::hasExtension("GL_EXT_color_buffer_float"))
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
    };
    for (auto& p : programs)
        if (!p.p->build(p.vs, p.fs, p.name, error)) return false;
    // The callback keeps `this`. That holds because Impl sits on the heap behind a unique_ptr and
    // owns `effects`, so its address does not change while the callback exists.
    effects.setLog([this](const std::string& line) { logOnce(line); });
    if (!effects.init(hdrFormat, assetsDir, error)) return false;

    const unsigned char px[4] = {255, 255, 255, 255};
    white = makeTexture(1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, px, GL_NEAREST, GL_REPEAT);
    // All bits set is the largest depth, 1.0. Under GL's default comparison, less or equal, a
    // lookup in this texture finds nothing nearer to the light and so no shadow.
    const unsigned d = 0xffffffffu;
    dummyShadow = makeTexture(1, 1, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &d, GL_NEAREST,
                              GL_CLAMP_TO_EDGE);
    // Acts on the texture bound at the moment, so it relies on makeTexture() leaving the new one
    // bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    waterGrid = makeBuiltinMesh("plane");
    // One byte per cluster. The texture made from it is kClusterX * kClusterZ wide and kClusterY
    // high, with the depth slices side by side; renderScenePass() uploads with the same layout.
    clusterMasks.assign(size_t(shaders::kClusterX * shaders::kClusterY * shaders::kClusterZ), 0);
    glGenTextures(1, &clusterTex);
    glBindTexture(GL_TEXTURE_2D, clusterTex);
    // An integer texture cannot be filtered, and GL's default minifying filter expects smaller
    // levels that are not made here; without NEAREST the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows of single bytes need not be a multiple of four long, which GL's default alignment would
    // assume.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8UI, shaders::kClusterX * shaders::kClusterZ, shaders::kClusterY, 0,
                 GL_RED_INTEGER, GL_UNSIGNED_BYTE, clusterMasks.data());
    // Texture units stay fixed per program.
    scene.use();
    // These numbers must match the glActiveTexture() calls in renderScenePass(): 0 for the
    // material's texture, 1 for the shadow map, 2 for the clusters.
    scene.set("uAlbedo", 0);
    scene.set("uShadowMap", 1);
    scene.set("uClusters", 2);
    water.use();
    water.set("uClusters", 2);
    glUseProgram(0);
    std::string glErr = gl::takeErrors();
    if (!glErr.empty()) {
        error = "setting up the renderer: " + glErr;
        return false;
    }
    // Timestamps are core in GL 3.3; ES has them only through an extension we do not rely on.
    gpuTimers = gl::dialect() == gl::Dialect::Desktop33;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    // The floor keeps the clamp in setUpView() usable should the query leave a tiny or zero value.
    maxTextureSize = std::max(maxTextureSize, 256);
    // Set last, so that after a failed init() render() returns before its first drawing call and
    // the destructor makes no GL calls.
    ready = true;
    return true;
}

void Renderer::Impl::release() {
    for (auto& [k, m] : meshes)
        m.release();
    meshes.clear();
    // Entries that hold `white` are skipped here; it is deleted once, just below, with the other
    // shared textures.
    for (auto& [k, t] : textures)
        if (t && t != white) glDeleteTextures(1, &t);
    textures.clear();
    for (GLuint* t : {&white, &dummyShadow, &clusterTex})
        if (*t) glDeleteTextures(1, t), *t = 0;
    effects.release();
    batches.release();
    for (auto& [k, t] : targets)
        t.target.release();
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

// Picks the frame's quality level and display brightness. The returned reference points into
// `levels`, so it is good until the file is loaded again.
const QualityLevel& Renderer::Impl::quality(World& w) {
    if (!qualityLoaded) {
        // Set before loading, so that a missing or broken file is read and reported once and not
        // each frame; setAssetsDir() clears it.
        qualityLoaded = true;
        std::string dir = assetsDir.empty() ? w.assets().root() : assetsDir;
        std::string path = dir + "/quality.json";
        std::string err;
        levels = loadQualityLevels(path, err);
        if (!err.empty()) logOnce("RENDER: " + err + "; using the built-in quality levels");
    }
    // Starts at the last level, the best one, which stands if the system services throw before
    // giving an answer.
    int index = int(levels.size()) - 1;
    float gamma = 1.0f;
    try {
        SystemServices& system = w.system();
        if (forcedQuality < 0) index = system.qualityLevel();
        gamma = system.brightness();
    } catch (const std::exception&) {
        // a world without system services (a test's) renders at the best level, as drawn
    }
    // Applied after the try block, so a forced level wins while the brightness still comes from
    // the system.
    if (forcedQuality >= 0) index = forcedQuality;
    // std::clamp lets NaN through, hence the separate test.
    brightness = std::isfinite(gamma) ? std::clamp(gamma, 0.5f, 2.5f) : 1.0f;
    // An index past the end means the last level: 99 with three levels becomes 2. The list must
    // hold at least one level.
    index = std::clamp(index, 0, int(levels.size()) - 1);
    stats.qualityLevel = index;
    return levels[size_t(index)];
}

// Works up the parents recursively and remembers each result for the frame, so siblings share
// their parent's matrix. The references stay good while more entries are added, because
// unordered_map does not move its elements.
const Mat4& Renderer::Impl::worldMatrix(const Transform& t) {
    auto it = matrices.find(&t);
    if (it != matrices.end()) return it->second;
    Mat4 local = Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
    // The parent goes on the left: with a plain parent at (0, 1, 0), a child at local (2, 0, 0)
    // ends up at (2, 1, 0).
    Mat4 m = t.parent() ? worldMatrix(*t.parent()) * local : local;
    return matrices.emplace(&t, m).first->second;
}

// Returns the mesh's GL buffers, uploading them on first use, or null when it has no vertices or
// indices. `mesh` itself must not be null. Map elements do not move, so the pointer lasts until
// the entry is erased.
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
    // Eight floats a vertex: position, normal, uv. Where the mesh has fewer normals or uvs than
    // positions, the zeros stay.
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
    // Whole triangles only: 10 indices draw 9.
    g.count = GLsizei(idx.size() / 3 * 3);
    g.lastUsed = frameNo;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    // The index buffer's binding is recorded in the vertex array, so it must happen while g.vao is
    // bound and must not be undone before the array is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(unsigned)), idx.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    // Attributes 0 to 2 come from the buffer. 3 and 4, colour and surface, stay disabled here, so
    // that drawOne() can give them as constants for the whole mesh.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
    glBindVertexArray(0);
    return &meshes.emplace(mesh.get(), g).first->second;
}

// Loads a texture by name on first use and keeps it until release(). `who` serves to name the
// object in the log message.
GLuint Renderer::Impl::texture(const std::string& name, const GameObject& who) {
    if (name.empty()) return white;
    auto it = textures.find(name);
    if (it != textures.end()) return it->second;
    Bitmap img;
    std::string err;
    std::string root = assetsDir.empty() ? world->assets().root() : assetsDir;
    if (!loadTexture(root, name, img, err)) {
        logOnce("RENDER: " + objectPath(who) + ": MeshRenderer.material.texture: " + err);
        // Remembering the failure keeps the file from being tried again on later draws.
        textures[name] = white;
        return white;
    }
    // Rows from the top of the image: the first row goes to t = 1, so uv (0, 0) is the bottom left.
    Bitmap level(img.width, img.height);
    size_t row = size_t(img.width) * 4;
    for (int y = 0; y < img.height; ++y)
        std::memcpy(&level.rgba[size_t(img.height - 1 - y) * row], &img.rgba[size_t(y) * row], row);
    // The sRGB format makes the GPU turn texels into linear values when it samples, in step with
    // linear() for the colours. The calls that follow need the new texture to be still bound.
    GLuint t = makeTexture(img.width, img.height, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE,
                           level.rgba.data(), GL_LINEAR, GL_REPEAT);
    // the smaller levels are made here, not by the driver: a software one compiles a blit for that
    for (GLint n = 1; !(level = halvedSrgb(level)).empty(); ++n)
        glTexImage2D(GL_TEXTURE_2D, n, GL_SRGB8_ALPHA8, level.width, level.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, level.rgba.data());
    // Set after the smaller levels exist: a filter that uses them needs the complete chain, or the
    // texture counts as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    if (gl::hasExtension("GL_EXT_texture_filter_anisotropic"))
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4.0f);
    textures[name] = t;
    return t;
}

// Cameras of equal size share one target. That works because renderCamera() finishes a camera's
// effects before the next camera draws its scene.
Target& Renderer::Impl::sceneTarget(int w, int h) {
    auto key = std::make_pair(w, h);
    auto it = targets.find(key);
    if (it != targets.end()) {
        it->second.lastUsed = frameNo;
        return it->second.target;
    }
    // Sizes not used for a while (the window was resized) go.
    for (auto i = targets.begin(); i != targets.end();) {
        // Checked just when a new size is needed, so a steady window keeps its targets. While a
        // window is dragged, sizes more than two frames old are freed.
        if (frameNo - i->second.lastUsed > 2) {
            i->second.target.release();
            i = targets.erase(i);
        } else {
            ++i;
        }
    }
    SceneTarget& s = targets[key];
    s.lastUsed = frameNo;
    // An incomplete target is logged and returned all the same, so the passes that follow need no
    // special case.
    if (!s.target.make(w, h, hdrFormat, true))
        logOnce("RENDER: the scene target of " + std::to_string(w) + " x " + std::to_string(h) +
                " is incomplete");
    return s.target;
}

// ---- lights ----

void Renderer::Impl::gatherLights(const std::vector<Light*>& all, const Vector3& camPos,
                                  const r3d::Frustum& fr, int maxLights) {
    // Fills `lights` for one camera: drops what cannot contribute, scores the rest by likely
    // effect, sorts, and keeps the best maxLights.
    lights.clear();
    for (Light* l : all) {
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
        // Keeps 1 / range finite for a range of zero or less.
        float range = std::max(l->range, 0.01f);
        f.type = float(int(l->type));
        f.invRange = l->type == LightType::Directional ? 0.0f : 1.0f / range;
        // A spot of 60 degrees has a half angle of 30 and cosOuter 0.866. The full-strength cone
        // is three quarters of that, 22.5 degrees or 0.924, so invSpread is about 17.3.
        float half = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * mathf::kDeg2Rad;
        f.cosOuter = l->type == LightType::Spot ? std::cos(half) : -2.0f;
        float cosInner = std::cos(half * 0.75f);
        // The floor limits the factor to 1000 for very narrow cones, whose two cosines almost
        // meet.
        f.invSpread = l->type == LightType::Spot ? 1.0f / std::max(cosInner - f.cosOuter, 1e-3f) : 0.0f;
        if (l->type == LightType::Directional) {
            // Far above the other scores, so that the directional lights survive the cut; they
            // have no place to test against the view.
            f.score = 1e9f * l->intensity;
        } else {
            if (!fr.intersectsSphere(f.pos, range)) continue;
            float d = Vector3::distance(camPos, f.pos);
            // Falls with distance: intensity 2 and range 10 score 2 at the camera and 1 at 10
            // units away.
            f.score = l->intensity * range / (range + d);
            if (l->shadows) f.score += 1e6f;  // the camera's own light always shades
        }
        lights.push_back(f);
    }
    // Stable, so that lights with equal scores keep their order and do not swap in and out of the
    // limit between frames.
    std::stable_sort(lights.begin(), lights.end(),
                     [](const FrameLight& a, const FrameLight& b) { return a.score > b.score; });
    if (int(lights.size()) > maxLights) lights.resize(size_t(maxLights));
    // There is a single shadow map, so the best-scoring spot that asks for shadows gets it.
    bool shadowTaken = false;
    for (auto& l : lights)
        if (!shadowTaken && l.light->shadows && l.light->type == LightType::Spot)
            l.shadow = shadowTaken = true;
    // The largest number used by a camera this frame, not a sum over the cameras.
    stats.lights = std::max(stats.lights, int(lights.size()));
}

// Packs four vec4 per light and sends them with the cluster lookup values. The glUniform calls act
// on the program in use, so `p` must already be current. Slots past the count are zero.
void Renderer::Impl::useLights(gl::Program& p, const View& v) {
    float pos[shaders::kMaxLights * 4] = {}, col[shaders::kMaxLights * 4] = {},
                                    dir[shaders::kMaxLights * 4] = {}, spot[shaders::kMaxLights * 4] = {};
    int count = std::min(int(lights.size()), shaders::kMaxLights);
    for (int i = 0; i < count; ++i) {
        const FrameLight& l = lights[size_t(i)];
        float* P = &pos[i * 4];
        P[0] = l.pos.x, P[1] = l.pos.y, P[2] = l.pos.z, P[3] = l.invRange;
        float* C = &col[i * 4];
        C[0] = l.color.x, C[1] = l.color.y, C[2] = l.color.z, C[3] = l.type;
        float* D = &dir[i * 4];
        D[0] = l.dir.x, D[1] = l.dir.y, D[2] = l.dir.z, D[3] = l.cosOuter;
        float* S = &spot[i * 4];
        S[0] = l.invSpread, S[1] = l.shadow ? 1.0f : 0.0f;
    }
    p.set("uLightCount", count);
    glUniform4fv(p.uniform("uLightPos"), shaders::kMaxLights, pos);
    glUniform4fv(p.uniform("uLightColor"), shaders::kMaxLights, col);
    glUniform4fv(p.uniform("uLightDir"), shaders::kMaxLights, dir);
    glUniform4fv(p.uniform("uLightSpot"), shaders::kMaxLights, spot);
    const ClusterView& c = v.clusters;
    // Clusters per target pixel: a grid 10 wide over 1000 pixels gives 0.01, so pixel 250 falls in
    // column 2. It uses the scene target's size, not the window's, because the shading happens
    // there.
    p.set("uClusterGrid", float(shaders::kClusterX) / float(v.rw), float(shaders::kClusterY) / float(v.rh),
          c.sliceNear, c.sliceScale);
    p.set("uCameraForward", c.forward.x, c.forward.y, c.forward.z);
}

void Renderer::Impl::renderShadow(const FrameLight& l, int size, Mat4& shadowMatrix) {
    // The map is kept between frames and remade when a quality level asks for another size.
    if (shadowMap.w != size) {
        if (!shadowMap.make(size, size, GL_NONE, true, true)) logOnce("RENDER: the shadow map is incomplete");
    }
    const Transform& t = l.light->transform();
    float range = std::max(l.light->range, 0.1f);
    Mat4 view = r3d::viewMatrix(t.position(), t.rotation());
    // Four degrees wider than the light, so that its edge lies inside the map: a 60 degree spot
    // renders 64. The range of at least 0.1 stays beyond the near plane of 0.05.
    Mat4 proj = Mat4::perspective(std::clamp(l.light->spotAngle + 4.0f, 5.0f, 170.0f), 1.0f, 0.05f, range);
    Mat4 vp = proj * view;
    // Casters are tested against the light's frustum, not the camera's: something out of the
    // picture can still throw a shadow into it.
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
    // Pushes the stored depths away from the light, more on steep surfaces, so that a lit surface
    // does not shade itself through rounding.
    glPolygonOffset(1.5f, 3.0f);
    shadow.use();
    shadow.setMat4("uViewProj", vp.data());
    for (const Draw& d : draws) {
        // Static batches are skipped here because their casters follow below in batches of their
        // own; see-through things cast no shadow.
        if (d.batch || !d.renderer->castShadows || d.renderer->material.transparent) continue;
        if (!fr.intersectsBox(d.lo, d.hi)) continue;
        // A negative scale reverses the winding on screen. Without the switch, culling would
        // remove the front faces and keep the back ones.
        glFrontFace(d.mirrored ? GL_CCW : GL_CW);
        shadow.setMat4("uModel", d.model.data());
        glBindVertexArray(d.mesh->vao);
        glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
        gl::countDraw(d.mesh->count / 3);
        ++stats.shadowDrawCalls;
    }
    // the static casters, in their own batches of positions
    Mat4 identity;
    shadow.setMat4("uModel", identity.data());
    glFrontFace(GL_CW);
    for (const Batch& b : batches.shadow()) {
        if (b.live == 0 || !fr.intersectsBox(b.lo, b.hi)) continue;
        glBindVertexArray(b.vao);
        glDrawElements(GL_TRIANGLES, GLsizei(b.indices.size()), GL_UNSIGNED_INT, nullptr);
        gl::countDraw(b.triangles);
        ++stats.shadowDrawCalls;
        ++stats.batches;
    }
    // Left on, the offset would also shift the depths of the scene pass.
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Takes clip coordinates from -1 .. 1 to the 0 .. 1 of texture lookups: -1 * 0.5 + 0.5 = 0,
    // and 1 becomes 1.
    Mat4 bias = Mat4::translation({0.5f, 0.5f, 0.5f}) * Mat4::scaling({0.5f, 0.5f, 0.5f});
    shadowMatrix = bias * vp;
}

// ---- a camera ----

void Renderer::Impl::renderCamera(World& w, Camera& cam, const FrameComponents& frame, int winW, int winH,
                                  const QualityLevel& q, double& prepMs, double& effectsMs) {
    auto tPrep = SteadyClock::now();
    View v;
    // Leaves before the first stamp(), so a skipped camera does not upset the sets of three that
    // collectTimers() reads.
    if (!setUpView(frame, cam, winW, winH, q, v)) return;
    prepMs += msSince(tPrep);
    stamp();
    // Must come before the shadow and scene passes, which draw from the `draws` and `lights` it
    // fills.
    buildDrawList(frame, v, q, prepMs);
    Mat4 shadowMatrix;
    bool haveShadow = renderShadowPass(q, shadowMatrix);
    Target& target = sceneTarget(v.rw, v.rh);
    renderScenePass(w, frame, v, q, target, shadowMatrix, haveShadow);

    // With synced timings the GPU finishes the scene here; otherwise its remaining work could be
    // counted as effects time.
    if (syncedTimings) glFinish();
    auto tFx = SteadyClock::now();
    stamp();
    renderEffects(w, v, q, target);
    stamp();
    if (syncedTimings) glFinish();
    effectsMs += msSince(tFx);
    stats.cameras += 1;
}

bool Renderer::Impl::setUpView(const FrameComponents& frame, Camera& cam, int winW, int winH,
                               const QualityLevel& q, View& v) {
    v.camera = &cam;
    Rect vp = cam.viewport;
    v.vx = int(std::lround(std::clamp(vp.x, 0.0f, 1.0f) * float(winW)));
    v.vy = int(std::lround(std::clamp(vp.y, 0.0f, 1.0f) * float(winH)));
    v.vw = std::max(1, int(std::lround(std::clamp(vp.width, 0.0f, 1.0f) * float(winW))));
    v.vh = std::max(1, int(std::lround(std::clamp(vp.height, 0.0f, 1.0f) * float(winH))));
    // Rounding can push a viewport over the edge. The right half of a 1281 pixel window starts at
    // 641 and is 641 wide, so it is cut to 640.
    v.vw = std::min(v.vw, winW - v.vx), v.vh = std::min(v.vh, winH - v.vy);
    // A width of zero has become one pixel by now, so this catches viewports that start at the
    // window's far edge.
    if (v.vw <= 0 || v.vh <= 0) return false;
    // 1280 pixels at a render scale of 0.75 give a target 960 wide. The clamp keeps the size
    // within what GL can allocate.
    v.rw = std::clamp(int(std::lround(float(v.vw) * q.renderScale)), 1, int(maxTextureSize));
    v.rh = std::clamp(int(std::lround(float(v.vh) * q.renderScale)), 1, int(maxTextureSize));
    stats.renderScale = q.renderScale;

    const Transform& ct = cam.transform();
    v.camPos = ct.position();
    float nearZ = std::max(cam.nearClipPlane, 0.001f);
    // Far stays beyond near, which perspective() needs because it divides by their difference.
    v.farZ = std::max(cam.farClipPlane, nearZ + 0.01f);
    float fov = std::clamp(cam.fieldOfView, 1.0f, 179.0f);
    Mat4 view = r3d::viewMatrix(v.camPos, ct.rotation());
    // The aspect comes from the viewport and not from the scaled target, whose rounding would
    // stretch the picture slightly.
    Mat4 proj = Mat4::perspective(fov, float(v.vw) / float(v.vh), nearZ, v.farZ);
    v.viewProj = proj * view;
    v.frustum = r3d::Frustum::fromMatrix(v.viewProj);
    v.clusters = ClusterView::of(v.camPos, ct.rotation(), fov, float(v.vw) / float(v.vh), nearZ, v.farZ);
    v.fx = effectsOn(cam.gameObject());

    Color ambient{0.02f, 0.02f, 0.03f, 1}, fogColor{0.01f, 0.01f, 0.015f, 1};
    v.fogDensity = 0;  // no environment: no fog
    if (const Environment* e = frame.environment)
        ambient = e->ambient, fogColor = e->fogColor, v.fogDensity = e->fogDensity;
    // The night light's picture sees further than the eye: the fog thins under it.
    v.fogScale = v.fx.night ? 0.35f : 1.0f;
    v.fogColor = linear(fogColor);
    v.ambient = {ambient.r, ambient.g, ambient.b};  // an amount of light, not a paint colour
    // the background sits in the fog like everything else far away
    v.background = linear(cam.backgroundColor);
    // Kept apart from the linear colour because alpha is coverage; renderEffects() treats a value
    // below 0.999 as an overlay.
    v.backgroundAlpha = std::clamp(cam.backgroundColor.a, 0.0f, 1.0f);
    return true;
}

void Renderer::Impl::buildDrawList(const FrameComponents& frame, const View& v, const QualityLevel& q,
                                   double& prepMs) {
    auto tPrep = SteadyClock::now();
    draws.clear();
    // the renderers drawn on their own, then the batches with a piece on show
    for (MeshRenderer* mr : frame.renderers) {
        // Renderers that live in a static batch are left out, or they would be drawn twice.
        if (!mr->isActiveAndEnabled() || !mr->mesh || batches.batched(mr)) continue;
        Draw d;
        d.renderer = mr;
        d.model = worldMatrix(mr->transform());
        r3d::transformBox(d.model, mr->mesh->boundsMin, mr->mesh->boundsMax, d.lo, d.hi);
        if (!allFinite(d.lo) || !allFinite(d.hi))
            continue;  // a transform gone wrong: nothing sensible to draw
        d.mirrored = d.model.det3() < 0;
        draws.push_back(d);
    }
    for (const Batch& b : batches.scene()) {
        if (b.live == 0) continue;
        Draw d;
        d.batch = &b;
        d.lo = b.lo, d.hi = b.hi;
        // Batch vertices are already in world space, so the normal matrix is that of the identity.
        d.normal = Mat4().normalMatrix();
        draws.push_back(d);
    }
    // The upper limit matches the arrays in useLights(), whatever the quality file says.
    gatherLights(frame.lights, v.camPos, v.frustum, std::clamp(q.lightCount, 1, shaders::kMaxLights));
    std::vector<ClusterLight> reach;
    // Kept in the order of `lights`, the order useLights() uploads them in, so that a position in
    // one list means the same light in the other. The range is recovered from invRange; the floor
    // avoids dividing by a directional light's 0.
    for (const FrameLight& l : lights)
        reach.push_back({l.light->type == LightType::Directional, l.pos, 1.0f / std::max(l.invRange, 1e-6f)});
    assignClusters(v.clusters, reach, clusterMasks);
    prepMs += msSince(tPrep);

    // GPU meshes and textures are made on first use (outside our preparation time: they are GL work).
    for (Draw& d : draws) {
        if (d.batch) {
            // A batch has no single owner, so its first object stands in for the log message.
            d.texture = texture(d.batch->texture, *d.batch->first);
            continue;
        }
        d.mesh = gpuMesh(d.renderer->mesh);
        d.texture = texture(d.renderer->material.texture, d.renderer->gameObject());
    }
    // Draws whose mesh is empty go now, before `opaque` and `transparent` take pointers: erasing
    // moves the elements.
    draws.erase(std::remove_if(draws.begin(), draws.end(), [](const Draw& d) { return !d.batch && !d.mesh; }),
                draws.end());

    tPrep = SteadyClock::now();
    opaque.clear();
    transparent.clear();
    int culled = 0, visible = 0;
    for (Draw& d : draws) {
        // A batch counts as its live pieces, so the visible and culled figures mean meshes whether
        // or not batching is on.
        int pieces = d.batch ? d.batch->live : 1;
        // Culled draws stay in `draws`, where renderShadow() still considers them as casters.
        if (!v.frustum.intersectsBox(d.lo, d.hi)) {
            culled += pieces;
            continue;
        }
        visible += pieces;
        if (!d.batch && d.renderer->material.transparent) {
            // See-through things sort by the centre of their box; the nearest point would be 0 for
            // every box around the camera and give them no order.
            d.depth = Vector3::distance(v.camPos, (d.lo + d.hi) * 0.5f);
            transparent.push_back(&d);
        } else {
            // to the nearest point of the box: the walls around the camera come first
            d.depth = Vector3::distance(v.camPos, Vector3::clamp(v.camPos, d.lo, d.hi));
            opaque.push_back(&d);
        }
        // What follows are per-mesh constants; a batch carries its colour and surface in its
        // vertices.
        if (d.batch) continue;
        const Material& m = d.renderer->material;
        d.normal = d.model.normalMatrix();
        Vector3 c = linear(m.color), e = linear(m.emission);
        // Alpha is an amount of coverage, so it is clamped but not put through the colour curve.
        d.color = {c.x, c.y, c.z, std::clamp(m.color.a, 0.0f, 1.0f)};
        d.surface = {e.x, e.y, e.z, std::clamp(m.smoothness, 0.0f, 1.0f)};
    }
    // Nearest first, so that the depth test spares the shading of what is hidden; see-through
    // things farthest first, so that they blend over what is behind them.
    std::sort(opaque.begin(), opaque.end(), [](const Draw* a, const Draw* b) { return a->depth < b->depth; });
    std::sort(transparent.begin(), transparent.end(),
              [](const Draw* a, const Draw* b) { return a->depth > b->depth; });
    stats.visibleMeshes += visible;
    stats.culledMeshes += culled;
    prepMs += msSince(tPrep);
}

bool Renderer::Impl::renderShadowPass(const QualityLevel& q, Mat4& shadowMatrix) {
    // Gives the scene shader defined values when no shadow is rendered; renderShadow() overwrites
    // them otherwise.
    shadowMatrix.m.fill(0);
    bool haveShadow = false;
    if (q.shadowSize > 0)
        for (auto& l : lights)
            if (l.shadow) {
                renderShadow(l, q.shadowSize, shadowMatrix);
                haveShadow = true;
            }
    // gatherLights() marked a light before the quality level was considered. Clearing the mark
    // makes useLights() tell the shader that the light has no map.
    if (!haveShadow)
        for (auto& l : lights)
            l.shadow = false;
    return haveShadow;
}

void Renderer::Impl::renderScenePass(World& w, const FrameComponents& frame, const View& v,
                                     const QualityLevel& q, Target& target, const Mat4& shadowMatrix,
                                     bool haveShadow) {
    target.bind();
    glClearColor(v.background.x, v.background.y, v.background.z, v.backgroundAlpha);
    // The two dialects name the call differently: GL 3.3 has the double version, ES the float one.
    if (gl::dialect() == gl::Dialect::Desktop33)
        glClearDepth(1.0);
    else
        glClearDepthf(1.0f);
    // glClear() obeys the depth mask, so with writes off the old depths would remain.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Must accept equal depths: the static pieces are drawn once for depth and again for colour,
    // and a strict less would reject the second drawing.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    // The static pieces' depth first, from their batches of positions: then each of their pixels
    // is shaded once, by the nearest surface, however the batches' triangles lie.
    if (!batches.shadow().empty()) {
        shadow.use();
        shadow.setMat4("uViewProj", v.viewProj.data());
        Mat4 identity;
        shadow.setMat4("uModel", identity.data());
        // Depth is the sole result wanted here, so colour writes are off; they must be back on
        // before the scene is shaded.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glFrontFace(GL_CW);
        for (const Batch& b : batches.shadow()) {
            if (b.live == 0 || !v.frustum.intersectsBox(b.lo, b.hi)) continue;
            glBindVertexArray(b.vao);
            glDrawElements(GL_TRIANGLES, GLsizei(b.indices.size()), GL_UNSIGNED_INT, nullptr);
            gl::countDraw(b.triangles);
            ++stats.batches;
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    const Vector3 camPos = v.camPos;
    scene.use();
    scene.setMat4("uViewProj", v.viewProj.data());
    scene.setMat4("uShadowMatrix", shadowMatrix.data());
    scene.set("uCameraPos", camPos.x, camPos.y, camPos.z);
    scene.set("uAmbient", v.ambient.x, v.ambient.y, v.ambient.z);
    scene.set("uFogColor", v.fogColor.x, v.fogColor.y, v.fogColor.z);
    scene.set("uFogDensity", std::max(v.fogDensity, 0.0f) * v.fogScale);
    // The size of one shadow map texel: 1/2048 for a map of 2048. The floor avoids a division by
    // zero at levels without shadows.
    scene.set("uShadowTexel", 1.0f / float(std::max(q.shadowSize, 1)),
              1.0f / float(std::max(q.shadowSize, 1)));
    useLights(scene, v);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, haveShadow ? shadowMap.depth : dummyShadow);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, clusterTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The masks were worked out for this camera by buildDrawList(), so they are uploaded again for
    // each one.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, shaders::kClusterX * shaders::kClusterZ, shaders::kClusterY,
                    GL_RED_INTEGER, GL_UNSIGNED_BYTE, clusterMasks.data());
    // Back to unit 0, because drawOne() binds the material textures on the active unit.
    glActiveTexture(GL_TEXTURE0);

    // GL names start at 1, so the 0 makes the first draw bind its texture; after that, equal
    // neighbours skip the call.
    GLuint boundTex = 0;
    auto drawOne = [&](const Draw& d) {
        glFrontFace(d.mirrored ? GL_CCW : GL_CW);
        scene.setMat4("uModel", d.model.data());
        glUniformMatrix3fv(scene.uniform("uNormalMatrix"), 1, GL_FALSE, d.normal.data());
        if (d.texture != boundTex) {
            glBindTexture(GL_TEXTURE_2D, d.texture);
            boundTex = d.texture;
        }
        if (d.batch) {
            // colour, emission and smoothness are in the batch's vertices, the tiling in its uvs
            scene.set("uTiling", 1.0f, 1.0f);
            scene.set("uUnlit", d.batch->unlit ? 1 : 0);
            glBindVertexArray(d.batch->vao);
            glDrawElements(GL_TRIANGLES, GLsizei(d.batch->indices.size()), GL_UNSIGNED_INT, nullptr);
            gl::countDraw(d.batch->triangles);
            ++stats.batches;
            return;
        }
        const Material& m = d.renderer->material;
        // Constants for the two attributes the mesh's vertex array leaves disabled. They are
        // context state and not part of that array, so they are set for each mesh drawn.
        glVertexAttrib4fv(3, d.color.data());
        glVertexAttrib4fv(4, d.surface.data());
        scene.set("uTiling", m.tiling.x, m.tiling.y);
        scene.set("uUnlit", m.unlit ? 1 : 0);
        glBindVertexArray(d.mesh->vao);
        glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
        gl::countDraw(d.mesh->count / 3);
    };
    for (const Draw* d : opaque)
        drawOne(*d);

    // Water, then whatever is see-through, farthest first.
    glEnable(GL_BLEND);
    // Alpha is accumulated as coverage: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Using the
    // colour factors would give 0.5, and an overlay camera's picture would come out too thin.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const auto& waters = frame.waters;
    if (!waters.empty()) {
        // May upload the grid on first use, and again after the clean-up in render() dropped it;
        // null is handled in the loop.
        GpuMesh* grid = gpuMesh(waterGrid);
        water.use();
        water.setMat4("uViewProj", v.viewProj.data());
        water.set("uTime", w.clock().time());
        water.set("uCameraPos", camPos.x, camPos.y, camPos.z);
        water.set("uAmbient", v.ambient.x, v.ambient.y, v.ambient.z);
        water.set("uFogColor", v.fogColor.x, v.fogColor.y, v.fogColor.z);
        water.set("uFogDensity", std::max(v.fogDensity, 0.0f) * v.fogScale);
        // Uniforms belong to a program, so the lights sent to `scene` have to be sent again.
        useLights(water, v);
        // The surface has to show from below as well as from above.
        glDisable(GL_CULL_FACE);
        for (Water* wa : waters) {
            if (!wa->isActiveAndEnabled() || !grid) continue;
            // the grid is 10 x 10 units; the surface is `size`
            Mat4 model =
                worldMatrix(wa->transform()) * Mat4::scaling({wa->size.x / 10.0f, 1.0f, wa->size.y / 10.0f});
            Vector3 lo, hi;
            // The margin of 0.05 above and below gives the flat grid's box some thickness for the
            // view test.
            r3d::transformBox(model, waterGrid->boundsMin - Vector3{0, 0.05f, 0},
                              waterGrid->boundsMax + Vector3{0, 0.05f, 0}, lo, hi);
            if (!v.frustum.intersectsBox(lo, hi)) continue;
            Vector3 c = linear(wa->color);
            water.setMat4("uModel", model.data());
            water.set("uWaterColor", c.x, c.y, c.z, std::clamp(wa->color.a, 0.0f, 1.0f));
            // The lower of the water's own setting and the quality level's wins.
            water.set("uQuality", std::clamp(std::min(wa->quality, q.waterQuality), 0, 2));
            glBindVertexArray(grid->vao);
            glDrawElements(GL_TRIANGLES, grid->count, GL_UNSIGNED_INT, nullptr);
            gl::countDraw(grid->count / 3);
        }
        glEnable(GL_CULL_FACE);
        // drawOne() sets uniforms on the program in use, so `scene` must be current again. Its
        // earlier uniforms are still in place.
        scene.use();
    }
    // See-through things are tested against the depth buffer but do not write to it, so one of
    // them cannot hide another.
    glDepthMask(GL_FALSE);
    for (const Draw* d : transparent)
        drawOne(*d);
    // Turned on again because a later depth clear would otherwise have no effect; the state after
    // it suits full-screen passes.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

void Renderer::Impl::renderEffects(World& w, const View& v, const QualityLevel& q, const Target& target) {
    EffectsFrame f;
    f.camera = v.camera;
    f.fx = v.fx;
    f.sceneColor = target.color;
    f.sceneDepth = target.depth;
    f.width = v.rw, f.height = v.rh;
    f.viewX = v.vx, f.viewY = v.vy, f.viewW = v.vw, f.viewH = v.vh;
    f.overlay = v.backgroundAlpha < 0.999f;
    f.viewProj = v.viewProj;
    f.cameraPos = v.camPos;
    f.farZ = v.farZ;
    f.fogColor = v.fogColor;
    f.fogDensity = v.fogDensity;
    f.fogScale = v.fogScale;
    // Filled when the camera has light shafts, and empty otherwise. The colour is the light's own,
    // without its intensity, unlike FrameLight::color.
    effectLights.clear();
    if (v.fx.shafts)
        for (const FrameLight& l : lights)
            effectLights.push_back(
                {l.light->type == LightType::Directional, l.pos, l.dir, linear(l.light->color)});
    // Points at scratch that the next camera refills, so the effects may use it during this call
    // and not afterwards.
    f.lights = &effectLights;
    f.effectQuality = q.effectQuality;
    f.forms = q.effects;
    f.gamma = brightness;
    f.worldFrame = w.frameIndex();
    f.renderFrame = frameNo;
    effects.render(f);
}

// ---- Renderer ----

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

// Deleting GL objects needs a current context; when there is none, no GL call is made.
Renderer::~Renderer() {
    if (impl_->ready && SDL_GL_GetCurrentContext()) impl_->release();
}

bool Renderer::init(std::string& error) {
    return impl_->init(error);
}

// The quality file is read again at the next render(), while textures already loaded stay. The
// effects receive the directory in init(), so it has to be set before that to reach them.
void Renderer::setAssetsDir(const std::string& dir) {
    impl_->assetsDir = dir;
    impl_->qualityLoaded = false;
}

// Draws one frame into the window's back buffer and leaves presenting it to the caller.
void Renderer::render(World& world, int width, int height) {
    Impl& I = *impl_;
    if (I.ready && I.syncedTimings) glFinish();
    auto t0 = SteadyClock::now();
    // Reset here and read in stats(), so draws counted between render() and stats() are included.
    gl::counters() = {};
    I.stats = FrameStats{};
    I.world = &world;
    ++I.frameNo;
    if (!I.ready) return;  // no GL context was ever set up: touch nothing
    // Must run before this frame's first stamp(), which writes into the same slot.
    I.collectTimers();
    width = std::max(width, 1), height = std::max(height, 1);
    I.lastW = width, I.lastH = height;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // Window areas that no camera covers stay black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    I.rendered = true;

    double prepMs = 0, fxMs = 0;
    auto tPrep = SteadyClock::now();
    const QualityLevel& q = I.quality(world);
    // Transforms move between frames, and a freed one's address can be reused, so no matrix may
    // outlive its frame.
    I.matrices.clear();
    FrameComponents frame;
    frame.renderers = world.componentsOf<MeshRenderer>();
    frame.lights = world.componentsOf<Light>();
    frame.waters = world.componentsOf<Water>();
    // The first Environment in the World's list applies; further ones are ignored.
    for (Environment* e : world.componentsOf<Environment>()) {
        frame.environment = e;
        break;
    }
    // The batches get their matrices through worldMatrix(), so what they work out is reused for
    // the draw list. With batching off their buffers are freed, and the renderers are drawn on
    // their own.
    if (I.batching)
        I.batches.update(world, frame.renderers, I.frameNo,
                         [&I](const Transform& t) -> const Mat4& { return I.worldMatrix(t); });
    else
        I.batches.release();
    std::vector<Camera*> cams;
    for (Camera* c : world.componentsOf<Camera>())
        if (c->isActiveAndEnabled()) cams.push_back(c);
    // A lower depth draws first, so a higher one lands on top; cameras with equal depth keep the
    // World's order.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    prepMs += msSince(tPrep);
    for (Camera* c : cams)
        I.renderCamera(world, *c, frame, width, height, q, prepMs, fxMs);

    // Forget the cameras that have gone, and meshes unused for a while.
    if (I.frameNo % 120 == 0) {
        I.effects.forgetGone();
        for (auto it = I.meshes.begin(); it != I.meshes.end();) {
            if (it->second.source.expired() || I.frameNo - it->second.lastUsed > 600) {
                it->second.release();
                it = I.meshes.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Leaves the window's framebuffer bound, and no program or vertex array, for whatever draws
    // next.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
#ifdef __EMSCRIPTEN__
    // In a browser an error query waits for the GPU process to catch up: there it is asked now and then.
    if (I.frameNo % 600 == 1)
#endif
    {
        std::string err = gl::takeErrors();
        if (!err.empty()) I.logOnce("RENDER: OpenGL reported " + err);
    }

    double total = msSince(t0);
    I.stats.prepareMs = prepMs;
    I.stats.gpuSceneMs = I.gpuScene;
    I.stats.gpuEffectsMs = I.gpuEffects;
    I.stats.effectsMs = fxMs;
    // Everything outside the effects, so the preparation time is included in it.
    I.stats.sceneMs = std::max(0.0, total - fxMs);
}

// Combines the figures stored by render() with the live GL counters; call it after the frame's
// other drawing to count that too.
FrameStats Renderer::stats() const {
    FrameStats s = impl_->stats;
    s.drawCalls = gl::counters().drawCalls;
    s.triangles = gl::counters().triangles;
    s.passes = gl::counters().fullscreenPasses;
    return s;
}

// Negative values hand the choice back to the system services. Values too large are cut to the
// last level in quality().
void Renderer::forceQualityLevel(int index) {
    impl_->forcedQuality = index < 0 ? -1 : index;
}

void Renderer::setBatching(bool on) {
    impl_->batching = on;
}

// Makes render() wait for the GPU at its stage boundaries: the timings become meaningful per
// stage, at the price of a slower frame.
void Renderer::setSyncedTimings(bool on) {
    impl_->syncedTimings = on;
}

void Renderer::setFilmGrain(float amount) {
    impl_->effects.setFilmGrain(std::clamp(amount, 0.0f, 0.2f));
}

// Call it after render(), which starts the frame by resetting the stats.
void Renderer::noteUiTime(double ms) {
    impl_->stats.uiMs = ms;
}

// Reads the last frame from the back buffer, so it must run before the buffers are swapped, after
// which their content is undefined. False means that nothing was rendered yet or GL reported an
// error, including one pending from before.
bool Renderer::readPixels(std::vector<unsigned char>& rgba, int& width, int& height) {
    Impl& I = *impl_;
    if (!I.rendered || I.lastW <= 0 || I.lastH <= 0) return false;
    width = I.lastW, height = I.lastH;
    std::vector<unsigned char> raw(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows are packed without padding, matching the size of `raw`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (!gl::takeErrors().empty()) return false;
    // GL's rows run from the bottom up; image files want the top row first.
    rgba.resize(raw.size());
    size_t row = size_t(width) * 4;
    // Output row 0 is copied from GL's row height - 1: with three rows, 0, 1, 2 come from 2, 1, 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
    return true;
}

}  // namespace gloam
