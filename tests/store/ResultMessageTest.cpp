// The message for each result code: the catalogue text the code selects and the numbers put
// into its placeholders, read from the stored dynamic vector.
#include "store/ResultMessage.h"

#include "../custom/QStringPrinter.h"
#include "custom/CustomCatalog.h"
#include "provider/Hex.h"
#include "provider/Types.h"
#include "store/TokenResult.h"
#include "store/TokenStore.h"

#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

// The expected texts are written out here instead of being read from the catalogue, so a changed
// built-in wording makes the tests fail.
const QString reactivation =
    QStringLiteral("The application has reached a state where reactivation is needed.");
const QString svFails = QStringLiteral("Could not initialize the static vector.");

// The code keeps its sign in the text: -5029 ends the message with "-5029", 537 with "537".
QString defaultError(int code) {
    return QStringLiteral("An internal error occurred with code : %1").arg(code);
}

QString passwordTries(int left) {
    return QStringLiteral("The validation of the Password failed. Tries remaining before Error "
                          "Action: %1")
        .arg(left);
}

// The DV fields the messages read.
struct StoredDv {
    // Selects which counters a wrong password shows. States 1 and 2 show byte 54 alone, state 3
    // adds byte 55 (1 + 2 = 3), and states 0 and 6 show 0 whatever the counters hold. Rows with {}
    // get state 1 and zero counters.
    uint8_t state = 1;
    uint8_t activationTriesLeft = 0; // byte 9
    uint8_t passwordTriesLeft = 0;   // byte 54
    uint8_t secondaryTriesLeft = 0;  // byte 55
};

struct MessageCase {
    const char* name;
    int result;
    StoredDv dv;
    QString expected;
};

class ResultMessageTest : public ::testing::TestWithParam<MessageCase> {};

// The fields travel as they do in use: into the bytes of a vector, as hex text into the store, and
// back out through resultMessage. A wrong byte index or a failed decoding therefore shows up as a
// wrong number in the text.
TEST_P(ResultMessageTest, ChoosesAndFillsTheText) {
    const MessageCase& c = GetParam();
    // Declared before the store, so the directory is removed only after the store has been
    // destroyed.
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    TokenStore store(QStringLiteral("BANK1"), directory.path());
    // The braces zero all bytes, so only the four set below can influence the message.
    provider::Vector dv{};
    dv[1] = c.dv.state;
    dv[9] = c.dv.activationTriesLeft;
    dv[54] = c.dv.passwordTriesLeft;
    dv[55] = c.dv.secondaryTriesLeft;
    // Nothing is saved or locked: resultMessage gets this same store object and reads the value
    // just set.
    store.setDynamicVector(QString::fromStdString(provider::toHex(dv)));

    EXPECT_EQ(resultMessage(c.result, CustomCatalog(), store), c.expected);
}

// Several rows sit right beside a listed code on purpose. -5030 to -5033 share the static vector
// text while -5029 and -5034 fall back to the default error, and -5042 does the same between -5041
// and -5043. When a code is added to a range, check its neighbours here as well.
const MessageCase messageCases[] = {
    {"ErasedByTheErrorAction", 0, {}, reactivation},
    {"ResponseOfAnErasedToken", -5007, {}, reactivation},
    {"WrongPasswordInState1", -5101, {1, 0, 2, 7}, passwordTries(2)},
    {"WrongPasswordInState2", -5101, {2, 0, 4, 7}, passwordTries(4)},
    {"WrongPasswordInState3AddsTheSecondaryTries", -5101, {3, 0, 1, 2}, passwordTries(3)},
    {"WrongPasswordInState6ShowsNoTries", -5101, {6, 0, 2, 2}, passwordTries(0)},
    {"WrongPasswordOnAnEmptyRecord", -5101, {0, 0, 2, 2}, passwordTries(0)},
    {"WrongCodeTokenErased", -5082, {}, reactivation},
    {"WrongCodeShowsTheActivationTries",
     -5081,
     {1, 1, 3, 3},
     QStringLiteral("Invalid activation password. Tries remaining before Error Action: 1")},
    {"ActivationInputLength", -5020, {}, svFails},
    {"SvRangeFirst", -5030, {}, svFails},
    {"SvRangeLast", -5033, {}, svFails},
    {"SvCode5040", -5040, {}, svFails},
    {"SvCode5041", -5041, {}, svFails},
    {"SvCode5043", -5043, {}, svFails},
    {"SvCode5045", -5045, {}, svFails},
    {"SvCode5050", -5050, {}, svFails},
    {"SvCode5053", -5053, {}, svFails},
    {"SvCode5058", -5058, {}, svFails},
    {"SvCode5062", -5062, {}, svFails},
    {"SvCode5071", -5071, {}, svFails},
    {"SvActivationFormatIsNotInTheList", -5029, {}, defaultError(-5029)},
    {"GapBetweenSvRanges5042", -5042, {}, defaultError(-5042)},
    {"GapBetweenSvRanges5059", -5059, {}, defaultError(-5059)},
    {"JustOutsideTheSvRanges5034", -5034, {}, defaultError(-5034)},
    {"JustOutsideTheSvRanges5072", -5072, {}, defaultError(-5072)},
    {"PasswordRules", -5026, {}, defaultError(-5026)},
    {"ChangeOnAnErasedToken",
     -5005,
     {},
     QStringLiteral("Set Password fails: first modify action requires the old Password value "
                    "to be null.")},
    {"Serial", -5003, {}, QStringLiteral("Invalid VELOTRIX serial number.")},
    {"CodePart2", -5002, {}, QStringLiteral("Invalid activation password (2nd part).")},
    {"CodePart1", -5001, {}, QStringLiteral("Invalid activation password.")},
    {"PositiveArgumentCheck", 537, {}, defaultError(537)},
    {"DataField", -101, {}, defaultError(-101)},
    {"StorageFailure",
     storageFailedResult,
     {},
     QStringLiteral("Storage corrupted. Please contact your administrator.")},
};

INSTANTIATE_TEST_SUITE_P(Codes, ResultMessageTest, ::testing::ValuesIn(messageCases),
                         [](const ::testing::TestParamInfo<MessageCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

// A provider's texts: every occurrence is filled, and only the placeholder of the rule.
TEST(ResultMessageCustomText, FillsEveryOccurrenceOfItsOwnPlaceholderOnly) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    // No dynamic vector is set, because neither message below takes a number from the store.
    TokenStore store(QStringLiteral("BANK1"), directory.path());
    CustomCatalog catalog;
    *catalog.textForKey("DefaultError") =
        QStringLiteral("%_errorcode_%/%_errorcode_% %_nbtriesleft_%");
    *catalog.textForKey("ActivationViewTextErrorSVFails") = QStringLiteral("SV %_errorcode_%");

    // -5026 has no text of its own and uses DefaultError, whose rule fills the error code in both
    // places and leaves the tries placeholder as it stands.
    EXPECT_EQ(resultMessage(-5026, catalog, store), QStringLiteral("-5026/-5026 %_nbtriesleft_%"));
    // -5031 is one of the static vector codes. That rule fills in nothing, so even the error code
    // placeholder stays in the text.
    EXPECT_EQ(resultMessage(-5031, catalog, store), QStringLiteral("SV %_errorcode_%"));
}

} // namespace
} // namespace velotrix
