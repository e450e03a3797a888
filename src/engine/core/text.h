// Small text helpers the engine's services share: whole numbers read from the command line and
// input scripts, and the local time stamp in file names.
#pragma once

#include <string>

namespace gloam {

// The whole text as a decimal whole number; false for anything else (empty, trailing characters,
// out of range).
bool parseWholeNumber(const std::string& text, long long& out);

// The local time as YYYYMMDD-HHMMSS, for file names (a damaged store set aside, a screenshot).
std::string localTimeStamp();

}  // namespace gloam
