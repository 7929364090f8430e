/*
 * Converts between bytes and hexadecimal text, through the engine for records and with its own
 * loop for other lengths.
 */
#include "records.h"

namespace vtkc::cli {

Record readRecord(const std::string& text) {
    Record record{};
    VTKC_VectorFromText(text.c_str(), record.data());
    return record;
}

std::string recordText(const Record& record) {
    char text[VTKC_VECTOR_TEXT_LENGTH + 1] = {};
    VTKC_VectorToText(record.data(), text);
    return text;
}

std::string hexText(std::span<const uint8_t> bytes) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * bytes.size());
    for (const uint8_t byte : bytes) {
        // The high nibble comes first: 0xA5 gives index 10, 'A', then index 5, '5'.
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0x0F];
    }
    return text;
}

} // namespace vtkc::cli
