/*
 * Draws bytes and sizes from one shared engine, so a sequence repeats only with the same seed and
 * the same order of calls.
 */
#include "test_bytes.h"

namespace vtkc::test {

Bytes RandomBytes::bytes(size_t length) {
    Bytes result(length);
    // The standard defines this distribution for unsigned, not for uint8_t, hence the cast below.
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
