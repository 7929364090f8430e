/*
 * Checks how TokenSettings reads a token's properties out of the text of its static vector (SV)
 * and dynamic vector (DV). Each test starts from a vector of zero bytes, sets the few bytes that
 * matter, turns it into hexadecimal text and compares what the getters return. Tests of SV
 * properties share one active DV, so the state plays no part in them; tests of the state and the
 * tries vary the DV instead. Short, empty and damaged texts are included, because the readers must
 * give a defined answer for them too.
 */
#include "store/TokenSettings.h"

#include "../custom/QStringPrinter.h"
#include "vtkc/vtkc.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace velotrix {
namespace {

using ByteAt = std::pair<size_t, uint8_t>;

// Bytes that are not listed stay 0, so a test names only what it depends on. The index is not
// checked and must be below VTKC_VECTOR_SIZE.
QString vectorText(std::initializer_list<ByteAt> bytes) {
    uint8_t vector[VTKC_VECTOR_SIZE] = {};
    for (const auto& [index, value] : bytes)
        vector[index] = value;
    // One character more than the text, for the terminating zero that fromLatin1 looks for.
    char text[VTKC_VECTOR_TEXT_LENGTH + 1];
    VTKC_VectorToText(vector, text);
    return QString::fromLatin1(text);
}

// Byte 1 of the DV is the token's state.
const QString activeDv = vectorText({{1, StateActive}});

TEST(TokenSettings, PasswordSettings) {
    struct Case {
        uint8_t checkMethod;
        uint8_t changePolicy;
        bool usesPassword;
        bool changeOffered;
    };
    // Check method 15 means no password, and then no policy offers a change. With a password the
    // change is offered for policies 1 and 2, but not for 0 or 3.
    const Case cases[] = {
        {.checkMethod = 2, .changePolicy = 1, .usesPassword = true, .changeOffered = true},
        {.checkMethod = 1, .changePolicy = 2, .usesPassword = true, .changeOffered = true},
        {.checkMethod = 0, .changePolicy = 0, .usesPassword = true, .changeOffered = false},
        {.checkMethod = 2, .changePolicy = 3, .usesPassword = true, .changeOffered = false},
        {.checkMethod = 15, .changePolicy = 1, .usesPassword = false, .changeOffered = false},
        {.checkMethod = 15, .changePolicy = 2, .usesPassword = false, .changeOffered = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "method " << int(c.checkMethod) << " policy " << int(c.changePolicy));
        // SV byte 23 is the check method and byte 25 the change policy.
        const TokenSettings settings(vectorText({{23, c.checkMethod}, {25, c.changePolicy}}),
                                     activeDv);
        EXPECT_EQ(settings.usesPassword(), c.usesPassword);
        EXPECT_EQ(settings.passwordChangeOffered(), c.changeOffered);
    }
}

TEST(TokenSettings, MinimumPasswordLengthReadsTheTwoCharactersRaw) {
    struct Case {
        const char* chars; // characters 48 and 49 of the SV text
        int expected;
    };
    // The value is 16 times the first character plus the second, each taken as a digit: "20" gives
    // 2 * 16 + 0 = 32 and "1A" gives 16 + 10 = 26. 'G' is not refused but counts 71 - 55 = 16, so
    // "G0" gives 256.
    const Case cases[] = {
        {"00", 0},
        {"06", 6},
        {"20", 32},
        {"1A", 26},
        // Lower case is not a hexadecimal digit to this rule: 'a' counts 97 - 55 = 42.
        {"0a", 42},
        {"G0", 16 * 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chars);
        QString sv = vectorText({});
        // Written into the text itself, because vectorText can only produce valid digits.
        // Characters 48 and 49 are byte 24.
        sv.replace(48, 2, QString::fromLatin1(c.chars));
        EXPECT_EQ(TokenSettings(sv, activeDv).minPasswordLength(), c.expected);
    }
    EXPECT_EQ(TokenSettings(QString(), activeDv).minPasswordLength(), 0);
    // With 49 characters the second digit, at index 49, is missing; the answer is 0, not half a
    // value.
    EXPECT_EQ(TokenSettings(vectorText({}).left(49), activeDv).minPasswordLength(), 0);
}

TEST(TokenSettings, TimeSynchronisationFromEitherApplication) {
    // 0x7F sets all bits but the highest, so only bit 0x80 of byte 33 or byte 42 may count. Either
    // one is enough.
    EXPECT_FALSE(TokenSettings(vectorText({{33, 0x7F}, {42, 0x7F}}), activeDv).timeSyncOffered());
    EXPECT_TRUE(TokenSettings(vectorText({{33, 0x80}}), activeDv).timeSyncOffered());
    EXPECT_TRUE(TokenSettings(vectorText({{42, 0x80}}), activeDv).timeSyncOffered());
    // The flag word's other bytes do not count.
    EXPECT_FALSE(
        TokenSettings(vectorText({{31, 0x80}, {34, 0x80}, {41, 0x80}, {43, 0x80}}), activeDv)
            .timeSyncOffered());
}

TEST(TokenSettings, ApplicationsAndTheirOptions) {
    const TokenSettings settings(vectorText({{38, 1},
                                             {47, 0},
                                             {48, 5},
                                             {51, OptionGoesOnline | OptionCodeBeforeOnline},
                                             {52, OptionUsesUserId},
                                             {28, 30}}),
                                 activeDv);
    EXPECT_TRUE(settings.applicationEnabled(0));
    // Application 1 has its enabling byte 47 at 0; the indexes 2 and -1 name no application and
    // must give false.
    EXPECT_FALSE(settings.applicationEnabled(1));
    EXPECT_FALSE(settings.applicationEnabled(2));
    EXPECT_FALSE(settings.applicationEnabled(-1));
    EXPECT_EQ(settings.dataFieldCount(), 5);
    // The literal numbers pin the values of the option constants: the two set in byte 51 are 0x21
    // together, and the one in byte 52 is 0x02.
    EXPECT_EQ(settings.otpOptions(), 0x21);
    EXPECT_EQ(settings.signatureOptions(), 0x02);
    // Byte 28 counts seconds: 30 becomes 30000 milliseconds.
    EXPECT_EQ(settings.resultDisplayMilliseconds(), 30000);

    // Only the value 1 enables an application.
    const TokenSettings other(vectorText({{38, 2}, {47, 1}}), activeDv);
    EXPECT_FALSE(other.applicationEnabled(0));
    EXPECT_TRUE(other.applicationEnabled(1));
}

TEST(TokenSettings, ActivationNeededUnlessTheStateCountsAsActivated) {
    struct Case {
        uint8_t state;
        bool needsActivation;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, true}, {3, true}, {5, false}, {6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        const TokenSettings settings(vectorText({}), vectorText({{1, c.state}}));
        EXPECT_EQ(settings.needsActivation(), c.needsActivation);
        EXPECT_EQ(settings.dynamicState(), c.state);
    }
    // A missing DV counts as a token that was never activated.
    EXPECT_TRUE(TokenSettings(vectorText({}), QString()).needsActivation());
    // The store-side reader stops at a non-hexadecimal character: the state is never read.
    EXPECT_TRUE(TokenSettings(vectorText({}), QStringLiteral("00x1")).needsActivation());
    // Lower-case digits are read.
    EXPECT_FALSE(TokenSettings(vectorText({}), vectorText({{1, 5}}).toLower()).needsActivation());
}

TEST(TokenSettings, TriesLeftFollowTheState) {
    struct Case {
        uint8_t state;
        int passwordTriesLeft;
    };
    // DV byte 54 = 2, byte 55 = 4.
    const Case cases[] = {{1, 2}, {2, 2}, {3, 6}, {5, 0}, {6, 0}, {0, 0}};
    // States 1 and 2 report byte 54 alone, which is 2. State 3 reports the sum of both bytes, 2 +
    // 4 = 6, and the other states listed report 0. The activation tries in byte 9 stay 7 whatever
    // the state.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        const TokenSettings settings(vectorText({}),
                                     vectorText({{1, c.state}, {9, 7}, {54, 2}, {55, 4}}));
        EXPECT_EQ(settings.passwordTriesLeft(), c.passwordTriesLeft);
        EXPECT_EQ(settings.activationTriesLeft(), 7);
    }
}

TEST(TokenSettings, SerialNumberJoinsPrefixAndDigits) {
    // The serial number takes three characters from SV bytes 2 to 4 and seven from DV bytes 2 to
    // 8: "AB9" and "0123456". The '1' in SV byte 5 and the '7' in DV byte 9 are there to show that
    // reading stops before them.
    const QString sv = vectorText({{2, 'A'}, {3, 'B'}, {4, '9'}, {5, '1'}});
    const QString dv = vectorText(
        {{1, 1}, {2, '0'}, {3, '1'}, {4, '2'}, {5, '3'}, {6, '4'}, {7, '5'}, {8, '6'}, {9, '7'}});
    EXPECT_EQ(TokenSettings(sv, dv).serialNumber(), QStringLiteral("AB90123456"));
}

TEST(TokenSettings, TwoPartActivationCodeIsBit0x20OfByte22) {
    EXPECT_TRUE(twoPartActivationCode(vectorText({{22, 0xE2}})));
    EXPECT_TRUE(twoPartActivationCode(vectorText({{22, 0x20}})));
    // 0xD2 is 1101 0010 in binary: the bits around 0x20 are set and that one is not.
    EXPECT_FALSE(twoPartActivationCode(vectorText({{22, 0xD2}})));
    EXPECT_FALSE(twoPartActivationCode(QString()));
}

TEST(TokenSettings, DecodingStopsAtTheFirstNonHexCharacter) {
    QString text = vectorText({{0, 0x12}, {1, 0x34}, {2, 0x56}});
    // Index 3 is the second digit of byte 1. The whole byte stays 0 instead of becoming 0x30, and
    // byte 2 stays 0 although its own digits are valid.
    text[3] = QChar(0x00E9); // a Latin-1 letter
    const VectorBytes bytes = decodeVectorText(text);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0x00);
    text[3] = QChar(0x4E00); // outside Latin-1
    EXPECT_EQ(decodeVectorText(text)[1], 0x00);
}

} // namespace
} // namespace velotrix
