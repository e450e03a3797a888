// Shows how much of something the player found in the levels, read from the levels' own stored
// keys: the notes read (a flag per note, the note's key followed by its id) or the batteries taken
// (a count per level), as "{found} of {total}" in a form of the text table. Nothing is written.
#pragma once

#include <string>
#include <vector>

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

// What one level holds of it.
struct FoundIn {
    Ref<Save> SV;          // the level's Save (its sceneID)
    std::string key;       // "PlayerSettings_Readed" (with ids) or "PlayerSettings_Batterys" (a count)
    std::vector<int> ids;  // a flag each, under the key followed by the id; none: the key holds a count
    int total = 0;         // with a count: how many the level holds (a count above it reads as all)

    static void reflect(Fields<FoundIn>& f) {
        f.field("SV", &FoundIn::SV);
        f.field("key", &FoundIn::key);
        f.field("ids", &FoundIn::ids);
        f.field("total", &FoundIn::total);
    }
};

class FoundCount : public Script {
    GLOAM_COMPONENT(FoundCount)
  public:
    std::vector<FoundIn> levels;
    Ref<Text> form;       // "{found}" and "{total}", kept in the language in force by its Translator
    Ref<Text> textFound;  // where it is shown
    int Found = 0, Total = 0;

    void start() override;
    void update() override;
    static void reflect(Fields<FoundCount>& f);
};

}  // namespace gloam
