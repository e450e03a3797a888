// The look component of the first-person controller: turns the player about the vertical axis and
// tilts the camera about its sideways axis from the look input the touch controls write each frame.
#pragma once

#include "platform/input.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/system.h"

namespace gloam {

class MouseLook {
  public:
    float XSensitivity = 2.0f;  // degrees of yaw per pixel of horizontal look input
    float YSensitivity = 2.0f;  // degrees of pitch per pixel of vertical look input
    bool clampVerticalRotation = true;
    float MinimumX = -90.0f;
    float MaximumX = 90.0f;
    bool smooth = false;
    float smoothTime = 5.0f;
    bool lockCursor = true;
    bool invertY = false;  // a drag upwards looks down (the player's option)

    Quaternion m_CharacterTargetRot;
    Quaternion m_CameraTargetRot;
    bool m_cursorIsLocked = true;
    Vector2 LookAxis;  // pixels dragged this frame (x: yaw, y: pitch)

    // The targets start from the current local rotations.
    void Init(const Transform& character, const Transform& camera);
    // Turns the character and the camera by this frame's look input.
    void LookRotation(Transform& character, Transform& camera, float deltaTime, const Input& input,
                      SystemServices& system);
    void UpdateCursorLock(const Input& input, SystemServices& system);
    // Limits a pitch rotation to [MinimumX, MaximumX] degrees.
    Quaternion ClampRotationAroundXAxis(Quaternion q) const;

    static void reflect(Fields<MouseLook>& f);

  private:
    void InternalLockUpdate(const Input& input, SystemServices& system);
};

}  // namespace gloam
