#include "shell/ClientSize.h"

#include <gtest/gtest.h>
#include <optional>

namespace velotrix {
namespace {

TEST(ClientSize, ParsesOnlyTwoBoundedDecimalSides) {
    struct Case {
        const char* text;
        std::optional<QSize> size;
    };
    const Case cases[] = {
        {"480x640", QSize(480, 640)},
        {"240X320", QSize(240, 320)},
        {"120x120", QSize(120, 120)},     // the smallest
        {"4096x4096", QSize(4096, 4096)}, // the largest
        {"0480x0640", QSize(480, 640)},   // leading zeros are still the number
        {"119x640", std::nullopt},
        {"480x4097", std::nullopt},
        {"99999x640", std::nullopt},
        {"4294967776x640", std::nullopt}, // would wrap to 480 in 32 bits
        {"480", std::nullopt},
        {"480x", std::nullopt},
        {"x640", std::nullopt},
        {"480x640x2", std::nullopt},
        {"-480x640", std::nullopt},
        {"+480x640", std::nullopt},
        {"480 x640", std::nullopt},
        {" 480x640", std::nullopt},
        {"480x640 ", std::nullopt},
        {"4８0x640", std::nullopt}, // a full-width digit is not an ASCII digit
        {"480*640", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseClientSize(QString::fromUtf8(c.text)), c.size) << c.text;
    }
}

} // namespace
} // namespace velotrix
