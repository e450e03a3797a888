/*
 * Gathers look input into two target rotations, yaw for the character and pitch for the camera,
 * and carries them over to the transforms. Init() has to run first, so that the targets start from
 * the present pose. LookRotation() then adds the frame's turn, limits the pitch, applies both
 * targets directly or by slerp, and updates the cursor lock last.
 */
#include "game/player/MouseLook.h"

#include <cmath>

namespace gloam {

void MouseLook::Init(const Transform& character, const Transform& camera) {
    m_CharacterTargetRot = character.localRotation();
    m_CameraTargetRot = camera.localRotation();
}

void MouseLook::LookRotation(Transform& character, Transform& camera, float deltaTime, const Input& input,
                             SystemServices& system) {
    // The input is already a distance per frame, so deltaTime plays no part: 10 pixels at
    // sensitivity 2 turn 20 degrees.
    float yRot = LookAxis.x * XSensitivity;
    float xRot = LookAxis.y * YSensitivity * (invertY ? -1.0f : 1.0f);

    m_CharacterTargetRot = m_CharacterTargetRot * Quaternion::euler(0.0f, yRot, 0.0f);
    // a drag upwards looks up: a negative turn about the sideways axis
    m_CameraTargetRot = m_CameraTargetRot * Quaternion::euler(-xRot, 0.0f, 0.0f);

    // Limiting the stored target keeps drag past the limit from piling up, so dragging back takes
    // effect at once.
    if (clampVerticalRotation) m_CameraTargetRot = ClampRotationAroundXAxis(m_CameraTargetRot);

    // The slerp factor is a share of the remaining turn: 5 * 0.02 s covers a tenth of it, so a
    // larger smoothTime catches up faster.
    if (smooth) {
        character.setLocalRotation(Quaternion::slerp(
            character.localRotation(), m_CharacterTargetRot.normalized(), smoothTime * deltaTime));
        camera.setLocalRotation(Quaternion::slerp(camera.localRotation(), m_CameraTargetRot.normalized(),
                                                  smoothTime * deltaTime));
    } else {
        // The clamped target keeps w at 1; the transforms take the same rotation at unit length.
        character.setLocalRotation(m_CharacterTargetRot.normalized());
        camera.setLocalRotation(m_CameraTargetRot.normalized());
    }

    UpdateCursorLock(input, system);
}

void MouseLook::UpdateCursorLock(const Input& input, SystemServices& system) {
    if (lockCursor) InternalLockUpdate(input, system);
}

void MouseLook::InternalLockUpdate(const Input& input, SystemServices& system) {
    // Escape wins when both are released in one frame; with neither, the last state is sent again.
    if (input.keyUp(KeyCode::Escape))
        m_cursorIsLocked = false;
    else if (input.mouseButtonUp(0))
        m_cursorIsLocked = true;
    system.setCursorLocked(m_cursorIsLocked);
}

Quaternion MouseLook::ClampRotationAroundXAxis(Quaternion q) const {
    if (q.w == 0.0f) return q;  // exactly half a turn: no pitch to read
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;

    // For a pure pitch, x / w is the tangent of half the angle: an x of 1 reads as 90 degrees, and
    // a limit of 60 would put back tan(30), about 0.577.
    float angleX = 2.0f * mathf::kRad2Deg * std::atan(q.x);
    angleX = mathf::clamp(angleX, MinimumX, MaximumX);
    q.x = std::tan(0.5f * mathf::kDeg2Rad * angleX);
    return q;
}

void MouseLook::reflect(Fields<MouseLook>& f) {
    f.field("XSensitivity", &MouseLook::XSensitivity);
    f.field("YSensitivity", &MouseLook::YSensitivity);
    f.field("clampVerticalRotation", &MouseLook::clampVerticalRotation);
    f.field("MinimumX", &MouseLook::MinimumX);
    f.field("MaximumX", &MouseLook::MaximumX);
    f.field("smooth", &MouseLook::smooth);
    f.field("smoothTime", &MouseLook::smoothTime);
    f.field("lockCursor", &MouseLook::lockCursor);
    f.field("invertY", &MouseLook::invertY).runtime();
    f.field("m_CharacterTargetRot", &MouseLook::m_CharacterTargetRot).runtime();
    f.field("m_CameraTargetRot", &MouseLook::m_CameraTargetRot).runtime();
    f.field("m_cursorIsLocked", &MouseLook::m_cursorIsLocked).runtime();
    f.field("LookAxis", &MouseLook::LookAxis).runtime();
}

}  // namespace gloam
