// A level's world for the Save script's tests: Saves by scene id on whatever store the test gives it.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "game/persistence/Save.h"

namespace gloam::test {

struct SaveLevel {
    // A Save with `sceneID` on an object of its own, started.
    Save& addSave(int sceneID) {
        auto& go = w.createObject("save" + std::to_string(sceneID));
        auto& s = go.addComponent<Save>();
        s.sceneID = sceneID;
        w.introduce({&go});
        return s;
    }

    World w;
    Save* sv = nullptr;
};

}  // namespace gloam::test
