// The first-person controller on the player object: moves the character capsule from the movement
// input in every physics step (jump, gravity, stick-to-ground force, footsteps, head bob) and turns
// the player and its camera from the look input in every frame. It reads no device of its own: the
// touch controls write RunAxis, JumpAxis and m_MouseLook.LookAxis.
#pragma once

#include <vector>

#include "game/player/CurveControlledBob.h"
#include "game/player/LerpControlledBob.h"
#include "game/player/MouseLook.h"
#include "platform/gloam.h"

namespace gloam {

class FirstPersonController : public Script {
    GLOAM_COMPONENT(FirstPersonController)
  public:
    bool m_IsWalking = false;
    float m_WalkSpeed = 5.0f;
    float m_RunSpeed = 5.0f;  // the player's one movement speed while m_IsWalking is clear
    float m_RunstepLenghten = 0.7f;
    float m_JumpSpeed = 6.0f;
    float m_StickToGroundForce = 10.0f;
    float m_GravityMultiplier = 2.0f;
    MouseLook m_MouseLook;
    bool m_UseHeadBob = true;
    CurveControlledBob m_HeadBob;
    LerpControlledBob m_JumpBob;
    float m_StepInterval = 5.0f;
    std::vector<AudioClipRef> m_FootstepSounds;
    AudioClipRef m_JumpSound;
    AudioClipRef m_LandSound;

    // Run-time state.
    Ref<Camera> m_Camera;
    bool m_Jump = false;  // the jump request ("Jump" pressed this frame); no step decides on it
    Vector2 m_Input;
    Vector3 m_MoveDir;
    Ref<CharacterController> m_CharacterController;
    CollisionFlags m_CollisionFlags = CollisionNone;
    bool m_PreviouslyGrounded = false;
    Vector3 m_OriginalCameraPosition;
    float m_StepCycle = 0.0f;
    float m_NextStep = 0.0f;
    bool m_Jumping = false;
    Ref<AudioSource> m_AudioSource;
    Vector2 RunAxis;        // movement input: x strafes right, y goes forward
    bool JumpAxis = false;  // jump input

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onControllerColliderHit(const ControllerColliderHit& hit) override;

    static void reflect(Fields<FirstPersonController>& f);

  private:
    void RotateView();
    void GetInput(float& speed);
    void ProgressStepCycle(float speed);
    void UpdateCameraPosition(float speed);
    void PlayFootStepAudio();
    std::vector<AudioClipRef>& FootstepsUnderfoot();
    void PlayJumpSound();
    void PlayLandingSound();
};

}  // namespace gloam
