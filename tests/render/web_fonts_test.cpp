// The fonts the browser build ships (scripts/web-fonts: DejaVu Sans whole, Noto Sans CJK cut down
// to the characters of the shipped texts) draw every character of every text the game ships, with
// no font of the system to fall back on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/scene/texts.h"
#include "engine/text/font.h"
#include "support/harness.h"

namespace gloam {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

void strings(const nlohmann::json& v, std::vector<std::string>& out) {
    if (v.is_string()) out.push_back(v.get<std::string>());
    for (auto& x : v.is_structured() ? v : nlohmann::json::array())
        strings(x, out);
}

// Every text the game ships, by where it stands: each language of each entry of the text table
// ("texts.json: menu.play (ja)"), and every string of the scenes and prefabs (the names of the
// languages, each written in its own, are no entry of the table).
std::vector<std::pair<std::string, std::string>> shippedTexts() {
    fs::path assets = fs::path(GLOAM_SOURCE_DIR) / "assets";
    std::vector<std::pair<std::string, std::string>> out;
    auto table = TextTable::read((assets / "texts.json").string());
    EXPECT_EQ(table->error(), "");
    EXPECT_FALSE(table->entries().empty());
    for (auto& [id, entry] : table->entries())
        for (auto& [language, text] : entry)
            out.emplace_back("texts.json: " + id + " (" + language + ")", text);
    for (const char* dir : {"scenes", "prefabs"})
        for (auto& e : fs::directory_iterator(assets / dir)) {
            if (e.path().extension() != ".json") continue;
            std::ifstream in(e.path());
            std::vector<std::string> texts;
            strings(nlohmann::json::parse(in), texts);
            for (auto& t : texts)
                out.emplace_back(e.path().filename().string(), t);
        }
    return out;
}

// The fonts made for the page into `dir`, from the texts of `sources` ("" for the default ones).
void makeFonts(const fs::path& dir, const std::string& sources) {
    std::string cmd = (sources.empty() ? "" : "GLOAM_TEXT_SOURCES='" + sources + "' ") + GLOAM_SOURCE_DIR +
                      "/scripts/web-fonts '" + dir.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Every character of the shipped texts that no font in `dir` has, by where the texts stand.
std::map<std::string, std::u32string> missingGlyphs(const fs::path& dir) {
    Font font;
    std::string err;
    EXPECT_TRUE(font.init(err, FontOptions{{dir.string()}})) << err;
    std::map<std::string, std::u32string> missing;
    for (auto& [where, text] : shippedTexts()) {
        std::u32string m;
        font.hasGlyphs(text, &m);
        std::u32string& said = missing[where];
        for (char32_t c : m)
            if (said.find(c) == std::u32string::npos) said += c;
        if (said.empty()) missing.erase(where);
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
    EXPECT_TRUE(missing.count("texts.json: menu.play (ja)")) << "the menu's Japanese text";
    EXPECT_TRUE(missing.count("texts.json: menu.play (zh)")) << "the menu's Chinese text";
    EXPECT_FALSE(missing.count("texts.json: menu.play (en)")) << "DejaVu Sans is shipped whole";
}

}  // namespace
}  // namespace gloam
