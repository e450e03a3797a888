// What the SDL front ends (the desktop's window and the browser's page) share in turning SDL's
// events into the game's input: key codes, and the game's finger ids for SDL's fingers.
#pragma once

#include <SDL.h>

#include <map>
#include <utility>
#include <vector>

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

}  // namespace gloam
