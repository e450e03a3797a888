/*
 * Builds a list of read entries from flags held in the levels' Saves, and opens an entry's view on
 * request. After the first look in start, update checks the flags again only when this level's
 * Save reports a different event count; refresh then rebuilds Listed, whose positions match the
 * slots. Last, the entry behind the objective line, is restored from settings and moves on when a
 * note becomes read.
 */
#include "game/menus/Journal.h"

#include <charconv>

namespace gloam {

void Journal::start() {
    wasRead_.assign(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i)
        wasRead_[i] = read(int(i));
    seen_ = SV->eventsStored();
    const std::string last = settings->LoadString(kLastKey);
    // wasRead_ is tested first because it is true only for an entry whose Save exists, and
    // storedName goes through that Save without a check.
    for (size_t i = 0; i < entries.size(); ++i)
        if (wasRead_[i] && storedName(int(i)) == last) Last = int(i);
    refresh();
}

bool Journal::read(int entry) {
    JournalEntry& e = entries[size_t(entry)];
    Save* sv = e.SV.get();
    return sv && sv->LoadBool(e.key + std::to_string(e.id));
}

std::string Journal::storedName(int entry) {
    JournalEntry& e = entries[size_t(entry)];
    // Key, id and sceneID run together: id 4 in a level with sceneID 2 ends in 42.
    return e.key + std::to_string(e.id) + std::to_string(e.SV->sceneID);
}

void Journal::update() {
    if (SV->eventsStored() != seen_) {
        seen_ = SV->eventsStored();
        // what became read since the last look; a note read is the new objective
        for (size_t i = 0; i < entries.size(); ++i) {
            // Entries only go from unread to read here; a flag cleared meanwhile does not take its
            // entry off the list.
            if (wasRead_[i] || !read(int(i))) continue;
            wasRead_[i] = true;
            if (entries[i].objective) {
                // If several notes became read since the last look, the one latest in entries
                // wins.
                Last = int(i);
                settings->SaveString(kLastKey, storedName(Last));
            }
        }
        refresh();
    }
    // a view opened from the list hands back to the menu as it closes
    if (reading_ && !reading_->activeSelf()) {
        reading_ = {};
        if (menu) menu->setActive(true);
    }
}

void Journal::lateUpdate() {
    // Bounded by both lists, as more entries may be read than there are labels.
    for (size_t s = 0; s < Listed.size() && s < slotLabels.size(); ++s)
        if (Text* label = slotLabels[s].get()) label->text = entries[size_t(Listed[s])].title->text;
    const bool objective = Last >= 0 && entries[size_t(Last)].objective;
    if (objectiveLine) objectiveLine->setActive(objective);
    if (objective && objectiveText) objectiveText->text = entries[size_t(Last)].objective->text;
}

void Journal::refresh() {
    Listed.clear();
    for (size_t i = 0; i < entries.size(); ++i)
        if (wasRead_[i]) Listed.push_back(int(i));
    for (size_t s = 0; s < slots.size(); ++s)
        if (GameObject* slot = slots[s].get()) slot->setActive(s < Listed.size());
    if (emptyText) emptyText->setActive(Listed.empty());
}

void Journal::Open(const std::string& slot) {
    int n = 0;
    auto r = std::from_chars(slot.data(), slot.data() + slot.size(), n);
    // Slots count from 1, so "2" opens Listed[1]. Text that does not start with a number, 0, or a
    // number past the list does nothing.
    if (r.ec != std::errc() || n < 1 || size_t(n) > Listed.size()) return;
    GameObject* view = entries[size_t(Listed[size_t(n - 1)])].view.get();
    if (!view) return;
    // Hidden only once the view is known to exist, so that a missing view leaves the menu up.
    if (menu) menu->setActive(false);
    view->setActive(true);
    reading_ = entries[size_t(Listed[size_t(n - 1)])].view;
}

void Journal::reflect(Fields<Journal>& f) {
    f.field("entries", &Journal::entries);
    f.field("SV", &Journal::SV);
    f.field("settings", &Journal::settings);
    f.field("slots", &Journal::slots);
    f.field("slotLabels", &Journal::slotLabels);
    f.field("emptyText", &Journal::emptyText).optional();
    f.field("objectiveLine", &Journal::objectiveLine).optional();
    f.field("objectiveText", &Journal::objectiveText).optional();
    f.field("menu", &Journal::menu).optional();
    f.field("Listed", &Journal::Listed).runtime();
    f.field("Last", &Journal::Last).runtime();
    f.op("Open", &Journal::Open);
}

}  // namespace gloam
