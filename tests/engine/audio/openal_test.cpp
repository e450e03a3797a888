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
#include "engine/physics/bullet_physics.h"
#include "engine/scene/loader.h"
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
    // Every test writes to and reads from this one output path, so runs must follow one another:
    // each recording has to be read back before the next device opens.
    std::string dir, output;
    WaveDriver() {
        // mkdtemp rewrites the X's in place, so the template has to be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/gloam-openal-XXXXXX";
        dir = mkdtemp(tmpl);
        output = dir + "/out.wav";
        const std::string conf = dir + "/alsoft.conf";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed to the library.
        std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << output << "\n";
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);  // the clips made here are kept here
    }
    ~WaveDriver() {
        // The error_code overload reports a failed removal instead of throwing, which in a
        // destructor would end the process.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};
// A function-local static is built on the first call, so whoever asks first, the initializer below
// or a test, gets a finished directory and configuration.
WaveDriver& waveDriver() {
    static WaveDriver d;
    return d;
}
// Namespace-scope initialization runs before main starts the tests, and that sets the environment
// ahead of the first OpenAL call. The value itself is never read, hence the attribute.
[[maybe_unused]] const bool kWaveDriverSet = (waveDriver(), true);

struct Output {
    int channels = 0, rate = 0;
    std::vector<float> samples;  // interleaved
    // A default Output, returned when the device or the file could not be opened, has zero
    // channels; it counts as zero frames instead of dividing by zero.
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
    // Steps through the interleaved samples one frame at a time, starting at the channel's own
    // offset. The channel must be below `channels`, or the loop reads another channel's samples.
    float peak(int channel) const {
        float p = 0;
        for (size_t i = size_t(channel); i < samples.size(); i += size_t(channels))
            p = std::fmax(p, std::fabs(samples[i]));
        return p;
    }
    // Looks at the first two channels at most; a mono recording has channel 0 alone.
    float peak() const { return std::fmax(peak(0), channels > 1 ? peak(1) : 0.0f); }
};

// Opens the device, lets `setup` build a scene and play, runs frames for `seconds` of real time,
// closes the device and reads back what it wrote.
Output throughTheDevice(const std::function<void(World&, OpenAlAudio&)>& setup, double seconds = 0.5) {
    {
        // Declared before the world so that it is destroyed after it: the asset folder outlives
        // everything that may still use it.
        test::TempDir assets;
        World world;
        world.assets().setRoot(assets.path());
        std::string error;
        auto al = OpenAlAudio::open(world, "", error);
        if (!al) {
            // The failure is not fatal here, so the caller goes on with an empty Output. Its
            // checks on frame or onset counts then stop it.
            ADD_FAILURE() << "the wave device did not open: " << error;
            return {};
        }
        // The reference is taken before ownership moves to the world. It stays good until the
        // world is destroyed at the end of this block, so nothing may keep it longer.
        OpenAlAudio& audio = *al;
        world.setAudio(std::move(al));
        setup(world, audio);
        // The clock starts after setup returns, so time spent building the scene or making clips
        // does not shorten the run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            // Each pass advances the world by a fixed sixtieth of a second but takes 10 ms or a
            // little more of real time, so the two clocks drift apart. Anything that must line up
            // with the recording has to be timed by the steady clock, as Walk does.
            world.frame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }  // the world goes, and the device with it: the file is complete
    Output out;
    // libsndfile wants the format field zeroed when a file is opened for reading, which the empty
    // braces ensure.
    SF_INFO info{};
    SNDFILE* f = sf_open(waveDriver().output.c_str(), SFM_READ, &info);
    if (!f) {
        // With a null handle, sf_strerror describes the last failed open, as there is no file
        // handle to ask.
        ADD_FAILURE() << waveDriver().output << ": " << sf_strerror(nullptr);
        return out;
    }
    out.channels = info.channels;
    out.rate = info.samplerate;
    out.samples.resize(size_t(info.frames * info.channels));
    // The readf variant counts frames, not single samples, so the buffer must hold frames times
    // channels values.
    sf_readf_float(f, out.samples.data(), info.frames);
    sf_close(f);
    return out;
}

TEST(OpenAlAudio, APlayedClipReachesTheDeviceAsSound) {
    // Starts at a value the test would reject, so it also fails if the tick callback never runs.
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
            // The callback overwrites the count on each tick, so what remains is the value from
            // the last tick before the world is destroyed. It outlives the setup lambda, so it
            // keeps a copied pointer to the backend and a reference to a local of the test.
            world.afterTick = [a = &audio, &voicesAfter](World&) { voicesAfter = a->voiceCount(); };
        },
        0.6);
    // Asks for more than a quarter of a second of sound. An empty Output fails too, since 0 is not
    // greater than 0.
    ASSERT_GT(out.frames(), size_t(out.rate / 4));
    EXPECT_GT(out.peak(), 0.05f);
    EXPECT_EQ(voicesAfter, 0u);  // the one-shot ran out and its voice was reclaimed
}

TEST(OpenAlAudio, WithoutAListenerTheDeviceIsSilent) {
    // No real gain is negative, so a value left unset cannot pass for a measured one.
    float gainSilent = -1, gainOn = -1, gainPaused = -1;
    const Output out = throughTheDevice([&](World& world, OpenAlAudio& audio) {
        auto& cam = object(world, "Camera");
        auto& ears = listener(world, cam);
        world.introduce({&cam});
        // One frame runs first so that the enabled listener has taken effect before its gain is
        // read.
        world.frame(1.0f / 60.0f);
        gainOn = audio.listenerGain();
        // the pause switches the listener off, and a sound begun in that same frame is not heard
        ears.setEnabled(false);
        world.audio().playClipAtPoint(world.assets().get<AudioClip>("scare_stinger"), {0, 0, 1});
        // Read with no frame in between: the gain must already be zero in the frame where the
        // listener was disabled, not one frame later.
        gainPaused = audio.listenerGain();
        world.frame(1.0f / 60.0f);
        gainSilent = audio.listenerGain();
    });
    EXPECT_FLOAT_EQ(gainOn, 1.0f);
    EXPECT_FLOAT_EQ(gainPaused, 0.0f);
    EXPECT_FLOAT_EQ(gainSilent, 0.0f);
    // Without this check an empty recording would pass as silence, because its peak is also zero.
    ASSERT_GT(out.frames(), size_t(out.rate / 4));
    EXPECT_LT(out.peak(), 1e-4f);
}

TEST(OpenAlAudio, SoundIsPlacedAndAttenuatedIn3D) {
    // Each call opens a fresh device and records one scene, so measurements do not mix. A channel
    // of -1 asks for the louder of the two sides; otherwise 0 is left and 1 is right.
    auto peakOf = [](Vector3 where, Quaternion facing, float spatialBlend, int channel) {
        const Output out = throughTheDevice([&](World& world, OpenAlAudio&) {
            auto& cam = object(world, "Camera");
            cam.transform().setRotation(facing);
            listener(world, cam);
            auto& speaker = object(world, "Speaker", where);
            auto& s = source(world, speaker, "camera_beep", true);
            s.spatialBlend = spatialBlend;
            // Far beyond the 20 units used below, so the range limit does not affect the distance
            // comparison.
            s.maxDistance = 100;
            world.introduce({&cam, &speaker});
        });
        return channel < 0 ? out.peak() : out.peak(channel);
    };
    const Quaternion ahead{}, turned = Quaternion::euler(0, 180, 0);
    // a speaker to the right is louder on the right; turned round, it is on the left
    EXPECT_GT(peakOf({3, 0, 0}, ahead, 1, 1), 2 * peakOf({3, 0, 0}, ahead, 1, 0));
    // Half a turn about the vertical axis points the listener's right towards negative x, so the
    // speaker at x = 3 must now dominate channel 0.
    EXPECT_GT(peakOf({3, 0, 0}, turned, 1, 0), 2 * peakOf({3, 0, 0}, turned, 1, 1));
    // twenty times as far is a twentieth as loud; heard flat, distance does not matter
    const float near = peakOf({0, 0, 1}, ahead, 1, -1), far = peakOf({0, 0, 20}, ahead, 1, -1);
    // The expected ratio is 0.05, and the tolerance accepts 0.03 to 0.07.
    EXPECT_NEAR(far / near, 1.0f / 20, 0.02f);
    EXPECT_NEAR(peakOf({0, 0, 20}, ahead, 0, -1) / near, 1.0f, 0.1f);
}

// The player's volumes as the device plays them: effects and ambience each scale their own sounds
// only, and the master volume is the listener's gain over both.
TEST(OpenAlAudio, TheVolumesScaleTheirOwnGroupAndTheMasterVolumeScalesBoth) {
    // Records the same beep under the given volumes and returns its peak. The gain pointer may be
    // null when the caller does not need that value.
    auto peakOf = [](const char* group, float master, float effects, float ambience, float* listenerGain) {
        const Output out = throughTheDevice([&](World& world, OpenAlAudio& audio) {
            auto& cam = object(world, "Camera");
            listener(world, cam);
            auto& speaker = object(world, "Speaker", {0, 0, 1});
            auto& s = source(world, speaker, "camera_beep", true, true);
            // Heard flat, so that position does not enter the measured level.
            s.spatialBlend = 0;
            s.group = group;
            world.audio().setVolume(AudioGroup::Master, master);
            world.audio().setVolume(AudioGroup::Effects, effects);
            world.audio().setVolume(AudioGroup::Ambience, ambience);
            world.introduce({&cam, &speaker});
            // The gain is read after a frame has run with the new volumes in place.
            world.frame(1.0f / 60.0f);
            if (listenerGain) *listenerGain = audio.listenerGain();
        });
        return out.peak();
    };
    // The reference for every case below, ambience included, since both groups play the same clip
    // from the same place. It must be clearly audible, or the ratios would divide by near silence.
    const float full = peakOf("effects", 1, 1, 1, nullptr);
    ASSERT_GT(full, 0.05f);
    struct Case {
        const char* what;
        const char* group;
        // `share` is the expected peak as a fraction of the full-volume one: the sound's own group
        // volume times the master.
        float master, effects, ambience, share;
    } cases[] = {
        {"an effect at a quarter of the effects' volume", "effects", 1, 0.25f, 1, 0.25f},
        {"an effect with the ambience silenced", "effects", 1, 1, 0, 1},
        {"an ambience at half the ambience's volume", "ambience", 1, 1, 0.5f, 0.5f},
        {"an ambience with the effects silenced", "ambience", 1, 0, 1, 1},
        {"an ambience at half the master volume", "ambience", 0.5f, 1, 1, 0.5f},
        {"an effect under both its own and the master volume", "effects", 0.5f, 0.5f, 1, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float gain = -1;
        // In the last case the effects' 0.5 times the master's 0.5 gives 0.25, accepted from 0.22
        // to 0.28. The silenced-group cases expect 1, which shows that the other group's volume
        // does not leak in.
        EXPECT_NEAR(peakOf(c.group, c.master, c.effects, c.ambience, &gain) / full, c.share, 0.03f);
        // The listener carries the master volume alone; a group volume folded into it would show
        // up here.
        EXPECT_FLOAT_EQ(gain, c.master);
    }
}

TEST(DesktopAudio, FallsBackToRecordingWithOneLogLineWhenNoDeviceOpens) {
    World world;
    auto fallback = makeDesktopAudio(world, "Gloam test: a device that is not there");
    EXPECT_TRUE(dynamic_cast<RecordingAudio*>(fallback.get()));
    ASSERT_EQ(world.memoryLog().infoLines().size(), 1u);
    EXPECT_NE(world.memoryLog().infoLines()[0].find("a device that is not there"), std::string::npos)
        << world.memoryLog().infoLines()[0];
    // A missing device counts as information, not as an error.
    EXPECT_TRUE(world.memoryLog().errorLines().empty());

    auto device = makeDesktopAudio(world);
    EXPECT_TRUE(dynamic_cast<OpenAlAudio*>(device.get()));
    // Still the single line from the fallback above: opening a real device adds none.
    EXPECT_EQ(world.memoryLog().infoLines().size(), 1u);
}

// ---- the sound of a place, heard through the device ----

// The mono mix of the output (both channels summed).
std::vector<float> monoOf(const Output& out) {
    // The vector starts at zero and the channels are summed, not averaged, so equal stereo
    // channels come out at twice their level. Thresholds applied to this mix must allow for that.
    std::vector<float> m(out.frames());
    for (size_t i = 0; i < m.size(); ++i)
        for (int c = 0; c < out.channels; ++c)
            m[i] += out.samples[i * size_t(out.channels) + size_t(c)];
    return m;
}

// Where sounds begin: a sample far above the quiet before it, at least `gap` seconds after the last.
std::vector<size_t> onsetsOf(const std::vector<float>& m, int rate, float threshold, float gap) {
    std::vector<size_t> at;
    // The gap is counted from the last accepted onset, not from the last loud sample. With a gap
    // of 0.5 s at 44100 Hz, a loud sample 22050 after an onset is ignored and one 22051 after it
    // starts a new entry. A sound that stays over the threshold longer than the gap is therefore
    // counted again.
    for (size_t i = 0; i < m.size(); ++i)
        if (std::fabs(m[i]) > threshold && (at.empty() || i - at.back() > size_t(gap * float(rate))))
            at.push_back(i);
    return at;
}

double energy(const std::vector<float>& m, size_t from, size_t to) {
    double e = 0;
    // The end is clipped to the recording, and a start at or past it gives zero.
    for (size_t i = from; i < std::min(to, m.size()); ++i)
        e += double(m[i]) * m[i];
    return e;
}

// The reverberation time of the sound after `from`, by the backward-integrated energy of the
// window: 60 dB over the slope fitted between 5 and 25 dB down.
float decayTimeOf(const std::vector<float>& m, int rate, size_t from, size_t to) {
    // `from` must not lie beyond the clipped end, as the length is an unsigned subtraction.
    to = std::min(to, m.size());
    std::vector<double> edc(to - from);
    double sum = 0;
    // Runs from the last sample back to `from`, so each entry holds the energy still to come from
    // that point on. The curve can only fall with time, which makes it far smoother to fit than
    // the raw samples.
    for (size_t i = to; i-- > from;) {
        sum += double(m[i]) * m[i];
        edc[i - from] = sum;
    }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    // Every 32nd entry is enough for a straight-line fit over so smooth a curve.
    for (size_t i = 0; i < edc.size(); i += 32) {
        const double db = 10 * std::log10(edc[i] / edc[0]);
        // The first 5 dB are left out because early reflections bend them, and anything below 25
        // dB down because the end of the window cuts the integral short there.
        if (db > -5 || db < -25) continue;
        const double t = double(i) / rate;
        sx += t, sy += db, sxx += t * t, sxy += t * db;
        ++n;
    }
    // Zero means that no decay could be measured. It is returned for fewer than four points, and
    // below for a slope that does not fall.
    if (n < 4) return 0;
    // Ordinary least squares of level against time. A slope of -40 dB per second, for instance,
    // gives 60 / 40 = 1.5 s.
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);  // dB per second
    return slope < 0 ? float(-60.0 / slope) : 0;
}

// A dry click: one sample, then silence.
AudioClipRef click() {
    // A tenth of a second at 44100 Hz.
    std::vector<float> s(4410, 0.0f);
    s[0] = 0.9f;
    return std::make_shared<AudioClip>("click", 44100, std::move(s));
}

// Builds a scene from JSON text in a world on the device.
BuildResult build(World& world, const std::string& json) {
    SceneLoader loader(world, test::assetsDir());
    auto built = loader.build("device_test", nlohmann::json::parse(json));
    // A failed build is reported here but still returned, so callers must check `ok()` before
    // looking anything up by id.
    EXPECT_TRUE(built.ok()) << (built.problems.empty() ? "" : built.problems[0]);
    if (built.ok()) world.introduce(built.roots);
    return built;
}

// A timed walk: at each mark of real time (seconds from its start) a step runs once.
struct Walk {
    struct Mark {
        double at;
        std::function<void()> step;
    };
    // Must be in ascending order of time: the runner stops at the first mark that is not due yet
    // and would hold back earlier ones placed after it.
    std::vector<Mark> marks;
    // Time zero is the moment the Walk is constructed, during setup, slightly before the frame
    // loop begins.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    size_t next = 0;
    void operator()(World&) {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Catches up on every overdue mark in order, so a slow frame delays steps but does not
        // drop them. The index moves past a mark before its step runs.
        while (next < marks.size() && marks[next].at <= t)
            marks[next++].step();
    }
};

TEST(OpenAlReverb, ARoomRingsOnAsLongAsItsPresetSaysAndOutsideEveryZoneASoundIsDry) {
    const char* rooms[] = {"bedroom", "stairwell", "tunnel", ""};
    // Stays negative if setup never runs, so it cannot match the expected count.
    int slots = -1;
    std::vector<std::string> heardIn;
    const Output out = throughTheDevice(
        [&](World& world, OpenAlAudio& audio) {
            slots = audio.reverbSlots();
            auto built = build(world, R"({"objects": [
                {"id": "cam", "name": "Camera", "position": [0, 1, 0], "components": [{"type": "AudioListener"}]},
                {"name": "Bedroom", "position": [0, 1, 0], "components": [{"type": "ReverbZone", "preset": "bedroom", "size": [4, 3, 4]}]},
                {"name": "Stairwell", "position": [20, 1, 0], "components": [{"type": "ReverbZone", "preset": "stairwell", "size": [4, 9, 4]}]},
                {"name": "Tunnel", "position": [40, 1, 0], "components": [{"type": "ReverbZone", "preset": "tunnel", "size": [30, 3, 3]}]}
            ]})");
            if (!built.ok()) return;
            Transform& ears = built.ids.at("cam")->transform();
            auto dry = click();
            // Held by a shared pointer because std::function may copy its callable: all copies
            // then advance the same Walk instead of each replaying the marks.
            auto walk = std::make_shared<Walk>();
            // in each room: wait for its reverb to blend in, click, and listen to the tail
            const double clickAt[] = {0.8, 2.4, 5.2, 9.2};
            const float x[] = {0, 20, 40, 80};
            for (int r = 0; r < 4; ++r) {
                // The move comes 0.75 s before the click: for the stairwell, the listener arrives
                // at 1.65 s and the click sounds at 2.4 s. The positions array is captured by
                // value because the step runs after setup has returned.
                walk->marks.push_back({clickAt[r] - 0.75, [&ears, x, r] { ears.setPosition({x[r], 1, 0}); }});
                walk->marks.push_back(
                    {clickAt[r], [&world, &ears, &audio, &heardIn, dry] {
                         // Records which reverb is active at the moment of the click, so a wrong
                         // zone is told apart from a wrong decay. Null means that none is active.
                         heardIn.push_back(audio.reverbNow() ? audio.reverbNow()->name : "");
                         world.audio().playClipAtPoint(dry, ears.position() + Vector3{0, 0, 1});
                     }});
            }
            world.afterTick = [walk](World& w) { (*walk)(w); };
        },
        10.0);
    ASSERT_EQ(slots, 2);  // two rooms at once, to blend between them
    EXPECT_EQ(heardIn, (std::vector<std::string>{"bedroom", "stairwell", "tunnel", ""}));
    const auto m = monoOf(out);
    // The clicks are at least 1.6 s apart, so the half-second gap keeps them separate while
    // skipping loud samples that closely follow a click.
    const auto at = onsetsOf(m, out.rate, 0.3f, 0.5f);
    ASSERT_EQ(at.size(), 4u);
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(rooms[r]);
        // The window ends a full second before the next click, hence before the listener moves on
        // at 0.75 s, so no blend into the next room enters the measurement. The last window runs
        // to the end of the recording.
        const size_t from = at[size_t(r)], to = r < 3 ? at[size_t(r) + 1] - size_t(out.rate) : m.size();
        // Eight samples cover the click itself, which resampling and filtering can spread beyond
        // the single sample it began as.
        const double direct = energy(m, from, from + 8);
        const double tail =
            energy(m, from + size_t(out.rate / 50), from + size_t(out.rate / 2));  // 20 ms to 0.5 s
        if (!*rooms[r]) {
            // As energy ratios, 1e-5 is 50 dB below the click and the 1e-4 used for rooms is 40 dB
            // below, so no tail can satisfy both conditions.
            EXPECT_LT(tail, direct * 1e-5) << "a dry click leaves no tail";
            continue;
        }
        EXPECT_GT(tail, direct * 1e-4) << "the room answers";
        const float want = findReverbPreset(rooms[r])->decayTime();
        // Starts 20 ms after the onset, otherwise the direct click would dominate the first entry
        // of the decay curve and distort the levels measured against it.
        const float got = decayTimeOf(m, out.rate, from + size_t(out.rate / 50), to);
        EXPECT_NEAR(got, want, 0.25f * want);
    }
}

// Energy below 300 Hz as a share of all of it, the root-mean-square frequency (from the first
// difference), and the time by which 90% of the energy is out.
struct StepSound {
    double low = 0, frequency = 0, t90 = 0;
};
StepSound stepSoundOf(const std::vector<float>& m, int rate, size_t from, size_t to) {
    // Coefficient of a one-pole low-pass with its corner at 300 Hz, about 0.958 at 44100 Hz.
    const double k = std::exp(-2 * 3.14159265358979 * 300 / rate);
    double y1 = 0, y2 = 0, low = 0, all = 0, diff = 0;
    // Unlike `energy`, this does not clip the end, so the caller must pass a window inside the
    // recording, and one that is not silent, as the results are divided by its energy.
    for (size_t i = from; i < to; ++i) {
        // Two one-pole stages in a row fall off twice as steeply as one, which keeps more of the
        // higher frequencies out of the low share.
        y1 = (1 - k) * m[i] + k * y1;
        y2 = (1 - k) * y1 + k * y2;
        low += y2 * y2;
        all += double(m[i]) * m[i];
        // The first sample has no predecessor inside the window, so the difference starts at the
        // second.
        if (i > from) diff += double(m[i] - m[i - 1]) * (m[i] - m[i - 1]);
    }
    double sum = 0;
    size_t i = from;
    for (; i < to && sum < 0.9 * all; ++i)
        sum += double(m[i]) * m[i];
    // For a sine of frequency f, the difference between neighbours has 2 sin(pi f / rate) times
    // the signal's RMS. Halving the ratio and taking the arcsine undoes this: a ratio of 1 becomes
    // 0.5, whose arcsine is pi / 6, so f is a sixth of the rate. The cap keeps rounding from
    // pushing the argument past 1.
    const double ratio = std::min(1.0, std::sqrt(diff / all) / 2);
    return {low / all, std::asin(ratio) * rate / 3.14159265358979, double(i - from) / rate};
}

TEST(OpenAlSurfaces, FootstepsOnWoodConcreteAndWaterSoundDifferent) {
    const char* floors[] = {"wood", "concrete", "water"};
    std::vector<std::string> played;
    const Output out = throughTheDevice(
        [&](World& world, OpenAlAudio&) {
            // Installed before the scene is built; the raycasts below need it to find the floors'
            // colliders.
            world.setPhysics(std::make_unique<BulletPhysics>(world));
            auto built = build(world, R"({"objects": [
                {"id": "cam", "name": "Camera", "position": [0, 1.6, 0], "components": [{"type": "AudioListener"}]},
                {"name": "Boards", "position": [0, -0.5, 0], "scale": [4, 1, 4], "components": [{"type": "BoxCollider"},
                    {"type": "Surface", "kind": "wood", "footsteps": ["footstep_wood_1", "footstep_wood_2", "footstep_wood_3"]}]},
                {"name": "Slab", "position": [4, -0.5, 0], "scale": [4, 1, 4], "components": [{"type": "BoxCollider"},
                    {"type": "Surface", "kind": "concrete", "footsteps": ["footstep_concrete_1", "footstep_concrete_2", "footstep_concrete_3"]}]},
                {"name": "Puddle", "position": [8, -0.5, 0], "scale": [4, 1, 4], "components": [{"type": "BoxCollider"},
                    {"type": "Surface", "kind": "water", "footsteps": ["footstep_water_1", "footstep_water_2", "footstep_water_3"]}]},
                {"id": "walker", "name": "_FPSPlayer", "position": [0, 1, 0], "components": [
                    {"type": "AudioSource", "playOnAwake": false, "spatialBlend": 0, "volume": 0.8}]}
            ]})");
            if (!built.ok()) return;
            GameObject& walker = *built.ids.at("walker");
            GameObject& cam = *built.ids.at("cam");
            auto walk = std::make_shared<Walk>();
            // two steps on each floor, 0.6 s apart, the listener walking along
            for (int k = 0; k < 6; ++k)
                walk->marks.push_back(
                    {0.3 + 0.6 * k, [&world, &walker, &cam, &played, k] {
                         // Integer division puts steps 0 and 1 at x = 0, 2 and 3 at x = 4, and 4
                         // and 5 at x = 8, the centres of the three floors.
                         const Vector3 at{4.0f * float(k / 2), 1, 0};
                         walker.transform().setPosition(at);
                         cam.transform().setPosition(at + Vector3{0, 0.6f, 0});
                         RaycastHit hit;
                         // A ray that misses, or hits something without a Surface, plays nothing
                         // and records nothing; the comparison of `played` after the run then
                         // fails.
                         if (!world.physics().raycast(at, Vector3::down(), 2, hit) || !hit.collider) return;
                         const Surface* floor = hit.collider->getComponent<Surface>();
                         if (!floor) return;
                         played.push_back(floor->kind);
                         // The clip comes from the floor that was hit, and `k % 2` takes its first
                         // clip and then its second, so the two steps on a floor differ.
                         walker.getComponent<AudioSource>()->playOneShot(floor->footsteps[size_t(k % 2)]);
                     }});
            world.afterTick = [walk](World& w) { (*walk)(w); };
        },
        4.0);
    ASSERT_EQ(played, (std::vector<std::string>{"wood", "wood", "concrete", "concrete", "water", "water"}));
    const auto m = monoOf(out);
    // The gap is shorter than the 0.6 s between steps, so each step gives one onset while its own
    // tail is skipped.
    const auto at = onsetsOf(m, out.rate, 0.02f, 0.45f);
    ASSERT_EQ(at.size(), 6u);
    StepSound sound[3];
    for (int k = 0; k < 6; ++k) {
        // Starting 16 samples early takes in the attack below the threshold. The 0.45 s window
        // ends before the next step, and for the last step, at about 3.3 s, before the 4 s run is
        // over.
        const StepSound s =
            stepSoundOf(m, out.rate, at[size_t(k)] - 16, at[size_t(k)] + size_t(out.rate * 0.45));
        // Each of the two steps adds half its value, leaving the average per floor.
        sound[k / 2].low += s.low / 2, sound[k / 2].frequency += s.frequency / 2,
            sound[k / 2].t90 += s.t90 / 2;
    }
    for (int f = 0; f < 3; ++f)
        std::printf("%-8s low %.2f  rms frequency %5.0f Hz  90%% out after %.3f s\n", floors[f], sound[f].low,
                    sound[f].frequency, sound[f].t90);
    const StepSound &wood = sound[0], &concrete = sound[1], &water = sound[2];
    // concrete is bright beside the dull boards; water has no thump under it and lingers
    EXPECT_GT(concrete.frequency, 2 * wood.frequency);
    EXPECT_LT(water.low, 0.3 * std::min(wood.low, concrete.low));
    EXPECT_GT(water.t90, 1.5 * std::max(wood.t90, concrete.t90));
}

TEST(OpenAlMix, AStingerStandsOverTheDuckedAmbienceInTheTunnelWithoutClipping) {
    const Output out = throughTheDevice(
        [&](World& world, OpenAlAudio&) {
            auto built = build(world, R"({"objects": [
                {"id": "cam", "name": "Camera", "position": [0, 1.6, 0], "components": [{"type": "AudioListener"}]},
                {"name": "Tunnel", "components": [{"type": "ReverbZone", "preset": "tunnel", "size": [40, 4, 4]}]},
                {"name": "Ambience", "components": [{"type": "AmbienceLayers", "bed": "ambience_loop", "bedVolume": 0.35,
                    "duckFor": ["scare_stinger"]}]},
                {"id": "scare", "name": "JumpScare", "active": false, "components": [
                    {"type": "AudioSource", "clip": "scare_stinger", "spatialBlend": 0, "volume": 1}]}
            ]})");
            if (!built.ok()) return;
            GameObject* scare = built.ids.at("scare");
            auto walk = std::make_shared<Walk>();
            // Activation comes after the 0.7 to 1.2 s stretch in which the ambience alone is
            // measured.
            walk->marks.push_back({1.5, [scare] { scare->setActive(true); }});
            world.afterTick = [walk](World& w) { (*walk)(w); };
        },
        4.5);
    const auto m = monoOf(out);
    // Ensures that the fixed windows below lie inside the recording.
    ASSERT_GT(m.size(), size_t(out.rate * 4));
    // the stinger's onset: the first sample well over the bed
    float bedPeak = 0;
    for (size_t i = size_t(out.rate * 0.7); i < size_t(out.rate * 1.2); ++i)
        bedPeak = std::max(bedPeak, std::fabs(m[i]));
    size_t onset = 0;
    // The search starts at 1.2 s, so a real onset is never index 0 and zero can mean "not found",
    // which also serves as the loop condition.
    for (size_t i = size_t(out.rate * 1.2); i < m.size() && !onset; ++i)
        if (std::fabs(m[i]) > 3 * bedPeak) onset = i;
    ASSERT_GT(onset, 0u);
    // Divides by the requested length although `energy` clips at the end of the recording, so both
    // bounds must lie inside it for a true average.
    auto rms = [&](size_t from, size_t to) { return std::sqrt(energy(m, from, to) / double(to - from)); };
    const double bed = rms(size_t(out.rate * 0.7), size_t(out.rate * 1.2));
    const double sting = rms(onset, onset + size_t(out.rate / 2));
    std::printf("bed %.4f, stinger %.4f (%.1f dB over it), peak %.3f\n", bed, sting,
                20 * std::log10(sting / bed), out.peak());
    EXPECT_GT(sting, 4 * bed);     // 12 dB over the bed
    // Taken from the separate channels, as the summed mono mix could exceed full scale without
    // either channel clipping.
    EXPECT_LT(out.peak(), 0.99f);  // and the mix never reaches full scale
}

TEST(OpenAlReverb, WalkingFromRoomToRoomBlendsThemWithoutAClick) {
    // a steady tone, heard flat, while the listener walks from the tunnel into a bedroom, out of
    // every zone and back into the tunnel
    std::vector<float> tone(44100);
    // The clip loops, so it has to end on a whole cycle: a partial one would put a jump at each
    // wrap, which the measurement below would take for a click.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(2 * 3.14159265358979 * 440 * double(i) / 44100));  // 440 whole cycles
    auto toneClip = std::make_shared<AudioClip>("tone", 44100, std::move(tone));
    const Output out = throughTheDevice(
        [&](World& world, OpenAlAudio&) {
            auto built = build(world, R"({"objects": [
                {"id": "cam", "name": "Camera", "components": [{"type": "AudioListener"}]},
                {"name": "Tunnel", "components": [{"type": "ReverbZone", "preset": "tunnel", "size": [8, 4, 8]}]},
                {"name": "Bedroom", "position": [20, 0, 0], "components": [{"type": "ReverbZone", "preset": "bedroom", "size": [8, 4, 8]}]},
                {"id": "radio", "name": "Radio", "components": [{"type": "AudioSource", "playOnAwake": false, "loop": true, "spatialBlend": 0}]}
            ]})");
            if (!built.ok()) return;
            auto* radio = built.ids.at("radio")->getComponent<AudioSource>();
            // The scene leaves the source silent at the start because its clip is made in memory;
            // it is attached here and then played.
            radio->clip = toneClip;
            radio->play();
            Transform& ears = built.ids.at("cam")->transform();
            auto walk = std::make_shared<Walk>();
            // The listener starts at the origin inside the tunnel. The bedroom spans x = 16 to 24,
            // so x = 20 is inside it and x = 40 is outside both zones.
            walk->marks = {{1.2,
                            [&ears] {
                                ears.setPosition({20, 0, 0});
                            }},
                           {2.2,
                            [&ears] {
                                ears.setPosition({40, 0, 0});
                            }},
                           {3.0, [&ears] {
                                ears.setPosition({0, 0, 0});
                            }}};
            world.afterTick = [walk](World& w) { (*walk)(w); };
        },
        4.0);
    // a click is a burst of energy far above the tone: look at the second difference, window by window
    const auto m = monoOf(out);
    std::vector<double> windows;
    const size_t w = size_t(out.rate) / 200;  // 5 ms
    // The first half second, where the tone starts and the reverb builds up, and the last tenth
    // are skipped. Starting this late also keeps the reads at `i - 1` and `i - 2` inside the
    // buffer.
    for (size_t from = size_t(out.rate) / 2; from + w < m.size() - size_t(out.rate) / 10; from += w) {
        double e = 0;
        for (size_t i = from; i < from + w; ++i) {
            // This scales a sine by (2 sin(pi f / rate)) squared, about 0.0039 for 440 Hz at 44100
            // Hz, while a sudden step passes at full height. A jump much smaller than the tone
            // therefore still stands out.
            const double d2 = m[i] - 2.0 * m[i - 1] + m[i - 2];
            e += d2 * d2;
        }
        windows.push_back(e);
    }
    // At 5 ms each, 400 windows are two seconds of sound; the check also guarantees that the
    // median and the maximum below exist.
    ASSERT_GT(windows.size(), 400u);
    std::vector<double> sorted = windows;
    std::sort(sorted.begin(), sorted.end());
    // The median hardly moves when a few windows hold a click, so it stands for the tone alone,
    // whereas a mean would rise with the clicks it is compared to.
    const double typical = sorted[sorted.size() / 2];
    EXPECT_LT(sorted.back(), 3 * typical) << "the loudest window against the typical one";
}

}  // namespace
}  // namespace gloam
