/*
 * Checks the customization catalog from three sides: finding entries by key name, the built-in
 * default values, and filling placeholders in texts. Most tests build a fresh catalog, reach an
 * entry by enumerator or by name, and compare it with literals held in a local table, so a changed
 * default has to be changed here too. Lookup tests compare addresses rather than values, because
 * several entries have equal defaults and only the address tells them apart. The loops over whole
 * tables turn an index into an enumerator, which relies on keys being numbered from zero without
 * gaps. Section styles and placeholder replacement run as parameterized tests, one test per table
 * row.
 */
#include "custom/CustomCatalog.h"

#include "QStringPrinter.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace velotrix {
namespace {

// Turns a loop index into an enumerator by a plain cast with no range check. Callers keep the
// index between 0 and the matching count minus one, and the enumerators must be numbered
// consecutively from 0 for a loop to visit each key once.
template <typename Key>
Key keyAt(int index) {
    return static_cast<Key>(index);
}

// --- Keys and lookup ---------------------------------------------------------------------

TEST(CustomCatalogKeys, EveryLabelNameSelectsItsOwnEntry) {
    CustomCatalog catalog;
    std::set<std::string_view> names;
    for (int i = 0; i < CustomCatalog::labelCount; ++i) {
        const auto key = keyAt<LabelKey>(i);
        const std::string_view name = CustomCatalog::keyName(key);
        // insert() reports false in second when the name is already in the set, so two keys
        // sharing a name fail here, naming the duplicate.
        EXPECT_TRUE(names.insert(name).second) << "duplicate " << name;
        // Comparing addresses shows that the lookup returns the catalog's own entry. A copy, or
        // another entry with the same contents, would fail.
        EXPECT_EQ(catalog.labelForKey(name), &catalog.label(key)) << name;
        // as_const picks the const overload of the lookup, which has to lead to the same entry as
        // the mutable one.
        EXPECT_EQ(std::as_const(catalog).labelForKey(name), &catalog.label(key)) << name;
    }
}

// Same round trip for texts: index to key, key to name, name back to the entry. Texts are plain
// QString entries, and several share the same wording, so the address comparison matters here as
// well.
TEST(CustomCatalogKeys, EveryTextNameSelectsItsOwnEntry) {
    CustomCatalog catalog;
    std::set<std::string_view> names;
    for (int i = 0; i < CustomCatalog::textCount; ++i) {
        const auto key = keyAt<TextKey>(i);
        const std::string_view name = CustomCatalog::keyName(key);
        EXPECT_TRUE(names.insert(name).second) << "duplicate " << name;
        EXPECT_EQ(catalog.textForKey(name), &catalog.text(key)) << name;
        EXPECT_EQ(std::as_const(catalog).textForKey(name), &catalog.text(key)) << name;
    }
}

TEST(CustomCatalogKeys, EveryImageNameSelectsItsOwnEntry) {
    CustomCatalog catalog;
    std::set<std::string_view> names;
    // Image entries start out equal to each other, all with an empty address, so comparing values
    // could not detect a name that leads to the wrong image.
    for (int i = 0; i < CustomCatalog::imageCount; ++i) {
        const auto key = keyAt<ImageKey>(i);
        const std::string_view name = CustomCatalog::keyName(key);
        EXPECT_TRUE(names.insert(name).second) << "duplicate " << name;
        EXPECT_EQ(catalog.imageForKey(name), &catalog.image(key)) << name;
        EXPECT_EQ(std::as_const(catalog).imageForKey(name), &catalog.image(key)) << name;
    }
}

// Compares names with spelled-out literals, since the round-trip tests would still pass if names
// and lookup shared the same mistake. A name left out of a table shifts those after it, which the
// check on the last enumerator reveals; the entries in the middle help narrow down where the shift
// begins.
TEST(CustomCatalogKeys, NamesMatchEnumeratorsAtBothEndsOfEachTable) {
    EXPECT_EQ(CustomCatalog::keyName(LabelKey::DefaultSectionTitle), "DefaultSectionTitle");
    EXPECT_EQ(CustomCatalog::keyName(LabelKey::VelotrixViewLabelOTPMenu),
              "VelotrixViewLabelOTPMenu");
    EXPECT_EQ(CustomCatalog::keyName(LabelKey::EnterParametersViewLabelDTF8),
              "EnterParametersViewLabelDTF8");
    EXPECT_EQ(CustomCatalog::keyName(LabelKey::ChangePasswordViewLabelConfirmPasswordSectionTitle),
              "ChangePasswordViewLabelConfirmPasswordSectionTitle");
    EXPECT_EQ(CustomCatalog::keyName(TextKey::CommonTextBack), "CommonTextBack");
    EXPECT_EQ(CustomCatalog::keyName(TextKey::StorageCorruptedText), "StorageCorruptedText");
    EXPECT_EQ(CustomCatalog::keyName(TextKey::ChangePasswordViewTextErrorConfirmPasswordDoNotMatch),
              "ChangePasswordViewTextErrorConfirmPasswordDoNotMatch");
    EXPECT_EQ(CustomCatalog::keyName(ImageKey::DefaultBackground), "DefaultBackground");
    EXPECT_EQ(CustomCatalog::keyName(ImageKey::VelotrixViewImageTabBarItemInfo),
              "VelotrixViewImageTabBarItemInfo");
}

// Adding or removing a key has to be matched by new numbers here. The 72 labels are 7 section
// styles, at indices 0 to 6, followed by 65 captions.
TEST(CustomCatalogKeys, CountsCoverSevenSectionStylesAndTheTables) {
    EXPECT_EQ(CustomCatalog::labelCount, 72);
    EXPECT_EQ(CustomCatalog::textCount, 86);
    EXPECT_EQ(CustomCatalog::imageCount, 17);
    // The first caption comes directly after the section styles, so its index equals their number.
    EXPECT_EQ(static_cast<int>(LabelKey::VelotrixViewLabelOTPMenu), 7);
    // Last enumerator plus one equals the count, which lets the loops in this suite run from 0 to
    // the count without missing a key or casting an index that has no enumerator.
    EXPECT_EQ(static_cast<int>(LabelKey::ChangePasswordViewLabelConfirmPasswordSectionTitle) + 1,
              CustomCatalog::labelCount);
    EXPECT_EQ(static_cast<int>(TextKey::ChangePasswordViewTextErrorConfirmPasswordDoNotMatch) + 1,
              CustomCatalog::textCount);
    EXPECT_EQ(static_cast<int>(ImageKey::VelotrixViewImageTabBarItemInfo) + 1,
              CustomCatalog::imageCount);
}

// Lookup needs the whole id with exact case. The list covers wrong case, a space after or before,
// a mere prefix ("CommonText") and the empty id, and each one is tried against all three kinds of
// entry.
TEST(CustomCatalogKeys, IdsThatAreNotExactlyAKeySelectNothing) {
    CustomCatalog catalog;
    for (const std::string_view id :
         {"commontextback", "COMMONTEXTBACK", "CommonTextBack ", " CommonTextBack", "CommonText",
          "", "defaultsectiontitle", "velotrixicon"}) {
        EXPECT_EQ(catalog.textForKey(id), nullptr) << '"' << id << '"';
        EXPECT_EQ(catalog.labelForKey(id), nullptr) << '"' << id << '"';
        EXPECT_EQ(catalog.imageForKey(id), nullptr) << '"' << id << '"';
    }
    // Counter-check: the exact spelling is found, so the null results above do not come from a
    // lookup that fails for everything.
    EXPECT_NE(catalog.textForKey("CommonTextBack"), nullptr);
}

// Labels, texts and images are looked up separately. An id that is valid for one kind gives null
// for the others rather than an entry of the wrong type.
TEST(CustomCatalogKeys, AKeyOfOneKindSelectsNothingOfAnother) {
    CustomCatalog catalog;
    EXPECT_EQ(catalog.textForKey("DefaultSectionTitle"), nullptr);
    EXPECT_EQ(catalog.imageForKey("VelotrixViewLabelOTPMenu"), nullptr);
    EXPECT_EQ(catalog.labelForKey("CommonTextBack"), nullptr);
    EXPECT_EQ(catalog.labelForKey("VelotrixViewImageOTP"), nullptr);
    EXPECT_EQ(catalog.textForKey("VelotrixIcon"), nullptr);
}

TEST(CustomCatalogKeys, ExtraLabelIdsSelectTheirOwnConfirmPasswordCaptions) {
    CustomCatalog catalog;
    const std::string_view ids[] = {"OfflineActivationViewLabelConfirmPasswordSectionTitle",
                                    "OnlineActivationViewLabelConfirmPasswordSectionTitle",
                                    "ChangePasswordViewLabelConfirmPasswordSectionTitle"};
    // Collects the entries' addresses. The three captions read the same, so only a set of three
    // different pointers proves that each id has its own entry.
    std::set<const LabelStyle*> entries;
    for (const std::string_view id : ids) {
        const LabelStyle* entry = catalog.labelForKey(id);
        // ASSERT stops the test here, because the next line dereferences the pointer.
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->text, QStringLiteral("Confirm Password")) << id;
        entries.insert(entry);
    }
    EXPECT_EQ(entries.size(), std::size(ids));
}

// Ten ids but only six different wordings: two error messages appear three times each, once per
// view. The text comparison checks the wording, and the pointer set checks that the repeated ones
// are still separate entries.
TEST(CustomCatalogKeys, ExtraTextIdsSelectTheirOwnEntries) {
    struct Case {
        std::string_view id;
        const char16_t* text;
    };
    const Case cases[] = {
        {"ResultViewTextTitleOTP", u"OTP"},
        {"ResultViewTextTitleEBanking", u"E-Banking"},
        {"ResultViewTextTitleESignature", u"E-Signature"},
        {"ResultViewTextTitleSignature", u"Signature"},
        {"OfflineActivationViewTextErrorNoConfirmPassword", u"You must enter a confirm password."},
        {"OnlineActivationViewTextErrorNoConfirmPassword", u"You must enter a confirm password."},
        {"ChangePasswordViewTextErrorNoConfirmPassword", u"You must enter a confirm password."},
        {"OfflineActivationViewTextErrorConfirmPasswordDoNotMatch",
         u"Confirm Password does not match."},
        {"OnlineActivationViewTextErrorConfirmPasswordDoNotMatch",
         u"Confirm Password does not match."},
        {"ChangePasswordViewTextErrorConfirmPasswordDoNotMatch",
         u"Confirm Password does not match."},
    };
    CustomCatalog catalog;
    std::set<const QString*> entries;
    for (const Case& c : cases) {
        const QString* entry = catalog.textForKey(c.id);
        ASSERT_NE(entry, nullptr) << c.id;
        EXPECT_EQ(*entry, QString::fromUtf16(c.text)) << c.id;
        entries.insert(entry);
    }
    // The set would hold fewer than ten pointers if two ids led to one shared entry.
    EXPECT_EQ(entries.size(), std::size(cases));
}

// Entries whose defaults are equal must still be separate entries.
TEST(CustomCatalogKeys, LookAlikeKeysChangeOnlyTheirOwnEntry) {
    // The pairs are listed in both directions, so a change leaking either way between two similar
    // keys is noticed.
    struct Case {
        LabelKey changed;
        LabelKey untouched;
    };
    const Case cases[] = {
        {LabelKey::ResultViewLabelResultInfoEBanking, LabelKey::ResultViewLabelResultInfoOTP},
        {LabelKey::ResultViewLabelResultInfoOTP, LabelKey::ResultViewLabelResultInfoEBanking},
        {LabelKey::OnlineActivationViewLabelUserIdSectionTitle,
         LabelKey::OfflineActivationViewLabelUserIdSectionTitle},
        {LabelKey::OfflineActivationViewLabelUserIdSectionTitle,
         LabelKey::OnlineActivationViewLabelUserIdSectionTitle},
    };
    for (const Case& c : cases) {
        // A new catalog for each case, since an edit from the previous row would otherwise still
        // be there when the reversed pair is tested.
        CustomCatalog catalog;
        // Held by value: a reference would follow a change to the entry and the final comparison
        // could not fail.
        const QString before = catalog.label(c.untouched).text;
        // The edit goes through the name lookup while the checks below read by enumerator, so both
        // ways of access must reach the same entry.
        LabelStyle* entry = catalog.labelForKey(CustomCatalog::keyName(c.changed));
        ASSERT_NE(entry, nullptr);
        entry->text = QStringLiteral("Changed");
        EXPECT_EQ(catalog.label(c.changed).text, QStringLiteral("Changed"));
        EXPECT_EQ(catalog.label(c.untouched).text, before) << CustomCatalog::keyName(c.untouched);
    }
}

// --- Defaults ----------------------------------------------------------------------------

struct SectionDefault {
    // One row per section style. The key names the label entry in which that style is stored;
    // colour, font name and the remaining flags are the same for all rows and are therefore
    // checked as constants in the test body.
    SectionStyle section;
    LabelKey key;
    const char* align;
    int32_t size;
    bool bold;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. It makes a failing row show its key name instead of a dump of raw bytes.
void PrintTo(const SectionDefault& expected, std::ostream* out) {
    *out << CustomCatalog::keyName(expected.key);
}

// Carries only the parameter; each test builds its own catalog.
class SectionStyleDefaults : public testing::TestWithParam<SectionDefault> {};

TEST_P(SectionStyleDefaults, MatchTheTable) {
    const SectionDefault& expected = GetParam();
    const CustomCatalog catalog;
    const LabelStyle& style = catalog.sectionStyle(expected.section);
    // A section style is not a separate copy but the label entry itself, so customizing
    // DefaultSectionTitle, for example, also changes what sectionStyle(SectionStyle::Title)
    // returns.
    EXPECT_EQ(&style, &catalog.label(expected.key));
    // The overload taking a number has to agree with the one taking the enumerator for in-range
    // values.
    EXPECT_EQ(&style, &catalog.sectionStyle(static_cast<int>(expected.section)));
    EXPECT_EQ(style.align, QString::fromLatin1(expected.align));
    EXPECT_EQ(style.size, expected.size);
    EXPECT_EQ(style.bold, expected.bold);
    EXPECT_EQ(style.color, makeRgb(0, 85, 150));
    EXPECT_EQ(style.fontName, QStringLiteral("Arial"));
    EXPECT_FALSE(style.italic);
    EXPECT_FALSE(style.underline);
    // Section entries hold formatting only. This is why the check for non-empty label texts
    // further down starts after them.
    EXPECT_TRUE(style.text.isEmpty());
}

// Seven rows, one for each section style. Title, Menu and the two centred messages OutputMessage
// and BottomMessage are 20 and bold; the other three are 14 and not bold.
INSTANTIATE_TEST_SUITE_P(
    CustomCatalog, SectionStyleDefaults,
    testing::Values(
        SectionDefault{SectionStyle::Title, LabelKey::DefaultSectionTitle, "left", 20, true},
        SectionDefault{SectionStyle::Menu, LabelKey::DefaultSectionMenu, "left", 20, true},
        SectionDefault{SectionStyle::OutputMessage, LabelKey::DefaultSectionOutputMessage, "center",
                       20, true},
        SectionDefault{SectionStyle::Label, LabelKey::DefaultSectionLabel, "left", 14, false},
        SectionDefault{SectionStyle::TextField, LabelKey::DefaultSectionTextField, "left", 14,
                       false},
        SectionDefault{SectionStyle::TextMessage, LabelKey::DefaultSectionTextMessage, "center", 14,
                       false},
        SectionDefault{SectionStyle::BottomMessage, LabelKey::DefaultSectionBottomMessage, "center",
                       20, true}));

// Uses the nearest value outside each end: valid numbers are 0 to 6, so -1 falls back to Title and
// 7 to BottomMessage. Comparing addresses shows that an existing entry is returned.
TEST(CustomCatalogDefaults, SectionStyleNumbersOutsideTheRangeAreClamped) {
    const CustomCatalog catalog;
    EXPECT_EQ(&catalog.sectionStyle(-1), &catalog.sectionStyle(SectionStyle::Title));
    EXPECT_EQ(&catalog.sectionStyle(7), &catalog.sectionStyle(SectionStyle::BottomMessage));
}

TEST(CustomCatalogDefaults, CaptionsKeepTheirExactTextAndNoStyle) {
    struct Case {
        LabelKey key;
        const char16_t* text;
    };
    // Spaces at the end are part of the caption: "User: " has one, "Phone GMT Time:" has none.
    const Case cases[] = {
        {LabelKey::VelotrixViewLabelOTPMenu, u"One-Time Password"},
        {LabelKey::VelotrixSettingsViewLabelCustomizeMenu, u"Load profile"},
        {LabelKey::SelectOnlineNewsViewLabelNews4Menu, u"Call KARVO"},
        {LabelKey::EnterParametersViewLabelDTF1, u"Data Field 1"},
        {LabelKey::EnterParametersViewLabelDTF8, u"Data Field 8"},
        {LabelKey::OfflineActivationViewLabelWaitMessage, u"Please wait..."},
        {LabelKey::ResultViewLabelResultInfoESignatureRHC, u"Server response:"},
        {LabelKey::VelotrixInfoViewLabelAppl1Count, u"Application 1 Count: "},
        {LabelKey::VelotrixInfoViewLabelAppl2Count, u"Application 2 Count: "},
        {LabelKey::VelotrixInfoViewLabelSerial, u"Serial Number: "},
        {LabelKey::VelotrixInfoViewLabelIdentifier, u"Identifier: "},
        {LabelKey::VelotrixInfoViewLabelUserId, u"User: "},
        {LabelKey::VelotrixInfoViewLabelPhoneGMTTime, u"Phone GMT Time:"},
        {LabelKey::VelotrixInfoViewLabelClientServerTimeShift, u"Client/Server Time Shift:"},
        {LabelKey::SynchronizeTimeManualViewLabelGMTTimeSectionTitle, u"GMT Time (Internal):"},
        {LabelKey::SelectOnlineNewsViewLabelSelectSectionTitle, u"Online News:"},
    };
    const CustomCatalog catalog;
    for (const Case& c : cases) {
        // Starting from a default LabelStyle and setting only the text means the full comparison
        // also fails if a caption gains an alignment, font, colour or other style of its own by
        // default.
        LabelStyle expected;
        expected.text = QString::fromUtf16(c.text);
        EXPECT_EQ(catalog.label(c.key), expected) << CustomCatalog::keyName(c.key);
    }
}

// Defaults keep their placeholders unfilled, such as %_minpinlength_%, because the value is only
// put in when the text is used. Spelling, the space before a line break and the case inside
// placeholders all count, as replacement is case-sensitive.
TEST(CustomCatalogDefaults, TextsKeepTheirExactWording) {
    struct Case {
        TextKey key;
        const char16_t* text;
    };
    const Case cases[] = {
        {TextKey::CommonTextOK, u"Next"},
        {TextKey::CommonTextBack, u"Back"},
        {TextKey::VelotrixTitle, u"VELOTRIX\u00AE"},
        {TextKey::ProviderInfoViewTextProductName,
         u"KARVO VELOTRIX\u00AE \nfor Windows Mobile Phone"},
        {TextKey::DefaultError, u"An internal error occurred with code : %_errorcode_%"},
        {TextKey::EnterParametersViewTextErrorFieldTooShort,
         u"Min length for %_field_% is %_minfieldlength_%"},
        {TextKey::ChangePasswordViewTextErrorOldPasswordTooShort,
         u"The Old Password is too short. Min Password length is %_minpinlength_%"},
        {TextKey::OnlineActivationViewTextErrorPasswordTooShort,
         u"The local Password is too short. Min Password length is %_minpinlength_%"},
        {TextKey::EnterParametersViewTextErrorPasswordInvalid,
         u"The validation of the Password failed. Tries remaining before Error Action: "
         u"%_nbtriesleft_%"},
        {TextKey::ActivationViewTextErrorReactivationFails,
         u"Invalid activation password. Tries remaining before Error Action: %_nbtriesleft_%"},
        {TextKey::OnlineActivationViewTextErrorNoUserId, u"You must enter an user Id."},
        {TextKey::ResultViewTextOnlineHelp, u"Press NEXT to access online Help."},
        {TextKey::SynchronizeViewTextErrorTimeShiftRange,
         u"The time shift is out of range -/+12 Hours."},
        {TextKey::VelotrixInfoViewTextTitle, u"Informations"},
        {TextKey::OfflineActivationViewTextErrorSerialInvalidLength,
         u"The serial number has an invalid length (it should be 7)."},
        {TextKey::StorageCorruptedText, u"Storage corrupted. Please contact your administrator."},
    };
    const CustomCatalog catalog;
    for (const Case& c : cases) {
        EXPECT_EQ(catalog.text(c.key), QString::fromUtf16(c.text)) << CustomCatalog::keyName(c.key);
    }
}

TEST(CustomCatalogDefaults, ProviderNoticesNameOnlyTheProduct) {
    const CustomCatalog catalog;
    const QString& copyright = catalog.text(TextKey::ProviderInfoViewTextCopyright);
    EXPECT_FALSE(copyright.contains(u'\n'));
    EXPECT_TRUE(copyright.contains(QStringLiteral("Velotrix")));

    // Three line breaks give four lines: a heading and an address, twice.
    const QStringList lines = catalog.text(TextKey::ProviderInfoViewTextContact).split(u'\n');
    // Must be an ASSERT, since the lines are then read by index and a shorter list would be read
    // past its end.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Visit:"));
    // Only the ends of the address lines are checked, so the part in front may vary.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(".example.com")));
    EXPECT_EQ(lines[2], QStringLiteral("e-mail:"));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("@velotrix.example.com")));
}

TEST(CustomCatalogDefaults, EveryTextHasADefault) {
    const CustomCatalog catalog;
    for (int i = 0; i < CustomCatalog::textCount; ++i) {
        const auto key = keyAt<TextKey>(i);
        EXPECT_FALSE(catalog.text(key).isEmpty()) << CustomCatalog::keyName(key);
    }
    // Starts at sectionStyleCount because the section entries before it have an empty text on
    // purpose.
    for (int i = CustomCatalog::sectionStyleCount; i < CustomCatalog::labelCount; ++i) {
        const auto key = keyAt<LabelKey>(i);
        EXPECT_FALSE(catalog.label(key).text.isEmpty()) << CustomCatalog::keyName(key);
    }
}

TEST(CustomCatalogDefaults, ImagesHaveNoAddressAndTheirBuiltinPicture) {
    struct Case {
        ImageKey key;
        int picture;
    };
    const Case cases[] = {
        {ImageKey::DefaultBackground, 181},
        {ImageKey::VelotrixIcon, 200},
        {ImageKey::VelotrixViewImageOTP, 185},
        {ImageKey::VelotrixViewImageSignature, 186},
        {ImageKey::VelotrixAboutViewImageOnlineNews, 183},
        {ImageKey::VelotrixAboutViewImageOnlineHelp, 189},
        {ImageKey::VelotrixViewImageEBanking, 193},
        {ImageKey::VelotrixViewImageESignature, 191},
        {ImageKey::VelotrixViewImageTabBarItemApplications, 192},
        {ImageKey::VelotrixSettingsViewImageChangePassword, 187},
        {ImageKey::VelotrixSettingsViewImageReactivate, 182},
        {ImageKey::VelotrixSettingsViewImageSynchronizeTime, 196},
        {ImageKey::VelotrixSettingsViewImageCustomize, 198},
        {ImageKey::VelotrixAboutViewImageVelotrixInfo, 190},
        {ImageKey::VelotrixAboutViewImageProviderInfo, 184},
        {ImageKey::VelotrixViewImageTabBarItemSettings, 197},
        {ImageKey::VelotrixViewImageTabBarItemInfo, 194},
    };
    // Ties the table to the number of image keys, so a new image needs a row here. It counts rows
    // only; a key listed twice in place of another would still pass.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(CustomCatalog::imageCount));
    const CustomCatalog catalog;
    for (const Case& c : cases) {
        EXPECT_EQ(catalog.builtinPicture(c.key), c.picture) << CustomCatalog::keyName(c.key);
        // An image has no address until a customization supplies one; by default only the picture
        // number tells what to show.
        EXPECT_EQ(catalog.image(c.key), UrlSpec{}) << CustomCatalog::keyName(c.key);
    }
    // The startup icon uses the same picture number as the
    // ImageKey::VelotrixSettingsViewImageChangePassword row above.
    EXPECT_EQ(CustomCatalog::startupIconPicture, 187);
}

TEST(CustomCatalogDefaults, BorderColourIsOrange) {
    CustomCatalog catalog;
    EXPECT_EQ(catalog.borderColor(), makeRgb(248, 151, 29));
    catalog.setBorderColor(makeRgb(1, 2, 3));
    EXPECT_EQ(catalog.borderColor(), makeRgb(1, 2, 3));
}

// Each catalog below differs from the defaults in a single place, one per kind of data: label,
// text, image and border colour. If equality skipped one kind, exactly that block would fail.
TEST(CustomCatalogDefaults, ComparisonSeesEveryKindOfEntry) {
    const CustomCatalog defaults;
    EXPECT_EQ(CustomCatalog{}, defaults);

    CustomCatalog label;
    // The lookup result is dereferenced without a null check, here and in the blocks below, so
    // these ids must remain valid keys.
    label.labelForKey("DefaultSectionMenu")->italic = true;
    EXPECT_NE(label, defaults);

    CustomCatalog text;
    *text.textForKey("CommonTextExit") = QStringLiteral("Quit");
    EXPECT_NE(text, defaults);

    CustomCatalog image;
    image.imageForKey("VelotrixIcon")->path = QStringLiteral("/icon.png");
    EXPECT_NE(image, defaults);

    CustomCatalog border;
    border.setBorderColor(0);
    EXPECT_NE(border, defaults);

    // The copy is taken from a changed catalog, so equality shows that copying carries the change
    // along; two default catalogs would be equal anyway.
    const CustomCatalog copy = text;
    EXPECT_EQ(copy, text);
}

// --- Placeholders ------------------------------------------------------------------------

struct Substitution {
    // Becomes the last part of the test name, so it has to be unique within the table and consist
    // of letters, digits and underscores, as GoogleTest requires.
    const char* name;
    const char16_t* text;
    const char16_t* placeholder;
    const char16_t* value;
    const char16_t* expected;
};

// Prints the row's name in failure messages; the default output for this struct would be bytes and
// pointer values.
void PrintTo(const Substitution& substitution, std::ostream* out) {
    *out << substitution.name;
}

class ReplacePlaceholder : public testing::TestWithParam<Substitution> {};

TEST_P(ReplacePlaceholder, GivesTheExpectedText) {
    const Substitution& s = GetParam();
    // A modifiable copy is needed, since the replacement edits the string in place.
    QString text = QString::fromUtf16(s.text);
    CustomCatalog::replacePlaceholder(text, QStringView(s.placeholder), QStringView(s.value));
    EXPECT_EQ(text, QString::fromUtf16(s.expected));
}

// Replacement is one pass over the original text, and inserted values are not searched again:
// "a%_id_%b%_id_%c" with the value "[%_id_%]" gives "a[%_id_%]b[%_id_%]c", where rescanning would
// keep finding the placeholder. In "%_n_%%_n_%" the two neighbouring percent signs belong to
// different occurrences, so "12" gives "1212". An empty value deletes the placeholder, while an
// empty placeholder leaves the text alone.
INSTANTIATE_TEST_SUITE_P(
    CustomCatalog, ReplacePlaceholder,
    testing::Values(Substitution{"BothOccurrences", u"%_otp_%/x?otp=%_otp_%", u"%_otp_%", u"123456",
                                 u"123456/x?otp=123456"},
                    Substitution{"ValueContainingThePlaceholderIsKept", u"a%_id_%b%_id_%c",
                                 u"%_id_%", u"[%_id_%]", u"a[%_id_%]b[%_id_%]c"},
                    Substitution{"TextWithoutPlaceholderUnchanged", u"no placeholder here",
                                 u"%_otp_%", u"1", u"no placeholder here"},
                    Substitution{"CaseSensitive", u"%_userId_% %_userID_%", u"%_userId_%", u"bob",
                                 u"bob %_userID_%"},
                    Substitution{"EmptyValueRemoves", u"x%_sg_%y", u"%_sg_%", u"", u"xy"},
                    Substitution{"AdjacentOccurrences", u"%_n_%%_n_%", u"%_n_%", u"12", u"1212"},
                    Substitution{"OtherPlaceholdersStay", u"%_dtf1_%&%_dtf3_%", u"%_dtf1_%", u"A",
                                 u"A&%_dtf3_%"},
                    Substitution{"EmptyPlaceholderChangesNothing", u"abc", u"", u"X", u"abc"},
                    Substitution{"NegativeNumber",
                                 u"An internal error occurred with code : %_errorcode_%",
                                 u"%_errorcode_%", u"-5001",
                                 u"An internal error occurred with code : -5001"}),
    [](const testing::TestParamInfo<Substitution>& param) {
        // Without this generator the tests would be numbered, and a single row could not be
        // selected by its name.
        return std::string(param.param.name);
    });

TEST(CustomCatalogTest, TheMinimumPasswordLengthFillsItsPlaceholderInTheCustomizedText) {
    CustomCatalog catalogue;
    // The default wording has one placeholder, and 6 is written in as decimal digits.
    EXPECT_EQ(catalogue.textWithMinPasswordLength(
                  TextKey::ChangePasswordViewTextErrorNewPasswordTooShort, 6),
              QStringLiteral("The New Password is too short. Min Password length is 6"));
    *catalogue.textForKey("EnterParametersViewTextErrorPasswordTooShort") =
        QStringLiteral("%_minpinlength_% at least, %_minpinlength_%!");
    // The customized wording is used instead of the default, and both occurrences are filled with
    // 12.
    EXPECT_EQ(catalogue.textWithMinPasswordLength(
                  TextKey::EnterParametersViewTextErrorPasswordTooShort, 12),
              QStringLiteral("12 at least, 12!"));
    // The stored text still has its placeholders, so filling works on a copy and a later call can
    // use a different length.
    EXPECT_EQ(catalogue.text(TextKey::EnterParametersViewTextErrorPasswordTooShort),
              QStringLiteral("%_minpinlength_% at least, %_minpinlength_%!"));
}

} // namespace
} // namespace velotrix
