// The decisions of the activation, news and provider information screens, without widgets.
#include "custom/CustomizationDocument.h"
#include "screens/ChoiceSelection.h"
#include "screens/activation/ActivationChoice.h"
#include "screens/activation/OfflineActivationForm.h"
#include "screens/info/NewsEntries.h"
#include "screens/info/ProviderInformation.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace velotrix {
namespace {

// A 112-character SV text of zero bytes with the given bytes set.
QString svText(const std::map<int, uint8_t>& bytes) {
    // The 112 characters are 56 bytes of two hex digits, so byte n sits at characters 2n and 2n+1
    // and an index must stay within 0 to 55. Entry {22, 0xE2} puts "E2" at characters 44 and 45.
    QString text(112, u'0');
    // Each value is padded to two digits, so 4 becomes "04". Without the padding the replacement
    // would be one character short and would shift the bytes behind it.
    for (const auto& [index, value] : bytes) {
        text.replace(index * 2, 2,
                     QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper());
    }
    return text;
}

// These are byte indexes for svText, not character positions. The tests below switch one form
// feature at a time through them and leave the other bytes zero.
constexpr int formatByte = 22;
constexpr int checkMethodByte = 23;
// Holds the minimum password length as a plain number: 4 here makes "abcd" long enough and "abc"
// too short.
constexpr int minLengthByte = 24;
// In this byte and in the signature options, 0x02 and 0x03 bring the user id row, while 0x31,
// which lacks bit 0x02, does not.
constexpr int otpOptionsByte = 51;
constexpr int signatureOptionsByte = 52;

// A DV text of an activated token with the serial digits 7654321 in bytes 2 to 8.
const QString activatedDv =
    QStringLiteral("3801") + QStringLiteral("37363534333231") + QString(112 - 18, u'0');

// Reduces a form to its fields in row order, so that one vector comparison checks both which rows
// exist and how they are sorted.
std::vector<OfflineField> fieldsOf(const OfflineForm& form) {
    std::vector<OfflineField> fields;
    for (const OfflineRow& row : form.rows()) {
        fields.push_back(row.field);
    }
    return fields;
}

// The SV decides between one and two code parts and whether password and user id are asked for.
// The DV decides whether the serial is already known, which removes the serial row and the user id
// row.
TEST(OfflineActivationForm, RowsFollowTheNewTokenAndTheStoredSerial) {
    using F = OfflineField;
    struct Case {
        const char* name;
        QString sv;
        QString dv;
        std::vector<OfflineField> fields;
    };
    // Cases start from an all-zero SV with an empty DV and change as little as possible. The
    // reactivation case keeps the user id option set to show that the stored serial overrides it.
    // The erased case passes a DV of full length, so the content of the DV counts and not merely
    // its presence.
    const std::vector<Case> cases = {
        {"single part, first activation",
         svText({}),
         QString(),
         {F::Serial, F::Code1, F::Password}},
        {"two parts",
         svText({{formatByte, 0xE2}}),
         QString(),
         {F::Serial, F::Code1, F::Code2, F::Password}},
        {"no user password", svText({{checkMethodByte, 0x0F}}), QString(), {F::Serial, F::Code1}},
        {"user id for one-time passwords",
         svText({{otpOptionsByte, 0x02}}),
         QString(),
         {F::Serial, F::Code1, F::Password, F::UserId}},
        {"user id for signatures",
         svText({{signatureOptionsByte, 0x03}}),
         QString(),
         {F::Serial, F::Code1, F::Password, F::UserId}},
        {"other option bits want no user id",
         svText({{otpOptionsByte, 0x31}}),
         QString(),
         {F::Serial, F::Code1, F::Password}},
        {"reactivation hides serial and user",
         svText({{otpOptionsByte, 0x02}}),
         activatedDv,
         {F::Code1, F::Password}},
        {"erased token shows the serial again",
         svText({}),
         QString(112, u'0'),
         {F::Serial, F::Code1, F::Password}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fieldsOf(offlineForm(c.sv, c.dv)), c.fields) << c.name;
    }
}

TEST(OfflineActivationForm, RowsCarryTheirLabelsAndLimits) {
    // Two code parts plus the user id option produce the longest form, so the labels and limits of
    // the five rows can be checked at fixed indexes: serial 0, codes 1 and 2, password 3, user id
    // 4.
    const OfflineForm two = offlineForm(svText({{formatByte, 0x20}, {otpOptionsByte, 0x02}}), {});
    const std::vector<OfflineRow> rows = two.rows();
    // An assertion rather than an expectation, because the indexing below would run past the end
    // of a shorter vector.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].label, LabelKey::OfflineActivationViewLabelSerialSectionTitle);
    EXPECT_EQ(rows[0].maxLength, 7);
    EXPECT_TRUE(rows[0].digitsOnly);
    EXPECT_EQ(rows[1].label, LabelKey::OfflineActivationViewLabelACode1SectionTitle);
    EXPECT_EQ(rows[2].label, LabelKey::OfflineActivationViewLabelACode2SectionTitle);
    // Both parts share the same limits; a code is typed in clear, unlike the password.
    for (const std::size_t code : {1u, 2u}) {
        EXPECT_EQ(rows[code].maxLength, 20);
        EXPECT_TRUE(rows[code].digitsOnly);
        EXPECT_FALSE(rows[code].masked);
    }
    EXPECT_EQ(rows[3].label, LabelKey::OfflineActivationViewLabelPasswordSectionTitle);
    EXPECT_EQ(rows[3].maxLength, 32);
    EXPECT_FALSE(rows[3].digitsOnly);
    EXPECT_TRUE(rows[3].masked);
    EXPECT_EQ(rows[4].label, LabelKey::OfflineActivationViewLabelUserIdSectionTitle);
    EXPECT_EQ(rows[4].maxLength, 10);
    EXPECT_FALSE(rows[4].digitsOnly);
    EXPECT_FALSE(rows[4].masked);

    // A single code has its own label without a part number, although it occupies the same Code1
    // field as part 1 of a two-part code.
    EXPECT_EQ(offlineForm(svText({}), {}).rows()[1].label,
              LabelKey::OfflineActivationViewLabelACodeSectionTitle);
    // The focus starts on the topmost row, so it moves to the code once the stored serial has
    // removed the serial row.
    EXPECT_EQ(offlineForm(svText({}), {}).firstFocus(), OfflineField::Serial);
    EXPECT_EQ(offlineForm(svText({}), activatedDv).firstFocus(), OfflineField::Code1);
}

TEST(OfflineActivationForm, StoredSerialIsReadFromTheDynamicVector) {
    struct Case {
        QString dv;
        bool carries;
    };
    // Each text that is not empty has 112 characters. Positions count from one: a '1' as the ninth
    // character is still inside the examined range, as the tenth it is outside. The "38" case has
    // its nonzero digits at positions 1 and 2, before the range.
    const std::vector<Case> cases = {
        {QString(), false},
        {QString(112, u'0'), false},
        {activatedDv, true},
        // Characters 3 to 9 decide, not the state byte alone.
        {QStringLiteral("38000000000") + QString(101, u'0'), false},
        {QStringLiteral("000000001") + QString(103, u'0'), true},
        {QStringLiteral("0000000001") + QString(102, u'0'), false},
    };
    // The first twelve characters go into the failure message, enough to tell the cases with a
    // nonzero digit apart.
    for (const Case& c : cases) {
        EXPECT_EQ(storedTokenCarriesSerial(c.dv), c.carries) << c.dv.left(12).toStdString();
    }
    // The serial is stored as character codes in hex: the pairs 37 36 35 34 33 32 31 read back as
    // the digits 7654321.
    EXPECT_EQ(storedSerial(activatedDv), QStringLiteral("7654321"));
}

// Serial, password, user id, code part 1, code part 2: the first failing check wins.
TEST(OfflineActivationForm, ChecksRunInOrderWithTheirMessages) {
    using F = OfflineField;
    using T = TextKey;
    // Exactly 20 digits, the full length of a code part, so that chopping one character gives the
    // 19-digit error case.
    const QString code = QStringLiteral("12345678901234567890");
    // Asks for serial, code, password of at least 4 characters and user id. The zero format byte
    // means a single code part.
    const OfflineForm single = offlineForm(svText({{minLengthByte, 4}, {otpOptionsByte, 2}}), {});
    // Has no user id option, so the user id in the shared entry is simply not looked at with this
    // form.
    const OfflineForm two = offlineForm(svText({{formatByte, 0xE2}, {minLengthByte, 4}}), {});
    const OfflineForm noPassword = offlineForm(svText({{checkMethodByte, 0x0F}}), {});
    // The DV carries a serial, so neither the serial nor the user id row exists, while the
    // password minimum of 4 still applies.
    const OfflineForm reactivation = offlineForm(svText({{minLengthByte, 4}}), activatedDv);
    // Passes the checks of each form above. The password has exactly the minimum of 4 characters,
    // so removing a single one is enough to make it too short.
    const OfflineEntry good{QStringLiteral("1234567"), code, code, QStringLiteral("abcd"),
                            QStringLiteral("user")};
    // Applies a change to a fresh copy of the good entry, so one case cannot affect the next and
    // whatever fails comes from its own change.
    auto with = [&](auto change) {
        OfflineEntry entry = good;
        change(entry);
        return entry;
    };

    struct Case {
        const char* name;
        // Held by reference, so the forms have to be named locals that outlive the table; a
        // temporary form in a case would dangle.
        const OfflineForm& form;
        OfflineEntry entry;
        // Empty when the entry passes; otherwise the field at fault and the message for it, which
        // are compared together.
        std::optional<OfflineCheckFailure> failure;
    };
    // Cases with one broken value pin the message for it; those with several pin the order. With
    // serial "12" and everything else empty, password, user id and code would fail too, yet the
    // serial is reported.
    const std::vector<Case> cases = {
        {"all good", single, good, std::nullopt},
        {"no serial", single, with([](OfflineEntry& e) { e.serial.clear(); }),
         OfflineCheckFailure{F::Serial, T::OfflineActivationViewTextErrorNoSerial}},
        {"short serial", single, with([](OfflineEntry& e) { e.serial.chop(1); }),
         OfflineCheckFailure{F::Serial, T::OfflineActivationViewTextErrorSerialInvalidLength}},
        {"serial before everything else", single,
         OfflineEntry{QStringLiteral("12"), {}, {}, {}, {}},
         OfflineCheckFailure{F::Serial, T::OfflineActivationViewTextErrorSerialInvalidLength}},
        {"no password", single, with([](OfflineEntry& e) { e.password.clear(); }),
         OfflineCheckFailure{F::Password, T::OfflineActivationViewTextErrorNoPassword}},
        {"short password", single, with([](OfflineEntry& e) { e.password.chop(1); }),
         OfflineCheckFailure{F::Password, T::OfflineActivationViewTextErrorPasswordTooShort}},
        {"password before user id", single, with([](OfflineEntry& e) {
             // Two values are missing at once, so the expected password failure shows that the
             // user id is checked later.
             e.password.clear();
             e.userId.clear();
         }),
         OfflineCheckFailure{F::Password, T::OfflineActivationViewTextErrorNoPassword}},
        {"no user id", single, with([](OfflineEntry& e) { e.userId.clear(); }),
         OfflineCheckFailure{F::UserId, T::OfflineActivationViewTextErrorNoUserId}},
        {"user id before the code", single,
         with([](OfflineEntry& e) { e.userId.clear(), e.code1.clear(); }),
         OfflineCheckFailure{F::UserId, T::OfflineActivationViewTextErrorNoUserId}},
        {"no code", single, with([](OfflineEntry& e) { e.code1.clear(); }),
         OfflineCheckFailure{F::Code1, T::OfflineActivationViewTextErrorNoACode}},
        {"19-digit code", single, with([](OfflineEntry& e) { e.code1.chop(1); }),
         OfflineCheckFailure{F::Code1, T::OfflineActivationViewTextErrorACodeInvalidLength}},
        {"no part 1", two, with([](OfflineEntry& e) { e.code1.clear(); }),
         OfflineCheckFailure{F::Code1, T::OfflineActivationViewTextErrorNoACode1}},
        {"short part 1", two, with([](OfflineEntry& e) { e.code1.chop(1); }),
         OfflineCheckFailure{F::Code1, T::OfflineActivationViewTextErrorACode1InvalidLength}},
        {"part 1 before part 2", two, with([](OfflineEntry& e) {
             // Part 1 has 19 digits and part 2 none. The length error of part 1 must win over the
             // missing part 2, so part 1 is checked completely before part 2 is looked at.
             e.code1.chop(1);
             e.code2.clear();
         }),
         OfflineCheckFailure{F::Code1, T::OfflineActivationViewTextErrorACode1InvalidLength}},
        {"no part 2", two, with([](OfflineEntry& e) { e.code2.clear(); }),
         OfflineCheckFailure{F::Code2, T::OfflineActivationViewTextErrorNoACode2}},
        {"short part 2", two, with([](OfflineEntry& e) { e.code2.chop(1); }),
         OfflineCheckFailure{F::Code2, T::OfflineActivationViewTextErrorACode2InvalidLength}},
        {"single-part code ignores part 2", single, with([](OfflineEntry& e) { e.code2.clear(); }),
         std::nullopt},
        {"no password row, no password check", noPassword, with([](OfflineEntry& e) {
             // Both values are empty but neither has a row in this form. A check without its row
             // would block the user with an error that no input could cure.
             e.password.clear();
             e.userId.clear();
         }),
         std::nullopt},
        {"hidden serial row is not checked", reactivation, with([](OfflineEntry& e) {
             // Same rule for a reactivation: the serial comes from the DV and the user id is not
             // asked for, so empty values must pass.
             e.serial.clear();
             e.userId.clear();
         }),
         std::nullopt},
        {"password exactly at the minimum", reactivation,
         with([](OfflineEntry& e) { e.password = QStringLiteral("wxyz"); }), std::nullopt},
    };
    for (const Case& c : cases) {
        // Comparing the optionals covers both outcomes: an unexpected failure and a missing one
        // are reported alike, under the name of the case.
        EXPECT_EQ(firstFailedCheck(c.form, c.entry), c.failure) << c.name;
    }
}

TEST(OfflineActivationForm, MinimumPasswordLengthOfZeroOnlyRefusesAnEmptyPassword) {
    // The all-zero SV sets the minimum to 0, and the activated DV removes the serial row, which is
    // why the entries below can leave the serial empty.
    const OfflineForm form = offlineForm(svText({}), activatedDv);
    const QString code(20, u'1');
    // One character satisfies a minimum of 0.
    EXPECT_EQ(firstFailedCheck(form, {{}, code, {}, QStringLiteral("x"), {}}), std::nullopt);
    // A length of 0 is not below a minimum of 0, so the length comparison alone would let this
    // through. The refusal has to come from the separate check for an empty password.
    EXPECT_EQ(firstFailedCheck(form, {{}, code, {}, {}, {}}),
              (OfflineCheckFailure{OfflineField::Password,
                                   TextKey::OfflineActivationViewTextErrorNoPassword}));
}

TEST(OfflineActivationForm, TooShortMessageNamesTheMinimum) {
    const CustomCatalog catalogue;
    // The failure carries just a field and a text key, so the number 6 in the message has to come
    // from the form, which read it from the SV.
    const OfflineForm form = offlineForm(svText({{minLengthByte, 6}}), {});
    EXPECT_EQ(failureMessage(
                  catalogue,
                  {OfflineField::Password, TextKey::OfflineActivationViewTextErrorPasswordTooShort},
                  form),
              QStringLiteral("The local Password is too short. Min Password length is 6"));
    // A message without a number comes out as the plain catalogue text, even though the form has a
    // minimum.
    EXPECT_EQ(failureMessage(
                  catalogue,
                  {OfflineField::Serial, TextKey::OfflineActivationViewTextErrorNoSerial}, form),
              QStringLiteral("You must enter a serial number."));
}

TEST(OfflineActivationForm, ActivationInputTakesStoredSerialAndDefaultPassword) {
    // This SV wants no password and has a single code part, so the typed password and the second
    // code in the entry below are both surplus.
    const QString sv = svText({{checkMethodByte, 0x0F}});
    const QString code(20, u'7');
    const OfflineEntry entry{
        QStringLiteral("1112223"), code, QString(20, u'8'), QStringLiteral("typed"), {}};

    // With an empty DV the typed serial 1112223 is used. The form has no password row, so the last
    // argument, 135790, replaces "typed", and the second code is dropped.
    const OfflineActivationInput first =
        offlineActivationInput(offlineForm(sv, {}), entry, sv, {}, QStringLiteral("135790"));
    EXPECT_EQ(first, (OfflineActivationInput{sv, QStringLiteral("1112223"), code, QString(),
                                             QStringLiteral("135790")}));

    // The opposite choice for each value: the DV supplies serial 7654321 in place of the typed
    // one, the second code is passed on, and the typed password wins over the default "0".
    const QString twoPartSv = svText({{formatByte, 0xE2}});
    const OfflineActivationInput again = offlineActivationInput(
        offlineForm(twoPartSv, activatedDv), entry, twoPartSv, activatedDv, QStringLiteral("0"));
    EXPECT_EQ(again, (OfflineActivationInput{twoPartSv, QStringLiteral("7654321"), code,
                                             QString(20, u'8'), QStringLiteral("typed")}));
}

// Two conditions must both hold: the settings of the activated token want a user id, and the form
// had a row in which to type it.
TEST(OfflineActivationForm, UserIdIsStoredOnlyWhenTypedForATokenThatWantsOne) {
    const QString wants = svText({{signatureOptionsByte, 0x02}});
    const QString wantsNot = svText({});
    struct Case {
        const char* name;
        QString activatedSv;
        OfflineForm form;
        std::optional<QString> stored;
    };
    // The settings are built with the activated DV in each case, so the first and third cases
    // differ in the form alone. The third has no user id row, and returning nothing there prevents
    // "alice" from replacing the stored id.
    const std::vector<Case> cases = {
        {"typed and wanted", wants, offlineForm(wants, {}), QStringLiteral("alice")},
        {"not wanted", wantsNot, offlineForm(wantsNot, {}), std::nullopt},
        {"reactivation keeps the stored id", wants, offlineForm(wants, activatedDv), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(userIdToStore(TokenSettings(c.activatedSv, activatedDv), c.form,
                                QStringLiteral("alice")),
                  c.stored)
            << c.name;
    }
}

// The full truth table: the exit is offered just when both arguments are false.
TEST(OfflineActivationForm, ExitOnlyForARequiredActivationWithoutOnlineActivation) {
    EXPECT_TRUE(offlineOffersExit(false, false));
    EXPECT_FALSE(offlineOffersExit(true, false));
    EXPECT_FALSE(offlineOffersExit(false, true));
    EXPECT_FALSE(offlineOffersExit(true, true));
}

// A single enabled mode leaves nothing to choose, so its screen opens directly. With neither
// enabled the result is the choice, the same as with both.
TEST(ActivationChoice, OneEnabledModeOpensAtOnce) {
    EXPECT_EQ(activationStart(true, false), ActivationStart::OnlineAtOnce);
    EXPECT_EQ(activationStart(false, true), ActivationStart::OfflineAtOnce);
    EXPECT_EQ(activationStart(true, true), ActivationStart::Choice);
    EXPECT_EQ(activationStart(false, false), ActivationStart::Choice);
}

// Done and exit are passed on unchanged. Back ends the flow just when the activation was opened at
// once, since there is then no choice to return to: with left for a reactivation, with exit
// otherwise. Closed gives no end code in either mode.
TEST(ActivationChoice, EndCodeAfterTheActivationScreen) {
    struct Case {
        int activation;
        bool atOnce;
        bool reactivation;
        // Empty means that the activation screen's result does not end the choice.
        std::optional<int> ends;
    };
    const std::vector<Case> cases = {
        {.activation = endcode::done,
         .atOnce = false,
         .reactivation = false,
         .ends = endcode::done},
        {.activation = endcode::done, .atOnce = true, .reactivation = true, .ends = endcode::done},
        {.activation = endcode::exit,
         .atOnce = false,
         .reactivation = false,
         .ends = endcode::exit},
        {.activation = endcode::exit, .atOnce = true, .reactivation = false, .ends = endcode::exit},
        {.activation = endcode::back, .atOnce = false, .reactivation = false, .ends = std::nullopt},
        {.activation = endcode::back, .atOnce = false, .reactivation = true, .ends = std::nullopt},
        {.activation = endcode::back, .atOnce = true, .reactivation = true, .ends = endcode::left},
        {.activation = endcode::back, .atOnce = true, .reactivation = false, .ends = endcode::exit},
        {.activation = endcode::closed,
         .atOnce = false,
         .reactivation = false,
         .ends = std::nullopt},
        {.activation = endcode::closed,
         .atOnce = true,
         .reactivation = false,
         .ends = std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(activationEndCode(c.activation, c.atOnce, c.reactivation), c.ends)
            << c.activation << " at once " << c.atOnce << " reactivation " << c.reactivation;
    }
    // The left key follows the same split as back above: back for a true argument, exit for a
    // false one.
    EXPECT_EQ(choiceLeftCommand(true), command::back);
    EXPECT_EQ(choiceLeftCommand(false), command::exit);
}

TEST(ChoiceSelectionTest, MovesStopAtBothEnds) {
    // Three entries have positions 0 to 2, and the first is selected at the start, as the refused
    // move up shows.
    ChoiceSelection selection(3);
    EXPECT_FALSE(selection.moveUp());
    EXPECT_TRUE(selection.moveDown());
    EXPECT_TRUE(selection.moveDown());
    EXPECT_EQ(selection.selected(), 2);
    // The return value tells whether the selection moved; at the end it is false and the position
    // stays at 2 instead of wrapping to 0.
    EXPECT_FALSE(selection.moveDown());
    EXPECT_EQ(selection.selected(), 2);
    // Position 5 does not exist among three entries, and the selection must still be a valid one
    // afterwards.
    selection.select(5);
    EXPECT_EQ(selection.selected(), 2);
    selection.select(0);
    EXPECT_EQ(selection.selected(), 0);
    // With no entries there is nowhere to move, so both directions must refuse.
    ChoiceSelection empty(0);
    EXPECT_FALSE(empty.moveDown());
    EXPECT_FALSE(empty.moveUp());
}

// Builds a web link with the phone number, the last member, left empty. The path has to be Latin-1
// text.
UrlSpec web(const char* path) {
    return {
        QStringLiteral("https"), QStringLiteral("news.example"), 0, QString::fromLatin1(path), {}};
}

TEST(NewsEntriesTest, UsableEntriesNeedAnAddressAndALabel) {
    // A fresh document already has labels for the news entries, so setting a link is enough to
    // make one usable.
    CustomizationDocument document;
    document.onlineNewsUrls[0] = web("/atm");
    document.onlineNewsUrls[1] = web("/offers");
    document.onlineNewsUrls[3] = {QStringLiteral("phone"), {}, 0, {}, QStringLiteral("+41 800")};

    const std::vector<NewsEntry> entries = usableNewsEntries(document);
    // Slot 2 has no link and is skipped, but the others keep their identity: number is slot plus 1
    // and command is 1060 plus slot, so slot 3 gives 4 and 1063 although it is third in the list.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].number, 1);
    EXPECT_EQ(entries[0].command, 1060);
    EXPECT_EQ(entries[1].number, 2);
    EXPECT_EQ(entries[1].command, 1061);
    EXPECT_EQ(entries[2].number, 4);
    EXPECT_EQ(entries[2].command, 1063);
    EXPECT_EQ(entries[2].link.menuLabel, LabelKey::SelectOnlineNewsViewLabelNews4Menu);
    // The position counts within the filtered list, hence 2 for command 1063. Command 1062 belongs
    // to the skipped slot and gives -1.
    EXPECT_EQ(newsPosition(entries, 1063), 2);
    EXPECT_EQ(newsPosition(entries, 1062), -1);

    // An empty label hides an entry whose link is set; a phone entry without a number is not
    // offered.
    document.catalog.labelForKey("SelectOnlineNewsViewLabelNews1Menu")->text.clear();
    document.onlineNewsUrls[3].phone.clear();
    const std::vector<NewsEntry> fewer = usableNewsEntries(document);
    // Entry 1 has lost its label and entry 4 its number, which leaves entry 2 with its number
    // unchanged.
    ASSERT_EQ(fewer.size(), 1u);
    EXPECT_EQ(fewer[0].number, 2);
}

TEST(NewsEntriesTest, ConfirmationShowsTheEntryUnderTheNewsTitle) {
    CustomizationDocument document;
    // Slot 2 is the sole link set, so the list has one element, whose label is that of the third
    // news entry.
    document.onlineNewsUrls[2] = web("/latest");
    const std::vector<NewsEntry> entries = usableNewsEntries(document);
    ASSERT_EQ(entries.size(), 1u);
    // The title is the common news title and the entry's own label goes below it. The value stays
    // unset, as there is nothing further to show.
    const MessageContent content = newsConfirmation(document.catalog, entries[0]);
    EXPECT_EQ(content.title, QStringLiteral("Online News"));
    EXPECT_EQ(content.fallbackPicture, 183);
    EXPECT_EQ(content.label, QStringLiteral("Breaking News"));
    EXPECT_FALSE(content.value.has_value());
    EXPECT_EQ(content.bottomText, QStringLiteral("Press NEXT to confirm."));
    EXPECT_EQ(content.softKeys, SoftKeySet::BackNext);
}

TEST(ProviderInformationTest, TextsEachOnTheirLinesThenTheBuild) {
    // The four texts cover the special cases: one contains a line break of its own and one is
    // empty.
    CustomCatalog catalogue;
    *catalogue.textForKey("ProviderInfoViewTextProductTitle") = QStringLiteral("Title");
    *catalogue.textForKey("ProviderInfoViewTextProductName") = QStringLiteral("Name\nline 2");
    *catalogue.textForKey("ProviderInfoViewTextCopyright") = QString();
    *catalogue.textForKey("ProviderInfoViewTextContact") = QStringLiteral("Contact");
    EXPECT_EQ(providerInformationText(catalogue),
              QStringLiteral("Title\nName\nline 2\n\nContact\nBuild 3.1.0"));
}

} // namespace
} // namespace velotrix
