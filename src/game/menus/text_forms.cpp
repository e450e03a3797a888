/*
 * Fills named fields into a text form and uses that to write a play time, choosing the form by
 * whether an hour is reached.
 */
#include "game/menus/text_forms.h"

namespace gloam {

std::string fillIn(std::string_view form,
                   const std::vector<std::pair<std::string_view, std::string>>& values) {
    std::string out;
    out.reserve(form.size() + 8);
    size_t i = 0;
    while (i < form.size()) {
        bool filled = false;
        if (form[i] == '{') {
            // The second substr runs only after the name matched, so its start lies within the
            // form. Inserted values are not scanned again.
            for (auto& [name, value] : values)
                if (form.substr(i + 1, name.size()) == name && form.substr(i + 1 + name.size(), 1) == "}") {
                    out += value;
                    i += name.size() + 2;
                    filled = true;
                    break;
                }
        }
        if (!filled) out += form[i++];
    }
    return out;
}

namespace {
std::string twoDigits(int v) {
    std::string digits = std::to_string(v);
    if (v < 10) digits.insert(digits.begin(), '0');
    return digits;
}
}  // namespace

std::string formatPlayTime(int seconds, std::string_view minutesForm, std::string_view hoursForm) {
    if (seconds < 0) seconds = 0;
    // 750 gives 12 minutes and "30"; 3725 gives 62 minutes, so 1 hour and "02".
    const int minutes = seconds / 60;
    if (minutes < 60)
        return fillIn(minutesForm, {{"m", std::to_string(minutes)}, {"ss", twoDigits(seconds % 60)}});
    return fillIn(hoursForm, {{"h", std::to_string(minutes / 60)}, {"mm", twoDigits(minutes % 60)}});
}

}  // namespace gloam
