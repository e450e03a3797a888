/*
 * Turns the active UI of a world into a list of element records, and the records into
 * tab-separated text. describeUi first gathers the offsets of the sliders' knobs, then walks
 * UiSystem::drawOrder and fills one record per element, measuring words with the caller's
 * TextLayouter. formatUiDump needs only the records, and writeUiDump chains the two into a file.
 * No state is kept between calls.
 */
#include "engine/ui/ui_dump.h"

#include <cstdio>
#include <fstream>
#include <unordered_map>

#include "engine/text/text_layout.h"
#include "engine/ui/ui_system.h"

namespace gloam {

namespace {

// Prepends each ancestor's name on the way up, giving for example "Canvas/Slider/Knob". Siblings
// of the same name get the same path, so a path need not be unique.
std::string pathOf(const GameObject& go) {
    std::string path = go.name();
    for (Transform* p = go.transform().parent(); p; p = p->parent())
        path = p->gameObject().name() + "/" + path;
    return path;
}

// The first active handler in component order wins. `owner` is written only when one is found, so
// the caller must set it to null beforehand.
PointerHandler* activeHandler(const GameObject& go, Component** owner) {
    for (auto& c : go.components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled()) {
            *owner = c.get();
            return h;
        }
    return nullptr;
}

// What the renderer moves with a slider's value: the knob and what it holds.
Vector2 offsetOf(const GameObject& go, const std::unordered_map<const GameObject*, Vector2>& knobs) {
    Vector2 off;
    // The walk starts at the object itself, so a knob gets its own offset and whatever hangs below
    // it gets the same one.
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (auto it = knobs.find(&t->gameObject()); it != knobs.end()) off += it->second;
    return off;
}

std::string number(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", double(v));
    std::string s = b;
    // Two decimals are always printed, so the stripping stops at the point at the latest: 12.50
    // gives "12.5", and 100.00 gives "100." and then "100". A tiny negative such as -0.001 ends as
    // "-0", which is written as "0".
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// Tabs and line breaks of a text would break the dump's columns: they are written as \t and \n.
std::string oneLine(const std::string& s) {
    std::string out;
    for (char c : s) {
        // A backslash is doubled, so a typed backslash followed by n stays distinct from a real
        // line break. Carriage returns are dropped.
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else if (c != '\r')
            out += c;
    }
    return out;
}

void measure(UiElementInfo& e, TextLayouter& texts, const std::string& words, Rect room, int px, int minPx,
             bool bold, bool bestFit, Typeface face = Typeface::Ui) {
    FittedText f = texts.fit(words, room, px, minPx, bold, bestFit, face);
    e.hasText = true;
    e.shown = words;
    e.textRect = room;
    e.px = f.px;
    e.fits = f.fits;
    // Empty words report no size, and their layout is not read; px and fits still come from the
    // fit.
    e.textWidth = words.empty() ? 0 : f.layout->width;
    e.textHeight = words.empty() ? 0 : f.layout->height();
}

}  // namespace

std::vector<UiElementInfo> describeUi(World& world, TextLayouter& texts) {
    std::vector<UiElementInfo> out;
    std::unordered_map<const GameObject*, Vector2> knobs;
    // Collected before the walk, because an element needs the offsets of all its ancestors' knobs
    // when its rectangle is made.
    for (auto* sl : world.componentsOf<Slider>())
        if (sl->isActiveAndEnabled() && sl->handle) knobs[sl->handle.get()] = sl->handleOffset();
    for (GameObject* go : UiSystem::drawOrder(world)) {
        if (!go->transform().isRect() || go->getComponent<Canvas>()) continue;
        UiElementInfo e;
        e.object = go;
        e.path = pathOf(*go);
        Rect r = go->transform().screenRect();
        Vector2 off = offsetOf(*go, knobs);
        r.x += off.x;
        r.y += off.y;
        e.rect = r;
        Component* owner = nullptr;
        auto* text = go->getComponent<Text>();
        // A handler outranks the graphics beside it: a button with an Image on the same object is
        // reported as the button. A handler that is no Selectable has no interactable flag and
        // counts as pressable.
        if (activeHandler(*go, &owner)) {
            e.kind = owner->typeName();
            auto* sel = dynamic_cast<Selectable*>(owner);
            e.pressable = !sel || sel->interactable;
        } else if (text && text->enabled()) {
            e.kind = Text::kTypeName;
        } else if (auto* img = go->getComponent<Image>(); img && img->enabled()) {
            e.kind = Image::kTypeName;
        } else {
            e.kind = "Rect";
        }
        // Any enabled raycast target stops a touch, even with no handler: a plain backdrop takes
        // pointers without being pressable.
        for (auto& c : go->components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget && g->enabled())
                e.takesPointers = true;
        e.takesPointers = e.takesPointers || owner != nullptr;
        float scale = go->transform().canvasScale();
        if (text && text->enabled()) {
            measure(e, texts, text->text, r, pixelSize(float(text->fontSize), scale),
                    pixelSize(float(text->minFontSize), scale), text->bold, text->bestFit,
                    typefaceNamed(text->font));
        } else if (auto cap = builtInCaption(*go)) {
            measure(e, texts, *cap->text, cap->rect, pixelSize(float(cap->fontSize), scale),
                    pixelSize(float(cap->minFontSize), scale), false, true);
        }
        // Copied before the record is moved into the list, since the options below still build
        // their paths from it.
        std::string path = e.path;
        out.push_back(std::move(e));
        auto* dd = go->getComponent<Dropdown>();
        if (!dd || !dd->isActiveAndEnabled() || !dd->isExpanded()) continue;
        for (size_t i = 0; i < dd->options.size(); ++i) {
            OptionCaption cap = optionCaption(*dd, i);
            UiElementInfo o;
            o.object = go;
            // Options count from 0: the third one of "Canvas/Menu" is "Canvas/Menu/Option 2". Each
            // points to the dropdown's own object.
            o.path = path + "/Option " + std::to_string(i);
            o.kind = "Option";
            o.rect = cap.area;
            o.pressable = true;
            measure(o, texts, dd->options[i], cap.text, pixelSize(float(cap.fontSize), scale),
                    pixelSize(float(cap.minFontSize), scale), false, true);
            out.push_back(std::move(o));
        }
    }
    return out;
}

std::string formatUiDump(const std::vector<UiElementInfo>& elements) {
    std::string out;
    for (auto& e : elements) {
        out += oneLine(e.path) + "\t" + e.kind + "\t" + number(e.rect.x) + "\t" + number(e.rect.y) + "\t" +
               number(e.rect.width) + "\t" + number(e.rect.height);
        // Both branches write three tabs, so every line has nine columns whether or not the
        // element shows words.
        if (e.hasText)
            out += "\t" + number(e.textWidth) + "\t" + number(e.textHeight) + "\t" + oneLine(e.shown);
        else
            out += "\t\t\t";
        out += "\n";
    }
    return out;
}

bool writeUiDump(World& world, TextLayouter& texts, const std::string& path, std::string& error) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    // The UI is described only once the file is open; the test after it catches a failed open as
    // well as a failed write.
    if (f) f << formatUiDump(describeUi(world, texts));
    if (!f) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace gloam
