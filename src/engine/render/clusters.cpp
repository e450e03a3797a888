#include "engine/render/clusters.h"

#include <algorithm>
#include <cmath>

#include "engine/render/shaders.h"

namespace gloam {

using shaders::kClusterX;
using shaders::kClusterY;
using shaders::kClusterZ;

ClusterView ClusterView::of(Vector3 position, Quaternion rotation, float fovY, float aspect, float nearZ,
                            float farZ) {
    ClusterView v;
    v.position = position;
    v.right = rotation * Vector3::right();
    v.up = rotation * Vector3::up();
    v.forward = rotation * Vector3::forward();
    float f = 1.0f / std::tan(fovY * mathf::kDeg2Rad * 0.5f);
    v.yScale = f;
    v.xScale = f / std::max(aspect, 1e-4f);
    v.nearZ = std::max(nearZ, 1e-3f);
    // from a quarter metre to 300 m (or the far plane) in equal ratios: thin slices near the eye,
    // where lights are seen large
    v.sliceNear = std::max(v.nearZ, 0.25f);
    float sliceFar = std::clamp(farZ, v.sliceNear * 2, 300.0f);
    v.sliceScale = float(kClusterZ) / std::log(sliceFar / v.sliceNear);
    return v;
}

int ClusterView::sliceOf(float depth) const {
    float z = std::max(depth, sliceNear);
    return std::clamp(int(std::log(z / sliceNear) * sliceScale), 0, kClusterZ - 1);
}

void assignClusters(const ClusterView& v, const std::vector<ClusterLight>& lights,
                    std::vector<std::uint8_t>& masks) {
    masks.assign(size_t(kClusterX * kClusterY * kClusterZ), 0);
    // A little more than the light's box on every side: the shader's floating point must never
    // put a lit pixel into a cluster that lacks the light.
    const float pad = 0.02f;
    auto tiles = [&](float lo, float hi, int count, int& first, int& last) {
        first = int(std::floor(((lo - pad) * 0.5f + 0.5f) * float(count)));
        last = int(std::floor(((hi + pad) * 0.5f + 0.5f) * float(count)));
        if (last < 0 || first >= count) return false;
        first = std::max(first, 0), last = std::min(last, count - 1);
        return true;
    };
    for (size_t i = 0; i < lights.size() && i < 8; ++i) {
        const std::uint8_t bit = std::uint8_t(1u << i);
        const ClusterLight& l = lights[i];
        if (l.everywhere) {
            for (auto& m : masks)
                m |= bit;
            continue;
        }
        Vector3 d = l.position - v.position;
        float r = std::max(l.range, 0.0f);
        float zc = Vector3::dot(d, v.forward), xc = Vector3::dot(d, v.right), yc = Vector3::dot(d, v.up);
        if (zc + r < v.nearZ) continue;  // all behind the camera
        // The light's reach as a box in view space, cut at the near plane; its corners bound the
        // reach on the screen.
        float zlo = std::max(zc - r, v.nearZ), zhi = zc + r;
        auto bounds = [&](float c, float scale, float& lo, float& hi) {
            float a = c - r, b = c + r;
            float q[4] = {a / zlo, a / zhi, b / zlo, b / zhi};
            lo = *std::min_element(q, q + 4) * scale;
            hi = *std::max_element(q, q + 4) * scale;
        };
        float x0, x1, y0, y1;
        bounds(xc, v.xScale, x0, x1);
        bounds(yc, v.yScale, y0, y1);
        int tx0, tx1, ty0, ty1;
        if (!tiles(x0, x1, kClusterX, tx0, tx1) || !tiles(y0, y1, kClusterY, ty0, ty1)) continue;
        int s0 = v.sliceOf(zlo * 0.98f), s1 = v.sliceOf(zhi * 1.02f);
        for (int s = s0; s <= s1; ++s)
            for (int y = ty0; y <= ty1; ++y)
                for (int x = tx0; x <= tx1; ++x)
                    masks[size_t(y * kClusterX * kClusterZ + s * kClusterX + x)] |= bit;
    }
}

}  // namespace gloam
