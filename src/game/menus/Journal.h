// The pause menu's journal: every note and picture read in this game, listed in the game's order,
// each opening its view as it showed when it was found; and, on the pause page, the hint of the
// note read last as a one-line objective. What was read is what the levels store (a note's flag,
// a picture's seen flag); the entry read last is kept in the shared settings' Save under
// "PlayerSettings_LastRead", as the entry's flag key composed by its level (progress, which a new
// game clears).
#pragma once

#include <string>
#include <vector>

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

struct JournalEntry {
    Ref<Save> SV;          // the level's Save (the entry's level, which may be another one)
    std::string key;       // "PlayerSettings_Readed" for a note, "PlayerSettings_Seen" for a picture
    int id = 0;            // the flag is key followed by id
    Ref<Text> title;       // its name on the list (kept in the language in force by a Translator)
    Ref<Text> objective;   // the hint a note leaves; none for a picture
    Ref<GameObject> view;  // what the list opens

    static void reflect(Fields<JournalEntry>& f) {
        f.field("SV", &JournalEntry::SV);
        f.field("key", &JournalEntry::key);
        f.field("id", &JournalEntry::id);
        f.field("title", &JournalEntry::title);
        f.field("objective", &JournalEntry::objective).optional();
        f.field("view", &JournalEntry::view);
    }
};

class Journal : public Script {
    GLOAM_COMPONENT(Journal)
  public:
    static constexpr const char* kLastKey = "PlayerSettings_LastRead";

    std::vector<JournalEntry> entries;   // in the game's order
    Ref<Save> SV;                        // this level's Save: what it stores may be a reading
    Ref<Save> settings;                  // the shared settings' Save
    std::vector<Ref<GameObject>> slots;  // the list's buttons, top to bottom
    std::vector<Ref<Text>> slotLabels;   // their labels
    Ref<GameObject> emptyText;           // shown while nothing was read
    Ref<GameObject> objectiveLine;       // on the pause page, shown once a note was read
    Ref<Text> objectiveText;             // where its hint stands
    Ref<GameObject> menu;                // the pause menu, out of the way while a view is open

    std::vector<int> Listed;  // the entries on the list, by slot (indices into entries)
    int Last = -1;            // the entry read last, or -1

    void start() override;
    void update() override;
    // The texts shown follow the language in force, after the Translators of this frame.
    void lateUpdate() override;
    // Opens the view of the entry in the slot numbered `slot` (1 for the first).
    void Open(const std::string& slot);
    bool read(int entry);

    static void reflect(Fields<Journal>& f);

  private:
    void refresh();
    std::string storedName(int entry);

    int seen_ = 0;               // the level Save's events seen so far
    std::vector<bool> wasRead_;  // by entry, at the last refresh
    Ref<GameObject> reading_;    // the view opened from the list, while it is up
};

}  // namespace gloam
