/*
 * Switches off all seven hint objects in start, then switches on the one drawn at random, so that
 * no other hint stays up.
 */
#include "game/menus/Hints.h"

namespace gloam {

void Hints::start() {
    // Pointers to the members in order: a draw of 3 picks hints[2], which is hint3.
    Ref<GameObject>* hints[] = {&hint1, &hint2, &hint3, &hint4, &hint5, &hint6, &hint7};
    for (auto* h : hints)
        (*h)->setActive(false);
    RandomHint = system().randomRange(1, 8);  // 1 to 7, both included
    (*hints[RandomHint - 1])->setActive(true);
}

void Hints::reflect(Fields<Hints>& f) {
    f.field("RandomHint", &Hints::RandomHint).runtime();
    f.field("hint1", &Hints::hint1);
    f.field("hint2", &Hints::hint2);
    f.field("hint3", &Hints::hint3);
    f.field("hint4", &Hints::hint4);
    f.field("hint5", &Hints::hint5);
    f.field("hint6", &Hints::hint6);
    f.field("hint7", &Hints::hint7);
}

}  // namespace gloam
