// Widget logic of platform/ui.h.
#include <algorithm>
#include <cmath>

#include "platform/gloam.h"
#include "platform/runtime.h"

namespace gloam {

// ---- Selectable and Button ----

void Selectable::onPointerDown(const PointerEvent& e) {
    // Only a press checks interactable here. The release path goes by pressed_ alone, so a control
    // disabled while held still leaves the pressed state.
    if (!interactable) return;
    pressed_ = true;
    onPress(e);
}

void Selectable::onPointerUp(const PointerEvent& e) {
    // A release that follows no accepted press stops here, so onRelease() runs at most once per
    // press, with pressed_ already false.
    if (!pressed_) return;
    pressed_ = false;
    bool inside = transform().screenRect().contains(e.position);
    onRelease(e, inside);
}

void Button::onRelease(const PointerEvent&, bool inside) {
    // The click fires on release over the button, and interactable is tested again because it may
    // have changed since the press.
    if (inside && interactable) onClick.invoke();
}

// ---- Slider ----

void Slider::reflect(Fields<Slider>& f) {
    f.field("interactable", &Slider::interactable);
    f.field("minValue", &Slider::minValue);
    f.field("maxValue", &Slider::maxValue);
    f.field("wholeNumbers", &Slider::wholeNumbers);
    f.field("value", &Slider::value_);
    f.field("onValueChanged", &Slider::onValueChanged);
    f.field("handle", &Slider::handle).optional();
    f.field("fill", &Slider::fill).optional();
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero, so they read as 0. A reversed range works because the
    // signs cancel: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
    return maxValue == minValue ? 0.0f : mathf::clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::setValue(float v) {
    if (std::isnan(v)) return;  // no place on the track: the slider keeps its value
    // The bounds are sorted because minValue may be the larger one, while clamp needs the lower
    // bound first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = mathf::clamp(v, lo, hi);
    if (wholeNumbers) v = mathf::roundHalfEven(v);
    // Compared after clamping and rounding, so a drag that ends on the same value notifies nobody.
    if (v == value_) return;
    value_ = v;
    onValueChanged.invoke();
}

Vector2 Slider::handleOffset() const {
    if (!handle) return {};
    Rect track = transform().screenRect();
    float cx = handle->transform().screenRect().center().x;
    // Gives the distance the handle still has to go, without moving it. A track at x 100, 200
    // wide, at 0.25 wants the centre at 150; a handle centred at 120 gets 30.
    return {track.x + track.width * normalizedValue() - cx, 0};
}

Rect Slider::fillRect() const {
    if (!fill) return {};
    Rect fr = fill->transform().screenRect();
    return {fr.x, fr.y, fr.width * normalizedValue(), fr.height};
}

void Slider::onPress(const PointerEvent& e) {
    // A press counts as a drag, so a tap on the track sets the value at once. This relies on
    // onPointerDown() setting pressed_ before it calls onPress().
    onPointerDrag(e);
}

void Slider::onPointerDrag(const PointerEvent& e) {
    if (!interactable || !pressed()) return;
    Rect r = transform().screenRect();
    if (r.width <= 0) return;
    // A pointer past either end counts as that end. On a track at x 100, 200 wide, a pointer at
    // 150 gives 0.25, which is 2.5 in a range of 0 to 10.
    float t = mathf::clamp01((e.position.x - r.x) / r.width);
    setValue(minValue + (maxValue - minValue) * t);
}

// ---- Dropdown ----

void Dropdown::reflect(Fields<Dropdown>& f) {
    f.field("interactable", &Dropdown::interactable);
    f.field("options", &Dropdown::options);
    f.field("value", &Dropdown::value_);
    f.field("onValueChanged", &Dropdown::onValueChanged);
    f.field("captionText", &Dropdown::captionText).optional();
}

void Dropdown::setValue(int v) {
    // An empty list gives an upper bound of 0, so the value becomes 0 and the size test below
    // keeps the caption from reading options[0].
    int hi = std::max(0, int(options.size()) - 1);
    v = std::clamp(v, 0, hi);
    // Set before the equality test, so choosing the current value again still refreshes the
    // caption after the options have changed.
    if (captionText && v < int(options.size())) captionText->text = options[size_t(v)];
    if (v == value_) return;
    value_ = v;
    onValueChanged.invoke();
}

void Dropdown::show() {
    expanded_ = true;
}
void Dropdown::hide() {
    expanded_ = false;
}

Rect Dropdown::optionRect(size_t i) const {
    Rect r = transform().screenRect();
    Rect area = gameObject().runtime().safeArea();
    size_t n = std::max<size_t>(1, options.size());
    float h = r.height > 0 ? r.height : 1;
    float below = r.y - area.y, above = area.y + area.height - (r.y + r.height);
    // Opens downwards if one column of all options fits there, or if there is at least as much
    // room below as above.
    bool down = below >= float(n) * h || below >= above;
    // Rows are what fits on the chosen side, from 1 to n. With 5 options of height 40, 130 below
    // and 90 above, the list opens down with 3 rows, and the rounded-up division gives 2 columns.
    size_t rows = std::clamp<size_t>(size_t(std::max(0.0f, (down ? below : above) / h)), 1, n);
    size_t columns = (n + rows - 1) / rows;
    float w = std::min(r.width, area.width / float(columns));
    // the columns stand centred under (or over) the dropdown, kept inside the safe area
    float left = r.x + r.width * 0.5f - w * float(columns) * 0.5f;
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp does
    // not allow.
    left = std::clamp(left, area.x, std::max(area.x, area.x + area.width - w * float(columns)));
    if (columns == 1) left = std::clamp(r.x, area.x, std::max(area.x, area.x + area.width - w));
    // Options fill one column before the next: with 3 rows, option 4 lands in column 1, row 1.
    size_t col = i / rows, row = i % rows;
    float y = down ? r.y - h * float(row + 1) : r.y + r.height + h * float(row);
    return {left + w * float(col), y, w, h};
}

void Dropdown::onRelease(const PointerEvent&, bool inside) {
    if (inside && interactable) expanded_ = !expanded_;
}

// ---- InputField ----

void InputField::reflect(Fields<InputField>& f) {
    f.field("interactable", &InputField::interactable);
    f.field("text", &InputField::text_);
    f.field("characterLimit", &InputField::characterLimit);
    f.field("onValueChanged", &InputField::onValueChanged);
    f.field("onEndEdit", &InputField::onEndEdit);
    f.field("textComponent", &InputField::textComponent).optional();
    f.field("placeholder", &InputField::placeholder).optional();
}

void InputField::setText(const std::string& t) {
    if (t == text_) return;
    text_ = t;
    if (textComponent) textComponent->text = text_;
    // The placeholder shows only while the text is empty.
    if (placeholder) placeholder->gameObject().setActive(text_.empty());
    onValueChanged.invoke();
}

void InputField::activateInputField() {
    focused_ = true;
}

void InputField::deactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that deactivates the field again does not cause a
    // second onEndEdit.
    focused_ = false;
    onEndEdit.invoke();
}

namespace {
// Counts characters by skipping continuation bytes, those of the form 10xxxxxx, so a two-byte
// letter counts once.
size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

void InputField::typeText(const std::string& utf8) {
    if (!focused_ || !interactable) return;
    // Works on a copy and stores it once at the end, so listeners hear of one change however many
    // characters arrive.
    std::string t = text_;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length: 0xC3 >> 5 is 6, so two bytes. Any other byte
        // advances by one, so the loop always ends.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // The limit counts characters, not bytes, and zero or less means none. With a limit of 3,
        // typing "cde" after "ab" leaves "abc".
        if (characterLimit > 0 && int(utf8Length(t)) >= characterLimit) break;
        t += utf8.substr(i, len);
        i += len;
    }
    setText(t);
}

void InputField::backspace() {
    if (!focused_ || text_.empty()) return;
    std::string t = text_;
    size_t i = t.size() - 1;
    // Steps back over continuation bytes to the lead byte, so a whole character goes and not just
    // its last byte.
    while (i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80)
        --i;
    t.erase(i);
    setText(t);
}

void InputField::onRelease(const PointerEvent&, bool inside) {
    if (inside && interactable) activateInputField();
}

// ---- Joystick ----

void Joystick::reflect(Fields<Joystick>& f) {
    f.field("mode", &Joystick::mode_);
    f.field("deadZone", &Joystick::deadZone);
    f.field("handleRange", &Joystick::handleRange);
    f.field("background", &Joystick::background);
    f.field("handle", &Joystick::handle);
    f.field("rest", &Joystick::rest).optional();
}

void Joystick::start() {
    // Runs once, since a later call could record a place to which a finger has moved the
    // background as its home.
    if (started_) return;
    started_ = true;
    // kept in reference units, so that the home place follows the screen when its size changes
    if (background) home_ = background->transform().rect().anchoredPosition;
    setMode(mode_);
}

Vector2 Joystick::homePosition() const {
    if (!background) return {};
    Transform& t = background->transform();
    Vector2 now = Vector2(t.position());
    // Converts the remaining way home from reference units to screen units. At position 320,
    // anchored at 160 with home 100 and scale 2, home is 320 - 120 = 200.
    return now + (home_ - t.rect().anchoredPosition) * t.canvasScale();
}

void Joystick::goHome() {
    if (background) background->transform().setAnchoredPosition(home_);
}

void Joystick::showRest() {
    if (rest) rest->setActive(mode_ == Mode::Floating && !(background && background->activeSelf()));
}

void Joystick::onEnable() {
    start();
}

void Joystick::onDisable() {
    // A hidden joystick receives no touches and what its input vector holds stays, but it keeps
    // its finger: shown again under it, it follows it, and when that finger lifts the push it gave
    // ends, even while the joystick is hidden.
}

void Joystick::setMode(Mode m) {
    mode_ = m;
    // before start-up the mode waits: start() applies it once the home place is known
    if (!started_ || !background) return;
    if (mode_ == Mode::Fixed) {
        goHome();
        background->setActive(true);
    } else if (!held()) {
        background->setActive(false);
    }
    showRest();
    placeHandle();
}

void Joystick::setInput(Vector2 v) {
    input_ = Vector2::clampMagnitude(v, 1.0f);
    fingerPush_ = false;  // a script's value outlasts the finger
    placeHandle();
}

void Joystick::placeHandle() {
    if (!handle || !background) return;
    float radius = background->transform().screenRect().width * 0.5f * handleRange;
    // While held, the handle is placed from the centre fixed at the press, the same point
    // onPointerDrag() measures from.
    Vector2 c = held() ? centre_ : Vector2(background->transform().position());
    handle->transform().setPosition(Vector3(c + input_ * radius));
}

void Joystick::onPointerDown(const PointerEvent& e) {
    pointerId_ = e.pointerId;
    if (mode_ == Mode::Floating && background) {
        background->setActive(true);
        background->transform().setPosition(Vector3(e.position));
    }
    showRest();
    // Read after a floating background has moved under the finger, so that press starts with no
    // push. A fixed one keeps its centre, so an off-centre press pushes at once.
    centre_ = background ? Vector2(background->transform().position()) : e.position;
    onPointerDrag(e);
}

void Joystick::onPointerDrag(const PointerEvent& e) {
    if (e.pointerId != pointerId_) return;
    float radius = background ? background->transform().screenRect().width * 0.5f * handleRange : 100.0f;
    if (radius <= 0) radius = 1;
    Vector2 d = (e.position - centre_) / radius;
    d = Vector2::clampMagnitude(d, 1.0f);
    // A push below deadZone becomes zero, and a larger one is kept unscaled: with a radius of 80,
    // an offset of 40 gives 0.5.
    input_ = d.magnitude() < deadZone ? Vector2{} : d;
    fingerPush_ = true;
    placeHandle();
}

void Joystick::onPointerUp(const PointerEvent& e) {
    if (e.pointerId != pointerId_) return;
    pointerId_ = kNoPointer;
    // Only a push from the finger ends with it; a value given by setInput() since the last drag
    // stays.
    if (fingerPush_) input_ = {};
    fingerPush_ = false;
    if (mode_ == Mode::Floating && background) {
        goHome();
        background->setActive(false);
    }
    showRest();
    placeHandle();
}

}  // namespace gloam
