// The walking head bob: the camera follows a curve sideways and up and down as the player moves.
#pragma once

#include "platform/animation.h"
#include "platform/math.h"
#include "platform/object.h"

namespace gloam {

class CurveControlledBob {
  public:
    float HorizontalBobRange = 0.33f;
    float VerticalBobRange = 0.33f;
    // One bob cycle: up, down through the rest height and back, over two time units.
    AnimationCurve Bobcurve = defaultCurve();
    float VerticaltoHorizontalRatio = 1.0f;

    float m_CyclePositionX = 0.0f;
    float m_CyclePositionY = 0.0f;
    float m_BobBaseInterval = 0.0f;
    Vector3 m_OriginalCameraPosition;
    float m_Time = 0.0f;

    // Takes the camera's rest position and the cycle length.
    void Setup(const Transform& camera, float bobBaseInterval);
    // The camera's local position for this step; advances the cycle by speed x deltaTime.
    Vector3 DoHeadBob(float speed, float deltaTime);

    // Keys (0, 0), (0.5, 1), (1, 0), (1.5, -1), (2, 0) with the engine's default tangents.
    static AnimationCurve defaultCurve();
    static void reflect(Fields<CurveControlledBob>& f);
};

}  // namespace gloam
