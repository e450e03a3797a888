// Curves, animation clips and the components that play them.
#include <algorithm>
#include <cmath>

#include "platform/gloam.h"

namespace gloam {

// Keys must be in ascending time order, because both the end checks and the binary search rely on
// it. No keys gives 0, and a single key gives a constant curve.
float AnimationCurve::evaluate(float t) const {
    if (keys.empty()) return 0;
    if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key strictly later than t. The returns above leave only times between the
    // first and last key, so this is neither begin() nor end() and the key before it exists.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    float s = (t - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Hermite weights: at s = 0 only k0's value counts, at s = 1 only k1's. Tangents are value per
    // unit of time, so they are scaled by dt to fit the 0 to 1 span. With flat keys (0, 0) and (2,
    // 10), t = 0.5 gives s = 0.25 and h01 = 0.15625, so 1.5625 where a straight line would give
    // 2.5.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

void AnimationCurve::smoothTangents() {
    for (size_t i = 0; i < keys.size(); ++i) {
        float slope = 0;
        // The first and last keys have only one neighbour and stay flat. For keys (0, 0), (1, 4),
        // (3, 6) the middle one gets (6 - 0) / (3 - 0) = 2.
        if (i > 0 && i + 1 < keys.size()) {
            float dt = keys[i + 1].time - keys[i - 1].time;
            slope = dt > 0 ? (keys[i + 1].value - keys[i - 1].value) / dt : 0;
        }
        keys[i].inTangent = keys[i].outTangent = slope;
    }
}

// Points are kept in the order given, so pass them by ascending time. With zero tangents the curve
// eases in and out of each point until smoothTangents() is called.
AnimationCurve AnimationCurve::fromPoints(std::vector<std::pair<float, float>> points) {
    AnimationCurve c;
    for (auto& [t, v] : points)
        c.keys.push_back({t, v, 0, 0});
    return c;
}

// The latest final key over the tracks. It reads just the last key of each, so keys must be in
// time order; a clip without keys has length 0.
float AnimationClipData::length() const {
    float len = 0;
    for (auto& tr : tracks)
        if (!tr.keys.empty()) len = std::max(len, tr.keys.back().time);
    return len;
}

namespace {
// Value of a track at time t: linear between keys, stepped for "active".
std::vector<float> sampleTrack(const AnimationTrack& tr, float t, bool stepped) {
    const auto& k = tr.keys;
    if (k.empty()) return {};
    if (t <= k.front().time) return k.front().value;
    if (t >= k.back().time) return k.back().value;
    // The returns above guarantee a key at or after t, so the scan ends with a.time < t <= b.time.
    size_t i = 1;
    while (i < k.size() && k[i].time < t)
        ++i;
    const auto& a = k[i - 1];
    const auto& b = k[i];
    if (stepped) return t >= b.time ? b.value : a.value;
    float dt = b.time - a.time;
    float s = dt > 0 ? (t - a.time) / dt : 1;
    // Keys of different widths are cut to the narrower one; applyAnimationClip checks the size
    // before it reads several values.
    std::vector<float> out(std::min(a.value.size(), b.value.size()));
    for (size_t j = 0; j < out.size(); ++j)
        out[j] = a.value[j] + (b.value[j] - a.value[j]) * s;
    return out;
}
}  // namespace

// Tracks are written in list order, so a later one wins: an "alpha" track after a "color" track on
// the same object replaces its alpha.
void applyAnimationClip(const AnimationClipData& clip, GameObject& root, float t) {
    for (const auto& tr : clip.tracks) {
        Transform* target = tr.path.empty() ? &root.transform() : root.transform().find(tr.path);
        // A path that finds nothing skips just its own track, and the rest of the clip still
        // plays.
        if (!target) continue;
        GameObject& go = target->gameObject();
        bool stepped = tr.property == "active";
        std::vector<float> v = sampleTrack(tr, t, stepped);
        // Past this point v[0] exists, which the single-value properties below depend on.
        if (v.empty()) continue;
        if (tr.property == "position" && v.size() >= 3) {
            if (target->isRect())
                target->rect().anchoredPosition = {v[0], v[1]};
            else
                target->setLocalPosition({v[0], v[1], v[2]});
        } else if (tr.property == "rotation" && v.size() >= 3) {
            target->setLocalRotation(Quaternion::euler(v[0], v[1], v[2]));
        } else if (tr.property == "scale" && v.size() >= 3) {
            target->setLocalScale({v[0], v[1], v[2]});
        } else if (tr.property == "intensity") {
            if (auto* l = go.getComponent<Light>()) l->intensity = v[0];
        } else if (tr.property == "color" && v.size() >= 4) {
            if (auto* g = go.getComponent<Graphic>()) g->color = {v[0], v[1], v[2], v[3]};
        } else if (tr.property == "alpha") {
            if (auto* g = go.getComponent<Graphic>()) g->color.a = v[0];
        } else if (tr.property == "active") {
            go.setActive(v[0] >= 0.5f);
        }
    }
}

bool Animation::play() {
    return play(clip);
}

// The first clip with this name wins and restarts from 0 even if it is already playing. Its
// opening pose is written at once, without waiting for the next tick. An unknown name is logged
// and leaves whatever was playing untouched.
bool Animation::play(const std::string& name) {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) {
            playing_ = int(i);
            time_ = 0;
            applyAnimationClip(clips[i], gameObject(), 0);
            return true;
        }
    services().log().error("Animation: no clip named \"" + name + "\" on \"" + gameObject().name() + "\"");
    return false;
}

// The object keeps the last pose written; nothing is rewound.
void Animation::stop() {
    playing_ = -1;
}

const std::string& Animation::playingClip() const {
    static const std::string none;
    return playing_ >= 0 && playing_ < int(clips.size()) ? clips[size_t(playing_)].name : none;
}

void Animation::onEnable() {
    // A clip still marked as playing is left to carry on from its current time instead of being
    // restarted.
    if (playAutomatically && !isPlaying() && !clip.empty()) play();
}

void Animation::tick(float dt) {
    if (playing_ < 0 || playing_ >= int(clips.size())) return;
    const AnimationClipData& c = clips[size_t(playing_)];
    time_ += dt;
    float len = c.length();
    // A looping clip of zero length cannot be wrapped, so it takes the branch below: its pose is
    // written once and it ends.
    if (c.loop && len > 0) {
        time_ = std::fmod(time_, len);
    } else if (time_ >= len) {
        // Writes the exact end pose, since a step rarely lands on it: with length 1, going from
        // 0.95 by 0.1 reaches 1.05 but samples at 1. A looping clip would continue at 0.05.
        applyAnimationClip(c, gameObject(), len);
        playing_ = -1;
        return;
    }
    applyAnimationClip(c, gameObject(), time_);
}

// Wraps whatever the clip's own loop flag says.
void Animator::tick(float dt) {
    float len = clip.length();
    time_ += dt * speed;
    if (len > 0) time_ = std::fmod(time_, len);
    applyAnimationClip(clip, gameObject(), time_);
}

}  // namespace gloam
