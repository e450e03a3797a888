// The sound of a place, as scene data: reverb zones that make rooms sound like rooms, and the
// layered ambience of a level.
//
//   {"type": "ReverbZone", "preset": "stairwell", "priority": 1, "size": [3, 9, 4]}
//     While the listener stands inside the zone's box (`size` around `center`, in the object's own
//     space: its position, rotation and scale place the box), every sound is heard with the
//     preset's reverb (engine/audio/reverb.h names them). Zones may overlap: the highest priority
//     wins, then the smaller box (a room inside a level-wide zone). Outside every zone sounds are
//     dry. Crossing into another zone blends the rooms over kReverbBlendSeconds.
//
//   {"type": "AmbienceLayers", "bed": "ambience_loop", "bedVolume": 0.35,
//    "layers": [{"clips": ["creak_1", "creak_2"], "minInterval": 9, "maxInterval": 25,
//                "volume": 0.3, "minDistance": 4, "maxDistance": 10}],
//    "duckFor": ["scare_stinger"], "duckVolume": 0.3}
//     The bed loops, heard flat. Each layer sounds one of its clips (never the same twice running,
//     while it has more) at random intervals of game time, somewhere around the listener: at a
//     random bearing, minDistance to maxDistance away, minHeight to maxHeight above the ears, as
//     loud as `volume` there. While a clip of `duckFor` sounds anywhere (the scares' stingers), the
//     whole ambience sinks to duckVolume of its level (over duckAttack seconds) and comes back
//     after (over duckRelease), so the scare is heard over it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/random.h"
#include "platform/audio.h"

namespace gloam {

class AudioBackend;
struct AudioHost {
    AudioBackend* backend = nullptr;  // null once the backend is gone
};

inline constexpr float kReverbBlendSeconds = 0.6f;

class ReverbZone final : public Behaviour {
    GLOAM_COMPONENT(ReverbZone)
    std::string preset = "default";
    int priority = 0;
    Vector3 center{};
    Vector3 size{1, 1, 1};

    explicit ReverbZone(std::weak_ptr<AudioHost> host = {}) : host_(std::move(host)) {}
    // Whether a world point lies inside the box.
    bool contains(Vector3 world) const;
    // The box's volume in the world, to prefer the smaller of two zones.
    float worldVolume() const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(Fields<ReverbZone>& f) {
        f.field("preset", &ReverbZone::preset);
        f.field("priority", &ReverbZone::priority);
        f.field("center", &ReverbZone::center);
        f.field("size", &ReverbZone::size);
    }

  private:
    std::weak_ptr<AudioHost> host_;
};

struct AmbienceLayer {
    std::vector<AudioClipRef> clips;
    float minInterval = 8, maxInterval = 20;  // seconds of game time between two
    float volume = 0.4f;
    float minDistance = 3, maxDistance = 10;
    float minHeight = -1, maxHeight = 2;
    float minPitch = 0.94f, maxPitch = 1.06f;

    static void reflect(Fields<AmbienceLayer>& f) {
        f.field("clips", &AmbienceLayer::clips);
        f.field("minInterval", &AmbienceLayer::minInterval);
        f.field("maxInterval", &AmbienceLayer::maxInterval);
        f.field("volume", &AmbienceLayer::volume);
        f.field("minDistance", &AmbienceLayer::minDistance);
        f.field("maxDistance", &AmbienceLayer::maxDistance);
        f.field("minHeight", &AmbienceLayer::minHeight);
        f.field("maxHeight", &AmbienceLayer::maxHeight);
        f.field("minPitch", &AmbienceLayer::minPitch);
        f.field("maxPitch", &AmbienceLayer::maxPitch);
    }
};

class AmbienceLayers final : public Behaviour {
    GLOAM_COMPONENT(AmbienceLayers)
    AudioClipRef bed;
    float bedVolume = 0.35f;
    std::vector<AmbienceLayer> layers;
    std::vector<AudioClipRef> duckFor;
    float duckVolume = 0.3f;
    float duckAttack = 0.05f, duckRelease = 1.5f;
    int seed = 0;  // another seed, another run of random events

    explicit AmbienceLayers(std::weak_ptr<AudioHost> host = {}) : host_(std::move(host)) {}

    void onEnable() override;
    void onDisable() override;

    // Run-time state, kept by the backend: when each layer sounds next (game time), the clip it
    // sounded last, and the ambience's level now (1 unducked).
    std::vector<float> nextAt;
    std::vector<int> lastClip;
    float level = 1;
    SoundRandom random;

    static void reflect(Fields<AmbienceLayers>& f) {
        f.field("bed", &AmbienceLayers::bed).optional();
        f.field("bedVolume", &AmbienceLayers::bedVolume);
        f.field("layers", &AmbienceLayers::layers);
        f.field("duckFor", &AmbienceLayers::duckFor);
        f.field("duckVolume", &AmbienceLayers::duckVolume);
        f.field("duckAttack", &AmbienceLayers::duckAttack);
        f.field("duckRelease", &AmbienceLayers::duckRelease);
        f.field("seed", &AmbienceLayers::seed);
    }

  private:
    std::weak_ptr<AudioHost> host_;
};

}  // namespace gloam
