// PNG files, the generated textures and sprites, and the sprite provider; the quality file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/images.h"
#include "engine/core/quality.h"
#include "platform/ui.h"

namespace gloam {
namespace {

// Sums how far two pixels lie apart in red, green and blue, from 0 to 765; alpha is left out. (10,
// 20, 30) against (13, 18, 30) gives 3 + 2 + 0 = 5.
float channelDiff(const Bitmap& img, int x0, int y0, int x1, int y1) {
    const unsigned char *a = img.at(x0, y0), *b = img.at(x1, y1);
    return float(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]));
}

class SurfaceTexture : public ::testing::TestWithParam<const char*> {};

// Runs once per texture name. The joint between opposite edges is judged against an ordinary pair
// of neighbouring columns in the middle of the same image, so a rough texture is allowed a rougher
// joint than a smooth one.
TEST_P(SurfaceTexture, IsGeneratedTilesSeamlesslyAndIsNotFlat) {
    Bitmap img, again;
    ASSERT_TRUE(generateImage(GetParam(), img));
    ASSERT_TRUE(generateImage(GetParam(), again));
    EXPECT_EQ(img.rgba, again.rgba) << "generation is deterministic";
    ASSERT_EQ(img.width, 256);
    ASSERT_EQ(img.height, 256);
    int n = img.width;
    // Across the wrap (last column to first) the image changes no more than between neighbours.
    double seamX = 0, seamY = 0, inner = 0;
    // One index serves as row and as column, which holds because both sides were asserted to be
    // 256 above. The inner sum comes from columns 128 and 129 only, and it is the yardstick for
    // both seams.
    for (int i = 0; i < n; ++i) {
        seamX += channelDiff(img, n - 1, i, 0, i);
        seamY += channelDiff(img, i, n - 1, i, 0);
        inner += channelDiff(img, n / 2, i, n / 2 + 1, i);
    }
    // The n * 3 term allows 3 per pixel pair even where the middle columns are nearly equal. With
    // an inner sum of 1024 (4 per pair) the limit is 2560 + 768 = 3328, or 13 per pair.
    EXPECT_LT(seamX, inner * 2.5 + n * 3) << GetParam();
    EXPECT_LT(seamY, inner * 2.5 + n * 3) << GetParam();
    // Some texture: the brightest and darkest pixels are well apart.
    int lo = 255, hi = 0;
    // Steps over whole RGBA pixels and reads only green as the measure of brightness.
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        lo = std::min<int>(lo, img.rgba[i + 1]), hi = std::max<int>(hi, img.rgba[i + 1]);
    EXPECT_GT(hi - lo, 30) << GetParam();
}

// The texture's name becomes the end of the test's name, so a name added here may hold only
// letters, digits and underscores, as googletest demands.
INSTANTIATE_TEST_SUITE_P(Textures, SurfaceTexture,
                         ::testing::Values("plaster", "wood", "concrete", "tiles", "metal", "paper", "dirt"),
                         [](const auto& info) { return std::string(info.param); });

// The shapes are read from alpha, byte 3 of a pixel. The sample points scale with the image: in a
// ring 128 wide the band is probed at (64, 8).
TEST(Sprites, WhiteCircleAndRingHaveTheirShapes) {
    Bitmap white, circle, ring;
    ASSERT_TRUE(generateImage("white", white));
    ASSERT_TRUE(generateImage("circle", circle));
    ASSERT_TRUE(generateImage("ring", ring));
    for (unsigned char c : white.rgba)
        EXPECT_EQ(c, 255);
    int n = circle.width;
    EXPECT_EQ(circle.at(n / 2, n / 2)[3], 255);
    EXPECT_EQ(circle.at(0, 0)[3], 0);
    int r = ring.width;
    EXPECT_EQ(ring.at(r / 2, r / 2)[3], 0);     // hollow
    EXPECT_GT(ring.at(r / 2, r / 16)[3], 200);  // the band near the edge
    EXPECT_EQ(ring.at(0, 0)[3], 0);
}

// Gives each test an empty assets folder with the two subfolders that images are looked up in. The
// process id in its name keeps test processes running at the same time out of each other's files,
// and removing it afterwards keeps one test's images from overriding the next one's.
class ImageFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("gloam_images_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "sprites");
        std::filesystem::create_directories(root / "textures");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

TEST_F(ImageFiles, PngRoundTripAndBrokenFilesNameThemselves) {
    Bitmap img(3, 2);
    img.set(0, 0, 1, 0, 0);
    // Half alpha over full blue: a loader that dropped alpha or multiplied it into the colour
    // would fail the byte comparison below.
    img.set(2, 1, 0, 0, 1, 0.5f);
    std::string err;
    std::string path = (root / "textures" / "tiny.png").string();
    ASSERT_TRUE(writePng(path, img, err)) << err;
    Bitmap back;
    ASSERT_TRUE(loadImageFile(path, back, err)) << err;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, img.rgba);

    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before
    // the load below reads it.
    std::ofstream(root / "textures" / "broken.png") << "not a png at all";
    EXPECT_FALSE(loadImageFile((root / "textures" / "broken.png").string(), back, err));
    EXPECT_NE(err.find("broken.png: not a readable image"), std::string::npos) << err;
    EXPECT_FALSE(loadImageFile((root / "textures" / "none.png").string(), back, err));
    EXPECT_NE(err.find("none.png: cannot open file"), std::string::npos) << err;
    // The folder no_dir is never created, so the writer has nowhere to put the file and must
    // report it.
    EXPECT_FALSE(writePng((root / "no_dir" / "x.png").string(), img, err));
    EXPECT_NE(err.find("x.png"), std::string::npos);
}

// The size tells where an image came from: the files are 2 wide, the generated texture 256 and the
// generated ring 128.
TEST_F(ImageFiles, PngOverridesTheGeneratedImageByName) {
    Bitmap red(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            red.set(x, y, 1, 0, 0);
    std::string err;
    ASSERT_TRUE(writePng((root / "textures" / "wood.png").string(), red, err));
    ASSERT_TRUE(writePng((root / "sprites" / "circle.png").string(), red, err));
    Bitmap got;
    ASSERT_TRUE(loadTexture(root.string(), "wood", got, err)) << err;
    EXPECT_EQ(got.width, 2);
    ASSERT_TRUE(loadTexture(root.string(), "metal", got, err)) << err;  // no file: generated
    EXPECT_EQ(got.width, 256);

    Assets assets(root.string());
    registerSpriteProvider(assets);
    // The cast yields null both when the lookup fails and when the asset is not a Sprite; the
    // assertion after it catches either.
    auto circle = std::dynamic_pointer_cast<const Sprite>(assets.get(AssetKind::Sprite, "circle", err));
    ASSERT_TRUE(circle) << err;
    EXPECT_EQ(circle->width(), 2);
    auto ring = std::dynamic_pointer_cast<const Sprite>(assets.get(AssetKind::Sprite, "ring", err));
    ASSERT_TRUE(ring) << err;
    EXPECT_EQ(ring->width(), 128);
}

TEST_F(ImageFiles, UnknownOrUnsafeNamesAreClearErrors) {
    Assets assets(root.string());
    registerSpriteProvider(assets);
    std::string err;
    EXPECT_FALSE(assets.get(AssetKind::Sprite, "scare_face", err));
    EXPECT_NE(err.find("no sprite named \"scare_face\""), std::string::npos) << err;
    EXPECT_NE(err.find("sprites/scare_face.png"), std::string::npos) << err;
    // The previous error holds the same words as the next check looks for, so a leftover message
    // would satisfy it.
    err.clear();
    EXPECT_FALSE(assets.get(AssetKind::Sprite, "../textures/wood", err));
    EXPECT_NE(err.find("no sprite named"), std::string::npos) << err;
    Bitmap b;
    EXPECT_FALSE(loadTexture(root.string(), "marble", b, err));
    EXPECT_NE(err.find("no texture named \"marble\""), std::string::npos) << err;
}

// The registry belongs to no Assets object, and nothing here takes the generator out again, so its
// name must stay clear of the real images' names in this process.
TEST_F(ImageFiles, AGeneratorAddedByNameServesSprites) {
    registerImageGenerator(
        "test_dot",
        [](int n) {
            Bitmap b(n, n);
            b.set(0, 0, 1, 1, 1);
            return b;
        },
        4);
    Assets assets(root.string());
    registerSpriteProvider(assets);
    std::string err;
    auto s = std::dynamic_pointer_cast<const Sprite>(assets.get(AssetKind::Sprite, "test_dot", err));
    ASSERT_TRUE(s) << err;
    EXPECT_EQ(s->width(), 4);
    EXPECT_TRUE(hasImageGenerator("test_dot"));
}

TEST_F(ImageFiles, QualityLevelsComeFromTheShippedFileAndBadFilesFallBack) {
    std::string err;
    auto shipped = loadQualityLevels(std::string(GLOAM_SOURCE_DIR) + "/assets/quality.json", err);
    EXPECT_TRUE(err.empty()) << err;
    ASSERT_EQ(shipped.size(), 7u);  // 0, the floor, and the menu's 1 to 6
    for (size_t i = 1; i < shipped.size(); ++i) {
        EXPECT_GE(shipped[i].renderScale, shipped[i - 1].renderScale);
        EXPECT_GE(shipped[i].shadowSize, shipped[i - 1].shadowSize);
        EXPECT_GE(shipped[i].lightCount, shipped[i - 1].lightCount);
    }
    // the file's cheaper effect forms are the built-in levels' own
    auto builtIn = defaultQualityLevels();
    // Guards the loop below, which indexes both lists with one counter.
    ASSERT_EQ(builtIn.size(), shipped.size());
    for (size_t i = 0; i < shipped.size(); ++i) {
        const EffectForms &a = shipped[i].effects, &b = builtIn[i].effects;
        EXPECT_EQ(a.antialiasTaps, b.antialiasTaps) << shipped[i].name;
        EXPECT_EQ(a.colorFringes, b.colorFringes) << shipped[i].name;
        EXPECT_EQ(a.gradeTable, b.gradeTable) << shipped[i].name;
        EXPECT_EQ(a.glowWithShafts, b.glowWithShafts) << shipped[i].name;
    }
    struct Case {
        const char* text;
        const char* expect;
    };
    // Levels in messages are counted from zero: in the last case the empty first level passes and
    // the fault is reported at levels[1]. A number does not pass for true or false.
    for (const Case& c :
         {Case{"{ \"levels\": [", "not valid JSON"}, Case{"{\"levels\": []}", "non-empty"},
          Case{"{\"levels\": [{\"renderScale\": \"big\"}]}", "levels[0].renderScale: expected a number"},
          Case{"{\"levels\": [{}, {\"gradeTable\": 1}]}", "levels[1].gradeTable: expected true or false"}}) {
        std::string path = (root / "quality.json").string();
        std::ofstream(path) << c.text;
        err.clear();
        auto levels = loadQualityLevels(path, err);
        // One bad field discards the whole file: the result has the built-in seven levels, not the
        // one or two that were written.
        EXPECT_EQ(levels.size(), defaultQualityLevels().size());
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    }
    // Values out of range are no error, unlike wrong types: 9 comes back as 1 and 40 as 8. A valid
    // file with one level stays at one and is not filled up from the built-in list.
    std::ofstream((root / "quality.json").string())
        << R"({"levels": [{"renderScale": 9, "lightCount": 40}]})";
    err.clear();
    auto clamped = loadQualityLevels((root / "quality.json").string(), err);
    ASSERT_EQ(clamped.size(), 1u);
    EXPECT_EQ(clamped[0].renderScale, 1.0f);
    EXPECT_EQ(clamped[0].lightCount, 8);
}

}  // namespace
}  // namespace gloam
