// std::bit_cast for every standard library the game is built with: libc++ 13 (the browser
// build's) lacks it, while both compilers have the builtin behind it.
#pragma once

#include <type_traits>

namespace gloam {

template <class To, class From>
constexpr To bitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                  std::is_trivially_copyable_v<From>);
    return __builtin_bit_cast(To, from);
}

}  // namespace gloam
