// The UI toolkit: canvases, texts, images, buttons, sliders, dropdowns, input fields and the
// on-screen joystick. Layout is in the canvas's reference resolution (1280 x 720) scaled to the
// screen; positions on the screen are pixels with the origin at the bottom left.
//
// A hidden element (not active in the scene) receives no pointer down and no drag. The topmost
// active element that accepts pointers under a touch gets its pointer down, and the same element
// gets its pointer up when that finger lifts, even if it was hidden meanwhile: a control hidden
// under a finger lets go with it. One finger holds an element at a time, the last that went down.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/asset.h"
#include "platform/object.h"

namespace gloam {

// A UI event: the bindings from scene data ({"target": id, "call": "Type.Op", "arg": text}) and
// listeners added by code, called in that order.
class UIEvent {
  public:
    struct Binding {
        std::string target;  // object id
        std::string call;    // "Type.Op" or "GameObject.SetActive"
        std::string arg;
        std::function<void()> invoke;  // bound by the loader; checks that its target still exists
    };
    void addListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
    void invoke() const {
        // copies, so that a call that changes the bindings does not disturb this one
        auto bindings = bindings_;
        auto listeners = listeners_;
        for (auto& b : bindings)
            if (b.invoke) b.invoke();
        for (auto& l : listeners)
            l();
    }
    std::vector<Binding>& bindings() { return bindings_; }
    const std::vector<Binding>& bindings() const { return bindings_; }

  private:
    std::vector<Binding> bindings_;
    std::vector<std::function<void()>> listeners_;
};

template <>
struct TypeOf<UIEvent> {
    static const TypeDesc& get() { return scalarDesc<ValueKind::Event>("UIEvent"); }
};

// An image for the UI: a PNG under assets/sprites, or one the engine makes by name. RGBA, 8 bits a
// channel, rows from the top down. Its size is known at once; its pixels may be made when they are
// first asked for, so that a picture nothing draws (a run without a window) is never painted.
class Sprite : public Asset {
  public:
    static constexpr const char* kAssetName = "Sprite";
    static constexpr AssetKind kKind = AssetKind::Sprite;
    Sprite(std::string name, int w, int h, std::vector<unsigned char> rgba)
        : Asset(std::move(name)),
          width_(w),
          height_(h),
          pixels_(std::make_shared<const std::vector<unsigned char>>(std::move(rgba))) {
        made_ = true;
    }
    AssetKind kind() const override { return kKind; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<unsigned char>& rgba() const {
        std::call_once(once_, [this] {
            if (made_) return;
            auto made = makePixels();
            const size_t want = size_t(width_ > 0 ? width_ : 0) * size_t(height_ > 0 ? height_ : 0) * 4;
            // whatever was made, the sprite keeps the size it promised (clear where nothing was made)
            if (!made || made->size() != want)
                made = std::make_shared<const std::vector<unsigned char>>(want, 0);
            pixels_ = std::move(made);
            made_ = true;
        });
        return *pixels_;
    }
    // Whether the pixels exist yet.
    bool pixelsMade() const { return made_; }

  protected:
    // A sprite of `w` x `h` whose pixels makePixels() makes at first use.
    Sprite(std::string name, int w, int h) : Asset(std::move(name)), width_(w), height_(h) {}
    virtual std::shared_ptr<const std::vector<unsigned char>> makePixels() const { return nullptr; }

  private:
    int width_, height_;
    mutable std::once_flag once_;
    mutable std::atomic<bool> made_{false};
    mutable std::shared_ptr<const std::vector<unsigned char>> pixels_;
};
using SpriteRef = std::shared_ptr<const Sprite>;

// A canvas lays its elements out in the screen's safe area (the whole screen less a notch's or
// rounded corners' insets) scaled from its reference resolution. How the scale follows the screen's
// shape:
//   Expand              the reference fits whole: width on a screen narrower than it (4:3), height
//                       on a wider one (21:9); the other side gains room, and anchors keep
//                       elements in their corners (the default)
//   Shrink              the reference covers the screen: the other side loses room
//   MatchWidthOrHeight  between width (0) and height (1) by matchWidthOrHeight, whatever the shape
// With the screen's DPI known, minimumUnitMm keeps one reference unit at least that many
// millimetres on the glass (0: no floor), so that thumb controls keep their size on a small phone.
class Canvas : public Component {
    GLOAM_COMPONENT(Canvas)
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    int sortingOrder = 0;
    Vector2 referenceResolution{1280, 720};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0.5f;
    float minimumUnitMm = 0;
    // Pixels per reference unit on the current screen.
    float scaleFactor() const;
    // Where the canvas's elements are laid out: the screen's safe area, in pixels.
    Rect layoutRect() const;
    static void reflect(Fields<Canvas>& f) {
        f.field("sortingOrder", &Canvas::sortingOrder);
        f.field("referenceResolution", &Canvas::referenceResolution);
        f.field("screenMatchMode", &Canvas::screenMatchMode);
        f.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
        f.field("minimumUnitMm", &Canvas::minimumUnitMm);
    }
};

class Graphic : public Behaviour {
  public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;  // takes pointers
    template <class T>
    static void reflectGraphic(Fields<T>& f) {
        f.field("color", &T::color);
        f.field("raycastTarget", &T::raycastTarget);
    }
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A text wraps at its rectangle's width. With bestFit, one too big for its rectangle in some
// language or on some screen is drawn smaller, down to minFontSize, so that no word is cut and no
// line leaves the rectangle. A shadow is a dark copy just under it, so that a label over the 3-D
// view reads on a bright wall as on a dark one.
class Text : public Graphic {
    GLOAM_COMPONENT(Text)
    Text() { raycastTarget = false; }
    std::string text;
    int fontSize = 28;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    bool bestFit = true;
    int minFontSize = 12;
    bool shadow = false;
    std::string font;  // the face: "note" for a note's typed page, empty for the interface's
    static void reflect(Fields<Text>& f) {
        reflectGraphic(f);
        // given by a text id, the wording is the text table's English
        f.translated("text", &Text::text, "en");
        f.field("fontSize", &Text::fontSize);
        f.field("alignment", &Text::alignment);
        f.field("bold", &Text::bold);
        f.field("bestFit", &Text::bestFit);
        f.field("minFontSize", &Text::minFontSize);
        f.field("shadow", &Text::shadow);
        f.field("font", &Text::font);
    }
};

class Image : public Graphic {
    GLOAM_COMPONENT(Image)
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    // Fill origins: horizontal 0 left, 1 right; vertical 0 bottom, 1 top; radial 0 bottom, 1 right,
    // 2 top, 3 left.
    SpriteRef sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    bool preserveAspect = false;
    void setFillAmount(float a) { fillAmount = a < 0 ? 0 : (a > 1 ? 1 : a); }
    static void reflect(Fields<Image>& f) {
        reflectGraphic(f);
        f.field("sprite", &Image::sprite);
        f.field("imageType", &Image::type);  // "type" names the component in a scene file
        f.field("fillMethod", &Image::fillMethod);
        f.field("fillOrigin", &Image::fillOrigin);
        f.field("fillAmount", &Image::fillAmount);
        f.field("fillClockwise", &Image::fillClockwise);
        f.field("preserveAspect", &Image::preserveAspect);
    }
};

class Selectable : public Behaviour, public PointerHandler {
  public:
    bool interactable = true;
    bool pressed() const { return pressed_; }
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    // A control hidden while pressed receives no release: it comes back unpressed.
    void onDisable() override { pressed_ = false; }

  protected:
    virtual void onPress(const PointerEvent&) {}
    virtual void onRelease(const PointerEvent&, bool inside) { (void)inside; }
    bool pressed_ = false;
};

// A button's press is a pointer down and a pointer up on it.
class Button : public Selectable {
    GLOAM_COMPONENT(Button)
    UIEvent onClick;
    static void reflect(Fields<Button>& f) {
        f.field("interactable", &Button::interactable);
        f.field("onClick", &Button::onClick);
    }

  protected:
    void onRelease(const PointerEvent& e, bool inside) override;
};

// Setting the value from code clamps it (and rounds it with whole numbers) and tells the change
// listeners when it actually changes; a value that is not a number is ignored.
class Slider : public Selectable {
    GLOAM_COMPONENT(Slider)
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UIEvent onValueChanged;
    Ref<GameObject> handle;  // optional: the knob, placed along the track
    Ref<GameObject> fill;    // optional: the filled part of the track

    float value() const { return value_; }
    void setValue(float v);
    float normalizedValue() const;
    // Where the value puts the knob: how far it moves from where its rectangle stands, in pixels;
    // and the part of the fill's rectangle that is filled.
    Vector2 handleOffset() const;
    Rect fillRect() const;
    static void reflect(Fields<Slider>& f);
    void onPointerDrag(const PointerEvent& e) override;

  protected:
    void onPress(const PointerEvent& e) override;

  private:
    float value_ = 0;
};

// The selection follows the same rule as a slider's value.
class Dropdown : public Selectable {
    GLOAM_COMPONENT(Dropdown)
    std::vector<std::string> options;
    UIEvent onValueChanged;
    Ref<Text> captionText;  // optional: shows the selected option
    int value() const { return value_; }
    void setValue(int v);
    bool isExpanded() const { return expanded_; }
    // While expanded, option i is listed in this rectangle (screen pixels): below the dropdown, or
    // above it where there is more room, in as many columns as the safe area needs.
    Rect optionRect(size_t i) const;
    void show();
    void hide();
    static void reflect(Fields<Dropdown>& f);

  protected:
    void onRelease(const PointerEvent& e, bool inside) override;

  private:
    int value_ = 0;
    bool expanded_ = false;
};

class InputField : public Selectable {
    GLOAM_COMPONENT(InputField)
    int characterLimit = 0;  // 0: none
    UIEvent onValueChanged;
    UIEvent onEndEdit;
    Ref<Text> textComponent;  // optional: shows the text
    Ref<Text> placeholder;    // optional

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    bool isFocused() const { return focused_; }
    void activateInputField();
    void deactivateInputField();  // ends the edit
    // Engine: typed text and editing keys while focused.
    void typeText(const std::string& utf8);
    void backspace();
    static void reflect(Fields<InputField>& f);

  protected:
    void onRelease(const PointerEvent& e, bool inside) override;

  private:
    std::string text_;
    bool focused_ = false;
};

// The on-screen joystick. Its object is the touch area; `background` (the ring) and `handle` are
// children. Fixed mode: the ring stays at its home place and is always shown. Floating mode: the
// ring is hidden until the area is pressed, then shown under the finger, and hidden on release;
// meanwhile `rest`, when there is one, shows faintly where the thumb should go.
class Joystick : public Behaviour, public PointerHandler {
    GLOAM_COMPONENT(Joystick)
    enum class Mode { Fixed = 0, Floating = 1 };
    float deadZone = 0.1f;       // of the handle range
    float handleRange = 1.0f;    // of the ring's radius
    Ref<GameObject> background;  // the ring
    Ref<GameObject> handle;
    Ref<GameObject> rest;  // optional: the mark of the home place while the floating ring is hidden

    Mode mode() const { return mode_; }
    void setMode(Mode m);
    // The direction, of length at most 1: equals the input vector (x right, y up).
    Vector2 direction() const { return input_; }
    Vector2 input() const { return input_; }
    // Scripts overwrite the input vector; it stays until a touch or a script changes it. The push
    // of a finger ends when that finger lifts, also while the joystick is hidden; a value a script
    // wrote since then stays.
    void setInput(Vector2 v);
    bool held() const { return pointerId_ != kNoPointer; }
    // The ring's home place on the screen now (it follows the screen's size and shape).
    Vector2 homePosition() const;

    void start();  // records the home place (called by the engine at start-up)
    void onEnable() override;
    void onDisable() override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerDrag(const PointerEvent& e) override;
    static void reflect(Fields<Joystick>& f);

  private:
    static constexpr int kNoPointer = -1000000;
    void placeHandle();
    void goHome();
    void showRest();
    Mode mode_ = Mode::Fixed;
    Vector2 input_{};
    Vector2 home_{};  // the ring's anchored position at start-up, in reference units
    bool started_ = false;
    int pointerId_ = kNoPointer;
    bool fingerPush_ = false;  // the input vector is the finger's push, not a script's value
    Vector2 centre_{};
};

// A panel that the back key (Escape, a phone's back button) closes: when the key goes down, the
// topmost active dialog runs onBack (bound in scene data to what its own back or close control
// does), and the key reaches nothing else until it is let go, so that one press closes one
// dialog and opens none beneath it.
class Dialog : public Behaviour {
    GLOAM_COMPONENT(Dialog)
    UIEvent onBack;
    static void reflect(Fields<Dialog>& f) { f.field("onBack", &Dialog::onBack); }
};

// Shows the frame rate in the Text of its object ("60 FPS"): the UI renderer writes the text twice
// a second while it draws; runs without a window leave the text as the scene wrote it.
class FPSCounter : public Behaviour {
    GLOAM_COMPONENT(FPSCounter)
    std::string suffix = " FPS";
    static void reflect(Fields<FPSCounter>& f) { f.field("suffix", &FPSCounter::suffix); }
};

}  // namespace gloam
