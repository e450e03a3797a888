/*
 * Polls the engine's level on each update, so a change made elsewhere shows without any
 * notification.
 */
#include "game/settings/QualityLevelInfo.h"

namespace gloam {

void QualityLevelInfo::update() {
    const int level = system().qualityLevel();
    std::string shown = system().qualityLevelName(level);
    // The list starts at level 1, so level 2 reads lines[1]; level 0, a level past the list or an
    // unset entry shows the name alone.
    if (level >= 1 && size_t(level) <= lines.size() && lines[size_t(level) - 1])
        shown += ": " + lines[size_t(level) - 1]->text;
    if (textInfo->text != shown) textInfo->text = shown;
}

void QualityLevelInfo::reflect(Fields<QualityLevelInfo>& f) {
    f.field("lines", &QualityLevelInfo::lines);
    f.field("textInfo", &QualityLevelInfo::textInfo);
}

}  // namespace gloam
