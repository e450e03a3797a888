// Every service a script can reach, through its object.
#pragma once

#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/system.h"
#include "platform/time.h"

namespace gloam {

class Services {
  public:
    virtual ~Services() = default;
    virtual Clock& clock() = 0;
    virtual Input& input() = 0;
    virtual Physics& physics() = 0;
    virtual Prefs& prefs() = 0;
    virtual SceneFlow& scenes() = 0;
    virtual SystemServices& system() = 0;
    virtual AudioService& audio() = 0;
    virtual Log& log() = 0;
    virtual AdClient& ads() = 0;
    // The first enabled camera, active in the scene, on an object tagged "MainCamera".
    virtual Camera* mainCamera() = 0;
};

}  // namespace gloam
