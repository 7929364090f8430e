/*
 * Checks the bytes that a code becomes on the clipboard: Latin-1, cut to clipboardCodeBytes, and
 * ended by a NUL. The table goes through copyCode() and looks at what the RecordingClipboard was
 * given; the NUL case calls clipboardCodeText() directly.
 */
#include "platform/Clipboard.h"

#include <gtest/gtest.h>

namespace velotrix {
namespace {

struct ClipboardCase {
    const char* name;
    const char16_t* code;
    QByteArray placed;
};

// The split literal "\xe9\xe8" "123" is needed: a hex escape takes in every hex digit that
// follows, so the digits would become part of it. In outside_bmp_counts_twice the two question
// marks leave room for 14 of the 16 characters, up to D.
const ClipboardCase clipboardCases[] = {
    {"digits", u"12345678", QByteArray("12345678")},
    {"sixteen_characters", u"0123456789ABCDEF", QByteArray("0123456789ABCDEF")},
    {"seventeen_characters_cut", u"0123456789ABCDEFG", QByteArray("0123456789ABCDEF")},
    {"latin1_kept_as_one_byte", u"\u00e9\u00e8123",
     QByteArray("\xe9\xe8"
                "123")},
    {"non_latin1_becomes_question_mark", u"12\u20ac34", QByteArray("12?34")},
    // A character outside the BMP is two UTF-16 units, so two bytes of the bound.
    {"outside_bmp_counts_twice",
     u"\U0001F600"
     "0123456789ABCDEF",
     QByteArray("??0123456789ABCD")},
    {"empty", u"", QByteArray()},
};

class ClipboardTextTest : public testing::TestWithParam<ClipboardCase> {};

TEST_P(ClipboardTextTest, EightBitAndAtMostSixteenBytes) {
    const ClipboardCase& c = GetParam();
    RecordingClipboard clipboard;
    clipboard.copyCode(QString::fromUtf16(c.code));

    // Stops the test before front() is called on an empty list.
    ASSERT_EQ(clipboard.placed.size(), 1);
    EXPECT_EQ(clipboard.placed.front(), c.placed);
    EXPECT_LE(clipboard.placed.front().size(), clipboardCodeBytes);
}

INSTANTIATE_TEST_SUITE_P(Codes, ClipboardTextTest, testing::ValuesIn(clipboardCases),
                         [](const testing::TestParamInfo<ClipboardCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(ClipboardTextTest, StopsAtNul) {
    // The explicit length 5 keeps the NUL inside the QString; the split literal keeps "\0" and
    // "34" from being read as the octal escape \034.
    EXPECT_EQ(clipboardCodeText(QString::fromLatin1("12\0"
                                                    "34",
                                                    5)),
              QByteArray("12"));
}

} // namespace
} // namespace velotrix
