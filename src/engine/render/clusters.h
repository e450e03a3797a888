// Which of the frame's lights can reach each cluster of a camera's view (see shaders.h for the
// grid): the scene shader shades a pixel with the lights of its cluster only. Every light that
// reaches into a cluster is in its mask, so no light ends at the edge of a cluster or of an object.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace gloam {

// The camera as the clusters see it.
struct ClusterView {
    Vector3 position, right, up, forward;
    float xScale = 1, yScale = 1;  // clip x and y per unit of sideways offset over depth
    float nearZ = 0.05f;           // the camera's near plane
    float sliceNear = 0.1f;        // the depth where the first slice ends and exponential slicing begins
    float sliceScale = 1;          // slices per unit of log(depth / sliceNear)

    // The view of a camera at `position` turned by `rotation`, with a vertical field of view in
    // degrees, width / height, and its clip planes.
    static ClusterView of(Vector3 position, Quaternion rotation, float fovY, float aspect, float nearZ,
                          float farZ);
    // The slice of a depth along the forward axis, as the shader works it out.
    int sliceOf(float depth) const;
};

struct ClusterLight {
    bool everywhere = false;  // a directional light
    Vector3 position;
    float range = 0;
};

// One mask a cluster, at texel (tile x + slice * kClusterX, tile y): bit i set when light i
// (at most 8) may reach into the cluster.
void assignClusters(const ClusterView& view, const std::vector<ClusterLight>& lights,
                    std::vector<std::uint8_t>& masks);

}  // namespace gloam
