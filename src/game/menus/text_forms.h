// The forms of the texts that carry numbers ("{found} of {total}", "{h} h {mm} min"): a text of the
// text table, in the language in force, with its fields in braces filled in.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gloam {

// `form` with every "{name}" of `values` replaced by its value; other braces stay as they are.
std::string fillIn(std::string_view form,
                   const std::vector<std::pair<std::string_view, std::string>>& values);

// Seconds as the time played reads: under an hour in `minutesForm` ({m} minutes, {ss} seconds in two
// digits), from an hour on in `hoursForm` ({h} hours, {mm} minutes in two digits). A negative
// time reads as none.
std::string formatPlayTime(int seconds, std::string_view minutesForm, std::string_view hoursForm);

}  // namespace gloam
