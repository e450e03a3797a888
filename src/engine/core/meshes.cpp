/*
 * Builds triangle meshes, either from formulas for a handful of named shapes or from glTF files,
 * by appending to the parallel arrays of one Mesh. The shape builders go through addVertex and
 * addTriangle, which picks the winding from the vertex normals. The glTF path parses the file,
 * walks the node tree with accumulated matrices and lets appendPrimitive mirror vertices and
 * winding into the engine's coordinates. Normals the file lacks are stored as zero and filled in
 * by computeNormals once all triangles are in. The provider at the end ties both together: it
 * tries the shape names first, then a model path.
 */
#include "engine/core/meshes.h"

#include <tiny_gltf.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

namespace gloam {

namespace {

constexpr float kPi = mathf::kPi;

// Adds a vertex; returns its index.
unsigned addVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv) {
    // The three arrays grow in step, so one index serves all of them, and the size before a batch
    // is the index of its first vertex.
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<unsigned>(m.positions.size() - 1);
}

// Adds a triangle facing the side its vertex normals point to.
void addTriangle(Mesh& m, unsigned a, unsigned b, unsigned c) {
    // The cross product gives the side the triangle faces as passed in. If that opposes the summed
    // vertex normals, b and c are swapped, so callers may pass corners in either order. The
    // vertices must already be in the mesh with outward normals. A degenerate triangle has a zero
    // dot product and is added as it stands.
    Vector3 geo = Vector3::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
    if (Vector3::dot(geo, n) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A flat grid seen from the side of `n`: `right` and `up` as a viewer in front of it sees them
// (their lengths are the grid's size), `centre` its middle.
void addGrid(Mesh& m, Vector3 centre, Vector3 right, Vector3 up, Vector3 n, int cellsU, int cellsV,
             Vector2 uvScale = {1, 1}) {
    // Taken before any vertex is added, so a grid can be appended to a mesh that already holds
    // other faces.
    unsigned base = static_cast<unsigned>(m.positions.size());
    for (int j = 0; j <= cellsV; ++j) {
        for (int i = 0; i <= cellsU; ++i) {
            // Both cell counts must be at least 1, as they are divisors here. s and t run from 0
            // to 1 inclusive, which gives one more vertex than cells in each direction: 10 x 10
            // cells need 121 vertices.
            float s = float(i) / float(cellsU), t = float(j) / float(cellsV);
            Vector3 p = centre + right * (s - 0.5f) + up * (t - 0.5f);
            addVertex(m, p, n, {s * uvScale.x, t * uvScale.y});
        }
    }
    // Vertices lie row by row, cellsU + 1 to a row. With 10 cells across, column 2 of row 3 is
    // base + 3 * 11 + 2 = base + 35.
    auto at = [&](int i, int j) { return base + unsigned(j * (cellsU + 1) + i); };
    for (int j = 0; j < cellsV; ++j) {
        for (int i = 0; i < cellsU; ++i) {
            addTriangle(m, at(i, j), at(i + 1, j + 1), at(i + 1, j));
            addTriangle(m, at(i, j), at(i, j + 1), at(i + 1, j + 1));
        }
    }
}

// The six faces share no vertices, so each corner exists three times with a different normal and
// the edges stay hard: 24 vertices and 12 triangles in all.
void buildBox(Mesh& m) {
    struct Face {
        Vector3 n, up;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
        {{0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}},
    };
    for (auto& f : faces) {
        // The order of the operands gives the viewer's right in a left-handed world. For the face
        // toward -z, cross((0, 0, -1), (0, 1, 0)) is (1, 0, 0), the same axes buildQuad passes by
        // hand.
        Vector3 right = Vector3::cross(f.n, f.up);
        addGrid(m, f.n * 0.5f, right, f.up, f.n, 1, 1);
    }
}

void buildPlane(Mesh& m) {
    // The uvs run from 0 to 1 once across the whole plane, not once per cell, because uvScale
    // keeps its default.
    addGrid(m, {}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0}, 10, 10);
}

void buildQuad(Mesh& m) {
    addGrid(m, {}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1, 1);
}

// A ring of vertices at height y; returns the first index. The seam vertex is doubled for the uvs.
unsigned addRing(Mesh& m, int segments, float radius, float y, float v, Vector3 normalTilt, float normalY) {
    // Only the x of `normalTilt` is used, as the horizontal share of the normal, with `normalY` as
    // the vertical share. A cylinder wall passes 1 and 0, so its normals point straight outward.
    unsigned first = static_cast<unsigned>(m.positions.size());
    // The loop includes `segments` itself, so a ring holds segments + 1 vertices. The last lies on
    // the first but has u = 1 instead of 0; without it the last segment would run the texture
    // backwards.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * float(i) / float(segments);
        // Angle 0 points along +z and a quarter turn along +x: with 24 segments, vertex 6 lies at
        // about (radius, y, 0).
        float s = std::sin(a), c = std::cos(a);
        Vector3 n = Vector3{s * normalTilt.x, normalY, c * normalTilt.x}.normalized();
        addVertex(m, {s * radius, y, c * radius}, n, {float(i) / float(segments), v});
    }
    return first;
}

// Both rings must come from addRing with the same `segments`. No index wraps around, because the
// doubled seam vertex closes the loop. Where one ring shrinks to a pole, one of the two triangles
// of a segment collapses to almost nothing.
void joinRings(Mesh& m, unsigned lower, unsigned upper, int segments) {
    for (int i = 0; i < segments; ++i) {
        unsigned a = lower + unsigned(i), b = lower + unsigned(i + 1);
        unsigned c = upper + unsigned(i), d = upper + unsigned(i + 1);
        addTriangle(m, a, b, d);
        addTriangle(m, a, d, c);
    }
}

// A cap brings its own rim instead of reusing the wall's ring, since its normals point along y and
// sharing would smooth the edge. The uvs cut a disc of radius 0.5 out of the middle of the
// texture.
void addCap(Mesh& m, int segments, float radius, float y, bool top) {
    Vector3 n{0, top ? 1.0f : -1.0f, 0};
    unsigned centre = addVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
    unsigned first = static_cast<unsigned>(m.positions.size());
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * float(i) / float(segments);
        float s = std::sin(a), c = std::cos(a);
        addVertex(m, {s * radius, y, c * radius}, n, {0.5f + s * 0.5f, 0.5f + c * 0.5f});
    }
    // The same corner order serves top and bottom, as addTriangle turns whichever faces the wrong
    // way.
    for (int i = 0; i < segments; ++i)
        addTriangle(m, centre, first + unsigned(i), first + unsigned(i + 1));
}

void buildCylinder(Mesh& m) {
    const int seg = 24;
    unsigned lo = addRing(m, seg, 0.5f, -1, 0, {1, 0, 0}, 0);
    unsigned hi = addRing(m, seg, 0.5f, 1, 1, {1, 0, 0}, 0);
    joinRings(m, lo, hi, seg);
    addCap(m, seg, 0.5f, 1, true);
    addCap(m, seg, 0.5f, -1, false);
}

// A sphere of `radius` split at its equator; the upper half is raised by `stretch` and the lower
// lowered by it (0 for a sphere, half the straight part for a capsule).
void buildRounded(Mesh& m, float radius, float stretch, int seg, int ringsPerHalf) {
    // The full height, used to scale v: 1 for the sphere and 2 for the capsule, both with radius
    // 0.5.
    float totalH = 2 * (radius + stretch);
    std::vector<unsigned> rings;
    // Rings are stored from the bottom pole to the top pole, so neighbours in the list are
    // neighbours on the surface. The equator gets a ring from each half; for a capsule, joining
    // those two makes the straight wall.
    for (int half = 0; half < 2; ++half) {
        for (int r = 0; r <= ringsPerHalf; ++r) {
            // latitude from -90 (bottom) to 0 for the lower half, 0 to 90 for the upper
            float lat = (half == 0 ? -0.5f * kPi : 0.0f) + 0.5f * kPi * float(r) / float(ringsPerHalf);
            float y = std::sin(lat) * radius + (half == 0 ? -stretch : stretch);
            float ringR = std::cos(lat) * radius;
            // v follows height, not distance along the surface. On the capsule the lower equator
            // is at y = -0.5, so v = (-0.5 + 0.5 + 0.5) / 2 = 0.25.
            float v = (y + radius + stretch) / totalH;
            // The normal depends on latitude alone. Raising or lowering a half moves its points
            // but does not change the way they face.
            rings.push_back(addRing(m, seg, ringR, y, v, {std::cos(lat), 0, 0}, std::sin(lat)));
        }
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        // the two equator rings of a sphere coincide; joining them adds only degenerate triangles
        if (stretch == 0 && int(i) == ringsPerHalf) continue;
        joinRings(m, rings[i], rings[i + 1], seg);
    }
}

// ---- glTF ----

struct Mat4 {
    // Starts as the identity, which lets nodeMatrix fill in only the parts a node has. Element (r,
    // c) is m[c * 4 + r], so the translation sits in m[12] to m[14].
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major
    double& at(int r, int c) { return m[size_t(c * 4 + r)]; }
    double at(int r, int c) const { return m[size_t(c * 4 + r)]; }
    // In a * b, b acts on a point first. That is why a parent's matrix stands to the left of its
    // child's.
    Mat4 operator*(const Mat4& o) const {
        Mat4 out;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                double s = 0;
                for (int k = 0; k < 4; ++k)
                    s += at(r, k) * o.at(k, c);
                out.at(r, c) = s;
            }
        return out;
    }
    // The bottom row is ignored, so the matrix is taken as affine and there is no perspective
    // divide.
    Vector3 point(Vector3 p) const {
        return {float(at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3)),
                float(at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3)),
                float(at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3))};
    }
    // Only the sign matters to appendPrimitive: negative means the transform mirrors, as a scale
    // of (-1, 1, 1) does with determinant -1.
    double det3() const {
        return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
               at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
               at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
    }
    // Normals go through the inverse transpose of the upper 3 x 3 (its cofactor matrix serves,
    // the normal is normalised afterwards).
    Vector3 normal(Vector3 n) const {
        double c[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                // Stepping the indices cyclically builds the alternating cofactor signs into the
                // order of the products, so no separate sign is needed. Example: a scale of (2, 1,
                // 1) has cofactors (1, 2, 2) on the diagonal, which tips the normal (1, 1, 0)
                // toward (1, 2, 0), still at right angles to the stretched surface.
                int r1 = (r + 1) % 3, r2 = (r + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
                c[r][k] = at(r1, k1) * at(r2, k2) - at(r1, k2) * at(r2, k1);
            }
        Vector3 out{float(c[0][0] * n.x + c[0][1] * n.y + c[0][2] * n.z),
                    float(c[1][0] * n.x + c[1][1] * n.y + c[1][2] * n.z),
                    float(c[2][0] * n.x + c[2][1] * n.y + c[2][2] * n.z)};
        return out.normalized();
    }
};

Mat4 nodeMatrix(const tinygltf::Node& node) {
    Mat4 out;
    // A full matrix takes precedence over translation, rotation and scale. It is copied straight
    // across because glTF stores matrices column by column too.
    if (node.matrix.size() == 16) {
        for (size_t i = 0; i < 16; ++i)
            out.m[i] = node.matrix[i];
        return out;
    }
    // A part that is absent or has the wrong number of values stays the identity and has no
    // effect.
    Mat4 t, r, s;
    if (node.translation.size() == 3)
        for (int i = 0; i < 3; ++i)
            t.at(i, 3) = node.translation[size_t(i)];
    if (node.rotation.size() == 4) {
        // The quaternion is stored x, y, z, w and is not normalised here; the formulas give a pure
        // rotation only for unit length. A quarter turn about y (y = w = 0.7071) yields r(0, 2) =
        // 1 and r(2, 0) = -1, taking +z to +x.
        double x = node.rotation[0], y = node.rotation[1], z = node.rotation[2], w = node.rotation[3];
        r.at(0, 0) = 1 - 2 * (y * y + z * z);
        r.at(0, 1) = 2 * (x * y - z * w);
        r.at(0, 2) = 2 * (x * z + y * w);
        r.at(1, 0) = 2 * (x * y + z * w);
        r.at(1, 1) = 1 - 2 * (x * x + z * z);
        r.at(1, 2) = 2 * (y * z - x * w);
        r.at(2, 0) = 2 * (x * z - y * w);
        r.at(2, 1) = 2 * (y * z + x * w);
        r.at(2, 2) = 1 - 2 * (x * x + y * y);
    }
    if (node.scale.size() == 3)
        for (int i = 0; i < 3; ++i)
            s.at(i, i) = node.scale[size_t(i)];
    // Applied from right to left: scale, then rotate, then translate, as glTF prescribes.
    return t * r * s;
}

// Reads an accessor's elements as floats (normalised integers are mapped to 0..1 or -1..1).
// False when the accessor is malformed or points outside its buffer.
bool readValues(const tinygltf::Model& model, int index, int wantComponents, std::vector<double>& out,
                std::string& why) {
    if (index < 0 || size_t(index) >= model.accessors.size()) {
        why = "accessor " + std::to_string(index) + " does not exist";
        return false;
    }
    const auto& acc = model.accessors[size_t(index)];
    int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(acc.type));
    if (comps != wantComponents) {
        why = "accessor " + std::to_string(index) + " has " + std::to_string(comps) +
              " components, expected " + std::to_string(wantComponents);
        return false;
    }
    int compSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(acc.componentType));
    if (compSize <= 0) {
        why = "accessor " + std::to_string(index) + " has an unknown component type";
        return false;
    }
    // The count comes from the file and sets the size of the allocation below, so it is limited
    // first, to 67,108,864 elements.
    if (acc.count > (size_t(1) << 26)) {
        why = "accessor " + std::to_string(index) + " is too large";
        return false;
    }
    out.assign(acc.count * size_t(comps), 0.0);
    if (acc.bufferView < 0) return true;  // all zeros, as the format says
    if (size_t(acc.bufferView) >= model.bufferViews.size()) {
        why = "accessor " + std::to_string(index) + " names a missing buffer view";
        return false;
    }
    const auto& view = model.bufferViews[size_t(acc.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size()) {
        why = "buffer view " + std::to_string(acc.bufferView) + " names a missing buffer";
        return false;
    }
    const auto& buf = model.buffers[size_t(view.buffer)].data;
    size_t elemSize = size_t(compSize) * size_t(comps);
    // A stride of 0 means tightly packed: three floats then step by 12 bytes. Interleaved data
    // gives a larger step.
    size_t stride = view.byteStride ? view.byteStride : elemSize;
    size_t start = view.byteOffset + acc.byteOffset;
    if (acc.count > 0) {
        // The end of the last element, not count * stride, because the last element needs no
        // padding after it. Four elements of 12 bytes at stride 32 end at 3 * 32 + 12 = 108, not
        // 128. With a count of 0, count - 1 would wrap around, hence the test above.
        size_t last = start + (acc.count - 1) * stride + elemSize;
        if (view.byteOffset + view.byteLength > buf.size() || last > view.byteOffset + view.byteLength ||
            last > buf.size()) {
            why = "accessor " + std::to_string(index) + " reads past the end of its buffer";
            return false;
        }
    }
    for (size_t i = 0; i < acc.count; ++i) {
        const unsigned char* p = buf.data() + start + i * stride;
        for (int c = 0; c < comps; ++c) {
            const unsigned char* q = p + size_t(c * compSize);
            double v = 0;
            switch (acc.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                    float f;
                    // Copied bytewise because offset and stride come from the file and q need not
                    // be aligned for the type; the wider integers below do the same.
                    std::memcpy(&f, q, 4);
                    v = f;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v = acc.normalized ? *q / 255.0 : double(*q);
                    break;
                case TINYGLTF_COMPONENT_TYPE_BYTE: {
                    auto s = static_cast<signed char>(*q);
                    // The signed range has one more negative value than positive ones: -128 / 127
                    // is about -1.008 and is clamped to -1. Shorts get the same clamp.
                    v = acc.normalized ? std::max(double(s) / 127.0, -1.0) : double(s);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    unsigned short s;
                    std::memcpy(&s, q, 2);
                    v = acc.normalized ? double(s) / 65535.0 : double(s);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    short s;
                    std::memcpy(&s, q, 2);
                    v = acc.normalized ? std::max(double(s) / 32767.0, -1.0) : double(s);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    unsigned s;
                    std::memcpy(&s, q, 4);
                    // A double holds every 32-bit integer exactly, so large indices survive the
                    // trip through `out`. A float would turn 16777217 into 16777216.
                    v = double(s);
                    break;
                }
                default:
                    // Reached by types that have a known size but no case here, such as double.
                    why = "unsupported component type";
                    return false;
            }
            // One NaN or infinity fails the whole accessor, which keeps such values out of the
            // bounds and normals computed later.
            if (!std::isfinite(v)) {
                why = "accessor " + std::to_string(index) + " holds a value that is not a number";
                return false;
            }
            out[i * size_t(comps) + size_t(c)] = v;
        }
    }
    return true;
}

// Reuses readValues for its bounds checks. Signed and float types are turned away first, so the
// cast back to unsigned never meets a negative or too large value. Whether an index fits the
// vertex count is for appendPrimitive to check.
bool readIndices(const tinygltf::Model& model, int index, std::vector<unsigned>& out, std::string& why) {
    if (index < 0 || size_t(index) >= model.accessors.size()) {
        why = "index accessor " + std::to_string(index) + " does not exist";
        return false;
    }
    std::vector<double> tmp;
    const auto& acc = model.accessors[size_t(index)];
    if (acc.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        acc.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        acc.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        why = "indices are not unsigned integers";
        return false;
    }
    if (!readValues(model, index, 1, tmp, why)) return false;
    out.resize(tmp.size());
    for (size_t i = 0; i < tmp.size(); ++i)
        out[i] = static_cast<unsigned>(tmp[i]);
    return true;
}

// Reads and checks everything before it touches `mesh`, so a primitive that fails adds nothing.
// `xf` takes the primitive into the scene's space, still in glTF's coordinates; the mirroring into
// ours comes last.
bool appendPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim, const Mat4& xf,
                     Mesh& mesh, std::string& why) {
    // tinygltf leaves the mode negative when the file gives none, and glTF's default is triangles.
    int mode = prim.mode < 0 ? TINYGLTF_MODE_TRIANGLES : prim.mode;
    if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        mode != TINYGLTF_MODE_TRIANGLE_FAN)
        return true;  // points and lines have no surface to draw
    auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end()) {
        why = "a primitive has no POSITION";
        return false;
    }
    std::vector<double> p, n, uv;
    if (!readValues(model, pos->second, 3, p, why)) return false;
    size_t count = p.size() / 3;
    if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) {
        if (!readValues(model, it->second, 3, n, why)) return false;
        // Normals that do not match the positions one to one are dropped rather than treated as an
        // error; computeNormals makes new ones. Mismatched uvs are dropped too and become zero.
        if (n.size() != p.size()) n.clear();
    }
    if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end()) {
        if (!readValues(model, it->second, 2, uv, why)) return false;
        if (uv.size() != count * 2) uv.clear();
    }
    std::vector<unsigned> idx;
    // Without an index accessor the vertices are used in the order they are stored.
    if (prim.indices >= 0) {
        if (!readIndices(model, prim.indices, idx, why)) return false;
    } else {
        idx.resize(count);
        for (size_t i = 0; i < count; ++i)
            idx[i] = unsigned(i);
    }
    // Everything that indexes the vertices later, computeNormals included, relies on this check
    // and does not repeat it.
    for (unsigned i : idx)
        if (i >= count) {
            why = "an index points past the vertices";
            return false;
        }
    // To triangles.
    std::vector<unsigned> tris;
    if (mode == TINYGLTF_MODE_TRIANGLES) {
        // One or two indices left over at the end are dropped: 8 indices make 2 triangles.
        tris.assign(idx.begin(), idx.begin() + long(idx.size() / 3 * 3));
    } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
        // In a strip every second triangle winds the other way, so its first two corners are
        // swapped to keep one facing. Indices 0, 1, 2, 3 give (0, 1, 2) and (2, 1, 3).
        for (size_t i = 2; i < idx.size(); ++i) {
            if (i % 2 == 0)
                tris.insert(tris.end(), {idx[i - 2], idx[i - 1], idx[i]});
            else
                tris.insert(tris.end(), {idx[i - 1], idx[i - 2], idx[i]});
        }
    } else {
        // idx[0] is the shared corner. It is read only once a third index exists, so an empty or
        // short list gives no triangles.
        for (size_t i = 2; i < idx.size(); ++i)
            tris.insert(tris.end(), {idx[0], idx[i - 1], idx[i]});
    }

    // glTF is right-handed (+y up, +z forward, -x right): mirroring x brings it into our
    // coordinates, which also turns each triangle's facing; a mirroring node transform turns it too.
    bool mirrored = xf.det3() < 0;
    // The file's indices count from 0 within a primitive. If the mesh already holds 100 vertices,
    // index 5 becomes 105.
    unsigned base = static_cast<unsigned>(mesh.positions.size());
    bool hadNormals = !n.empty();
    for (size_t i = 0; i < count; ++i) {
        Vector3 wp = xf.point({float(p[i * 3]), float(p[i * 3 + 1]), float(p[i * 3 + 2])});
        mesh.positions.push_back({-wp.x, wp.y, wp.z});
        if (hadNormals) {
            // Example: a scale of (-1, 1, 1) has cofactors (1, -1, -1), which would turn the
            // normal (0, 1, 0) upside down; the negation below sets it upright again.
            Vector3 wn = xf.normal({float(n[i * 3]), float(n[i * 3 + 1]), float(n[i * 3 + 2])});
            // the cofactor matrix carries the determinant's sign
            if (mirrored) wn = -wn;
            mesh.normals.push_back({-wn.x, wn.y, wn.z});
        } else {
            // The zero vector marks a missing normal for computeNormals and keeps the arrays the
            // same length.
            mesh.normals.push_back({});
        }
        // glTF's texture origin is the image's top left; ours is its bottom left.
        mesh.uvs.push_back(uv.empty() ? Vector2{} : Vector2{float(uv[i * 2]), float(1.0 - uv[i * 2 + 1])});
    }
    // Example: (0, 0, 0), (1, 0, 0), (0, 1, 0) faces +z. After the x mirror the second corner is
    // (-1, 0, 0) and the cross product points to -z, so b and c are swapped to face +z again.
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        unsigned a = base + tris[t], b = base + tris[t + 1], c = base + tris[t + 2];
        // glTF front faces wind counter-clockwise in its right-handed frame; after the x mirror the
        // winding reverses, and a mirroring node reverses it once more.
        if (mirrored)
            mesh.indices.insert(mesh.indices.end(), {a, b, c});
        else
            mesh.indices.insert(mesh.indices.end(), {a, c, b});
    }
    return true;
}

}  // namespace

void computeBounds(Mesh& m) {
    if (m.positions.empty()) {
        m.boundsMin = m.boundsMax = {};
        return;
    }
    // Starts from the first position, not from zero, so that a mesh lying away from the origin
    // does not get a box stretched to reach it.
    Vector3 lo = m.positions[0], hi = m.positions[0];
    for (auto& p : m.positions) {
        lo = Vector3::min(lo, p);
        hi = Vector3::max(hi, p);
    }
    m.boundsMin = lo;
    m.boundsMax = hi;
}

// Works in three passes: note which normals are missing, sum the face normals at the vertices,
// then fill only the noted ones. Vertices are smoothed only where triangles share an index; copies
// at the same position stay apart. Indices must lie within the positions.
void computeNormals(Mesh& m) {
    m.normals.resize(m.positions.size());
    std::vector<Vector3> acc(m.positions.size());
    std::vector<bool> missing(m.positions.size());
    // The test is on the squared length, so anything shorter than 1e-6 counts as missing,
    // including entries the resize has just added.
    for (size_t i = 0; i < m.normals.size(); ++i)
        missing[i] = m.normals[i].sqrMagnitude() < 1e-12f;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        unsigned a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        // Left unnormalised on purpose: its length is twice the triangle's area, so large
        // triangles weigh more in the sum and degenerate ones add nothing.
        Vector3 f = Vector3::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        acc[a] += f;
        acc[b] += f;
        acc[c] += f;
    }
    for (size_t i = 0; i < m.normals.size(); ++i) {
        if (!missing[i]) continue;
        // The sum is zero for a vertex in no triangle or where the faces cancel out. Such a vertex
        // gets +y, so that no zero normal remains.
        Vector3 n = acc[i].normalized();
        m.normals[i] = n.sqrMagnitude() > 0 ? n : Vector3{0, 1, 0};
    }
}

// Must list the same names as the branches of makeBuiltinMesh, as neither function consults the
// other.
bool isBuiltinMesh(const std::string& name) {
    return name == "box" || name == "plane" || name == "quad" || name == "cylinder" || name == "sphere" ||
           name == "capsule";
}

std::shared_ptr<Mesh> makeBuiltinMesh(const std::string& name) {
    // Each call builds a new mesh; nothing is cached here. An unknown name returns null, which the
    // mesh provider takes as a cue to try a file.
    auto m = std::make_shared<Mesh>(name);
    if (name == "box")
        buildBox(*m);
    else if (name == "plane")
        buildPlane(*m);
    else if (name == "quad")
        buildQuad(*m);
    else if (name == "cylinder")
        buildCylinder(*m);
    else if (name == "sphere")
        buildRounded(*m, 0.5f, 0.0f, 32, 12);
    else if (name == "capsule")
        buildRounded(*m, 0.5f, 0.5f, 24, 8);
    else
        return nullptr;
    computeBounds(*m);
    return m;
}

namespace {

// The files a glTF file names (its buffers and images) are read through the assets' reader,
// relative to the model's folder and held to the assets folder. A refusal fails the whole model,
// also for an image, which a mesh would otherwise do without.
struct GltfFiles {
    std::string root;
    std::string refused;  // the first refusal
};

// The callback tinygltf uses for the files a model names. `user` is the GltfFiles set as user_data
// in loadGltfAsset. A missing file is only reported through `err`, while a refusal is also
// recorded, so that the caller can fail the model even if tinygltf carries on.
bool readGltfFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    auto& files = *static_cast<GltfFiles*>(user);
    std::string bytes, why;
    FileRead r = readAssetFile(files.root, path, bytes, why);
    if (r != FileRead::Ok) {
        if (r == FileRead::Refused && files.refused.empty()) files.refused = why;
        if (err) *err += why + "\n";
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}

// tinygltf's messages end each problem with a newline; ours are one line.
std::string oneLine(std::string s) {
    // Trailing line ends go first so that they leave no dangling semicolon: "a\nb\n" becomes
    // "a;b".
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ';';
    return s;
}

}  // namespace

std::shared_ptr<Mesh> loadGltfAsset(const std::string& root, const std::string& relative,
                                    const std::string& name, std::string& error) {
    // Used for the messages and the suffix test below; the reading itself goes by `root` and
    // `relative`.
    const std::string path = root + "/" + relative;
    std::string bytes;
    if (readAssetFile(root, relative, bytes, error) != FileRead::Ok) return nullptr;
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    // Meshes need no images: skip decoding them (and do not fail on a missing texture file).
    loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int,
                             const unsigned char*, int, void*) { return true; },
                          nullptr);
    // Lent to tinygltf by pointer through user_data, so it has to outlive the load calls.
    GltfFiles files{root, {}};
    tinygltf::FsCallbacks fs{};
    // Every name is taken as it stands (no "~" or variables expanded) and tried in the model's
    // folder only; the reader tells a missing file from a refused one.
    fs.FileExists = [](const std::string&, void*) { return true; };
    fs.ExpandFilePath = [](const std::string& p, void*) { return p; };
    fs.ReadWholeFile = readGltfFile;
    fs.WriteWholeFile = nullptr;
    fs.user_data = &files;
    loader.SetFsCallbacks(fs);
    // The model's folder, relative to `root`: "models/props/door.gltf" gives "models/props".
    // tinygltf puts it in front of the names in the file, and readGltfFile resolves the result
    // against `root`.
    auto slash = relative.rfind('/');
    const std::string base = slash == std::string::npos ? "" : relative.substr(0, slash);
    std::string err, warn;
    // The suffix alone decides, and in lower case only: anything else is parsed as JSON text.
    bool binary = path.size() >= 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    bool ok = false;
    try {
        auto data = reinterpret_cast<const unsigned char*>(bytes.data());
        ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, data, unsigned(bytes.size()), base)
                    : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(), unsigned(bytes.size()),
                                                 base);
    } catch (const std::exception& e) {
        err = e.what();
        ok = false;
    }
    // Tested before `ok`, because the load can succeed despite a refused image, and because for a
    // buffer this reason is more exact than tinygltf's.
    if (!files.refused.empty()) {
        error = path + ": " + files.refused;
        return nullptr;
    }
    if (!ok) {
        err = oneLine(err);
        error = path + ": not a readable glTF file: " + (err.empty() ? "unknown error" : err);
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>(name);
    std::string why;
    // Walks the default scene's nodes (or, with no scene, every mesh as it stands).
    std::vector<int> visiting;
    // `visiting` holds the path from the scene's root to the current node. A failure returns
    // without popping, which does no harm since it ends the whole walk.
    std::function<bool(int, const Mat4&)> visit = [&](int ni, const Mat4& parent) -> bool {
        if (ni < 0 || size_t(ni) >= model.nodes.size()) {
            why = "node " + std::to_string(ni) + " does not exist";
            return false;
        }
        // Only ancestors are searched, so two parents may share a child, which is then added
        // twice. A real cycle would otherwise recurse without end.
        if (std::find(visiting.begin(), visiting.end(), ni) != visiting.end()) {
            why = "node " + std::to_string(ni) + " is its own ancestor";
            return false;
        }
        // Bounds the recursion, and with it the stack. The test comes before the push, so a path
        // may hold 257 nodes and the next one fails.
        if (visiting.size() > 256) {
            why = "the node hierarchy is too deep";
            return false;
        }
        visiting.push_back(ni);
        const auto& node = model.nodes[size_t(ni)];
        Mat4 xf = parent * nodeMatrix(node);
        if (node.mesh >= 0) {
            if (size_t(node.mesh) >= model.meshes.size()) {
                why = "node " + std::to_string(ni) + " names a missing mesh";
                return false;
            }
            for (auto& prim : model.meshes[size_t(node.mesh)].primitives)
                if (!appendPrimitive(model, prim, xf, *mesh, why)) return false;
        }
        for (int c : node.children)
            if (!visit(c, xf)) return false;
        visiting.pop_back();
        return true;
    };
    bool walked = true;
    // A default scene that is unset or out of range falls back to the first scene.
    if (!model.scenes.empty()) {
        int si = model.defaultScene >= 0 && size_t(model.defaultScene) < model.scenes.size()
                     ? model.defaultScene
                     : 0;
        for (int root : model.scenes[size_t(si)].nodes)
            if (!(walked = visit(root, Mat4{}))) break;
    } else {
        // With no scene there are no transforms to apply, so the meshes are added under the
        // identity.
        for (auto& m : model.meshes) {
            for (auto& prim : m.primitives)
                if (!(walked = appendPrimitive(model, prim, Mat4{}, *mesh, why))) break;
            if (!walked) break;
        }
    }
    if (!walked) {
        error = path + ": " + why;
        return nullptr;
    }
    // Also catches files that parse well but hold only points or lines, or whose scene refers to
    // no mesh.
    if (mesh->indices.empty()) {
        error = path + ": holds no triangles";
        return nullptr;
    }
    // Has to wait until the walk is over, since it needs the triangles around each vertex. Normals
    // that came from the file are kept.
    computeNormals(*mesh);
    computeBounds(*mesh);
    return mesh;
}

// Splits at the last slash and makes the model's own folder the root, which confines the files it
// names to that folder. "/x/y.glb" becomes "/x" and "y.glb", "/y.glb" becomes "/" and "y.glb", and
// a bare name is looked up in ".".
std::shared_ptr<Mesh> loadGltfMesh(const std::string& path, const std::string& name, std::string& error) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return loadGltfAsset(".", path, name, error);
    return loadGltfAsset(slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1), name, error);
}

void registerMeshProvider(Assets& assets) {
    // The provider keeps this pointer, so `assets` must stay at the same address for as long as
    // the provider can be called.
    Assets* a = &assets;
    assets.setProvider(
        AssetKind::Mesh, [a](const std::string& name, std::string& error) -> std::shared_ptr<const Asset> {
            // Shape names come first and touch no file.
            if (auto m = makeBuiltinMesh(name)) return m;
            auto endsWith = [&](const char* s) {
                size_t n = std::strlen(s);
                // Strictly longer than the suffix, so a bare ".glb" does not count as a file name.
                return name.size() > n && name.compare(name.size() - n, n, s) == 0;
            };
            if (!endsWith(".gltf") && !endsWith(".glb")) {
                error = "no mesh named \"" + name +
                        "\": not a built-in shape (box, plane, quad, cylinder, sphere, capsule) and not a "
                        ".gltf or "
                        ".glb file name";
                return nullptr;
            }
            std::filesystem::path rel(name);
            // A backslash separates folders on some platforms and is an ordinary character on
            // others, so it is turned down everywhere. The loop below compares whole path parts:
            // "../a.glb" is rejected, "a..b.glb" is not.
            bool escapes = rel.is_absolute() || name.find('\\') != std::string::npos;
            for (auto& part : rel)
                if (part == "..") escapes = true;
            if (escapes) {
                error = "mesh \"" + name + "\": a model is named by its path under " + a->root() + "/models";
                return nullptr;
            }
            // The root is the assets folder, not "models", so a model may use files elsewhere
            // among the assets. The mesh keeps the name that was asked for, without the "models/"
            // prefix.
            return loadGltfAsset(a->root(), "models/" + rel.string(), name, error);
        });
}

}  // namespace gloam
