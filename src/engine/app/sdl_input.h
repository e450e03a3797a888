// What the SDL front ends (the desktop's window and the browser's page) share in turning SDL's
// events into the game's input: key codes, the game's finger ids for SDL's fingers, and SdlInput,
// which hands a run session the touches, the mouse, keys, text, the game controller, the focus and
// the background, and rumbles the controller.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "engine/app/session.h"
#include "engine/app/system_services.h"
#include "platform/input.h"

namespace gloam {

inline KeyCode keyOf(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return KeyCode(int(KeyCode::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return KeyCode(int(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    switch (sc) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;  // a phone's back button
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Return;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_F11:
            return KeyCode::F11;
        default:
            return KeyCode::None;
    }
}

// SDL's game controller buttons in the order of the game's.
inline PadButton padButtonOf(Uint8 button) {
    static_assert(SDL_CONTROLLER_BUTTON_A == 0 && SDL_CONTROLLER_BUTTON_DPAD_RIGHT == 14);
    return button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? PadButton(button) : PadButton::Count;
}

inline PadAxis padAxisOf(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return PadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return PadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return PadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return PadAxis::RightTrigger;
        default:
            return PadAxis::Count;
    }
}

// A game controller's axis as the game reads it: sticks -1..1 with y up, triggers 0..1.
inline float padAxisValue(PadAxis a, Sint16 raw) {
    float v = raw < 0 ? float(raw) / 32768.0f : float(raw) / 32767.0f;
    if (a == PadAxis::LeftY || a == PadAxis::RightY) v = -v;  // SDL's y points down
    return v;
}

// The game controllers plugged in: each opened as it comes (SDL tells of those there at the start
// the same way) and closed as it goes. One plays: the one whose button went down last.
class SdlPads {
  public:
    SdlPads() = default;
    SdlPads(const SdlPads&) = delete;
    SdlPads& operator=(const SdlPads&) = delete;
    ~SdlPads() {
        for (auto& [id, c] : open_)
            SDL_GameControllerClose(c);
    }

    // A device added at this index: opened, unless it is open already. Its instance id, or -1.
    SDL_JoystickID add(int deviceIndex) {
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        if (id < 0 || open_.count(id)) return id;
        SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
        if (!c) return -1;
        open_[id] = c;
        if (playing_ < 0) playing_ = id;
        return id;
    }
    // A device gone: closed. True when it was the one playing (another open one plays now).
    bool remove(SDL_JoystickID id) {
        auto it = open_.find(id);
        if (it == open_.end()) return false;
        SDL_GameControllerClose(it->second);
        open_.erase(it);
        if (playing_ != id) return false;
        playing_ = open_.empty() ? -1 : open_.begin()->first;
        return true;
    }
    bool isOpen(SDL_JoystickID id) const { return open_.count(id) > 0; }
    bool any() const { return !open_.empty(); }
    SDL_JoystickID playing() const { return playing_; }
    // True when that controller was not the one playing and now is.
    bool play(SDL_JoystickID id) {
        if (id == playing_ || !open_.count(id)) return false;
        playing_ = id;
        return true;
    }
    // Rumbles the controller playing, where it can (0..1 of its motors' strength).
    bool rumble(float strength, int milliseconds) {
        auto it = open_.find(playing_);
        if (it == open_.end()) return false;
        auto power = Uint16(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
        return SDL_GameControllerRumble(it->second, power, power, Uint32(std::max(0, milliseconds))) == 0;
    }

  private:
    std::map<SDL_JoystickID, SDL_GameController*> open_;
    SDL_JoystickID playing_ = -1;
};

// SDL fingers get the game's finger ids: the lowest one free, 0 for the first finger down.
class FingerIds {
  public:
    int down(SDL_TouchID touch, SDL_FingerID finger) {
        auto key = std::make_pair(touch, finger);
        if (auto it = ids_.find(key); it != ids_.end()) return it->second;
        int id = 0;
        for (bool taken = true; taken; ++id) {
            taken = false;
            for (auto& [k, v] : ids_)
                if (v == id) taken = true;
            if (!taken) break;
        }
        ids_[key] = id;
        return id;
    }
    int find(SDL_TouchID touch, SDL_FingerID finger) const {
        auto it = ids_.find(std::make_pair(touch, finger));
        return it == ids_.end() ? -1 : it->second;
    }
    void up(SDL_TouchID touch, SDL_FingerID finger) { ids_.erase(std::make_pair(touch, finger)); }
    std::vector<int> all() const {
        std::vector<int> out;
        for (auto& [k, v] : ids_)
            out.push_back(v);
        return out;
    }
    void clear() { ids_.clear(); }

  private:
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> ids_;
};

// SDL's input events into a run session. The window's own events (its size, full screen) are the
// front end's. Positions come in the window's units, y down; the session gets pixels of the
// drawable with the origin at the bottom left.
class SdlInput {
  public:
    // The game's rumbles (SystemServices::vibrate) shake the controller playing while it lives.
    explicit SdlInput(RunSession& session) : session_(session) {
        SDL_StopTextInput();
        session_.wired().system->setRumbler(
            [this](const DesktopSystem::Rumble& r) { rumble(r.strength, r.milliseconds); });
    }
    ~SdlInput() { session_.wired().system->setRumbler(nullptr); }
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // The window's size in the units of the events' positions, and the drawable's in pixels.
    void setSize(int windowW, int windowH, int drawableW, int drawableH) {
        windowW_ = windowW;
        windowH_ = windowH;
        drawableW_ = drawableW;
        drawableH_ = drawableH;
    }
    // A browser adds mouse events of its own to every touch: once a finger was seen, the mouse
    // is left alone.
    void setMouseAfterTouch(bool follow) { mouseAfterTouch_ = follow; }

    // Hands the session what the event says; false for an event that is not input (F11 and a
    // change of the window's size among them).
    bool handle(const SDL_Event& ev) {
        switch (ev.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                session_.requestQuit();
                return true;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                session_.background();
                return true;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    ev.window.event == SDL_WINDOWEVENT_HIDDEN) {
                    focusLost();  // keys and buttons released elsewhere must not stay held
                    return true;
                }
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    session_.background();
                    return true;
                }
                return false;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                KeyCode k = keyOf(ev.key.keysym.scancode);
                if (k == KeyCode::None) return true;
                if (k == KeyCode::F11) return false;
                if (ev.key.repeat)
                    session_.keyRepeat(k);
                else
                    session_.key(k, ev.type == SDL_KEYDOWN);
                return true;
            }
            case SDL_TEXTINPUT:
                session_.text(ev.text.text);
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (ev.button.which == SDL_TOUCH_MOUSEID || (touched_ && !mouseAfterTouch_)) return true;
                bool down = ev.type == SDL_MOUSEBUTTONDOWN;
                Vector2 p = fromWindow(float(ev.button.x), float(ev.button.y));
                if (ev.button.button == SDL_BUTTON_LEFT) {
                    // the mouse is one finger, id -1
                    if (down && !mouseDown_) session_.fingerDown(-1, p);
                    if (!down && mouseDown_) {
                        session_.fingerMove(-1, p);
                        session_.fingerUp(-1);
                    }
                    mouseDown_ = down;
                } else {
                    session_.mouseButton(ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2, down);
                }
                return true;
            }
            case SDL_MOUSEMOTION: {
                if (ev.motion.which == SDL_TOUCH_MOUSEID || (touched_ && !mouseAfterTouch_)) return true;
                Vector2 p = fromWindow(float(ev.motion.x), float(ev.motion.y));
                if (mouseDown_)
                    session_.fingerMove(-1, p);
                else
                    session_.mousePosition(p);
                return true;
            }
            case SDL_CONTROLLERDEVICEADDED:
                if (pads_.add(ev.cdevice.which) >= 0 && !session_.padConnected()) session_.padConnected(true);
                return true;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (pads_.remove(ev.cdevice.which)) {
                    // what the controller held is let go; another one plugged in plays on
                    session_.padConnected(false);
                    if (pads_.any()) session_.padConnected(true);
                }
                return true;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
                if (!pads_.isOpen(ev.cbutton.which)) return true;
                if (down && pads_.play(ev.cbutton.which)) {
                    session_.padConnected(false);  // the other controller's buttons come up
                    session_.padConnected(true);
                }
                if (ev.cbutton.which == pads_.playing())
                    session_.padButton(padButtonOf(ev.cbutton.button), down);
                return true;
            }
            case SDL_CONTROLLERAXISMOTION: {
                if (ev.caxis.which != pads_.playing()) return true;
                PadAxis a = padAxisOf(ev.caxis.axis);
                if (a != PadAxis::Count) session_.padAxis(a, padAxisValue(a, ev.caxis.value));
                return true;
            }
            case SDL_FINGERDOWN:
                touched_ = true;
                session_.fingerDown(fingers_.down(ev.tfinger.touchId, ev.tfinger.fingerId),
                                    fromTouch(ev.tfinger.x, ev.tfinger.y));
                return true;
            case SDL_FINGERMOTION: {
                int id = fingers_.find(ev.tfinger.touchId, ev.tfinger.fingerId);
                if (id >= 0) session_.fingerMove(id, fromTouch(ev.tfinger.x, ev.tfinger.y));
                return true;
            }
            case SDL_FINGERUP: {
                int id = fingers_.find(ev.tfinger.touchId, ev.tfinger.fingerId);
                if (id < 0) return true;
                session_.fingerMove(id, fromTouch(ev.tfinger.x, ev.tfinger.y));
                session_.fingerUp(id);
                fingers_.up(ev.tfinger.touchId, ev.tfinger.fingerId);
                return true;
            }
            default:
                return false;
        }
    }

    // Once a frame before the session's frame: the system's keyboard (a phone's on-screen one)
    // only while a field takes text.
    void updateTextInput() {
        bool want = session_.typing();
        if (want == textInput_) return;
        if (want)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
        textInput_ = want;
    }

    // Rumbles the controller playing, where there is one that can.
    bool rumble(float strength, int milliseconds) { return pads_.rumble(strength, milliseconds); }
    const SdlPads& pads() const { return pads_; }

    // What was held is let go (the window lost the focus, or the tools took the input).
    void focusLost() {
        fingers_.clear();
        mouseDown_ = false;
        session_.focusLost();
    }

  private:
    // A window position (y down) as drawable pixels with the origin at the bottom left.
    Vector2 fromWindow(float x, float y) const {
        float sx = windowW_ > 0 ? float(drawableW_) / float(windowW_) : 1.0f;
        float sy = windowH_ > 0 ? float(drawableH_) / float(windowH_) : 1.0f;
        return {x * sx, float(drawableH_) - y * sy};
    }
    // A finger position (0..1 of the window, y down).
    Vector2 fromTouch(float x, float y) const {
        return {x * float(drawableW_), (1.0f - y) * float(drawableH_)};
    }

    RunSession& session_;
    FingerIds fingers_;
    SdlPads pads_;
    int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
    bool mouseDown_ = false, touched_ = false, mouseAfterTouch_ = true, textInput_ = false;
};

}  // namespace gloam
