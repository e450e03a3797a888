// Touches, the mouse pointer, keys, a game controller and virtual buttons, as the engine saw them
// this frame. The engine also presses the HUD with the controller, as it does with the keyboard,
// so a script that reads the HUD's controls plays with a controller without reading it.
// Screen positions are pixels with the origin at the bottom left and y up.
#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math.h"

namespace gloam {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode {
    None,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    LeftShift,
    RightShift,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F11,
    Count
};

// A game controller's buttons and axes, laid out as SDL's game controller names them (A at the
// bottom of the four face buttons).
// clang-format off
enum class PadButton {
    A, B, X, Y,
    Back, Guide, Start,
    LeftStick, RightStick,
    LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    Count
};
// clang-format on
// Sticks from -1 to 1, x right and y up (pushed forward is positive); triggers from 0 to 1.
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// Key names as input scripts write them ("escape", "space", "w", "leftshift", ...).
KeyCode keyFromName(const std::string& name);
const char* keyName(KeyCode k);

class Input {
  public:
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_.at(static_cast<size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }

    Vector2 mousePosition() const { return mousePosition_; }
    bool mouseButton(int b) const { return b >= 0 && b < 3 && mouseHeld_[b]; }
    bool mouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[b]; }
    bool mouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[b]; }

    bool key(KeyCode k) const { return held_[idx(k)]; }
    bool keyDown(KeyCode k) const { return down_[idx(k)]; }
    bool keyUp(KeyCode k) const { return up_[idx(k)]; }

    // Virtual input buttons by name ("Jump", ...).
    bool buttonDown(const std::string& name) const { return find(buttonsDown_, name); }

    // The game controller, when one is connected (the first one: one player plays).
    bool padConnected() const { return padConnected_; }
    bool padButton(PadButton b) const { return padHeld_[pidx(b)]; }
    bool padButtonDown(PadButton b) const { return padDown_[pidx(b)]; }
    bool padButtonUp(PadButton b) const { return padUp_[pidx(b)]; }
    float padAxis(PadAxis a) const { return padAxes_[static_cast<size_t>(a)]; }

    // Text typed this frame (UTF-8), for a focused input field.
    const std::string& textInput() const { return textInput_; }

    // Engine side: one frame's state.
    void addTextInput(const std::string& t) { textInput_ += t; }
    void beginFrame() {
        textInput_.clear();
        down_.fill(false);
        up_.fill(false);
        mouseDown_.fill(false);
        mouseUp_.fill(false);
        buttonsDown_.clear();
        padDown_.fill(false);
        padUp_.fill(false);
    }
    void setKey(KeyCode k, bool held) {
        size_t i = idx(k);
        if (held && !held_[i]) down_[i] = true;
        if (!held && held_[i]) up_[i] = true;
        held_[i] = held;
    }
    // The key is taken by the engine (the back key closing a dialog): until it is let go and
    // pressed again, scripts see it neither held nor going down.
    void swallowKey(KeyCode k) {
        held_[idx(k)] = false;
        down_[idx(k)] = false;
    }
    void setMouseButton(int b, bool held) {
        if (b < 0 || b >= 3) return;
        if (held && !mouseHeld_[b]) mouseDown_[b] = true;
        if (!held && mouseHeld_[b]) mouseUp_[b] = true;
        mouseHeld_[b] = held;
    }
    void setMousePosition(Vector2 p) { mousePosition_ = p; }
    void setButton(const std::string& name, bool held) {
        bool was = find(buttons_, name);
        if (held && !was) buttonsDown_[name] = true;
        buttons_[name] = held;
    }
    void setPadConnected(bool connected) {
        if (!connected) {
            for (size_t i = 0; i < padHeld_.size(); ++i)
                setPadButton(static_cast<PadButton>(i), false);
            padAxes_.fill(0);
        }
        padConnected_ = connected;
    }
    void setPadButton(PadButton b, bool held) {
        size_t i = pidx(b);
        if (held && !padHeld_[i]) padDown_[i] = true;
        if (!held && padHeld_[i]) padUp_[i] = true;
        padHeld_[i] = held;
    }
    void setPadAxis(PadAxis a, float v) { padAxes_[static_cast<size_t>(a)] = v; }
    std::vector<Touch>& mutableTouches() { return touches_; }
    void releaseAll() {
        for (size_t i = 0; i < held_.size(); ++i)
            setKey(static_cast<KeyCode>(i), false);
        for (int b = 0; b < 3; ++b)
            setMouseButton(b, false);
    }

  private:
    static size_t idx(KeyCode k) { return static_cast<size_t>(k); }
    static size_t pidx(PadButton b) { return static_cast<size_t>(b); }
    static bool find(const std::unordered_map<std::string, bool>& m, const std::string& n) {
        auto it = m.find(n);
        return it != m.end() && it->second;
    }
    std::vector<Touch> touches_;
    std::string textInput_;
    Vector2 mousePosition_;
    std::array<bool, 3> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    std::array<bool, static_cast<size_t>(KeyCode::Count)> held_{}, down_{}, up_{};
    std::unordered_map<std::string, bool> buttons_, buttonsDown_;
    bool padConnected_ = false;
    std::array<bool, static_cast<size_t>(PadButton::Count)> padHeld_{}, padDown_{}, padUp_{};
    std::array<float, static_cast<size_t>(PadAxis::Count)> padAxes_{};
};

}  // namespace gloam
