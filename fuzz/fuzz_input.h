#pragma once

// Input layout of the decode fuzz target, shared with the seed writer:
//
//   byte 0               block length L (taken mod kCodeBlockSize + 1)
//   bytes 1 .. L         the code block as read from a game file (L <= kCodeBlockSize)
//   then, for each table in row order:
//     2 bytes            table length N, little endian (taken mod 1024)
//     N bytes            the table (fewer when the input ends)

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "decoder/game_file.h"
#include "decoder/tuning_parameter.h"

namespace zelvaro::fuzz {

struct DecodeInput {
    std::span<const std::uint8_t> block;
    std::array<std::span<const std::uint8_t>, kParameterCount> tables;
};

inline DecodeInput splitDecodeInput(std::span<const std::uint8_t> data)
{
    DecodeInput input;
    const auto take = [&data](std::size_t n) {
        n = std::min(n, data.size());
        auto part = data.first(n);
        data = data.subspan(n);
        return part;
    };
    const auto length = take(1);
    input.block = take(length.empty() ? 0 : length[0] % (kCodeBlockSize + 1));
    for (auto& table : input.tables) {
        const auto size = take(2);
        const std::size_t n = size.size() == 2 ? (size[0] | (size[1] << 8)) % 1024 : 0;
        table = take(n);
    }
    return input;
}

inline std::vector<std::uint8_t> joinDecodeInput(std::span<const std::uint8_t> block,
                                                 const std::array<std::vector<std::uint8_t>, kParameterCount>& tables)
{
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(block.size())};
    out.insert(out.end(), block.begin(), block.end());
    for (const auto& t : tables) {
        out.push_back(static_cast<std::uint8_t>(t.size()));
        out.push_back(static_cast<std::uint8_t>(t.size() >> 8));
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

// Input of the table targets: byte 0 picks the parameter (mod kParameterCount), the rest is the table.
inline const TuningParameter& parameterOf(std::span<const std::uint8_t> data)
{
    return kTuningParameters[data.empty() ? 0 : data[0] % kParameterCount];
}

}  // namespace zelvaro::fuzz
