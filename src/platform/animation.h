// Animation: keyframed clips (scene or prefab data) played by an Animation component, an Animator
// that runs its looping clip only while enabled, and curves for scripts.
#pragma once

#include <string>
#include <vector>

#include "platform/object.h"

namespace gloam {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    static void reflect(Fields<Keyframe>& f) {
        f.field("time", &Keyframe::time);
        f.field("value", &Keyframe::value);
        f.field("inTangent", &Keyframe::inTangent);
        f.field("outTangent", &Keyframe::outTangent);
    }
};

// A curve through keys with Hermite tangents. Outside the keys it holds the end values.
struct AnimationCurve {
    std::vector<Keyframe> keys;
    float evaluate(float t) const;
    // Gives every key the engine's default tangents (the slope between its neighbours).
    void smoothTangents();
    static AnimationCurve fromPoints(std::vector<std::pair<float, float>> points);
    static void reflect(Fields<AnimationCurve>& f) { f.field("keys", &AnimationCurve::keys); }
};

// One animated property of the object or of a descendant named by `path` ("" is the object).
// Properties: "position", "rotation" (Euler degrees), "scale" (3 values each, local), "intensity"
// (a light's), "color" (an image's or text's, 4 values), "alpha" (1 value), "active" (1 value: on
// when >= 0.5, stepped).
struct AnimationTrack {
    std::string path;
    std::string property;
    struct Key {
        float time = 0;
        std::vector<float> value;
        static void reflect(Fields<Key>& f) {
            f.field("time", &Key::time);
            f.field("value", &Key::value);
        }
    };
    std::vector<Key> keys;
    static void reflect(Fields<AnimationTrack>& f) {
        f.field("path", &AnimationTrack::path);
        f.field("property", &AnimationTrack::property);
        f.field("keys", &AnimationTrack::keys);
    }
};

struct AnimationClipData {
    std::string name;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    float length() const;
    static void reflect(Fields<AnimationClipData>& f) {
        f.field("name", &AnimationClipData::name);
        f.field("loop", &AnimationClipData::loop);
        f.field("tracks", &AnimationClipData::tracks);
    }
};

class Animation : public Behaviour {
    GLOAM_COMPONENT(Animation)
    std::vector<AnimationClipData> clips;
    std::string clip;  // the default clip's name
    bool playAutomatically = false;

    bool play();  // the default clip
    bool play(const std::string& name);
    void stop();
    bool isPlaying() const { return playing_ >= 0; }
    const std::string& playingClip() const;
    // Engine: advances the playing clip by dt and writes its values.
    void tick(float dt);
    void onEnable() override;
    static void reflect(Fields<Animation>& f) {
        f.field("clips", &Animation::clips);
        f.field("clip", &Animation::clip);
        f.field("playAutomatically", &Animation::playAutomatically);
    }

  private:
    int playing_ = -1;
    float time_ = 0;
};

// Runs `clip` in a loop while enabled.
class Animator : public Behaviour {
    GLOAM_COMPONENT(Animator)
    AnimationClipData clip;
    float speed = 1.0f;
    void tick(float dt);
    float time() const { return time_; }
    static void reflect(Fields<Animator>& f) {
        f.field("clip", &Animator::clip);
        f.field("speed", &Animator::speed);
    }

  private:
    float time_ = 0;
};

// Writes a clip's values at time t onto `root` and its descendants.
void applyAnimationClip(const AnimationClipData& clip, GameObject& root, float t);

}  // namespace gloam
