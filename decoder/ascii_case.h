#pragma once

namespace zelvaro {

// The one case fold of game, table and sample names: ASCII letters in lower
// case, every other unit (of any name encoding) as it stands.
template <typename Char>
constexpr Char asciiLower(Char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

}  // namespace zelvaro
