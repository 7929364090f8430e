/*
 * Checks the decisions of the enter-parameters screen as plain functions, without opening a screen
 * or asking a token. The first tests cover what follows from the mode and the token settings, the
 * next ones the input checks in the order a user meets them, password first and data fields after.
 * The last ones take an operation's result number and decide whether it succeeded and whether the
 * screen closes. Most tests walk a table of cases and attach the case to the failure output. Texts
 * are compared with those of a default-constructed catalogue or document, so changing a built-in
 * text means changing the expectation here too.
 */
#include "screens/token/EnterParametersRules.h"

#include "platform/BuildSettings.h"
#include "store/TokenSettings.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace velotrix {
namespace {

// An SV text whose bytes are zero except the ones given (index, value).
QString svText(std::initializer_list<std::pair<int, int>> bytes) {
    // The braces zero the array, so a test names only the bytes it cares about.
    VectorBytes sv{};
    for (const auto& [index, value] : bytes) {
        sv[static_cast<size_t>(index)] = static_cast<uint8_t>(value);
    }
    // 56 bytes become 112 upper-case hex digits. The pair {23, 2} therefore appears as "02" at
    // text positions 46 and 47.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(sv.data()), 56).toHex())
        .toUpper();
}

TEST(EnterParametersRulesTest, EachModeHasItsTitleImageAndResultMode) {
    struct Case {
        EnterMode mode;
        TextKey title;
        ImageKey image;
        // Empty for TokenInfo, the one mode in the table that leads to no result mode.
        std::optional<ResultMode> result;
        bool dataStage;
    };
    const Case cases[] = {
        {EnterMode::Otp, TextKey::EnterParametersViewTextTitleOTP, ImageKey::VelotrixViewImageOTP,
         ResultMode::Otp, false},
        {EnterMode::EBanking, TextKey::EnterParametersViewTextTitleEBanking,
         ImageKey::VelotrixViewImageEBanking, ResultMode::EBanking, false},
        {EnterMode::Signature, TextKey::EnterParametersViewTextTitleSignature,
         ImageKey::VelotrixViewImageSignature, ResultMode::Signature, true},
        {EnterMode::ESignature, TextKey::EnterParametersViewTextTitleESignature,
         ImageKey::VelotrixViewImageESignature, ResultMode::ESignature, true},
        {EnterMode::TokenInfo, TextKey::EnterParametersViewTextTitleVelotrixInfo,
         ImageKey::VelotrixAboutViewImageVelotrixInfo, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Adds the mode's number to any failure in this pass, since the four checks do not name
        // the case themselves.
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(enterModeEntries(c.mode).title, c.title);
        EXPECT_EQ(enterModeEntries(c.mode).image, c.image);
        EXPECT_EQ(resultModeOf(c.mode), c.result);
        EXPECT_EQ(hasDataStage(c.mode), c.dataStage);
    }
}

TEST(EnterParametersRulesTest, ATokenWithoutPasswordGetsTheDefaultPassword) {
    const QString typed = QStringLiteral("typed");
    // Byte 23 makes the difference between the two tokens: 2 gives one that uses a password, 0x0F
    // one that does not. The typed text is returned for the first and ignored for the second.
    const TokenSettings withPassword(svText({{23, 2}}), QString());
    const TokenSettings withoutPassword(svText({{23, 0x0F}}), QString());
    EXPECT_EQ(operationPassword(withPassword, typed), typed);
    EXPECT_EQ(operationPassword(withoutPassword, typed),
              QString::fromLatin1(build::defaultPassword));
    EXPECT_EQ(QString::fromLatin1(build::defaultPassword).size(), 6);
}

struct PasswordCase {
    const char* name;
    const char* password;
    int minLength;
    // No value means the password is accepted; otherwise the exact text the user gets.
    std::optional<QString> message;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// PasswordCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const PasswordCase& c, std::ostream* out) {
    *out << c.name;
}

class PasswordMessageTest : public testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordMessageTest, FirstFailingCheck) {
    const PasswordCase& c = GetParam();
    const CustomCatalog catalogue;
    EXPECT_EQ(passwordMessage(QString::fromUtf8(c.password), c.minLength, catalogue), c.message);
}

// Shared by both empty cases: an empty password gets this text even with a minimum of 0, so
// emptiness is tested before length.
const QString noPassword = QStringLiteral("You must enter a password.");

// The length must reach the minimum, so "abcd" passes with 4 while "abc" does not. The accented
// case is four characters in eight UTF-8 bytes and passes with 4 as well; a minimum of 5 to 8
// would be needed to tell a byte count by its acceptance. The names become part of the test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordMessageTest,
    testing::Values(
        PasswordCase{"EmptyWithMinimum", "", 4, noPassword},
        PasswordCase{"EmptyWithMinimumZero", "", 0, noPassword},
        PasswordCase{"ShortNamesTheMinimum", "abc", 4,
                     QStringLiteral("The Password is too short. Min Password length is 4")},
        PasswordCase{"TwoDigitMinimum", "abcdefghi", 12,
                     QStringLiteral("The Password is too short. Min Password length is 12")},
        PasswordCase{"ExactlyTheMinimum", "abcd", 4, std::nullopt},
        PasswordCase{"CountsCharactersNotBytes", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 4,
                     std::nullopt},
        PasswordCase{"MinimumZeroAcceptsOneCharacter", "x", 0, std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(EnterParametersRulesTest, ShownDataFieldsAreOneToEight) {
    // The count is clamped at both ends: 0 still shows one field, and 9 or 255 show eight.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {3, 3}, {8, 8}, {9, 8}, {255, 8}};
    for (const auto& [count, shown] : cases) {
        EXPECT_EQ(shownDataFieldCount(count), shown) << count;
    }
}

TEST(EnterParametersRulesTest, DataFieldValuesAreCutTo20AndEmptyBeyondTheShownFields) {
    // The first text has 24 digits and keeps its first 20, so the cut falls at the end.
    const DataFields values = dataFieldValues(
        {QStringLiteral("123456789012345678901234"), QStringLiteral("42"), QString()});
    EXPECT_EQ(values[0], QStringLiteral("12345678901234567890"));
    EXPECT_EQ(values[1], QStringLiteral("42"));
    // Index 2 was given as an empty text and the later ones not at all; both must come out empty.
    for (size_t index = 2; index < values.size(); ++index) {
        EXPECT_TRUE(values[index].isEmpty()) << index;
    }
}

class FirstShortDataFieldTest : public testing::Test {
protected:
    // The four minimums differ, so the number in a message tells which field was judged. The
    // remaining fields keep their default definitions.
    FirstShortDataFieldTest() {
        document.signatureFields[0].minLength = 2;
        document.signatureFields[1].minLength = 4;
        document.signatureFields[2].minLength = 0;
        document.signatureFields[3].minLength = 9;
    }
    CustomizationDocument document;
};

TEST_F(FirstShortDataFieldTest, OnlyTheFirstShortFieldIsReportedByItsLabel) {
    // "12" meets its minimum of 2 and "123" is one short of 4. The fourth field is short too, with
    // 0 of 9, but the search stops at the first. field counts from 0 while the label counts from
    // 1, hence field 1 and "Data Field 2".
    const DataFields values{QStringLiteral("12"), QStringLiteral("123"), QString(), QString()};
    const std::optional<DataFieldProblem> problem = firstShortDataField(values, 4, document);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->field, 1);
    EXPECT_EQ(problem->message, QStringLiteral("Min length for Data Field 2 is 4"));
}

TEST_F(FirstShortDataFieldTest, FieldsBeyondTheShownOnesAreNotChecked) {
    const DataFields values{QStringLiteral("12"), QStringLiteral("1234")};
    // The empty fourth value breaks its minimum of 9, but counts only when four fields are shown.
    // The empty third value passes, as its minimum is 0.
    EXPECT_FALSE(firstShortDataField(values, 3, document));
    EXPECT_EQ(firstShortDataField(values, 4, document)->field, 3);
}

TEST_F(FirstShortDataFieldTest, TheCustomizedLabelNamesTheField) {
    // Labels are looked up in the document's own catalogue, so changing the text before the call
    // is enough. The key ending in DTF1 belongs to field 0.
    document.catalog.labelForKey("EnterParametersViewLabelDTF1")->text = QStringLiteral("Account");
    const std::optional<DataFieldProblem> problem = firstShortDataField(DataFields{}, 1, document);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->field, 0);
    EXPECT_EQ(problem->message, QStringLiteral("Min length for Account is 2"));
}

TEST(EnterParametersRulesTest, DefaultDefinitionsRequireDataField1Only) {
    const CustomizationDocument document;
    // No character fails and one character passes, so the first field's default minimum is exactly
    // 1. The other seven are empty in the second call and pass.
    EXPECT_EQ(firstShortDataField(DataFields{}, 8, document)->field, 0);
    EXPECT_FALSE(firstShortDataField(DataFields{QStringLiteral("1")}, 8, document));
}

TEST(EnterParametersRulesTest, DataFieldLabelsFollowTheFieldNumbers) {
    const CustomCatalog catalogue;
    // Guards the shift between index and number: index 0 must give the key whose text is "Data
    // Field 1".
    for (int index = 0; index < dataFieldCount; ++index) {
        EXPECT_EQ(catalogue.label(dataFieldLabelKey(index)).text,
                  QStringLiteral("Data Field %1").arg(index + 1));
    }
}

TEST(EnterParametersRulesTest, SuccessThresholdsOfTheOperations) {
    struct Case {
        EnterOperation operation;
        int result;
        bool succeeded;
    };
    // A result of 0 is the dividing case: it is a success for Otp and Signature, but a failure for
    // VerifyPassword and TokenInfo, which need at least 1.
    const Case cases[] = {
        {EnterOperation::Otp, 0, true},
        {EnterOperation::Otp, 1, true},
        {EnterOperation::Otp, -5101, false},
        {EnterOperation::Signature, 0, true},
        {EnterOperation::Signature, -101, false},
        {EnterOperation::VerifyPassword, 1, true},
        {EnterOperation::VerifyPassword, 5, true},
        {EnterOperation::VerifyPassword, 0, false},
        {EnterOperation::VerifyPassword, -5101, false},
        {EnterOperation::TokenInfo, 1, true},
        {EnterOperation::TokenInfo, 0, false},
        {EnterOperation::TokenInfo, -5007, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(operationSucceeded(c.operation, c.result), c.succeeded)
            << static_cast<int>(c.operation) << " " << c.result;
    }
}

TEST(EnterParametersRulesTest, WhenAFailureClosesTheScreen) {
    struct Case {
        EnterOperation operation;
        int result;
        bool unusable;
        bool closes;
    };
    // An unusable token closes the screen, and so does a TokenInfo result of 0 with a usable one.
    // VerifyPassword with 0 stays open, so the operation matters and not just the number. The two
    // TokenInfo rows with -5101 differ only in unusable and show that this flag alone can decide.
    const Case cases[] = {
        {.operation = EnterOperation::Otp, .result = -5101, .unusable = false, .closes = false},
        {.operation = EnterOperation::Otp, .result = -5007, .unusable = true, .closes = true},
        {.operation = EnterOperation::VerifyPassword,
         .result = 0,
         .unusable = false,
         .closes = false},
        {.operation = EnterOperation::Signature,
         .result = -101,
         .unusable = false,
         .closes = false},
        {.operation = EnterOperation::TokenInfo,
         .result = -5101,
         .unusable = false,
         .closes = false},
        {.operation = EnterOperation::TokenInfo, .result = 0, .unusable = false, .closes = true},
        {.operation = EnterOperation::TokenInfo, .result = -5101, .unusable = true, .closes = true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(closesAfterFailure(c.operation, c.result, c.unusable), c.closes)
            << static_cast<int>(c.operation) << " " << c.result << " " << c.unusable;
    }
}

} // namespace
} // namespace velotrix
