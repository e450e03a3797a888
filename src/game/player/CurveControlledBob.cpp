/*
 * Turns movement into a camera offset by reading one curve at two cycle positions, one for x and
 * one for y. Setup has to run first: it stores the rest position, the interval and the curve's
 * length, and until then the interval of 0 keeps the cycle still. Each DoHeadBob call samples the
 * curve, then advances both positions for the next call.
 */
#include "game/player/CurveControlledBob.h"

namespace gloam {

AnimationCurve CurveControlledBob::defaultCurve() {
    AnimationCurve c =
        AnimationCurve::fromPoints({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}, {1.5f, -1.0f}, {2.0f, 0.0f}});
    c.smoothTangents();
    return c;
}

void CurveControlledBob::Setup(const Transform& camera, float bobBaseInterval) {
    m_BobBaseInterval = bobBaseInterval;
    m_OriginalCameraPosition = camera.localPosition();
    // The last key's time is the cycle length, 2 for the default curve; an empty curve gives 0,
    // which turns wrapping off below.
    m_Time = Bobcurve.keys.empty() ? 0.0f : Bobcurve.keys.back().time;
}

Vector3 CurveControlledBob::DoHeadBob(float speed, float deltaTime) {
    float xPos = m_OriginalCameraPosition.x + Bobcurve.evaluate(m_CyclePositionX) * HorizontalBobRange;
    float yPos = m_OriginalCameraPosition.y + Bobcurve.evaluate(m_CyclePositionY) * VerticalBobRange;

    // A cycle of no length (a step interval of 0 in the scene) would run off to infinity: it stands.
    float advance = m_BobBaseInterval > 0.0f ? speed * deltaTime / m_BobBaseInterval : 0.0f;
    m_CyclePositionX += advance;
    m_CyclePositionY += advance * VerticaltoHorizontalRatio;

    if (m_Time > 0.0f) {
        // Subtracting the length rather than resetting to 0 keeps the overshoot: 2.03 becomes
        // 0.03, so the bob runs on without a jerk.
        if (m_CyclePositionX > m_Time) m_CyclePositionX = m_CyclePositionX - m_Time;
        if (m_CyclePositionY > m_Time) m_CyclePositionY = m_CyclePositionY - m_Time;
    }
    return {xPos, yPos, 0.0f};
}

void CurveControlledBob::reflect(Fields<CurveControlledBob>& f) {
    f.field("HorizontalBobRange", &CurveControlledBob::HorizontalBobRange);
    f.field("VerticalBobRange", &CurveControlledBob::VerticalBobRange);
    f.field("Bobcurve", &CurveControlledBob::Bobcurve);
    f.field("VerticaltoHorizontalRatio", &CurveControlledBob::VerticaltoHorizontalRatio);
    f.field("m_CyclePositionX", &CurveControlledBob::m_CyclePositionX).runtime();
    f.field("m_CyclePositionY", &CurveControlledBob::m_CyclePositionY).runtime();
    f.field("m_BobBaseInterval", &CurveControlledBob::m_BobBaseInterval).runtime();
    f.field("m_OriginalCameraPosition", &CurveControlledBob::m_OriginalCameraPosition).runtime();
    f.field("m_Time", &CurveControlledBob::m_Time).runtime();
}

}  // namespace gloam
