/*
 * Checks which DTD version strings are accepted, through the parser that splits the text and the
 * comparison with 3.0.2 built on it.
 */
#include "custom/DtdVersion.h"

#include <gtest/gtest.h>
#include <string_view>

namespace velotrix {
namespace {

// The first number that differs decides: 2.99.9999 passes on its 2, and 3.-1.9999 on its -1.
// Leading zeros count towards the length but not the value.
TEST(DtdVersion, AcceptsVersionsUpToThreeZeroTwo) {
    const struct {
        std::string_view text;
        bool supported;
    } cases[] = {
        {"3.0.2", true},     {"3.0.1", true},         {"3.0.0", true},     {"2.9.9", true},
        {"2.99.9999", true}, {"0.0.0", true},         {"-1.5.7", true},    {"3.-1.9999", true},
        {"3.0.-5", true},    {"0003.000.0002", true}, {"3.0.3", false},    {"3.1.0", false},
        {"4.0.0", false},    {"10.0.0", false},       {"3.0.9999", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dtdVersionSupported(c.text), c.supported) << c.text;
    }
}

// Anything that is not three short decimal numbers counts as a version this application does
// not know, however small its numbers look.
TEST(DtdVersion, MalformedVersionsCountAsHigher) {
    // Each number may have four characters at most, sign included, so 3.0.00002 and 3.0.-0002 fail
    // although their values are small.
    for (const std::string_view text :
         {"",      "3",       "3.0",     "2.9",       "3.0.2.1",   "1.0.0.0",   "3..2",   "3.0.",
          ".0.2",  "..",      "3.x.2",   "3.0.2a",    "3.0.2 ",    " 3.0.2",    "+3.0.2", "3.+0.2",
          "-.0.0", "3.0.--2", "0-1.0.0", "12345.0.0", "3.0.00002", "3.0.-0002", "3,0,2"}) {
        EXPECT_FALSE(parseDtdVersion(text).has_value()) << '"' << text << '"';
        EXPECT_FALSE(dtdVersionSupported(text)) << '"' << text << '"';
    }
}

// A leading zero does not mean octal: 0456 is read as 456.
TEST(DtdVersion, SplitsAtTheFirstTwoDots) {
    const auto version = parseDtdVersion("12.-3.0456");
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->major, 12);
    EXPECT_EQ(version->minor, -3);
    EXPECT_EQ(version->patch, 456);
}

} // namespace
} // namespace velotrix
