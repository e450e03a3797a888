/*
 * Adds up found and total over the levels once, in start, then rewrites the label on every update
 * from the form's text. A change of language therefore shows at once, while the numbers stay as
 * counted.
 */
#include "game/menus/FoundCount.h"

#include <algorithm>

#include "game/menus/text_forms.h"

namespace gloam {

void FoundCount::start() {
    Found = Total = 0;
    for (FoundIn& l : levels) {
        Save* sv = l.SV.get();
        if (l.ids.empty()) {
            const int total = std::max(l.total, 0);
            Total += total;
            // Clamped, so that a stored 7 in a level of 5 counts as 5.
            if (sv) Found += std::clamp(sv->LoadInt(l.key), 0, total);
            continue;
        }
        Total += int(l.ids.size());
        // A level without a Save still counts towards Total.
        if (!sv) continue;
        for (int id : l.ids)
            if (sv->LoadBool(l.key + std::to_string(id))) ++Found;
    }
}

void FoundCount::update() {
    textFound->text =
        fillIn(form->text, {{"found", std::to_string(Found)}, {"total", std::to_string(Total)}});
}

void FoundCount::reflect(Fields<FoundCount>& f) {
    f.field("levels", &FoundCount::levels);
    f.field("form", &FoundCount::form);
    f.field("textFound", &FoundCount::textFound);
    f.field("Found", &FoundCount::Found).runtime();
    f.field("Total", &FoundCount::Total).runtime();
}

}  // namespace gloam
