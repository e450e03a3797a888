// The fonts the browser build ships (scripts/web-fonts: DejaVu Sans whole, Noto Sans CJK cut down
// to the characters of the shipped texts) draw every character of every text the game ships, with
// no font of the system to fall back on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/render/font.h"
#include "support/harness.h"

namespace gloam {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Where the shipped texts are: every string of these files.
std::vector<fs::path> textSources() {
    fs::path assets = fs::path(GLOAM_SOURCE_DIR) / "assets";
    std::vector<fs::path> out;
    for (const char* dir : {"scenes", "prefabs"})
        for (auto& e : fs::directory_iterator(assets / dir))
            if (e.path().extension() == ".json") out.push_back(e.path());
    if (fs::exists(assets / "texts.json")) out.push_back(assets / "texts.json");
    return out;
}

void strings(const nlohmann::json& v, std::vector<std::string>& out) {
    if (v.is_string()) out.push_back(v.get<std::string>());
    for (auto& x : v.is_structured() ? v : nlohmann::json::array())
        strings(x, out);
}

// The fonts made for the page into `dir`, from the texts of `sources` ("" for the default ones).
void makeFonts(const fs::path& dir, const std::string& sources) {
    std::string cmd = (sources.empty() ? "" : "GLOAM_TEXT_SOURCES='" + sources + "' ") + GLOAM_SOURCE_DIR +
                      "/scripts/web-fonts '" + dir.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Every character of the shipped texts that no font in `dir` has, by file.
std::map<std::string, std::u32string> missingGlyphs(const fs::path& dir) {
    Font font;
    std::string err;
    EXPECT_TRUE(font.init(err, FontOptions{{dir.string()}})) << err;
    std::map<std::string, std::u32string> missing;
    for (auto& file : textSources()) {
        std::ifstream in(file);
        std::vector<std::string> texts;
        strings(nlohmann::json::parse(in), texts);
        std::set<char32_t> seen;
        for (auto& t : texts) {
            std::u32string m;
            font.hasGlyphs(t, &m);
            for (char32_t c : m)
                if (seen.insert(c).second) missing[file.filename().string()] += c;
        }
    }
    for (auto& f : font.faceFiles())
        EXPECT_EQ(fs::path(f.substr(0, f.find('#'))).parent_path(), fs::path(dir))
            << "a font from outside the page: " << f;
    return missing;
}

bool haveSubsetter() {
    return std::system("command -v pyftsubset >/dev/null 2>&1") == 0;
}

TEST(WebFonts, CoverEveryShippedText) {
    if (!haveSubsetter()) GTEST_SKIP() << "pyftsubset is not installed (scripts/setup installs fonttools)";
    TempDir dir;
    makeFonts(dir.path(), "");
    for (auto& [file, chars] : missingGlyphs(dir.path()))
        ADD_FAILURE() << file << ": no glyph for \"" << encodeUtf8(chars) << "\"";
    // the CJK face is a cut of the whole one, not all of it
    EXPECT_LT(fs::file_size(fs::path(dir.path()) / "NotoSansCJKsc.otf"), 2u * 1024 * 1024);
}

TEST(WebFonts, FontsCutForFewerTextsMissTheOthers) {
    if (!haveSubsetter()) GTEST_SKIP() << "pyftsubset is not installed (scripts/setup installs fonttools)";
    TempDir dir;
    makeFonts(dir.path(), std::string(GLOAM_SOURCE_DIR) + "/assets/scenes/index.json");
    auto missing = missingGlyphs(dir.path());
    EXPECT_TRUE(missing.count("MainMenu.json")) << "the menu's Japanese, Korean and Chinese texts";
}

}  // namespace
}  // namespace gloam
