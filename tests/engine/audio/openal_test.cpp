// The OpenAL Soft backend on a real device: OpenAL Soft's wave driver, which mixes in real time into
// a file, so what a player would hear can be read back and measured.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "audio_objects.h"
#include "engine/audio/audio.h"
#include "support/harness.h"

namespace gloam {
namespace {

namespace fs = std::filesystem;
using audiotest::listener;
using audiotest::object;
using audiotest::source;

// OpenAL Soft reads its configuration once, at the first call into it: point it at the wave driver
// before any test runs.
struct WaveDriver {
    std::string dir, output;
    WaveDriver() {
        char tmpl[] = "/tmp/gloam-openal-XXXXXX";
        dir = mkdtemp(tmpl);
        output = dir + "/out.wav";
        const std::string conf = dir + "/alsoft.conf";
        std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << output << "\n";
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", conf.c_str(), 1);
    }
    ~WaveDriver() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};
WaveDriver& waveDriver() {
    static WaveDriver d;
    return d;
}
[[maybe_unused]] const bool kWaveDriverSet = (waveDriver(), true);

struct Output {
    int channels = 0, rate = 0;
    std::vector<float> samples;  // interleaved
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
    float peak(int channel) const {
        float p = 0;
        for (size_t i = size_t(channel); i < samples.size(); i += size_t(channels))
            p = std::fmax(p, std::fabs(samples[i]));
        return p;
    }
    float peak() const { return std::fmax(peak(0), channels > 1 ? peak(1) : 0.0f); }
};

// Opens the device, lets `setup` build a scene and play, runs frames for `seconds` of real time,
// closes the device and reads back what it wrote.
Output throughTheDevice(const std::function<void(World&, OpenAlAudio&)>& setup, double seconds = 0.5) {
    {
        test::TempDir assets;
        World world;
        world.assets().setRoot(assets.path());
        std::string error;
        auto al = OpenAlAudio::open(world, "", error);
        if (!al) {
            ADD_FAILURE() << "the wave device did not open: " << error;
            return {};
        }
        OpenAlAudio& audio = *al;
        world.setAudio(std::move(al));
        setup(world, audio);
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            world.frame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }  // the world goes, and the device with it: the file is complete
    Output out;
    SF_INFO info{};
    SNDFILE* f = sf_open(waveDriver().output.c_str(), SFM_READ, &info);
    if (!f) {
        ADD_FAILURE() << waveDriver().output << ": " << sf_strerror(nullptr);
        return out;
    }
    out.channels = info.channels;
    out.rate = info.samplerate;
    out.samples.resize(size_t(info.frames * info.channels));
    sf_readf_float(f, out.samples.data(), info.frames);
    sf_close(f);
    return out;
}

TEST(OpenAlAudio, APlayedClipReachesTheDeviceAsSound) {
    size_t voicesAfter = 99;
    const Output out = throughTheDevice(
        [&](World& world, OpenAlAudio& audio) {
            auto& cam = object(world, "Camera");
            listener(world, cam);
            auto& player = object(world, "_FPSPlayer", {0, 0, 1});
            auto& s = source(world, player, "", false);
            world.introduce({&cam, &player});
            s.playOneShot(world.assets().get<AudioClip>("footstep_wood_1"));
            EXPECT_EQ(audio.bufferCount(), 1u);
            world.afterTick = [a = &audio, &voicesAfter](World&) { voicesAfter = a->voiceCount(); };
        },
        0.6);
    ASSERT_GT(out.frames(), size_t(out.rate / 4));
    EXPECT_GT(out.peak(), 0.05f);
    EXPECT_EQ(voicesAfter, 0u);  // the one-shot ran out and its voice was reclaimed
}

TEST(OpenAlAudio, WithoutAListenerTheDeviceIsSilent) {
    float gainSilent = -1, gainOn = -1, gainPaused = -1;
    const Output out = throughTheDevice([&](World& world, OpenAlAudio& audio) {
        auto& cam = object(world, "Camera");
        auto& ears = listener(world, cam);
        world.introduce({&cam});
        world.frame(1.0f / 60.0f);
        gainOn = audio.listenerGain();
        // the pause switches the listener off, and a sound begun in that same frame is not heard
        ears.setEnabled(false);
        world.audio().playClipAtPoint(world.assets().get<AudioClip>("scare_stinger"), {0, 0, 1});
        gainPaused = audio.listenerGain();
        world.frame(1.0f / 60.0f);
        gainSilent = audio.listenerGain();
    });
    EXPECT_FLOAT_EQ(gainOn, 1.0f);
    EXPECT_FLOAT_EQ(gainPaused, 0.0f);
    EXPECT_FLOAT_EQ(gainSilent, 0.0f);
    ASSERT_GT(out.frames(), size_t(out.rate / 4));
    EXPECT_LT(out.peak(), 1e-4f);
}

TEST(OpenAlAudio, SoundIsPlacedAndAttenuatedIn3D) {
    auto peakOf = [](Vector3 where, Quaternion facing, float spatialBlend, int channel) {
        const Output out = throughTheDevice([&](World& world, OpenAlAudio&) {
            auto& cam = object(world, "Camera");
            cam.transform().setRotation(facing);
            listener(world, cam);
            auto& speaker = object(world, "Speaker", where);
            auto& s = source(world, speaker, "camera_beep", true);
            s.spatialBlend = spatialBlend;
            s.maxDistance = 100;
            world.introduce({&cam, &speaker});
        });
        return channel < 0 ? out.peak() : out.peak(channel);
    };
    const Quaternion ahead{}, turned = Quaternion::euler(0, 180, 0);
    // a speaker to the right is louder on the right; turned round, it is on the left
    EXPECT_GT(peakOf({3, 0, 0}, ahead, 1, 1), 2 * peakOf({3, 0, 0}, ahead, 1, 0));
    EXPECT_GT(peakOf({3, 0, 0}, turned, 1, 0), 2 * peakOf({3, 0, 0}, turned, 1, 1));
    // twenty times as far is a twentieth as loud; heard flat, distance does not matter
    const float near = peakOf({0, 0, 1}, ahead, 1, -1), far = peakOf({0, 0, 20}, ahead, 1, -1);
    EXPECT_NEAR(far / near, 1.0f / 20, 0.02f);
    EXPECT_NEAR(peakOf({0, 0, 20}, ahead, 0, -1) / near, 1.0f, 0.1f);
}

TEST(DesktopAudio, FallsBackToRecordingWithOneLogLineWhenNoDeviceOpens) {
    World world;
    auto fallback = makeDesktopAudio(world, "Gloam test: a device that is not there");
    EXPECT_TRUE(dynamic_cast<RecordingAudio*>(fallback.get()));
    ASSERT_EQ(world.memoryLog().infoLines().size(), 1u);
    EXPECT_NE(world.memoryLog().infoLines()[0].find("a device that is not there"), std::string::npos)
        << world.memoryLog().infoLines()[0];
    EXPECT_TRUE(world.memoryLog().errorLines().empty());

    auto device = makeDesktopAudio(world);
    EXPECT_TRUE(dynamic_cast<OpenAlAudio*>(device.get()));
    EXPECT_EQ(world.memoryLog().infoLines().size(), 1u);
}

}  // namespace
}  // namespace gloam
