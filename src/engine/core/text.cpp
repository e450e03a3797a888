/*
 * Reads whole numbers strictly, turning parse exceptions into false, and formats the clock for
 * file names.
 */
#include "engine/core/text.h"

#include <ctime>
#include <stdexcept>

namespace gloam {

bool parseWholeNumber(const std::string& text, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(text, &used);
        // For "12x" used is 2, not 3, so the text is refused.
        return used == text.size();
    } catch (const std::logic_error&) {
        return false;
    }
}

std::string localTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace gloam
