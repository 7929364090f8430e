#include "test_records.h"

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

std::string hex(std::span<const uint8_t> bytes) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t byte : bytes) {
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0x0F];
    }
    return text;
}

namespace {

int nibble(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    ADD_FAILURE() << "not a hexadecimal digit: '" << c << "'";
    return 0;
}

} // namespace

Record recordFromHex(const std::string& text) {
    Record record{};
    EXPECT_EQ(text.size(), 2 * record.size()) << text;
    for (size_t i = 0; i < record.size() && 2 * i + 1 < text.size(); ++i) {
        record[i] = static_cast<uint8_t>(nibble(text[2 * i]) * 16 + nibble(text[2 * i + 1]));
    }
    return record;
}

} // namespace vtkc::test
