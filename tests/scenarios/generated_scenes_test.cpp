// The scenes that assets/scenes/make_levels.py lays out are committed as its output: the generator
// run into a scratch folder writes, byte for byte, the committed file of every scene it writes, and
// every committed scene that says it is the generator's output is among them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/harness.h"

namespace gloam::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Where two texts first part: "line N: want ... / got ...", or "" when they are the same.
std::string firstDifference(const std::string& want, const std::string& got) {
    if (want == got) return "";
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int line = 1;; ++line) {
        bool ha = bool(std::getline(a, la)), hb = bool(std::getline(b, lb));
        if (!ha && !hb) return "they differ at the end of the file";
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(line) + ":\n  committed: " + (ha ? la.substr(0, 160) : "(end)") +
                   "\n  generated: " + (hb ? lb.substr(0, 160) : "(end)");
    }
}

TEST(GeneratedScenes, TheCommittedScenesAreWhatTheGeneratorWrites) {
    const fs::path scenes = fs::path(GLOAM_SOURCE_DIR) / "assets" / "scenes";
    TempDir out;
    std::string cmd = "python3 " + (scenes / "make_levels.py").string() + " --out " + out.path() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        said.append(buf.data(), n);
    int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n" << said;

    std::set<std::string> written;
    for (auto& e : fs::directory_iterator(out.path()))
        written.insert(e.path().filename().string());
    ASSERT_FALSE(written.empty()) << "the generator wrote nothing";
    for (const std::string& name : written) {
        ASSERT_TRUE(fs::exists(scenes / name)) << name << " is generated but not committed";
        EXPECT_EQ(firstDifference(readFile(scenes / name), readFile(fs::path(out.path()) / name)), "")
            << name << " differs from the generator's output (run make_levels.py and commit what it writes)";
    }
    // a scene that names the generator as its author is written by it
    for (auto& e : fs::directory_iterator(scenes)) {
        if (e.path().extension() != ".json") continue;
        auto doc = nlohmann::json::parse(readFile(e.path()), nullptr, false);
        if (!doc.is_object() || !doc.contains("comment") || !doc["comment"].is_string()) continue;
        if (doc["comment"].get<std::string>().find("make_levels.py") == std::string::npos) continue;
        EXPECT_TRUE(written.count(e.path().filename().string()))
            << e.path().filename() << " says make_levels.py writes it, and the generator does not";
    }
}

}  // namespace
}  // namespace gloam::test
