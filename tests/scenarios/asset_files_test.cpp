// Files of a broken or hostile assets folder, met by the real program: a path a file names that
// leaves the folder, a link out of it, a FIFO, an endless device, a file too large, an image that
// does not decode. Each is one problem line and a failed run; none is waited on or read whole, and
// nothing of what a refused file holds shows in any message.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/harness.h"

namespace fs = std::filesystem;
using gloam::test::TempDir;

namespace {

struct Outcome {
    int code = -1;
    std::string output;  // stdout and stderr
};

// The program with a time limit, so that a run that would wait forever fails instead; and, where
// no sanitizer needs the address space, a memory limit, so that one that would read forever does.
Outcome runGame(const std::string& args) {
    std::string limits = "timeout 60 ";
#if !defined(__SANITIZE_ADDRESS__)
    limits = "ulimit -v 4000000; " + limits;
#endif
    FILE* p = popen((limits + GLOAM_BINARY + " " + args + " 2>&1").c_str(), "r");
    Outcome r;
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.output.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A triangle's three positions, as floats, base64 for a data URI and raw for a file.
const char* kTriangleBase64 = "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA";
std::string triangleBytes() {
    const float v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    return std::string(reinterpret_cast<const char*>(v), sizeof v);
}
std::string gltf(const std::string& bufferUri, const std::string& images) {
    return R"({"asset": {"version": "2.0"}, "buffers": [{"uri": ")" + bufferUri + R"(", "byteLength": 36}],
      "bufferViews": [{"buffer": 0, "byteLength": 36}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                     "min": [0, 0, 0], "max": [1, 1, 0]}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}], "nodes": [{"mesh": 0}],
      "scenes": [{"nodes": [0]}], "scene": 0)" +
           images + "}";
}
std::string sceneWith(const std::string& object) {
    return R"({"objects": [)" + object + "]}";
}
std::string renderer(const std::string& fields) {
    return R"({"name": "A", "components": [{"type": "MeshRenderer", )" + fields + "}]}";
}

}  // namespace

TEST(AssetFiles, EveryFileOutsideTheRulesIsOneProblemLineAndAFailedRun) {
    enum class How { Text, LinkToSecret, LinkToZero, Fifo, Huge };
    struct Planted {
        const char* file;  // under the assets folder
        How how;
        std::string text;
    };
    struct Case {
        const char* what;
        std::string scene;
        std::vector<Planted> files;
        std::vector<std::string> problem;  // parts of the one line expected
        int headlessCode;
    } cases[] = {
        {"a model's buffer that climbs out",
         sceneWith(renderer(R"("mesh": "m.gltf")")),
         {{"models/m.gltf", How::Text, gltf("../../outside/tri.bin", "")}},
         {"T: A: MeshRenderer.mesh: Mesh \"m.gltf\": ", "tri.bin: leads out of"},
         1},
        {"a model's image that climbs out",
         sceneWith(renderer(R"("mesh": "m.gltf")")),
         {{"models/m.gltf", How::Text,
           gltf(std::string("data:application/octet-stream;base64,") + kTriangleBase64,
                R"(, "images": [{"uri": "../../outside/secret.txt"}])")}},
         {"T: A: MeshRenderer.mesh: Mesh \"m.gltf\": ", "secret.txt: leads out of"},
         1},
        {"a prefab linked out of the folder",
         sceneWith(R"({"prefab": "p"})"),
         {{"prefabs/p.json", How::LinkToSecret, ""}},
         {"T: p: prefab \"p\": ", "p.json: leads out of"},
         1},
        {"a prefab linked to an endless device",
         sceneWith(R"({"prefab": "p"})"),
         {{"prefabs/p.json", How::LinkToZero, ""}},
         {"T: p: prefab \"p\": ", "p.json: leads out of"},
         1},
        {"a prefab too large to read",
         sceneWith(R"({"prefab": "p"})"),
         {{"prefabs/p.json", How::Huge, ""}},
         {"T: p: prefab \"p\": ", "p.json: is larger than 64 MB"},
         1},
        {"a scene that is a FIFO",
         "",
         {{"scenes/T.json", How::Fifo, ""}},
         {"T.json: is not a regular file"},
         1},
        {"a texture that does not decode",
         sceneWith(renderer(R"("material": {"texture": "stains"})")),
         {{"textures/stains.png", How::Text, "not an image at all"}},
         {"T: A: MeshRenderer.material.texture: texture \"stains\": ", "stains.png: not a readable image"},
         1},
        {"a texture that is a FIFO",
         sceneWith(renderer(R"("material": {"texture": "wood"})")),
         {{"textures/wood.png", How::Fifo, ""}},
         {"T: A: MeshRenderer.material.texture: texture \"wood\": ", "wood.png: is not a regular file"},
         1},
        {"a clip linked out of the folder",
         sceneWith(R"({"name": "A", "components": [{"type": "AudioSource", "clip": "creak"}]})"),
         {{"audio/creak.wav", How::LinkToSecret, ""}},
         {"T: A: AudioSource.clip: AudioClip \"creak\": ", "creak.wav: leads out of"},
         1},
        // the game's settings are no scene: a run goes on without them, the check fails
        {"settings that are a FIFO",
         sceneWith(R"({"name": "A"})"),
         {{"settings.json", How::Fifo, ""}},
         {"settings.json: is not a regular file"},
         0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        fs::path root = fs::path(tmp.path()) / "assets";
        write(fs::path(tmp.path()) / "outside" / "tri.bin", triangleBytes());
        write(fs::path(tmp.path()) / "outside" / "secret.txt", "SECRET words nobody may read");
        write(root / "scenes" / "index.json", R"({"scenes": ["T"]})");
        if (!c.scene.empty()) write(root / "scenes" / "T.json", c.scene);
        for (auto& f : c.files) {
            fs::path at = root / f.file;
            fs::create_directories(at.parent_path());
            switch (f.how) {
                case How::Text:
                    write(at, f.text);
                    break;
                case How::LinkToSecret:
                    fs::create_symlink(fs::path(tmp.path()) / "outside" / "secret.txt", at);
                    break;
                case How::LinkToZero:
                    fs::create_symlink("/dev/zero", at);
                    break;
                case How::Fifo:
                    ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
                    break;
                case How::Huge:
                    write(at, "{");
                    fs::resize_file(at, (std::uintmax_t(64) << 20) + 1);
                    break;
            }
        }
        Outcome check = runGame("--check-scenes --assets " + root.string());
        EXPECT_EQ(check.code, 1) << check.output;
        for (auto& part : c.problem)
            EXPECT_NE(check.output.find(part), std::string::npos) << part << "\n" << check.output;
        Outcome run = runGame("--headless --frames 2 --assets " + root.string() + " --data-dir " +
                              tmp.path() + "/data");
        EXPECT_EQ(run.code, c.headlessCode) << run.output;
        for (auto& part : c.problem)
            EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
        for (auto* r : {&check, &run}) {
            EXPECT_EQ(r->output.find("SECRET"), std::string::npos) << r->output;
            EXPECT_EQ(r->output.find("last read"), std::string::npos) << r->output;
        }
    }
}
