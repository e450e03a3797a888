// Static geometry merged into a few large meshes, so that a level costs a few draw calls where it
// has hundreds of pieces.
//
// A mesh renderer can join a batch when it is opaque, not mirrored, and neither its object nor any
// parent has what moves it all the time: a rigid body, a character capsule or an animation.
// The batches are built from the static renderers of the scene when a scene's renderers arrive
// (and again, at most once a second, when more arrive later), with each piece's world transform,
// material and mesh of that moment. Pieces that share a texture (and lighting: lit or unlit) go into
// one mesh per region of the level; colour, emission, smoothness and tiling travel in the vertices.
// A second set of meshes, positions only, draws the shadow casters into the shadow map.
//
// Every piece behaves as if it were drawn alone: each frame every member is looked at, and a member
// whose renderer is switched off or whose object is inactive (the distance culler's work, a script
// hiding it) is taken out of its batch's triangles (they are made empty in the index buffer when the
// member goes, and written back when it returns), so a batch is one draw call however many of its
// pieces are shown. A member that was moved, or whose mesh or material changed, leaves its batch
// for good and is drawn alone from then on, exactly as it is now.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gl.h"
#include "engine/render/math3d.h"
#include "platform/gloam.h"

namespace gloam {

class World;

struct Batch {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::string texture;  // scene batches: the pieces' texture ("" plain colour)
    bool unlit = false;
    const GameObject* first = nullptr;   // a member, to name the batch in the log
    Vector3 lo, hi;                      // the world box of every member
    std::vector<std::uint32_t> members;  // in the order of their triangles
    std::vector<std::uint32_t> indices;  // as built: what a member that comes back writes again
    // this frame
    int live = 0;  // members drawn
    long long triangles = 0;
};

class StaticBatches {
  public:
    StaticBatches();
    ~StaticBatches();
    StaticBatches(const StaticBatches&) = delete;
    StaticBatches& operator=(const StaticBatches&) = delete;

    // Once a frame, before anything is drawn, with the frame's renderers (those of active
    // objects): looks at every member, builds the batches when new static renderers have come,
    // and takes out of (or back into) the index buffers the members that went (or came back).
    // `worldMatrix` gives a transform's world matrix.
    void update(World& world, const std::vector<MeshRenderer*>& renderers, long long frame,
                const std::function<const r3d::Mat4&(const Transform&)>& worldMatrix);
    // True when the renderer is drawn by a batch (so not on its own): a member that has not left.
    bool batched(const MeshRenderer* r) const;

    const std::vector<Batch>& scene() const { return scene_; }
    const std::vector<Batch>& shadow() const { return shadow_; }
    // Members of batches in all (left ones too), and how many builds there were.
    std::size_t memberCount() const;
    int builds() const { return builds_; }

    // Frees every buffer (with the GL context current).
    void release();

    struct Member;

  private:
    void build(World& world, const std::function<const r3d::Mat4&(const Transform&)>& worldMatrix);
    void forget();

    World* world_ = nullptr;
    std::vector<Member> members_;
    std::unordered_map<const MeshRenderer*, std::uint32_t> index_;
    // Renderers looked at and not batched: not static, or gone from their batch once. Kept with
    // their lifetimes: another renderer may come to live at the same address.
    std::unordered_map<const MeshRenderer*, std::weak_ptr<Lifetime>> loose_;
    std::vector<Batch> scene_, shadow_;
    int pending_ = 0;  // static renderers seen that no batch holds
    long long lastBuild_ = -1000000;
    int builds_ = 0;
};

}  // namespace gloam
