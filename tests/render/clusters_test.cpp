// The clusters' masks of lights, on the CPU: every point a light reaches finds the light in the
// mask of its cluster, found as the scene shader finds it (the point's pixel and its depth).
#include <gtest/gtest.h>

#include <random>

#include "engine/render/clusters.h"
#include "engine/render/shaders.h"

namespace gloam {
namespace {

using shaders::kClusterX;
using shaders::kClusterY;
using shaders::kClusterZ;

struct Camera {
    Vector3 position;
    Quaternion rotation;
    float fov = 60, aspect = 16.0f / 9.0f, nearZ = 0.05f, farZ = 1000;
    ClusterView view() const { return ClusterView::of(position, rotation, fov, aspect, nearZ, farZ); }
};

// The cluster of a point in view, as the shader picks it; -1 when the point is not in view.
int clusterOf(const ClusterView& v, Vector3 p) {
    Vector3 d = p - v.position;
    float z = Vector3::dot(d, v.forward);
    if (z < v.nearZ) return -1;
    float nx = Vector3::dot(d, v.right) / z * v.xScale, ny = Vector3::dot(d, v.up) / z * v.yScale;
    if (std::abs(nx) >= 1 || std::abs(ny) >= 1) return -1;
    int tx = std::clamp(int((nx * 0.5f + 0.5f) * float(kClusterX)), 0, kClusterX - 1);
    int ty = std::clamp(int((ny * 0.5f + 0.5f) * float(kClusterY)), 0, kClusterY - 1);
    return ty * kClusterX * kClusterZ + v.sliceOf(z) * kClusterX + tx;
}

TEST(Clusters, EveryPointALightReachesHasItInItsCluster) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    const Camera cameras[] = {
        {{0, 1.6f, 0}, Quaternion::identity()},
        {{3, 1.2f, -2}, Quaternion::euler(15, 130, 0), 75, 4.0f / 3.0f},
        {{-1, 0.5f, 4}, Quaternion::euler(-40, -70, 10), 40, 21.0f / 9.0f, 0.3f, 60},
    };
    for (const Camera& cam : cameras) {
        ClusterView v = cam.view();
        for (int round = 0; round < 40; ++round) {
            // eight lights around the camera: some far, some close, some behind, some holding it
            std::vector<ClusterLight> lights;
            for (int i = 0; i < 8; ++i) {
                float range = 0.3f + 6.0f * (u(rng) * 0.5f + 0.5f);
                Vector3 at = cam.position + Vector3{u(rng), u(rng), u(rng)} * (i < 2 ? 1.0f : 14.0f);
                lights.push_back({false, at, range});
            }
            std::vector<std::uint8_t> masks;
            assignClusters(v, lights, masks);
            ASSERT_EQ(masks.size(), size_t(kClusterX * kClusterY * kClusterZ));
            for (size_t i = 0; i < lights.size(); ++i)
                for (int n = 0; n < 400; ++n) {
                    // a point within the light's reach, down to a hair inside its edge
                    Vector3 dir = Vector3{u(rng), u(rng), u(rng)}.normalized();
                    float t = std::cbrt(u(rng) * 0.5f + 0.5f) * 0.999f;
                    Vector3 p = lights[i].position + dir * (lights[i].range * t);
                    int c = clusterOf(v, p);
                    if (c < 0) continue;
                    ASSERT_TRUE(masks[size_t(c)] & (1u << i))
                        << "light " << i << " at range " << lights[i].range
                        << " misses the cluster of a point it reaches";
                }
        }
    }
}

TEST(Clusters, ALightKeepsToItsPartOfTheView) {
    Camera cam{{0, 1.6f, 0}, Quaternion::identity()};
    ClusterView v = cam.view();
    std::vector<std::uint8_t> masks;
    // a small lamp 10 m ahead, a directional light, and a lamp behind the camera out of reach
    assignClusters(v, {{false, {1, 1.6f, 10}, 1}, {true, {}, 0}, {false, {0, 1.6f, -5}, 2}}, masks);
    size_t lamp = 0, sun = 0, behind = 0;
    for (auto m : masks)
        lamp += (m & 1) != 0, sun += (m & 2) != 0, behind += (m & 4) != 0;
    EXPECT_GT(lamp, 0u);
    EXPECT_LT(lamp, masks.size() / 50) << "the lamp's clusters are a small part of the view";
    EXPECT_EQ(sun, masks.size());
    EXPECT_EQ(behind, 0u);
    // a ninth light has no bit
    std::vector<ClusterLight> nine(9, ClusterLight{true, {}, 0});
    assignClusters(v, nine, masks);
    EXPECT_EQ(masks[0], 0xff);
}

}  // namespace
}  // namespace gloam
