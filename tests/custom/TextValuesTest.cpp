/*
 * Pins down how three text readers treat odd input: decimalValue, booleanValue and
 * latin1PrefixOfUtf8. None of them reports an error in these tests; each yields a usable value,
 * namely a clamped number, false, or the part of the text before the first character it cannot
 * take. The Latin-1 reader is checked twice, against fixed rows that include malformed UTF-8 and
 * against libxml2 for well-formed text.
 */
#include "custom/TextValues.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>
#include <libxml/encoding.h>
#include <string>
#include <string_view>
#include <vector>

namespace velotrix {
namespace {

TEST(DecimalValue, ReadsASignAndDigitsUpToTheFirstOtherCharacter) {
    // Numbers beyond 32 bits are clamped to the nearest limit instead of wrapping. The lower limit
    // is written as -2147483647 - 1 because 2147483648 does not fit an int before the minus is
    // applied.
    const struct {
        std::string_view text;
        int32_t value;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"007", 7},
        {"12abc", 12},
        {"8080/", 8080},
        {"1 2", 1},
        {"abc", 0},
        {"-", 0},
        {"+", 0},
        {"--1", 0},
        {" 5", 0}, // nothing is skipped before the sign
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 2147483647},
        {"99999999999999999999", 2147483647},
        {"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decimalValue(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(BooleanValue, OnlyFourSpellingsAreTrue) {
    for (const std::string_view yes : {"yes", "Yes", "true", "True"}) {
        EXPECT_TRUE(booleanValue(yes)) << yes;
    }
    // The match is exact: neither blanks nor a line end are trimmed, and other capitalisations
    // count as false.
    for (const std::string_view no :
         {"", "1", "TRUE", "YES", "yES", "on", "no", "false", " yes", "yes ", "true\n"}) {
        EXPECT_FALSE(booleanValue(no)) << '"' << no << '"';
    }
}

TEST(Latin1PrefixOfUtf8, KeepsIso88591AndCutsBeforeAnythingElse) {
    // Two-byte sequences from C2 80 to C3 BF cover U+0080 to U+00FF; for example C3 BC gives 0xFC.
    // C4 80 is already U+0100 and cuts. C1 81 would decode to 0x41, but as an overlong form it
    // cuts too.
    const struct {
        const char* name;
        std::string_view utf8;
        QString latin1;
    } cases[] = {
        {"ascii", "Load profile", QStringLiteral("Load profile")},
        {"empty", "", QString()},
        {"accents", "Z\xC3\xBCrich \xC3\xA9t\xC3\xA9", QString::fromLatin1("Z\xFCrich \xE9t\xE9")},
        {"first and last two-byte characters", "\xC2\x80\xC3\xBF", QString::fromLatin1("\x80\xFF")},
        {"registered sign", "VELOTRIX\xC2\xAE", QString::fromLatin1("VELOTRIX\xAE")},
        {"euro sign cuts", "10 \xE2\x82\xAC more", QStringLiteral("10 ")},
        {"U+0100 cuts", "a\xC4\x80z", QStringLiteral("a")},
        {"four-byte character cuts", "ok\xF0\x9F\x98\x80!", QStringLiteral("ok")},
        {"lone continuation byte", "ab\x80z", QStringLiteral("ab")},
        {"lead byte cut off by the end", "abc\xC3", QStringLiteral("abc")},
        {"lead byte before ASCII", "ab\xC3(z", QStringLiteral("ab")},
        {"overlong A", "x\xC1\x81y", QStringLiteral("x")},
        {"overlong NUL", "x\xC0\x80y", QStringLiteral("x")},
        {"three-byte sequence cut off", "x\xE2\x82", QStringLiteral("x")},
        {"byte 0xFF", "x\xFFy", QStringLiteral("x")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(latin1PrefixOfUtf8(c.utf8), c.latin1) << c.name;
    }
}

// For valid UTF-8 the decoder agrees with libxml2's own converter, including where it stops.
TEST(Latin1PrefixOfUtf8, AgreesWithLibxml2OnValidUtf8) {
    const std::string_view texts[] = {
        "plain",
        "\xC3\xA0 la carte",
        "\xC2\xA0\xC2\xBF\xC3\x80\xC3\xBF",
        "stop\xE2\x82\xAChere",
        "\xC5\x93uvre",
        "mid\xF0\x9F\x98\x80\xC3\xA9",
    };
    for (const std::string_view text : texts) {
        std::vector<unsigned char> out(text.size() + 1);
        // Both lengths go in as sizes and come back as counts of bytes written and read. The
        // expected prefix is taken from outLength, because some texts stop early on purpose.
        int outLength = static_cast<int>(out.size());
        int inLength = static_cast<int>(text.size());
        UTF8Toisolat1(out.data(), &outLength, reinterpret_cast<const unsigned char*>(text.data()),
                      &inLength);
        // A negative length would make fromLatin1 look for a terminating zero instead.
        ASSERT_GE(outLength, 0) << text;
        const QString expected =
            QString::fromLatin1(reinterpret_cast<const char*>(out.data()), outLength);
        EXPECT_EQ(latin1PrefixOfUtf8(text), expected) << text;
    }
}

} // namespace
} // namespace velotrix
