/*
 * Splits the player's movement between two clocks. update turns the view and compares the ground
 * state with the previous frame to detect landings and falls; fixedUpdate turns RunAxis and
 * JumpAxis into m_MoveDir, moves the capsule, then feeds the resulting velocity to the footstep
 * cycle and the camera bob. m_MoveDir is a velocity that both share: x and z are set anew in each
 * physics step, while y carries over in the air. start has to find the CharacterController first,
 * as neither moves nor lands the player without it.
 */
#include "game/player/FirstPersonController.h"

#include <utility>

namespace gloam {

void FirstPersonController::start() {
    m_CharacterController = Ref<CharacterController>(getComponent<CharacterController>());
    m_Camera = Ref<Camera>(mainCamera());
    if (!m_CharacterController)
        log().error("FirstPersonController: " + name() + ": the object has no CharacterController");
    if (!m_Camera) log().error("FirstPersonController: " + name() + ": the scene has no main camera");
    if (m_Camera) m_OriginalCameraPosition = m_Camera->transform().localPosition();
    // The step interval doubles as the bob's base interval, so changing it alters footsteps and
    // head bob together.
    if (m_Camera) m_HeadBob.Setup(m_Camera->transform(), m_StepInterval);
    m_StepCycle = 0.0f;
    m_NextStep = 0.0f;
    m_Jumping = false;
    m_AudioSource = Ref<AudioSource>(getComponent<AudioSource>());
    if (!m_AudioSource) log().error("FirstPersonController: " + name() + ": the object has no AudioSource");
    if (m_FootstepSounds.size() < 2)
        log().error("FirstPersonController: " + name() + ": m_FootstepSounds holds " +
                    std::to_string(m_FootstepSounds.size()) + " clips; footsteps draw from at least two");
    if (m_Camera) m_MouseLook.Init(transform(), m_Camera->transform());
}

void FirstPersonController::update() {
    RotateView();
    if (!m_Jump) m_Jump = input().buttonDown("Jump");

    CharacterController* cc = m_CharacterController.get();
    if (!cc) return;
    // m_PreviouslyGrounded starts out false, so the first grounded frame counts as a landing too.
    if (!m_PreviouslyGrounded && cc->isGrounded()) {
        startSequence(m_JumpBob.DoBobCycle(time()), "DoBobCycle");
        PlayLandingSound();
        m_MoveDir.y = 0.0f;
        m_Jumping = false;
    }
    // Leaving the ground without a jump: y still holds the stick-to-ground value of -10, and
    // clearing it lets the fall start from rest. The m_Jumping test keeps a jump's upward speed
    // out of this.
    if (!cc->isGrounded() && !m_Jumping && m_PreviouslyGrounded) m_MoveDir.y = 0.0f;
    // Stored last, because both tests above need the previous frame's value.
    m_PreviouslyGrounded = cc->isGrounded();
}

void FirstPersonController::fixedUpdate() {
    CharacterController* cc = m_CharacterController.get();
    if (!cc) return;
    float speed = 0.0f;
    GetInput(speed);

    // always move along the camera's forward as it is the direction that is being aimed at
    Vector3 desiredMove = transform().forward() * m_Input.y + transform().right() * m_Input.x;

    // the normal of the surface being stood on, to move along it
    RaycastHit hitInfo;
    Vector3 groundNormal{};
    if (physics().sphereCast(transform().position(), cc->radius, Vector3::down(), cc->height / 2.0f, hitInfo,
                             cc, false))
        groundNormal = hitInfo.normal;
    // Only the direction is kept, so the pace comes from speed alone: a stick at (0, 0.3) moves as
    // fast as one at (0, 1).
    desiredMove = Vector3::projectOnPlane(desiredMove, groundNormal).normalized();

    m_MoveDir.x = desiredMove.x * speed;
    m_MoveDir.z = desiredMove.z * speed;

    const float dt = time().fixedDeltaTime();
    if (cc->isGrounded()) {
        // Reset in each grounded step, so gravity does not build up while standing; a jump
        // replaces -10 with +6 for this step.
        m_MoveDir.y = -m_StickToGroundForce;
        if (JumpAxis) {
            m_MoveDir.y = m_JumpSpeed;
            PlayJumpSound();
            m_Jump = false;
            m_Jumping = true;
        }
    } else {
        m_MoveDir += physics().gravity() * m_GravityMultiplier * dt;
    }
    m_CollisionFlags = cc->move(m_MoveDir * dt);

    ProgressStepCycle(speed);
    UpdateCameraPosition(speed);
    m_MouseLook.UpdateCursorLock(input(), system());
}

void FirstPersonController::GetInput(float& speed) {
    // Agachar writes m_RunSpeed, 5 standing and 2.5 crouched, so a posture change takes effect in
    // the next physics step.
    speed = m_IsWalking ? m_WalkSpeed : m_RunSpeed;
    m_Input = RunAxis;
    if (m_Input.sqrMagnitude() > 1.0f) m_Input.normalize();
}

void FirstPersonController::RotateView() {
    if (!m_Camera) return;
    m_MouseLook.LookRotation(transform(), m_Camera->transform(), time().deltaTime(), input(), system());
}

void FirstPersonController::ProgressStepCycle(float speed) {
    CharacterController& cc = *m_CharacterController;
    if (cc.velocity().sqrMagnitude() > 0.0f && (m_Input.x != 0.0f || m_Input.y != 0.0f)) {
        // Running at 5 adds 5 + 5 x 0.7 = 8.5 a second, so an interval of 5 gives a footstep about
        // every 0.59 seconds.
        m_StepCycle += (cc.velocity().magnitude() + speed * (m_IsWalking ? 1.0f : m_RunstepLenghten)) *
                       time().fixedDeltaTime();
    }
    if (!(m_StepCycle > m_NextStep)) return;
    // Counted from the current cycle, so any overshoot is dropped, and a step that falls due in
    // the air is used up silently.
    m_NextStep = m_StepCycle + m_StepInterval;
    PlayFootStepAudio();
}

void FirstPersonController::PlayFootStepAudio() {
    if (!m_CharacterController->isGrounded()) return;
    AudioSource* source = m_AudioSource.get();
    std::vector<AudioClipRef>& clips = FootstepsUnderfoot();
    if (!source || clips.empty()) return;
    if (clips.size() == 1) {
        // nothing to draw from: the one clip plays every time
        if (clips[0]) source->playOneShot(clips[0]);
        return;
    }
    // pick a clip from 1 .. n-1 and play it; then move it to slot 0 so that it is not drawn next time
    int n = system().randomRange(1, int(clips.size()));
    if (clips[size_t(n)]) source->playOneShot(clips[size_t(n)]);
    // clips refers to the stored list, so the new order lasts until the next call. With two clips
    // A and B, B plays first, then A, in strict turn.
    std::swap(clips[size_t(n)], clips[0]);
}

// The result is a reference into the floor's list or the player's own, so that the swap in
// PlayFootStepAudio sticks. A floor with fewer than two clips falls back to m_FootstepSounds.
std::vector<AudioClipRef>& FirstPersonController::FootstepsUnderfoot() {
    // the floor's own set where it has one (wood, concrete, water), else the player's
    CharacterController& cc = *m_CharacterController;
    RaycastHit hit;
    if (physics().sphereCast(transform().position(), cc.radius, Vector3::down(), cc.height / 2.0f, hit, &cc,
                             false) &&
        hit.collider)
        if (Surface* floor = hit.collider->getComponent<Surface>(); floor && floor->footsteps.size() >= 2)
            return floor->footsteps;
    return m_FootstepSounds;
}

void FirstPersonController::PlayJumpSound() {
    AudioSource* source = m_AudioSource.get();
    if (!source) return;
    source->clip = m_JumpSound;
    if (source->clip) source->play();
}

void FirstPersonController::PlayLandingSound() {
    if (AudioSource* source = m_AudioSource.get()) {
        source->clip = m_LandSound;
        if (source->clip) source->play();
    }
    // The next footstep comes 0.5 units after landing, about 0.06 seconds at 8.5 a second, instead
    // of whatever was left of the interval.
    m_NextStep = m_StepCycle + 0.5f;
}

void FirstPersonController::UpdateCameraPosition(float speed) {
    if (!m_UseHeadBob || !m_Camera) return;
    CharacterController& cc = *m_CharacterController;
    Transform& cam = m_Camera->transform();
    Vector3 newCameraPosition;
    if (cc.velocity().magnitude() > 0.0f && cc.isGrounded()) {
        // DoHeadBob starts from the rest position on each call, so the jump offset subtracted
        // below does not pile up.
        cam.setLocalPosition(
            m_HeadBob.DoHeadBob(cc.velocity().magnitude() + speed * (m_IsWalking ? 1.0f : m_RunstepLenghten),
                                time().deltaTime()));
        newCameraPosition = cam.localPosition();
        newCameraPosition.y = cam.localPosition().y - m_JumpBob.Offset();
    } else {
        newCameraPosition = cam.localPosition();
        // Standing or airborne, only y goes back to rest; x stays where the bob left it.
        newCameraPosition.y = m_OriginalCameraPosition.y - m_JumpBob.Offset();
    }
    cam.setLocalPosition(newCameraPosition);
}

void FirstPersonController::onControllerColliderHit(const ControllerColliderHit& hit) {
    // touching only the ground pushes nothing
    if (m_CollisionFlags == CollisionBelow) return;
    Rigidbody* body = hit.rigidbody();
    if (!body || body->isKinematic) return;
    CharacterController* cc = m_CharacterController.get();
    if (!cc) return;
    // At 5 units a second the impulse is 0.5; its effect depends on the body's mass, so light
    // objects are thrown further.
    body->addForceAtPosition(cc->velocity() * 0.1f, hit.point, ForceMode::Impulse);
}

void FirstPersonController::reflect(Fields<FirstPersonController>& f) {
    f.field("m_IsWalking", &FirstPersonController::m_IsWalking);
    f.field("m_WalkSpeed", &FirstPersonController::m_WalkSpeed);
    f.field("m_RunSpeed", &FirstPersonController::m_RunSpeed);
    f.field("m_RunstepLenghten", &FirstPersonController::m_RunstepLenghten);
    f.field("m_JumpSpeed", &FirstPersonController::m_JumpSpeed);
    f.field("m_StickToGroundForce", &FirstPersonController::m_StickToGroundForce);
    f.field("m_GravityMultiplier", &FirstPersonController::m_GravityMultiplier);
    f.field("m_MouseLook", &FirstPersonController::m_MouseLook);
    f.field("m_UseHeadBob", &FirstPersonController::m_UseHeadBob);
    f.field("m_HeadBob", &FirstPersonController::m_HeadBob);
    f.field("m_JumpBob", &FirstPersonController::m_JumpBob);
    f.field("m_StepInterval", &FirstPersonController::m_StepInterval);
    f.field("m_FootstepSounds", &FirstPersonController::m_FootstepSounds);
    f.field("m_JumpSound", &FirstPersonController::m_JumpSound);
    f.field("m_LandSound", &FirstPersonController::m_LandSound);
    f.field("m_Camera", &FirstPersonController::m_Camera).runtime();
    f.field("m_Jump", &FirstPersonController::m_Jump).runtime();
    f.field("m_Input", &FirstPersonController::m_Input).runtime();
    f.field("m_MoveDir", &FirstPersonController::m_MoveDir).runtime();
    f.field("m_CharacterController", &FirstPersonController::m_CharacterController).runtime();
    f.field("m_PreviouslyGrounded", &FirstPersonController::m_PreviouslyGrounded).runtime();
    f.field("m_OriginalCameraPosition", &FirstPersonController::m_OriginalCameraPosition).runtime();
    f.field("m_StepCycle", &FirstPersonController::m_StepCycle).runtime();
    f.field("m_NextStep", &FirstPersonController::m_NextStep).runtime();
    f.field("m_Jumping", &FirstPersonController::m_Jumping).runtime();
    f.field("m_AudioSource", &FirstPersonController::m_AudioSource).runtime();
    f.field("RunAxis", &FirstPersonController::RunAxis).runtime();
    f.field("JumpAxis", &FirstPersonController::JumpAxis).runtime();
}

}  // namespace gloam
