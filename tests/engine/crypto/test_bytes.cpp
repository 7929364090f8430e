#include "test_bytes.h"

#include <gtest/gtest.h>

namespace vtkc::test {
namespace {

int nibble(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

} // namespace

Bytes from_hex(std::string_view hex) {
    Bytes bytes;
    int high = -1;
    for (const char digit : hex) {
        if (digit == ' ') {
            continue;
        }
        const int value = nibble(digit);
        if (value < 0) {
            ADD_FAILURE() << "not a hexadecimal digit in \"" << hex << "\"";
            return {};
        }
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    if (high >= 0) {
        ADD_FAILURE() << "odd number of hexadecimal digits in \"" << hex << "\"";
    }
    return bytes;
}

std::string to_hex(const uint8_t* bytes, size_t length) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

Bytes RandomBytes::bytes(size_t length) {
    Bytes result(length);
    std::uniform_int_distribution<unsigned> byte(0, 255);
    for (uint8_t& value : result) {
        value = static_cast<uint8_t>(byte(m_engine));
    }
    return result;
}

size_t RandomBytes::between(size_t low, size_t high) {
    return std::uniform_int_distribution<size_t>(low, high)(m_engine);
}

} // namespace vtkc::test
