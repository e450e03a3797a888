// What the object model asks of the runtime its objects live in. The engine's World is that
// runtime; objects, transforms, scripts and widgets reach it only through this, so that the game's
// scripts and the code behind their headers build and link without the engine.
#pragma once

#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/sequence.h"
#include "platform/services.h"

namespace gloam {

class Component;
class GameObject;
class Script;
class Transform;

class Runtime : public Services {
  public:
    // ---- told by the object model ----
    // Activation changed below `obj` (its own flag, or a new parent).
    virtual void activationChanged(GameObject& obj) = 0;
    // A component was added to an object of the scene.
    virtual void componentAdded(Component& c) = 0;
    // A behaviour was enabled or disabled.
    virtual void enabledChanged(Component& c) = 0;
    // The world values of a watched transform changed (its own change or a parent's): told once,
    // until the runtime clears the transform's `queued` mark.
    virtual void transformMoved(Transform& t) = 0;

    // ---- asked for by scripts ----
    // Destroys at the end of the frame.
    virtual void destroy(GameObject& obj) = 0;
    virtual void destroy(Component& c) = 0;
    // Timed sequences, owned by the script that starts them.
    virtual SequenceId startSequence(Script& owner, Sequence seq, const char* name) = 0;
    virtual void stopSequence(Script& owner, SequenceId id) = 0;
    virtual void stopSequences(Script& owner, const char* name) = 0;
    virtual void stopAllSequences(Script& owner) = 0;
    // Among the active objects: the first with that name; every one with that tag, in scene order.
    virtual GameObject* find(std::string_view name) const = 0;
    virtual std::vector<GameObject*> findAllWithTag(std::string_view tag) const = 0;

    // Screen size in pixels (the UI scales its reference resolution to it).
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }
    void setScreenSize(int w, int h) {
        screenW_ = w;
        screenH_ = h;
    }
    // What a notch, a camera hole or rounded corners take from each edge, in pixels: the UI keeps
    // its canvases' contents inside the rest.
    struct Insets {
        float left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Insets&) const = default;
    };
    const Insets& safeAreaInsets() const { return safe_; }
    void setSafeAreaInsets(Insets in) { safe_ = in; }
    // The screen less the insets (origin bottom left); never smaller than one pixel.
    Rect safeArea() const {
        float w = float(screenW_) - safe_.left - safe_.right, h = float(screenH_) - safe_.top - safe_.bottom;
        return {safe_.left, safe_.bottom, w < 1 ? 1 : w, h < 1 ? 1 : h};
    }
    // Pixels per inch of the screen; 0 when the device does not say.
    float screenDpi() const { return dpi_; }
    void setScreenDpi(float dpi) { dpi_ = dpi > 0 ? dpi : 0; }

  private:
    int screenW_ = 1280, screenH_ = 720;
    Insets safe_;
    float dpi_ = 0;
};

}  // namespace gloam
