// Definitions of platform helpers that need no device.
#include <cctype>
#include <string>

#include "platform/gloam.h"

namespace gloam {

namespace {
// Translates between key codes and lower-case key names in both directions through one shared
// table, with letters and digits computed from their place in the enumeration, and fills the mesh
// collider's field table.
struct KeyNameEntry {
    KeyCode code;
    const char* name;
};
constexpr KeyNameEntry kKeyNames[] = {
    {KeyCode::Escape, "escape"},         {KeyCode::Space, "space"},      {KeyCode::Return, "return"},
    {KeyCode::Backspace, "backspace"},   {KeyCode::Tab, "tab"},          {KeyCode::LeftShift, "leftshift"},
    {KeyCode::RightShift, "rightshift"}, {KeyCode::UpArrow, "up"},       {KeyCode::DownArrow, "down"},
    {KeyCode::LeftArrow, "left"},        {KeyCode::RightArrow, "right"}, {KeyCode::F11, "f11"},
};
}  // namespace

KeyCode keyFromName(const std::string& raw) {
    std::string name;
    for (char c : raw)
        name += char(std::tolower(static_cast<unsigned char>(c)));
    for (auto& e : kKeyNames)
        if (name == e.name) return e.code;
    // Aliases are accepted here but kept out of the table, so "enter" gives Return, which keyName
    // writes as "return".
    if (name == "shift") return KeyCode::LeftShift;
    if (name == "enter") return KeyCode::Return;
    if (name == "esc") return KeyCode::Escape;
    // Relies on A to Z being consecutive in KeyCode: "d" gives A + 3.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (name[0] - 'a'));
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    return KeyCode::None;
}

const char* keyName(KeyCode k) {
    for (auto& e : kKeyNames)
        if (e.code == k) return e.name;
    static const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    int i = static_cast<int>(k);
    // The range checks keep the index inside the array; a code in neither range falls through to
    // "none", which keyFromName turns into None.
    if (i >= int(KeyCode::A) && i <= int(KeyCode::Z)) return letters[i - int(KeyCode::A)];
    if (i >= int(KeyCode::Alpha0) && i <= int(KeyCode::Alpha9)) return digits[i - int(KeyCode::Alpha0)];
    return "none";
}

void MeshCollider::reflect(Fields<MeshCollider>& f) {
    // Adds the shared isTrigger and center fields ahead of the mesh.
    reflectCollider(f);
    f.field("mesh", &MeshCollider::mesh);
}

}  // namespace gloam
