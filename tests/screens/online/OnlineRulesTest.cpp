// The decisions of the online activation and time synchronisation screens, without widgets:
// rows, checks in their order with their messages, what the activation is given, and the
// modes of the time synchronisation screen.
#include "MintedToken.h"
#include "provider/DemoToken.h"
#include "screens/online/OnlineActivationForm.h"
#include "screens/online/SynchronizeTimeChoice.h"
#include "store/TokenResult.h"

#include <gtest/gtest.h>
#include <vector>

namespace velotrix {
namespace {

// Activation data of a demo-type token changed by the case's settings.
QString activationDataOf(bool usesPassword, int minPasswordLength, int otpOptions,
                         int signatureOptions = 0) {
    // Starts from the demo token and changes only what a case names. The minimum length is set
    // separately from the password switch, so a case states both.
    provider::StaticVectorParams params = provider::demoTokenParams();
    if (!usesPassword) {
        params.checkMethod = 15;
    }
    params.minPasswordLength = minPasswordLength;
    // Assigned, not added to the demo's options, so the bits a case sees are exactly the ones it
    // lists.
    params.app1.options = otpOptions;
    params.app2.options = signatureOptions;
    return testing::mintOnlineToken(params, "7654321", "unlock").activationData;
}

// The token's needs are read from the activation data alone; no activation password is passed.
// That is what lets the screen choose its rows before the user has typed anything in the second
// stage.
TEST(ActivatedTokenTest, ReadsTheStaticVectorInsideTheActivationData) {
    struct Case {
        const char* name;
        bool usesPassword;
        int minPasswordLength;
        int otpOptions;
        int signatureOptions;
        ActivatedToken expected;
    };
    // The user id is wanted if bit 0x02 is set in the options of either application: 0x01 alone
    // does not ask for it, 0x02 does, and 0x03 in the signature options does because it contains
    // that bit.
    const Case cases[] = {
        {.name = "password_min_4",
         .usesPassword = true,
         .minPasswordLength = 4,
         .otpOptions = 0,
         .signatureOptions = 0,
         .expected = {.usesPassword = true, .minPasswordLength = 4, .wantsUserId = false}},
        {.name = "password_min_6",
         .usesPassword = true,
         .minPasswordLength = 6,
         .otpOptions = 0x01,
         .signatureOptions = 0,
         .expected = {.usesPassword = true, .minPasswordLength = 6, .wantsUserId = false}},
        {.name = "no_password",
         .usesPassword = false,
         .minPasswordLength = 0,
         .otpOptions = 0,
         .signatureOptions = 0,
         .expected = {.usesPassword = false, .minPasswordLength = 0, .wantsUserId = false}},
        {.name = "user_id_by_otp_options",
         .usesPassword = true,
         .minPasswordLength = 4,
         .otpOptions = 0x02,
         .signatureOptions = 0,
         .expected = {.usesPassword = true, .minPasswordLength = 4, .wantsUserId = true}},
        {.name = "user_id_by_signature_options",
         .usesPassword = false,
         .minPasswordLength = 0,
         .otpOptions = 0,
         .signatureOptions = 0x03,
         .expected = {.usesPassword = false, .minPasswordLength = 0, .wantsUserId = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString data =
            activationDataOf(c.usesPassword, c.minPasswordLength, c.otpOptions, c.signatureOptions);
        // Empty data would mean that minting failed, so the test stops here and does not compare a
        // reading of nothing.
        ASSERT_FALSE(data.isEmpty());
        EXPECT_EQ(activatedToken(data), c.expected);
    }
}

// Only the order and choice of rows is checked here; what a row contains is left to the next test.
TEST(OnlineRowsTest, EachStageShowsItsRowsInOrder) {
    using enum OnlineField;
    struct Case {
        const char* name;
        OnlineStage stage;
        ActivatedToken token;
        std::vector<OnlineField> fields;
    };
    // The first case passes a token that wants both a password and a user id and still expects one
    // row, because the identifier stage comes before any token is known.
    const Case cases[] = {
        {"identifier",
         OnlineStage::Identifier,
         {.usesPassword = true, .minPasswordLength = 4, .wantsUserId = true},
         {Identifier}},
        {"password",
         OnlineStage::Activation,
         {.usesPassword = true, .minPasswordLength = 4, .wantsUserId = false},
         {ActivationPassword, LocalPassword}},
        {"password_and_user",
         OnlineStage::Activation,
         {.usesPassword = true, .minPasswordLength = 4, .wantsUserId = true},
         {ActivationPassword, LocalPassword, UserId}},
        // The user row moves up into the local password row's place.
        {"user_without_password",
         OnlineStage::Activation,
         {.usesPassword = false, .minPasswordLength = 0, .wantsUserId = true},
         {ActivationPassword, UserId}},
        {"neither",
         OnlineStage::Activation,
         {.usesPassword = false, .minPasswordLength = 0, .wantsUserId = false},
         {ActivationPassword}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OnlineField> fields;
        for (const OnlineRow& row : onlineRows(c.stage, c.token)) {
            fields.push_back(row.field);
        }
        EXPECT_EQ(fields, c.fields);
    }
}

TEST(OnlineRowsTest, FieldsTakeTheirLengthsAndCharacters) {
    // One expected row, in an order handy for the table; it is rearranged into an OnlineRow when
    // compared.
    struct Expected {
        OnlineField field;
        int labelId;
        int fieldId;
        LabelKey label;
        int maxLength;
        bool digitsOnly;
        int revealId; // the passwords are masked, with a reveal switch
    };
    // Listed in the order in which the two stages, put one after the other, give their rows. A
    // reveal id of 0 means the row has no switch.
    const Expected expected[] = {
        {OnlineField::Identifier, onlinecontrol::identifierLabel, onlinecontrol::identifierField,
         LabelKey::OnlineActivationViewLabelIdentifierSectionTitle, 64, true, 0},
        {OnlineField::ActivationPassword, onlinecontrol::activationPasswordLabel,
         onlinecontrol::activationPasswordField, LabelKey::OnlineActivationViewLabelCHSSectionTitle,
         40, false, onlinecontrol::activationPasswordReveal},
        {OnlineField::LocalPassword, onlinecontrol::passwordLabel, onlinecontrol::passwordField,
         LabelKey::OnlineActivationViewLabelPasswordSectionTitle, 32, false,
         onlinecontrol::passwordReveal},
        {OnlineField::UserId, onlinecontrol::userIdLabel, onlinecontrol::userIdField,
         LabelKey::OnlineActivationViewLabelUserIdSectionTitle, 10, false, 0},
    };
    // A default token will do, since the identifier stage does not depend on it.
    std::vector<OnlineRow> rows = onlineRows(OnlineStage::Identifier, {});
    // Both flags are set to get all three activation rows; the minimum length of 0 has no
    // influence on the rows.
    const std::vector<OnlineRow> activation =
        onlineRows(OnlineStage::Activation,
                   {.usesPassword = true, .minPasswordLength = 0, .wantsUserId = true});
    rows.insert(rows.end(), activation.begin(), activation.end());
    // Fatal, because the loop indexes the expected array by the row count and would read past its
    // end if there were more rows.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Expected& e = expected[index];
        EXPECT_EQ(rows[index], (OnlineRow{e.field, e.label, e.labelId, e.fieldId, e.maxLength,
                                          e.digitsOnly, e.revealId}));
    }
}

// The order is activation password, local password missing, local password too short, user id
// missing. Each case fills in one more entry than the one before until nothing fails, and the
// later ones try tokens with other needs.
TEST(ActivationChecksTest, FirstFailingCheckInOrder) {
    const QString defaultPassword = QStringLiteral("123456");
    // An empty optional stands for an entry that passes all the checks.
    const std::optional<OnlineCheckFailure> none;
    const auto failure = [](OnlineField field, TextKey text) {
        return std::optional<OnlineCheckFailure>(OnlineCheckFailure{field, text});
    };
    struct Case {
        const char* name;
        ActivatedToken token;
        OnlineEntry entry;
        std::optional<OnlineCheckFailure> expected;
    };
    // Entries are given as activation password, local password, user id. With a minimum of 4,
    // "123" fails and "1234" passes, so the limit itself is allowed. The default password has 6
    // characters: it meets a minimum of 6 and fails one of 7, even with 8 characters typed, as
    // those are ignored.
    const Case cases[] = {
        {"everything_empty",
         {.usesPassword = true, .minPasswordLength = 4, .wantsUserId = true},
         {},
         failure(OnlineField::ActivationPassword, TextKey::OnlineActivationViewTextErrorNoCHS)},
        {"no_local_password",
         {.usesPassword = true, .minPasswordLength = 4, .wantsUserId = true},
         {"unlock", "", ""},
         failure(OnlineField::LocalPassword, TextKey::OnlineActivationViewTextErrorNoPassword)},
        {"short_local_password",
         {.usesPassword = true, .minPasswordLength = 4, .wantsUserId = true},
         {"unlock", "123", ""},
         failure(OnlineField::LocalPassword,
                 TextKey::OnlineActivationViewTextErrorPasswordTooShort)},
        {"no_user",
         {.usesPassword = true, .minPasswordLength = 4, .wantsUserId = true},
         {"unlock", "1234", ""},
         failure(OnlineField::UserId, TextKey::OnlineActivationViewTextErrorNoUserId)},
        {"complete",
         {.usesPassword = true, .minPasswordLength = 4, .wantsUserId = true},
         {"unlock", "1234", "jo"},
         none},
        {"user_not_wanted",
         {.usesPassword = true, .minPasswordLength = 4, .wantsUserId = false},
         {"unlock", "1234", ""},
         none},
        // Without a password of its own the token takes the default one, which must still
        // meet the minimum; a typed local password is ignored.
        {"default_password",
         {.usesPassword = false, .minPasswordLength = 6, .wantsUserId = false},
         {"unlock", "", ""},
         none},
        {"default_password_too_short",
         {.usesPassword = false, .minPasswordLength = 7, .wantsUserId = false},
         {"unlock", "12345678", ""},
         failure(OnlineField::LocalPassword,
                 TextKey::OnlineActivationViewTextErrorPasswordTooShort)},
        // Only the characters the field takes count: 33 typed, 32 checked.
        {"password_cut_before_the_minimum",
         {.usesPassword = true, .minPasswordLength = 32, .wantsUserId = false},
         {"unlock", QString(33, u'7'), ""},
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstFailedActivationCheck(c.token, c.entry, defaultPassword), c.expected);
    }
}

// The minimum length of the token is filled into the too-short text, while the user id text stays
// the same whatever the token says.
TEST(ActivationChecksTest, TooShortNamesTheMinimum) {
    // A catalogue without any customisation, so the built-in texts are compared.
    const CustomCatalog catalogue;
    const OnlineCheckFailure tooShort{OnlineField::LocalPassword,
                                      TextKey::OnlineActivationViewTextErrorPasswordTooShort};
    EXPECT_EQ(activationFailureMessage(
                  catalogue, tooShort,
                  {.usesPassword = true, .minPasswordLength = 5, .wantsUserId = false}),
              QStringLiteral("The local Password is too short. Min Password length is 5"));
    const OnlineCheckFailure noUser{OnlineField::UserId,
                                    TextKey::OnlineActivationViewTextErrorNoUserId};
    EXPECT_EQ(
        activationFailureMessage(
            catalogue, noUser, {.usesPassword = true, .minPasswordLength = 5, .wantsUserId = true}),
        QStringLiteral("You must enter an user Id."));
}

// The request is cut to the lengths the fields allow, even if the entry was not typed through
// them: 45 characters of activation password become 40, 40 of local password become 32, and 12 of
// user id become 10. The activation data is cut from 170 to 166.
TEST(ActivationRequestTest, FieldsAreCutAndTheDefaultPasswordStandsIn) {
    const ActivationAnswer answer{QString(170, u'A'), QStringLiteral("0"), QString(),
                                  QStringLiteral("1773500966")};
    const OnlineEntry entry{QString(45, u'a'), QString(40, u'p'), QString(12, u'u')};
    const QString defaultPassword = QStringLiteral("123456");

    // The shift is handed in as its own argument, -75 here, and is not worked out from the server
    // time in the answer. So the caller has to fix it when the answer arrives.
    const OnlineActivationRequest withPassword =
        onlineActivationRequest({.usesPassword = true, .minPasswordLength = 4, .wantsUserId = true},
                                entry, answer, -75, QStringLiteral("123456789"), defaultPassword);
    EXPECT_EQ(withPassword.activationData, QString(166, u'A'));
    EXPECT_EQ(withPassword.timeShift, -75);
    EXPECT_EQ(withPassword.activationPassword, QString(40, u'a'));
    EXPECT_EQ(withPassword.localPassword, QString(32, u'p'));
    EXPECT_EQ(withPassword.userId, QString(10, u'u'));
    // Nine digits go in and nine come out: the identifier is within its limit and passes
    // unchanged.
    EXPECT_EQ(withPassword.identifier, QStringLiteral("123456789"));

    const OnlineActivationRequest withoutPassword = onlineActivationRequest(
        {.usesPassword = false, .minPasswordLength = 0, .wantsUserId = false}, entry, answer, 0,
        QStringLiteral("1"), defaultPassword);
    // The entry still holds 40 typed characters, but a token without a password must not take
    // them.
    EXPECT_EQ(withoutPassword.localPassword, defaultPassword);
}

// The screen ends if the token was really activated, and that includes a failed save as long as
// the token can be used in memory. It stays open for another attempt otherwise.
TEST(ActivationRequestTest, OnlyAnActivatedTokenEndsTheScreen) {
    struct Case {
        int result;
        bool tokenUsable;
        bool ends;
    };
    // The last two cases show that usability alone is not enough: after -5001 the screen stays
    // open even with a usable token, so only 0 and the failed save can end it.
    const Case cases[] = {
        {.result = 0, .tokenUsable = true, .ends = true},
        {.result = storageFailedResult, .tokenUsable = true, .ends = true},
        {.result = storageFailedResult, .tokenUsable = false, .ends = false},
        {.result = -5001, .tokenUsable = false, .ends = false},
        {.result = -5001, .tokenUsable = true, .ends = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.result << " usable " << c.tokenUsable);
        EXPECT_EQ(activationEndsScreen(c.result, c.tokenUsable), c.ends);
    }
}

// One walk through the time synchronisation screen: each step and what it leaves.
enum class Step { Up, Down, SelectAutomatic, SelectManual, Next, Back };

// The mode is the one after the step. The two optionals are compared only for the step they belong
// to and stay empty for the others.
struct After {
    Step step;
    SyncMode mode;
    std::optional<SyncNext> next; // for Next
    std::optional<SyncBack> back; // for Back
};

// The choice is changed in place, so each step starts from what the previous one left, and a list
// has to be read from the top. Two calls with the same object continue one walk.
void walk(SynchronizeTimeChoice& choice, const std::vector<After>& steps) {
    for (std::size_t index = 0; index < steps.size(); ++index) {
        SCOPED_TRACE(::testing::Message() << "step " << index);
        const After& after = steps[index];
        switch (after.step) {
        case Step::Up:
            choice.moveUp();
            break;
        case Step::Down:
            choice.moveDown();
            break;
        case Step::SelectAutomatic:
            choice.select(SyncMode::Automatic);
            break;
        case Step::SelectManual:
            choice.select(SyncMode::Manual);
            break;
        case Step::Next:
            // The call is inside the comparison because it both gives the answer and changes the
            // mode; calling it a second time would advance the choice twice.
            EXPECT_EQ(choice.next(), after.next);
            break;
        case Step::Back:
            EXPECT_EQ(choice.back(), after.back);
            break;
        }
        EXPECT_EQ(choice.mode(), after.mode);
        // Whether the choice is shown and which title stands above it follow from the mode, so
        // they are checked after every step and need no columns of their own.
        EXPECT_EQ(choice.choiceShown(), after.mode != SyncMode::ManualEntry);
        EXPECT_EQ(choice.title(), after.mode == SyncMode::ManualEntry
                                      ? TextKey::SynchronizeTimeManualViewTextTitle
                                      : TextKey::SelectSynchronizeTimeViewTextTitle);
    }
}

// With a time server the choice starts on automatic. Moving up from the first entry or down from
// the last one stays put, without wrapping round.
TEST(SynchronizeTimeChoiceTest, WithATimeServer) {
    using enum SyncMode;
    SynchronizeTimeChoice choice(true);
    EXPECT_EQ(choice.mode(), Automatic);
    // From the manual entry, back first returns to the choice with Manual still selected, and a
    // second back ends the screen. Next leaves the mode alone when it starts a synchronisation and
    // changes it only to open the manual entry.
    walk(choice, {
                     {Step::Up, Automatic, {}, {}},
                     {Step::Next, Automatic, SyncNext::RunAutomatic, {}},
                     {Step::Down, Manual, {}, {}},
                     {Step::Down, Manual, {}, {}},
                     {Step::Up, Automatic, {}, {}},
                     {Step::SelectManual, Manual, {}, {}},
                     {Step::Next, ManualEntry, SyncNext::ShowManualEntry, {}},
                     // The pickers take the arrows; selecting does nothing here.
                     {Step::Up, ManualEntry, {}, {}},
                     {Step::SelectAutomatic, ManualEntry, {}, {}},
                     {Step::Next, ManualEntry, SyncNext::RunManual, {}},
                     {Step::Back, Manual, {}, SyncBack::ShowChoice},
                     {Step::Back, Manual, {}, SyncBack::EndScreen},
                 });
    // A new object, since the first one ended on Manual and this checks back right after opening.
    SynchronizeTimeChoice automatic(true);
    walk(automatic, {{Step::Back, Automatic, {}, SyncBack::EndScreen}});
}

// Without a time server there is nothing to choose between, so back from the manual entry ends the
// screen at once and the mode remains ManualEntry.
TEST(SynchronizeTimeChoiceTest, WithoutATimeServerBackFromTheEntryEnds) {
    using enum SyncMode;
    SynchronizeTimeChoice choice(false);
    EXPECT_FALSE(choice.timeServerConfigured());
    // Manual is selected explicitly first, so the walk does not depend on the mode the object
    // starts in.
    walk(choice, {
                     {Step::SelectManual, Manual, {}, {}},
                     {Step::Next, ManualEntry, SyncNext::ShowManualEntry, {}},
                     {Step::Back, ManualEntry, {}, SyncBack::EndScreen},
                 });
}

} // namespace
} // namespace velotrix
