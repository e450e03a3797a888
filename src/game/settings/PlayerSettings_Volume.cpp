/*
 * Looks the group text up in one table that gives both the audio group and the stored key. An
 * unknown name therefore fails the same way everywhere: key returns an empty string, on which
 * StoredLevel's start and change stop early, and apply sets no volume. Reading, showing and saving
 * the level are left to StoredLevel.
 */
#include "game/settings/PlayerSettings_Volume.h"

namespace gloam {

namespace {
struct GroupName {
    const char* name;
    AudioGroup group;
    const char* key;
};
constexpr GroupName kGroups[] = {
    {"master", AudioGroup::Master, "PlayerSettings_MasterVolume"},
    {"effects", AudioGroup::Effects, "PlayerSettings_EffectsVolume"},
    {"ambience", AudioGroup::Ambience, "PlayerSettings_AmbienceVolume"},
};
}  // namespace

bool PlayerSettings_Volume::groupOf(AudioGroup& out) const {
    for (const GroupName& g : kGroups)
        if (group == g.name) {
            out = g.group;
            return true;
        }
    // out is left unwritten here, so a caller may use it only after a true result.
    return false;
}

void PlayerSettings_Volume::start() {
    AudioGroup g;
    if (!groupOf(g))
        log().error("PlayerSettings_Volume on \"" + name() + "\": no volume \"" + group +
                    "\" (there are master, effects, ambience)");
    StoredLevel::start();
}

std::string PlayerSettings_Volume::key() const {
    for (const GroupName& g : kGroups)
        if (group == g.name) return g.key;
    return {};
}

void PlayerSettings_Volume::apply(float level) {
    AudioGroup g;
    if (groupOf(g)) audio().setVolume(g, level);
}

void PlayerSettings_Volume::reflect(Fields<PlayerSettings_Volume>& f) {
    reflectLevel(f);
    f.field("group", &PlayerSettings_Volume::group);
}

}  // namespace gloam
