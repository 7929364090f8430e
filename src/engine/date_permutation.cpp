// The table is produced at compile time by a fixed procedure, so that it can be rebuilt and
// checked anywhere: the 256 byte values are split into two classes, the 100 values whose
// nibbles are both decimal digits and the 156 others, each listed in increasing order; each
// list is shuffled by Fisher-Yates (from the last position down, swapping position i with
// position r mod (i + 1)) with r drawn from the 32-bit xorshift generator
// x ^= x << 13; x ^= x >> 17; x ^= x << 5 seeded with 0x56544B43; the decimal class is
// shuffled first. The value at position i of a class's list maps to the value at position i
// of its shuffled list.
#include "date_permutation.h"

#include "vtkc/vtkc.h"

namespace vtkc {

namespace {

constexpr bool is_decimal_byte(unsigned value) {
    return (value >> 4) <= 9 && (value & 0x0F) <= 9;
}

struct Xorshift32 {
    uint32_t state;
    constexpr uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

template <size_t N>
constexpr void shuffle(std::array<uint8_t, N>& values, Xorshift32& random) {
    for (size_t i = N - 1; i > 0; --i) {
        const size_t j = random.next() % (i + 1);
        const uint8_t swapped = values[i];
        values[i] = values[j];
        values[j] = swapped;
    }
}

constexpr std::array<uint8_t, 256> build_table() {
    std::array<uint8_t, 100> decimal{};
    std::array<uint8_t, 156> other{};
    size_t decimalCount = 0;
    size_t otherCount = 0;
    for (unsigned value = 0; value < 256; ++value) {
        if (is_decimal_byte(value)) {
            decimal[decimalCount++] = static_cast<uint8_t>(value);
        } else {
            other[otherCount++] = static_cast<uint8_t>(value);
        }
    }
    std::array<uint8_t, 100> decimalShuffled = decimal;
    std::array<uint8_t, 156> otherShuffled = other;
    Xorshift32 random{0x56544B43u};
    shuffle(decimalShuffled, random);
    shuffle(otherShuffled, random);

    std::array<uint8_t, 256> table{};
    for (size_t i = 0; i < decimal.size(); ++i) {
        table[decimal[i]] = decimalShuffled[i];
    }
    for (size_t i = 0; i < other.size(); ++i) {
        table[other[i]] = otherShuffled[i];
    }
    return table;
}

constexpr std::array<uint8_t, 256> table = build_table();

} // namespace

const std::array<uint8_t, 256>& date_permutation() {
    return table;
}

} // namespace vtkc

extern "C" void VTKC_GetDatePermutation(uint8_t out[256]) {
    for (size_t i = 0; i < 256; ++i) {
        out[i] = vtkc::date_permutation()[i];
    }
}
