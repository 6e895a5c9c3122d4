#pragma once

#include <type_traits>

namespace zelvaro {

// The one case fold of game, table and sample names: ASCII letters in lower
// case, every other unit (of any name encoding) as it stands.
template <typename Char>
constexpr Char asciiLower(Char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

// A unit of a name with ASCII letters in lower case, as unsigned, so that
// units compare by value whatever the sign of the name's character type.
template <typename Char>
constexpr std::make_unsigned_t<Char> foldedUnit(Char c)
{
    return asciiLower(static_cast<std::make_unsigned_t<Char>>(c));
}

}  // namespace zelvaro
