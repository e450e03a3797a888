// Generated images are made once: painted at their first use, shared while held, kept in the image
// cache on disk and read back by the next run; a kept file that is not whole and ours is painted
// anew, and a sprite is had without its pixels until something asks for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/cache_folder.h"
#include "engine/core/images.h"
#include "platform/ui.h"
#include "support/harness.h"

namespace gloam {
namespace {

namespace fs = std::filesystem;

// A small picture of its own, kept on disk under a digest of its own, that counts its paintings.
int gPaintings = 0;
Bitmap paintStripes(int n) {
    ++gPaintings;
    Bitmap b(n, n / 2);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            b.set(x, y, float(x % 2), float(y % 3) / 2, 0.5f);
    return b;
}

class GeneratedImages : public ::testing::Test {
  protected:
    void SetUp() override {
        setImageCacheRoot(root.path());
        registerImageGenerator("test_stripes", {paintStripes, 16, 8, "stripes-1"});
        gPaintings = 0;
    }
    void TearDown() override { setImageCacheRoot(""); }
    // The one file the cache holds.
    std::string keptFile() const {
        std::vector<std::string> files;
        for (auto& e : fs::recursive_directory_iterator(root.path()))
            if (e.is_regular_file() || e.is_symlink()) files.push_back(e.path().string());
        return files.size() == 1 ? files[0] : "";
    }
    test::TempDir root;
};

TEST_F(GeneratedImages, AreMadeOnceAndTheNextRunReadsThemBack) {
    int w = 0, h = 0;
    ASSERT_TRUE(generatedImageSize("test_stripes", w, h));
    EXPECT_EQ(w * 100 + h, 1608) << "its size is known without painting it";
    EXPECT_EQ(gPaintings, 0);
    auto first = generatedImage("test_stripes");
    ASSERT_TRUE(first);
    const std::vector<unsigned char> want = first->rgba;
    EXPECT_EQ(generatedImage("test_stripes"), first) << "shared while held";
    EXPECT_EQ(gPaintings, 1);
    ASSERT_NE(keptFile(), "");
    EXPECT_EQ(fs::status(fs::path(keptFile()).parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);
    // nothing holds it any more, as in the next run: read back, not painted
    first.reset();
    Bitmap again;
    ASSERT_TRUE(generateImage("test_stripes", again));
    EXPECT_EQ(again.rgba, want);
    EXPECT_EQ(gPaintings, 1);
    // another size is another image
    EXPECT_EQ(generatedImage("test_stripes", 8)->width, 8);
    EXPECT_EQ(gPaintings, 2);
}

TEST_F(GeneratedImages, AKeptFileThatIsNotWholeAndOursIsPaintedAnew) {
    test::TempDir outside;
    const std::vector<unsigned char> want = generatedImage("test_stripes")->rgba;
    const std::string file = keptFile();
    ASSERT_NE(file, "");
    struct Case {
        const char* what;
        std::function<void(const std::string& f)> spoil;
    };
    const Case cases[] = {
        {"cut short", [](const std::string& f) { fs::resize_file(f, fs::file_size(f) - 3); }},
        {"not one of ours", [](const std::string& f) { std::ofstream(f) << "PNG and nothing else"; }},
        {"a pixel changed",
         [](const std::string& f) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(std::streamoff(fs::file_size(f) - 5));
             io.put('\x7f');
         }},
        {"a link to a good copy elsewhere",
         [&](const std::string& f) {
             const std::string away = outside.path() + "/kept.img";
             fs::rename(f, away);
             fs::create_symlink(away, f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil(file);
        const int before = gPaintings;
        EXPECT_EQ(generatedImage("test_stripes")->rgba, want);
        EXPECT_EQ(gPaintings, before + 1);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "made again, whole again";
        EXPECT_EQ(generatedImage("test_stripes")->rgba, want);
        EXPECT_EQ(gPaintings, before + 1);
    }
    // the copy the link pointed at was never written to, and nothing half-written is left
    EXPECT_EQ(fs::file_size(outside.path() + "/kept.img"), fs::file_size(file));
    EXPECT_EQ(keptFile(), file);
}

TEST_F(GeneratedImages, ASpriteIsHadWithoutItsPixelsUntilTheyAreAskedFor) {
    Assets assets(root.path());
    registerSpriteProvider(assets);
    std::string err;
    auto sprite = std::dynamic_pointer_cast<const Sprite>(assets.get(AssetKind::Sprite, "test_stripes", err));
    ASSERT_TRUE(sprite) << err;
    EXPECT_EQ(sprite->width(), 16);
    EXPECT_EQ(sprite->height(), 8);
    EXPECT_FALSE(sprite->pixelsMade());
    EXPECT_EQ(gPaintings, 0);
    EXPECT_EQ(sprite->rgba().size(), 16u * 8u * 4u);
    EXPECT_EQ(sprite->rgba(), generatedImage("test_stripes")->rgba);
    EXPECT_EQ(gPaintings, 1);
}

TEST(HeadlessRuns, PaintNoPictureTheyNeverShow) {
    test::Harness h;
    const long before = paintedImageCount();
    for (const char* scene : {"MainMenu", "House"}) {
        SCOPED_TRACE(scene);
        ASSERT_EQ(h.open(scene), std::vector<std::string>{});
        h.frames(3);
    }
    EXPECT_EQ(paintedImageCount(), before);
    // what a scare would show, once it is asked for, is there
    auto scare = h.world().assets().get<Sprite>("scare_1");
    ASSERT_TRUE(scare);
    EXPECT_FALSE(scare->pixelsMade());
    EXPECT_EQ(scare->rgba().size(), size_t(scare->width()) * size_t(scare->height()) * 4);
}

}  // namespace
}  // namespace gloam
