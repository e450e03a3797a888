// The UI's event side: hit testing of touches and the mouse against the canvases, pointer
// events to the element under them, keyboard editing of a focused input field, and a touch board
// on which the desktop, input scripts and tests put fingers down, move them and lift them.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/ui_focus.h"

namespace gloam {

class UiSystem final : public UiModule {
  public:
    void processInput(World& world) override;
    void registerTypes(TypeRegistry& types) override;

    // The topmost element under a screen point that takes pointers, or null.
    static GameObject* hitTest(World& world, Vector2 screenPoint);
    // Every UI element in drawing order (the last one is on top).
    static std::vector<GameObject*> drawOrder(World& world);
    // The element a press at a screen point goes to: the topmost there that takes pointers, or
    // the nearest of its parents that handles them, as the UI hands the press on. Null for none.
    static GameObject* pressTargetAt(World& world, Vector2 screenPoint);
    // The topmost active dialog, which the back key closes, or null.
    static Dialog* topDialog(World& world);
    // The menus' focus, moved by the d-pad and the arrow keys.
    const UiFocus& focus() const { return focus_; }

  private:
    struct Press {
        Ref<GameObject> handlerObject;
        PointerHandler* handler = nullptr;
        Vector2 pressPosition;
    };
    void down(World& w, int id, Vector2 p);
    void drag(World& w, int id, Vector2 p);
    void up(World& w, int id, Vector2 p);
    std::map<int, Press> presses_;
    Ref<InputField> focused_;
    UiFocus focus_;
};

// Fingers on the screen, for whoever produces touches (the desktop's SDL events, input scripts,
// tests). Call apply() once a frame, after Input::beginFrame() and before World::tick().
//
// Every press reaches the game, however short: a finger that goes down and up between two frames
// is down in the next frame and up in the one after, and presses of one finger that come faster
// than the frames wait their turn, one change of each finger a frame.
class TouchBoard {
  public:
    void down(int id, Vector2 p);
    void move(int id, Vector2 p);
    void up(int id);
    bool isDown(int id) const;
    // A press of `id` is on the board, held or lifted and not yet told.
    bool has(int id) const;
    Vector2 position(int id) const;
    // Writes this frame's touches (ids >= 0) into the input state; a negative id is the mouse.
    void apply(Input& input);
    void clear() {
        fingers_.clear();
        latest_.clear();
    }

  private:
    struct Finger {
        int id = 0;
        Vector2 pos, last;
        bool began = true, ended = false;
        bool gone = false;  // lifted in this frame's touches
    };
    // The press of `id` that is not yet lifted, or null.
    Finger* held(int id);
    const Finger* held(int id) const;
    // In the order the presses came; one id has several only while short presses wait.
    std::vector<Finger> fingers_;
    // Where in fingers_ the latest press of each id stands, so that a frame of many touches costs
    // a lookup for each and not a search through all of them.
    std::unordered_map<int, std::size_t> latest_;
};

// The centre of a UI element on the screen.
Vector2 screenCentre(const GameObject& go);
// The active object of that name that is a UI element, or null.
GameObject* findActiveUiObject(World& world, const std::string& name);

}  // namespace gloam
