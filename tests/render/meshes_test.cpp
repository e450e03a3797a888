// Built-in meshes and glTF loading (CPU only: physics uses the same meshes headless).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/meshes.h"

namespace gloam {
namespace {

// Checks built-in shapes and loaded glTF models as raw triangle data, with no window or graphics
// context. The central question is which side a triangle shows: the cross product of two edges
// gives a direction from the index order, and the tests compare it with the expected outward side
// and the stored normals. Shape tests run once per row of a table. The glTF tests write small
// files into a temporary folder, load them directly or through an asset provider, and match the
// error text when loading must fail.
Vector3 facing(const Mesh& m, size_t t) {
    const Vector3 &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]],
                  &c = m.positions[m.indices[t + 2]];
    return Vector3::cross(b - a, c - a);
}
// Doubles as an outward direction for the solids, which are convex and centred on the origin, so
// the middle of a surface triangle points away from the inside.
Vector3 centroid(const Mesh& m, size_t t) {
    return (m.positions[m.indices[t]] + m.positions[m.indices[t + 1]] + m.positions[m.indices[t + 2]]) / 3.0f;
}

struct ShapeCase {
    const char* name;
    Vector3 lo, hi;
    Vector3 flatFacing;  // for flat shapes: the side they face; zero for solids
};
// GoogleTest finds this by argument type and prints the name in reports instead of the raw bytes
// of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class BuiltinMesh : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BuiltinMesh, IsWellFormedAndFacesOutward) {
    const ShapeCase& c = GetParam();
    auto m = makeBuiltinMesh(c.name);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name(), c.name);
    ASSERT_FALSE(m->indices.empty());
    ASSERT_EQ(m->indices.size() % 3, 0u);
    EXPECT_EQ(m->normals.size(), m->positions.size());
    EXPECT_EQ(m->uvs.size(), m->positions.size());
    // An assertion, not an expectation: the triangle loop below indexes positions and normals
    // without a bounds check, so a bad index has to end the test here.
    for (unsigned i : m->indices)
        ASSERT_LT(i, m->positions.size());
    for (auto& n : m->normals)
        EXPECT_NEAR(n.magnitude(), 1.0f, 1e-4f);
    for (int k = 0; k < 3; ++k) {
        auto get = [k](Vector3 v) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); };
        EXPECT_NEAR(get(m->boundsMin), get(c.lo), 1e-4f) << c.name;
        EXPECT_NEAR(get(m->boundsMax), get(c.hi), 1e-4f) << c.name;
    }
    int wrong = 0, counted = 0;
    for (size_t t = 0; t < m->indices.size(); t += 3) {
        Vector3 f = facing(*m, t);
        // The squared cross product is four times the squared area, so this skips areas below
        // 5e-7. A collapsed triangle has no side, and its zero dot product would count as wrong.
        if (f.sqrMagnitude() < 1e-12f) continue;  // pole slivers
        ++counted;
        // A flat shape through the origin has centroids lying in its own plane. For the plane,
        // facing (0, 1, 0), the dot product with a centroid (x, 0, z) would be 0 and count as
        // wrong, so the table supplies the side.
        Vector3 out = c.flatFacing.sqrMagnitude() > 0 ? c.flatFacing : centroid(*m, t);
        if (Vector3::dot(f, out) <= 0) ++wrong;
        // the vertex normals agree with the triangle's side
        if (Vector3::dot(f, m->normals[m->indices[t]]) <= 0) ++wrong;
    }
    // Without this, a mesh made only of slivers would pass with nothing checked.
    EXPECT_GT(counted, 0);
    EXPECT_EQ(wrong, 0) << c.name;
}

// The names become test name suffixes, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, BuiltinMesh,
                         ::testing::Values(ShapeCase{"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {}},
                                           ShapeCase{"plane", {-5, 0, -5}, {5, 0, 5}, {0, 1, 0}},
                                           ShapeCase{"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, -1}},
                                           ShapeCase{"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, {}},
                                           ShapeCase{"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {}},
                                           ShapeCase{"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuiltinMeshNames, UnknownNameHasNoShape) {
    EXPECT_FALSE(makeBuiltinMesh("pyramid"));
    EXPECT_FALSE(isBuiltinMesh("Box"));  // names are case-sensitive, as in scene files
}

class GltfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("gloam_gltf_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "models");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text) {
        auto p = dir / "models" / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. An existing file of that name is overwritten.
        std::ofstream(p) << text;
        return p.string();
    }
    std::filesystem::path dir;
};

// One triangle facing +z in glTF's frame, in a node moved by (1, 0, 0) and scaled by `sx`.
// Buffer: 3 positions, 3 normals, 3 uint16 indices (+ 2 bytes padding): 80 bytes.
std::string triangleGltf(const char* scaleX = "1", int bufferLength = 80) {
    // positions (0,0,0) (1,0,0) (0,1,0); normals (0,0,1) x3; indices 0 1 2
    const char* base64 =
        "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAIA/AAAAAAAAAAAAAIA/AAAAAAAAAAAAAIA/"
        "AAABAAIAAAA=";
    // Only the declared length follows bufferLength; the encoded data stays the same. With 40, the
    // second view, ending at 36 + 36 = 72, already runs past the buffer.
    return std::string(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
 "nodes":[{"mesh":0,"translation":[1,0,0],"scale":[)") +
           scaleX + R"(,1,1]}],
 "meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2}]}],
 "buffers":[{"byteLength":)" +
           std::to_string(bufferLength) + R"(,"uri":"data:application/octet-stream;base64,)" + base64 +
           R"("}],
 "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":36},
                {"buffer":0,"byteOffset":72,"byteLength":6}],
 "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
              {"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},
              {"bufferView":2,"componentType":5123,"count":3,"type":"SCALAR"}]})";
}

TEST_F(GltfTest, LoadsIntoOurCoordinatesKeepingTheFrontFace) {
    // With scale 1, x spans 1 to 2 in glTF and -2 to -1 here, so the maximum is -1. With scale -1
    // it spans 0 to 1, then -1 to 0, so the maximum is 0.
    for (const char* sx : {"1", "-1"}) {  // a mirroring node keeps the front face too
        std::string err;
        auto m = loadGltfMesh(write("tri.gltf", triangleGltf(sx)), "tri.gltf", err);
        ASSERT_TRUE(m) << err;
        ASSERT_EQ(m->indices.size(), 3u);
        // glTF's x points left of ours: the node's +1 in x lands at -1 (plus the mirrored vertex).
        EXPECT_NEAR(m->boundsMax.x, -1.0f + (sx[0] == '-' ? 1.0f : 0.0f), 1e-5f) << sx;
        EXPECT_NEAR(m->boundsMax.y, 1.0f, 1e-5f);
        // The triangle faced +z (toward a glTF viewer at +z); in our frame it still faces +z.
        Vector3 f = facing(*m, 0);
        // Negating x alone turns the corners into (-1,0,0), (-2,0,0), (-1,1,0), whose cross
        // product in the order 0 1 2 has z = -1. Scale 1 therefore passes only if the winding is
        // reversed as well.
        EXPECT_GT(f.z, 0) << sx;
        EXPECT_GT(m->normals[0].z, 0.99f) << sx;
    }
}

TEST_F(GltfTest, BrokenFilesNameTheFileAndTheProblem) {
    struct Case {
        const char* file;
        std::string text;
        const char* expect;
    };
    const Case cases[] = {
        {"garbage.gltf", "{ this is not json", "not a readable glTF file"},
        {"short.gltf", triangleGltf("1", 40), "not a readable glTF file"},  // buffer shorter than its views
        {"empty.gltf", R"({"asset":{"version":"2.0"}})", "holds no triangles"},
    };
    for (auto& c : cases) {
        std::string err;
        std::string path = write(c.file, c.text);
        EXPECT_FALSE(loadGltfMesh(path, c.file, err)) << c.file;
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    }
    std::string err;
    // Nothing was written under this name, so the error must report the absence and not a parsing
    // failure.
    EXPECT_FALSE(loadGltfMesh((dir / "models" / "absent.glb").string(), "absent.glb", err));
    EXPECT_NE(err.find("absent.glb: no such file"), std::string::npos) << err;
}

TEST_F(GltfTest, ProviderServesShapesAndModelsByName) {
    Assets assets(dir.string());
    registerMeshProvider(assets);
    write("tri.gltf", triangleGltf());
    std::string err;
    EXPECT_TRUE(assets.get(AssetKind::Mesh, "box", err));
    EXPECT_TRUE(assets.get(AssetKind::Mesh, "tri.gltf", err)) << err;
    // Compares the two returned handles, so a mesh rebuilt on each request would fail.
    EXPECT_EQ(assets.get(AssetKind::Mesh, "box", err), assets.get(AssetKind::Mesh, "box", err));  // made once

    struct Bad {
        const char* name;
        const char* expect;
    };
    for (const Bad& b : {Bad{"chair", "not a built-in shape (box, plane, quad, cylinder, sphere, capsule)"},
                         Bad{"../secret.glb", "is named by its path under"},
                         Bad{"/etc/x.gltf", "is named by its path under"}, Bad{"gone.glb", "no such file"}}) {
        // A message left from the previous case could otherwise satisfy the search below.
        err.clear();
        EXPECT_FALSE(assets.get(AssetKind::Mesh, b.name, err)) << b.name;
        EXPECT_NE(err.find(b.expect), std::string::npos) << b.name << ": " << err;
    }
}

}  // namespace
}  // namespace gloam
