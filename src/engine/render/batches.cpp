#include "engine/render/batches.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/world.h"

namespace gloam {

using r3d::Mat4;

namespace {

// A batch holds the pieces of a region of about this size (metres) at most, and this many vertices;
// the batches of positions only (the shadow map's, and the depth drawn before the scene) twice as
// far: they are cheap to draw whole.
constexpr float kRegion = 24.0f, kDepthRegion = 48.0f;
constexpr std::size_t kMaxVertices = 65536;

// Floats a vertex of a scene batch: position, normal, uv (tiling applied), colour (linear, with
// alpha), emission (linear) and smoothness.
constexpr int kSceneStride = 16;

bool sameMaterial(const Material& a, const Material& b) {
    auto same = [](Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
    return same(a.color, b.color) && same(a.emission, b.emission) && a.tiling.x == b.tiling.x &&
           a.tiling.y == b.tiling.y && a.smoothness == b.smoothness && a.transparent == b.transparent &&
           a.unlit == b.unlit && a.texture == b.texture;
}

// Opaque, and nothing on it or a parent that moves it all the time: a rigid body, a character
// capsule, an animation. (A script may move it one day, a door when it opens: that piece leaves its
// batch then.)
bool isStatic(const MeshRenderer& r) {
    if (r.material.transparent) return false;
    for (const Transform* t = &r.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components()) {
            const Component* k = c.get();
            if (dynamic_cast<const Rigidbody*>(k) || dynamic_cast<const CharacterController*>(k) ||
                dynamic_cast<const Animation*>(k) || dynamic_cast<const Animator*>(k))
                return false;
        }
    return true;
}

bool drawable(const MeshRenderer& r) {
    return r.mesh && !r.mesh->positions.empty() && r.mesh->indices.size() >= 3;
}

void releaseBatch(Batch& b) {
    if (b.vao) glDeleteVertexArrays(1, &b.vao);
    if (b.vbo) glDeleteBuffers(1, &b.vbo);
    if (b.ibo) glDeleteBuffers(1, &b.ibo);
    b.vao = b.vbo = b.ibo = 0;
}

void upload(Batch& b, const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices,
            int stride) {
    glGenVertexArrays(1, &b.vao);
    glBindVertexArray(b.vao);
    glGenBuffers(1, &b.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &b.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei bytes = GLsizei(stride * sizeof(float));
    auto attribute = [&](GLuint slot, int size, int at) {
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, bytes,
                              reinterpret_cast<void*>(at * sizeof(float)));
    };
    attribute(0, 3, 0);
    if (stride == kSceneStride) {
        attribute(1, 3, 3);
        attribute(2, 2, 6);
        attribute(3, 4, 8);
        attribute(4, 4, 12);
    }
    glBindVertexArray(0);
}

}  // namespace

struct StaticBatches::Member {
    Ref<MeshRenderer> renderer;
    const Transform* parent = nullptr;
    std::uint64_t version = 0;
    MeshRef mesh;
    Material material;
    bool castShadows = true;
    Mat4 model;
    Vector3 lo, hi;
    std::uint32_t batch = 0, first = 0, count = 0;                    // its scene batch and indices there
    std::uint32_t shadowBatch = 0, shadowFirst = 0, shadowCount = 0;  // count 0: casts no shadow
    bool left = false;  // moved or changed since the build: drawn alone
    bool live = false;  // drawn this frame
    bool shown = true;  // its triangles are in the index buffers
};

StaticBatches::StaticBatches() = default;
StaticBatches::~StaticBatches() = default;

std::size_t StaticBatches::memberCount() const {
    return members_.size();
}

bool StaticBatches::batched(const MeshRenderer* r) const {
    auto it = index_.find(r);
    if (it == index_.end()) return false;
    const Member& m = members_[it->second];
    return !m.left && m.renderer.alive();
}

void StaticBatches::release() {
    for (auto* list : {&scene_, &shadow_})
        for (Batch& b : *list)
            releaseBatch(b);
    scene_.clear();
    shadow_.clear();
    members_.clear();
    index_.clear();
}

void StaticBatches::forget() {
    for (auto it = loose_.begin(); it != loose_.end();)
        it = it->second.expired() ? loose_.erase(it) : std::next(it);
}

void StaticBatches::update(World& world, const std::vector<MeshRenderer*>& renderers, long long frame,
                           const std::function<const Mat4&(const Transform&)>& worldMatrix) {
    if (&world != world_) {
        release();
        loose_.clear();
        world_ = &world;
        pending_ = 0;
    }
    // Every member as it is now.
    for (Member& m : members_) {
        m.live = false;
        MeshRenderer* r = m.renderer.get();
        if (!r || m.left) continue;
        const Transform& t = r->transform();
        if (t.version() != m.version || t.parent() != m.parent || r->mesh != m.mesh ||
            r->castShadows != m.castShadows || !sameMaterial(r->material, m.material)) {
            m.left = true;
            loose_[r] = r->lifetime();
            continue;
        }
        m.live = r->isActiveAndEnabled();
    }
    // Renderers no batch holds that could be batched.
    pending_ = 0;
    for (MeshRenderer* r : renderers) {
        if (!drawable(*r) || batched(r)) continue;
        auto it = loose_.find(r);
        if (it != loose_.end() && it->second.lock() == r->lifetime()) continue;
        if (isStatic(*r))
            ++pending_;
        else
            loose_[r] = r->lifetime();
    }
    // A scene's worth of them builds at once; a few that came later wait for a second.
    if (pending_ > 0 && (std::size_t(pending_) * 4 >= renderers.size() || frame - lastBuild_ >= 60)) {
        lastBuild_ = frame;
        build(world, worldMatrix);
        for (Member& m : members_)
            if (MeshRenderer* r = m.renderer.get()) m.live = r->isActiveAndEnabled();
    }
    if (frame % 600 == 0) forget();

    // Members that went or came back, in the index buffers; then what each batch draws.
    auto write = [](Batch& b, std::uint32_t first, std::uint32_t count, bool shown) {
        if (count == 0) return;
        std::vector<std::uint32_t> empty;
        const std::uint32_t* data = &b.indices[first];
        if (!shown) {
            empty.assign(count, b.indices[first]);  // every corner at one vertex: nothing to fill
            data = empty.data();
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(first * sizeof(std::uint32_t)),
                        GLsizeiptr(count * sizeof(std::uint32_t)), data);
    };
    bool wrote = false;
    for (auto* list : {&scene_, &shadow_})
        for (Batch& b : *list)
            b.live = 0, b.triangles = 0;
    for (Member& m : members_) {
        bool on = m.live && !m.left;
        if (on != m.shown) {
            if (!wrote)
                glBindVertexArray(0), wrote = true;  // (the element buffer binding is the vertex array's)
            write(scene_[m.batch], m.first, m.count, on);
            if (m.shadowCount) write(shadow_[m.shadowBatch], m.shadowFirst, m.shadowCount, on);
            m.shown = on;
        }
        if (!on) continue;
        scene_[m.batch].live += 1, scene_[m.batch].triangles += m.count / 3;
        if (m.shadowCount)
            shadow_[m.shadowBatch].live += 1, shadow_[m.shadowBatch].triangles += m.shadowCount / 3;
    }
}

void StaticBatches::build(World& world, const std::function<const Mat4&(const Transform&)>& worldMatrix) {
    release();
    ++builds_;
    // Every static renderer of the scene, the inactive ones too (shown later, they are drawn by
    // their batch), in scene order: the pieces of one group of objects lie together in a batch,
    // and the regions split them no more than they must.
    for (MeshRenderer* r : world.componentsOf<MeshRenderer>(false)) {
        if (!drawable(*r)) continue;
        auto it = loose_.find(r);
        if (it != loose_.end() && it->second.lock() == r->lifetime()) continue;
        if (!isStatic(*r)) {
            loose_[r] = r->lifetime();
            continue;
        }
        Member m;
        m.model = worldMatrix(r->transform());
        r3d::transformBox(m.model, r->mesh->boundsMin, r->mesh->boundsMax, m.lo, m.hi);
        // mirrored pieces (their winding turned) and broken transforms are drawn alone
        if (!r3d::allFinite(m.lo) || !r3d::allFinite(m.hi) || !(m.model.det3() > 0)) {
            loose_[r] = r->lifetime();
            continue;
        }
        m.renderer = Ref<MeshRenderer>(r);
        m.version = r->transform().version();
        m.parent = r->transform().parent();
        m.mesh = r->mesh;
        m.material = r->material;
        m.castShadows = r->castShadows;
        index_[r] = std::uint32_t(members_.size());
        members_.push_back(std::move(m));
    }

    // Into regions of at most `region` metres and kMaxVertices, split at the middle piece of the
    // longest side, keeping the scene order within each part.
    auto centre = [&](std::uint32_t i) { return (members_[i].lo + members_[i].hi) * 0.5f; };
    std::function<void(std::vector<std::uint32_t>, float, std::vector<std::vector<std::uint32_t>>&)> split =
        [&](std::vector<std::uint32_t> group, float region, std::vector<std::vector<std::uint32_t>>& out) {
            Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
            std::size_t vertices = 0;
            for (std::uint32_t i : group) {
                lo = Vector3::min(lo, centre(i)), hi = Vector3::max(hi, centre(i));
                vertices += members_[i].mesh->positions.size();
            }
            Vector3 size = hi - lo;
            float longest = std::max({size.x, size.y, size.z});
            if (group.size() <= 1 || (longest <= region && vertices <= kMaxVertices)) {
                out.push_back(std::move(group));
                return;
            }
            int axis = size.x == longest ? 0 : (size.y == longest ? 1 : 2);
            auto along = [&](std::uint32_t i) {
                Vector3 c = centre(i);
                return axis == 0 ? c.x : (axis == 1 ? c.y : c.z);
            };
            std::vector<float> at;
            for (std::uint32_t i : group)
                at.push_back(along(i));
            std::nth_element(at.begin(), at.begin() + long(at.size() / 2), at.end());
            float middle = at[at.size() / 2];
            std::vector<std::uint32_t> a, b;
            for (std::uint32_t i : group)
                (along(i) < middle ? a : b).push_back(i);
            if (a.empty() || b.empty()) {  // all at one place: halves in scene order
                a.assign(group.begin(), group.begin() + long(group.size() / 2));
                b.assign(group.begin() + long(group.size() / 2), group.end());
            }
            split(std::move(a), region, out);
            split(std::move(b), region, out);
        };

    // Scene batches: one set of regions per texture and lighting.
    std::map<std::pair<std::string, bool>, std::vector<std::uint32_t>> byLook;
    std::vector<std::uint32_t> casters;
    for (std::uint32_t i = 0; i < members_.size(); ++i) {
        byLook[{members_[i].material.texture, members_[i].material.unlit}].push_back(i);
        if (members_[i].castShadows) casters.push_back(i);
    }
    std::vector<float> v;
    std::vector<std::uint32_t> idx;
    for (auto& [look, group] : byLook) {
        std::vector<std::vector<std::uint32_t>> parts;
        split(group, kRegion, parts);
        for (auto& part : parts) {
            Batch b;
            b.texture = look.first;
            b.unlit = look.second;
            b.lo = {1e30f, 1e30f, 1e30f}, b.hi = {-1e30f, -1e30f, -1e30f};
            v.clear(), idx.clear();
            for (std::uint32_t i : part) {
                Member& m = members_[i];
                const Mesh& mesh = *m.mesh;
                const Material& mat = m.material;
                auto n = m.model.normalMatrix();
                Vector3 color = r3d::linear(mat.color), emission = r3d::linear(mat.emission);
                float alpha = std::clamp(mat.color.a, 0.0f, 1.0f),
                      smooth = std::clamp(mat.smoothness, 0.0f, 1.0f);
                std::uint32_t base = std::uint32_t(v.size() / kSceneStride);
                std::size_t count = mesh.positions.size();
                for (std::size_t k = 0; k < count; ++k) {
                    Vector3 p = m.model.point(mesh.positions[k]);
                    Vector3 q = k < mesh.normals.size() ? mesh.normals[k] : Vector3{};
                    Vector3 nn{n[0] * q.x + n[3] * q.y + n[6] * q.z, n[1] * q.x + n[4] * q.y + n[7] * q.z,
                               n[2] * q.x + n[5] * q.y + n[8] * q.z};
                    Vector2 uv = k < mesh.uvs.size() ? mesh.uvs[k] : Vector2{};
                    float vertex[kSceneStride] = {p.x,
                                                  p.y,
                                                  p.z,
                                                  nn.x,
                                                  nn.y,
                                                  nn.z,
                                                  uv.x * mat.tiling.x,
                                                  uv.y * mat.tiling.y,
                                                  color.x,
                                                  color.y,
                                                  color.z,
                                                  alpha,
                                                  emission.x,
                                                  emission.y,
                                                  emission.z,
                                                  smooth};
                    v.insert(v.end(), vertex, vertex + kSceneStride);
                }
                m.first = std::uint32_t(idx.size());
                std::size_t whole = mesh.indices.size() / 3 * 3;
                for (std::size_t k = 0; k < whole; ++k) {
                    unsigned j = mesh.indices[k];
                    idx.push_back(base + (j < count ? j : 0));  // a stray index cannot read past the piece
                }
                m.count = std::uint32_t(whole);
                b.lo = Vector3::min(b.lo, m.lo), b.hi = Vector3::max(b.hi, m.hi);
                if (!b.first) b.first = &m.renderer->gameObject();
            }
            for (std::uint32_t i : part)
                members_[i].batch = std::uint32_t(scene_.size());
            b.members = part;
            upload(b, v, idx, kSceneStride);
            b.indices = idx;
            scene_.push_back(std::move(b));
        }
    }
    // Shadow batches: the casters' positions, by region only.
    std::vector<std::vector<std::uint32_t>> parts;
    if (!casters.empty()) split(casters, kDepthRegion, parts);
    for (auto& part : parts) {
        Batch b;
        b.lo = {1e30f, 1e30f, 1e30f}, b.hi = {-1e30f, -1e30f, -1e30f};
        v.clear(), idx.clear();
        for (std::uint32_t i : part) {
            Member& m = members_[i];
            const Mesh& mesh = *m.mesh;
            std::uint32_t base = std::uint32_t(v.size() / 3);
            std::size_t count = mesh.positions.size();
            for (std::size_t k = 0; k < count; ++k) {
                Vector3 p = m.model.point(mesh.positions[k]);
                v.insert(v.end(), {p.x, p.y, p.z});
            }
            m.shadowFirst = std::uint32_t(idx.size());
            std::size_t whole = mesh.indices.size() / 3 * 3;
            for (std::size_t k = 0; k < whole; ++k) {
                unsigned j = mesh.indices[k];
                idx.push_back(base + (j < count ? j : 0));
            }
            m.shadowCount = std::uint32_t(whole);
            b.lo = Vector3::min(b.lo, m.lo), b.hi = Vector3::max(b.hi, m.hi);
        }
        for (std::uint32_t i : part)
            members_[i].shadowBatch = std::uint32_t(shadow_.size());
        b.members = part;
        upload(b, v, idx, 3);
        b.indices = idx;
        shadow_.push_back(std::move(b));
    }
}

}  // namespace gloam
