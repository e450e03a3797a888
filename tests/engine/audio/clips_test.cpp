// Built-in clips, clip files and the clip provider.
//
// To listen to the built-in clips (or look at them with sox), render them to a folder:
//   GLOAM_CLIP_DIR=/tmp/clips build/debug/tests/test_engine_audio --gtest_filter='ClipFiles.*'
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "audio_objects.h"
#include "engine/audio/clip_cache.h"
#include "engine/audio/clips.h"
#include "engine/core/world.h"
#include "support/harness.h"

namespace gloam {
namespace {

namespace fs = std::filesystem;

float peakOf(const std::vector<float>& s) {
    float p = 0;
    for (float v : s)
        p = std::fmax(p, std::fabs(v));
    return p;
}

// The root-mean-square frequency of a signal, from the energy of its first difference: a cheap
// stand-in for the spectral centroid that needs no transform.
float rmsFrequency(const std::vector<float>& s) {
    double e = 0, d = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        e += double(s[i]) * s[i];
        d += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    }
    const double ratio = std::sqrt(d / e) / 2;  // = sin(pi f / rate) for a sine
    return float(std::asin(std::min(1.0, ratio)) * kSynthSampleRate / 3.14159265358979);
}

TEST(BuiltinClips, EveryClipIsAFiniteAudibleSoundAndTheSameOnEveryRun) {
    ASSERT_GE(builtinClips().size(), 20u);
    for (const auto& b : builtinClips()) {
        SCOPED_TRACE(b.name);
        const auto s = synthesizeClip(b.name);
        const float seconds = float(s.size()) / kSynthSampleRate;
        EXPECT_GT(seconds, 0.2f);
        EXPECT_LT(seconds, 10.0f);
        for (float v : s)
            ASSERT_TRUE(std::isfinite(v));
        EXPECT_GT(peakOf(s), 0.2f);
        EXPECT_LE(peakOf(s), 1.0f);
        EXPECT_EQ(s, synthesizeClip(b.name));
        EXPECT_TRUE(isBuiltinClip(b.name));
    }
    EXPECT_TRUE(synthesizeClip("footstep_marble_1").empty());
    EXPECT_FALSE(isBuiltinClip("footstep_marble_1"));
    // steps of one floor differ from one another, so a walk does not sound like a loop
    for (const char* floor : {"footstep_wood_", "footstep_concrete_"})
        for (int a = 1; a <= 4; ++a)
            for (int b = a + 1; b <= 4; ++b)
                EXPECT_NE(synthesizeClip(floor + std::to_string(a)),
                          synthesizeClip(floor + std::to_string(b)))
                    << floor << a << " and " << b;
}

TEST(BuiltinClips, SoundLikeWhatTheyAreNamed) {
    // concrete is hard and bright, floorboards dull and hollow
    for (int k = 1; k <= 4; ++k) {
        const float wood = rmsFrequency(synthesizeClip("footstep_wood_" + std::to_string(k)));
        const float concrete = rmsFrequency(synthesizeClip("footstep_concrete_" + std::to_string(k)));
        EXPECT_LT(wood, 900.0f) << k;
        EXPECT_GT(concrete, 2.0f * wood) << k;
    }
    // the camera's beep is a tone near 2.7 kHz
    EXPECT_NEAR(rmsFrequency(synthesizeClip("camera_beep")), 2730.0f, 400.0f);
    // the ambience is low and loops without a seam: the step from its last sample to its first is
    // no larger than its ordinary steps
    const auto amb = synthesizeClip("ambience_loop");
    EXPECT_LT(rmsFrequency(amb), 250.0f);
    float largestStep = 0;
    for (size_t i = 1; i < amb.size(); ++i)
        largestStep = std::fmax(largestStep, std::fabs(amb[i] - amb[i - 1]));
    EXPECT_LE(std::fabs(amb.front() - amb.back()), largestStep);
    // the stinger strikes at once and lingers
    const auto sting = synthesizeClip("scare_stinger");
    const std::vector<float> head(sting.begin(), sting.begin() + kSynthSampleRate / 10);
    EXPECT_GT(peakOf(head), 0.8f * peakOf(sting));
    EXPECT_GT(float(sting.size()) / kSynthSampleRate, 2.0f);
    // a landing has more weight than a footstep
    EXPECT_LT(rmsFrequency(synthesizeClip("landing")), rmsFrequency(synthesizeClip("footstep_concrete_1")));
}

TEST(ClipFiles, BuiltinClipsRenderToWavFilesThatReadBack) {
    test::TempDir temp;
    const char* env = std::getenv("GLOAM_CLIP_DIR");
    const std::string dir = env && *env ? env : temp.path() + "/clips";
    std::string error;
    ASSERT_EQ(writeBuiltinClips(dir, error), int(builtinClips().size())) << error;
    for (const auto& b : builtinClips()) {
        auto clip = loadClipFile(dir + "/" + b.name + ".wav", b.name, error);
        ASSERT_TRUE(clip) << error;
        const auto want = synthesizeClip(b.name);
        ASSERT_EQ(clip->samples().size(), want.size()) << b.name;
        EXPECT_EQ(clip->sampleRate(), kSynthSampleRate);
        for (size_t i = 0; i < want.size(); i += 97)
            ASSERT_NEAR(clip->samples()[i], want[i], 1.0f / 16000) << b.name;
    }
}

// Writes a sound file of the given format with `channels` channels of a sine.
void writeSine(const std::string& path, int format, int channels, int rate, float seconds, float amp) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(f) << sf_strerror(nullptr);
    const int frames = int(seconds * rate);
    std::vector<float> data(size_t(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)  // the right channel is silent: the mix halves the left
            data[size_t(i * channels + c)] = c == 0 ? amp * std::sin(6.2831853f * 440 * i / rate) : 0.0f;
    sf_writef_float(f, data.data(), frames);
    sf_close(f);
}

class ClipProvider : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(temp.path() + "/audio");
        world.assets().setRoot(temp.path());
        world.assets().setProvider(AssetKind::AudioClip, makeClipProvider(world.assets(), world.log()));
    }
    std::string audioDir() const { return temp.path() + "/audio/"; }
    std::shared_ptr<const AudioClip> get(const std::string& name, std::string& error) {
        return std::dynamic_pointer_cast<const AudioClip>(
            world.assets().get(AssetKind::AudioClip, name, error));
    }
    test::TempDir temp;
    World world;
};

TEST_F(ClipProvider, AFileComesFirstInAnyOfTheThreeFormatsMixedToMono) {
    struct Case {
        const char* name;
        const char* ext;
        int format;
        int channels;
    };
    const Case cases[] = {
        {"jump", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},        // replaces the built-in jump
        {"radio_hiss", ".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2},  // a sound of the level's own
        {"music_box", ".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSine(audioDir() + c.name + c.ext, c.format, c.channels, 22050, 0.5f, 0.8f);
        std::string error;
        auto clip = get(c.name, error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name(), c.name);
        EXPECT_EQ(clip->sampleRate(), 22050);
        EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
        EXPECT_NEAR(peakOf(clip->samples()), 0.8f / float(c.channels), 0.05f);
    }
    EXPECT_TRUE(world.memoryLog().errorLines().empty());
}

TEST_F(ClipProvider, WithoutAFileTheBuiltinSoundIsMadeOnceAndShared) {
    std::string error;
    auto a = get("door_unlock", error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->sampleRate(), kSynthSampleRate);
    EXPECT_EQ(a->samples(), synthesizeClip("door_unlock"));
    EXPECT_EQ(get("door_unlock", error), a);
}

TEST_F(ClipProvider, BadNamesAndBrokenFilesGiveErrorsThatNameThem) {
    {  // a broken file of a built-in name: reported, and the built-in sound stands in
        std::ofstream(audioDir() + "landing.wav") << "RIFF, but not really";
        std::string error;
        auto clip = get("landing", error);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->samples(), synthesizeClip("landing"));
        ASSERT_EQ(world.memoryLog().errorLines().size(), 1u);
        EXPECT_NE(world.memoryLog().errorLines()[0].find(audioDir() + "landing.wav"), std::string::npos)
            << world.memoryLog().errorLines()[0];
    }
    struct Case {
        std::string name;
        std::string mentions;
    };
    std::ofstream(audioDir() + "whisper.flac") << "";
    writeSine(audioDir() + "empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 0, 0);
    const Case cases[] = {
        {"whisper", audioDir() + "whisper.flac"},  // a broken file and nothing to stand in
        {"empty", "holds no samples"},
        {"footstep_marble_1", "\"footstep_marble_1\""},  // no file and no built-in sound
        {"../secrets", "not a clip name"},
        {"", "not a clip name"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(get(c.name, error)) << c.name;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.name << ": " << error;
    }
}

TEST(BuiltinClips, EachIsKnownByItsLengthBeforeItIsMade) {
    for (const auto& b : builtinClips())
        EXPECT_EQ(builtinClipFrames(b.name), synthesizeClip(b.name).size()) << b.name;
    EXPECT_EQ(builtinClipFrames("footstep_marble_1"), 0u);
}

// Energy below 300 Hz as a share of all of it, and the time by which 90% of the energy is out.
struct Shape {
    float low, t90;
};
Shape shapeOf(const std::vector<float>& s) {
    const double k = std::exp(-2 * 3.14159265358979 * 300 / kSynthSampleRate);
    double y1 = 0, y2 = 0, low = 0, all = 0;
    for (float v : s) {
        y1 = (1 - k) * v + k * y1;
        y2 = (1 - k) * y1 + k * y2;
        low += y2 * y2;
        all += double(v) * v;
    }
    double sum = 0;
    size_t i = 0;
    for (; i < s.size() && sum < 0.9 * all; ++i)
        sum += double(s[i]) * s[i];
    return {float(low / all), float(i) / kSynthSampleRate};
}

TEST(BuiltinClips, TheNewSoundsSoundLikeWhatTheyAreNamed) {
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        // a splash has no thump of boards or slab under it, and it lingers
        const Shape water = shapeOf(synthesizeClip("footstep_water_" + std::to_string(k)));
        const Shape wood = shapeOf(synthesizeClip("footstep_wood_" + std::to_string(k)));
        const Shape concrete = shapeOf(synthesizeClip("footstep_concrete_" + std::to_string(k)));
        EXPECT_LT(water.low, 0.2f * std::min(wood.low, concrete.low));
        EXPECT_GT(water.t90, 1.5f * std::max(wood.t90, concrete.t90));
        EXPECT_GT(rmsFrequency(synthesizeClip("footstep_water_" + std::to_string(k))), 1000.0f);
    }
    // wind and far-off knocks are low; drips and creaks are not
    for (const char* low : {"wind_gust_1", "wind_gust_2", "knock_distant_1", "knock_distant_2"})
        EXPECT_LT(rmsFrequency(synthesizeClip(low)), 600.0f) << low;
    for (const char* high : {"drip_1", "creak_1"})
        EXPECT_GT(rmsFrequency(synthesizeClip(high)), 900.0f) << high;
    // a gust swells and dies away: quiet at both ends, loud in the middle
    const auto gust = synthesizeClip("wind_gust_1");
    const size_t tenth = gust.size() / 10;
    auto rms = [&](size_t from) {
        double e = 0;
        for (size_t i = from; i < from + tenth; ++i)
            e += double(gust[i]) * gust[i];
        return std::sqrt(e / double(tenth));
    };
    EXPECT_GT(rms(4 * tenth), 4 * rms(0));
    EXPECT_GT(rms(4 * tenth), 4 * rms(9 * tenth));
}

class ClipCacheTest : public ::testing::Test {
  protected:
    std::string fileOf(const std::string& clip) const {
        return cache.folder() + "/" + ClipCache::fileNameOf(clip);
    }
    // Every file under the root, relative to it.
    std::vector<std::string> filesUnder(const std::string& dir) const {
        std::vector<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(dir))
            if (!e.is_directory()) out.push_back(fs::relative(e.path(), dir).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    test::TempDir root;
    std::vector<std::string> warnings;
    ClipCache cache{root.path(), [this](const std::string& w) { warnings.push_back(w); }};
};

TEST_F(ClipCacheTest, AMadeClipIsKeptAndTheNextRunReadsItInsteadOfMakingIt) {
    const auto want = synthesizeClip("creak_2");
    long made = synthesizedClipCount();
    EXPECT_EQ(cache.builtin("creak_2"), want);
    EXPECT_EQ(synthesizedClipCount(), made + 1);
    EXPECT_EQ(filesUnder(root.path()),
              std::vector<std::string>{"gloam/clips/" + ClipCache::fileNameOf("creak_2")});
    EXPECT_EQ(fs::status(cache.folder()).permissions() & fs::perms::all, fs::perms::owner_all);

    // the next run: a fresh provider on the same cache reads the clip back, bit for bit
    made = synthesizedClipCount();
    World world;
    world.assets().setProvider(
        AssetKind::AudioClip,
        makeClipProvider(world.assets(), world.log(), std::make_shared<ClipCache>(root.path())));
    auto clip = world.assets().get<AudioClip>("creak_2");
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->samplesMade());
    EXPECT_NEAR(clip->length(), 1.6f, 1e-4f);
    EXPECT_EQ(clip->samples(), want);
    EXPECT_EQ(synthesizedClipCount(), made);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ClipCacheTest, ABrokenOrForeignFileIsIgnoredAndMadeAgain) {
    test::TempDir outside;
    struct Case {
        const char* what;
        std::function<void(const std::string& file)> spoil;
    };
    const Case cases[] = {
        {"cut short", [](const std::string& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"not a sound file", [](const std::string& f) { std::ofstream(f) << "RIFF and nothing else"; }},
        {"another clip's file of the same length under its name",
         [&](const std::string& f) {
             cache.builtin("drip_1");
             fs::copy_file(fileOf("drip_1"), f, fs::copy_options::overwrite_existing);
         }},
        {"a sample changed under the same comment",
         [](const std::string& f) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(std::streamoff(fs::file_size(f) / 2));
             io.put('Z').put('<');
         }},
        {"16-bit samples in place of floats",
         [](const std::string& f) {
             std::string error;
             ASSERT_TRUE(
                 writeClipWav(AudioClip("drip_2", kSynthSampleRate, synthesizeClip("drip_2")), f, error));
         }},
        {"a link to a good copy elsewhere",
         [&](const std::string& f) {
             const std::string away = outside.path() + "/kept.wav";
             fs::rename(f, away);
             fs::create_symlink(away, f);
         }},
    };
    const auto want = synthesizeClip("drip_2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(cache.builtin("drip_2"), want);
        ASSERT_EQ(cache.read("drip_2"), want);
        c.spoil(fileOf("drip_2"));
        EXPECT_TRUE(cache.read("drip_2").empty());
        const long made = synthesizedClipCount();
        EXPECT_EQ(cache.builtin("drip_2"), want);
        EXPECT_EQ(synthesizedClipCount(), made + 1);
        // made again, and whole again
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fileOf("drip_2"))));
        EXPECT_EQ(cache.read("drip_2"), want);
    }
    // the copy the link pointed at was never written to
    EXPECT_EQ(filesUnder(outside.path()), std::vector<std::string>{"kept.wav"});
    std::string error;
    auto kept = loadClipFile(outside.path() + "/kept.wav", "kept", error);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->samples(), want);
    // nothing half-written is left behind
    for (auto& f : filesUnder(cache.folder()))
        EXPECT_EQ(f.find(".part"), std::string::npos) << f;
}

TEST_F(ClipCacheTest, AFolderOfTheCacheThatIsALinkIsNeverGoneThrough) {
    for (const char* linked : {"gloam", "gloam/clips"}) {
        SCOPED_TRACE(linked);
        test::TempDir top, elsewhere;
        fs::create_directories(fs::path(top.path()) / linked);
        fs::remove(fs::path(top.path()) / linked);
        fs::create_symlink(elsewhere.path(), fs::path(top.path()) / linked);
        std::vector<std::string> said;
        ClipCache linkedCache(top.path(), [&](const std::string& w) { said.push_back(w); });
        EXPECT_EQ(linkedCache.builtin("drip_3"), synthesizeClip("drip_3"));  // still made, just not kept
        EXPECT_EQ(linkedCache.builtin("drip_3"), synthesizeClip("drip_3"));
        EXPECT_TRUE(filesUnder(elsewhere.path()).empty());
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(linkedCache.folder()), std::string::npos) << said[0];
    }
}

// What the game makes is kept in the cache folder it made in its data folder, and only there: a
// cache that links elsewhere, or one the game did not make, keeps nothing and gets nothing written.
TEST(ClipCacheRoot, IsTheCacheFolderTheGameMadeInItsDataFolder) {
    struct Case {
        const char* what;
        std::function<void(const std::string& data, const std::string& elsewhere)> before;
        bool kept;
    };
    const Case cases[] = {
        {"a fresh data folder", [](const std::string&, const std::string&) {}, true},
        {"a cache that links elsewhere",
         [](const std::string& data, const std::string& elsewhere) {
             fs::create_directory_symlink(elsewhere, data + "/cache");
         },
         false},
        {"a cache the game did not make",
         [](const std::string& data, const std::string&) { fs::create_directories(data + "/cache"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir data, elsewhere;
        c.before(data.path(), elsewhere.path());
        test::Harness h(data.path());
        EXPECT_EQ(h.world().assets().cacheRoot(), c.kept ? data.path() + "/cache" : "");
        EXPECT_EQ(h.world().assets().get<AudioClip>("drip_2")->samples(), synthesizeClip("drip_2"));
        const std::string kept = data.path() + "/cache/gloam/clips/" + ClipCache::fileNameOf("drip_2");
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(kept)), c.kept);
        EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    }
}

}  // namespace
}  // namespace gloam
