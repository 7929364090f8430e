/*
 * Builds the 56-byte records that tests start from: the builders begin with zeroed bytes and set
 * the ones a valid record needs, and recordFromHex reads a whole record from text.
 */
#include "test_records.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace vtkc::test {

Record validSv() {
    Record sv{};
    sv[0] = 0x38;
    sv[1] = 3;
    std::memcpy(&sv[2], SERIAL_PREFIX, 3);
    sv[21] = 0x92;
    sv[22] = 0xD2;
    setApp1Flags(sv, 0x00006000);
    sv[36] = 0x06;
    sv[38] = 1;
    return sv;
}

void setApp1Flags(Record& sv, uint32_t flags) {
    for (int i = 0; i < 4; ++i) {
        // The flags 0x00006000 become the bytes 00 00 60 00.
        sv[static_cast<size_t>(31 + i)] = static_cast<uint8_t>(flags >> (24 - 8 * i));
    }
}

Record activeDv() {
    Record dv{};
    dv[0] = 0x38;
    dv[1] = 1;
    std::memcpy(&dv[2], SERIAL_DIGITS, 7);
    for (size_t i = 0; i < 16; ++i) {
        dv[10 + i] = static_cast<uint8_t>(i + 1);
    }
    return dv;
}

Record recordFromHex(const std::string& text) {
    Record record{};
    EXPECT_EQ(text.size(), 2 * record.size()) << text;
    const std::vector<uint8_t> bytes = velotrix::test::fromHex(text);
    // A text of the wrong length fails the test without stopping it, so the copy is bounded by the
    // shorter side.
    std::copy_n(bytes.begin(), std::min(bytes.size(), record.size()), record.begin());
    return record;
}

} // namespace vtkc::test
