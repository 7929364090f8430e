// Which items the home screen and its menus show, with which picture and label.
#include "screens/menus/MenuItems.h"

#include "custom/CustomizationDocument.h"
#include "store/TokenSettings.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velotrix {
namespace {

// Checks the path from token settings and customization document to the items on screen.
// menuConditions condenses both sources into flags, the menu builders turn the flags and the
// catalogue into ordered items, and homeItems merges the application and settings lists into the
// home screen. Most menu tests compare only the commands, which commandsOf extracts in order, so
// that a wrong item or a wrong order fails without the pictures and labels being spelled out.
// Pictures and labels have tests of their own.
std::vector<int> commandsOf(const std::vector<MenuItem>& items) {
    std::vector<int> commands;
    for (const MenuItem& item : items) {
        commands.push_back(item.command);
    }
    return commands;
}

constexpr uint8_t online = OptionGoesOnline;
constexpr uint8_t plainOffline = OptionPlainItemOffline;
// Both bits are needed for the e-banking and e-signature items. The two single constants above
// serve the cases where one bit is missing.
constexpr uint8_t bothOptions = OptionGoesOnline | OptionPlainItemOffline;

// One row of the parameterised test. The name becomes part of the test's name, so it must be
// unique in the list and consist of letters, digits or underscores, as GoogleTest requires.
struct ApplicationsCase {
    const char* name;
    MenuConditions conditions;
    std::vector<int> commands;
};

class ApplicationsMenuTest : public testing::TestWithParam<ApplicationsCase> {};

// The comparison covers order as well as content: the expected commands must be listed as the menu
// shows them, not as the conditions are declared.
TEST_P(ApplicationsMenuTest, ShowsTheEnabledApplicationsInTableOrder) {
    // A default catalogue is enough, because the labels are not compared here.
    const CustomCatalog catalogue;
    EXPECT_EQ(commandsOf(applicationsMenuItems(GetParam().conditions, catalogue)),
              GetParam().commands);
}

using namespace menucommand;

// An application's own item needs only its flag. Its online item needs four things together: the
// application, both option bits and the address. The "Needs" cases each take away one of these for
// e-banking and expect the item to vanish while the rest stays. In "eBankingNeedsAddress" the
// signature options and address are set too, yet no signature item appears, because that
// application is off. "all" adds an unrelated option bit to show that the bits are tested by mask
// and not by equality, and fixes the order: both applications come before both online items.
INSTANTIATE_TEST_SUITE_P(Conditions, ApplicationsMenuTest,
                         testing::Values(ApplicationsCase{"none",
                                                          {.otpApplication = false,
                                                           .signatureApplication = false,
                                                           .otpOptions = bothOptions,
                                                           .signatureOptions = bothOptions,
                                                           .eBankingAddress = true,
                                                           .eSignatureAddress = true},
                                                          {}},
                                         ApplicationsCase{"otpOnly",
                                                          {.otpApplication = true,
                                                           .signatureApplication = false,
                                                           .otpOptions = 0,
                                                           .signatureOptions = 0,
                                                           .eBankingAddress = true,
                                                           .eSignatureAddress = true},
                                                          {otp}},
                                         ApplicationsCase{"otpWithEBanking",
                                                          {.otpApplication = true,
                                                           .signatureApplication = false,
                                                           .otpOptions = bothOptions,
                                                           .signatureOptions = 0,
                                                           .eBankingAddress = true,
                                                           .eSignatureAddress = false},
                                                          {otp, eBanking}},
                                         ApplicationsCase{"eBankingNeedsPlainOffline",
                                                          {.otpApplication = true,
                                                           .signatureApplication = false,
                                                           .otpOptions = online,
                                                           .signatureOptions = 0,
                                                           .eBankingAddress = true,
                                                           .eSignatureAddress = true},
                                                          {otp}},
                                         ApplicationsCase{"eBankingNeedsGoesOnline",
                                                          {.otpApplication = true,
                                                           .signatureApplication = false,
                                                           .otpOptions = plainOffline,
                                                           .signatureOptions = 0,
                                                           .eBankingAddress = true,
                                                           .eSignatureAddress = true},
                                                          {otp}},
                                         ApplicationsCase{"eBankingNeedsAddress",
                                                          {.otpApplication = true,
                                                           .signatureApplication = false,
                                                           .otpOptions = bothOptions,
                                                           .signatureOptions = bothOptions,
                                                           .eBankingAddress = false,
                                                           .eSignatureAddress = true},
                                                          {otp}},
                                         ApplicationsCase{"eBankingNeedsItsApplication",
                                                          {.otpApplication = false,
                                                           .signatureApplication = true,
                                                           .otpOptions = bothOptions,
                                                           .signatureOptions = 0,
                                                           .eBankingAddress = true,
                                                           .eSignatureAddress = true},
                                                          {signature}},
                                         ApplicationsCase{"signatureWithESignature",
                                                          {.otpApplication = false,
                                                           .signatureApplication = true,
                                                           .otpOptions = 0,
                                                           .signatureOptions = bothOptions,
                                                           .eBankingAddress = false,
                                                           .eSignatureAddress = true},
                                                          {signature, eSignature}},
                                         ApplicationsCase{
                                             "all",
                                             {.otpApplication = true,
                                              .signatureApplication = true,
                                              .otpOptions = bothOptions | OptionUsesUserId,
                                              .signatureOptions = bothOptions,
                                              .eBankingAddress = true,
                                              .eSignatureAddress = true},
                                             {otp, signature, eBanking, eSignature}}),
                         [](const auto& param) { return std::string(param.param.name); });

// Covers an empty menu, each of two items alone, and all three together. Re-activation follows
// usesPassword, and the password change comes before it when allowed. An empty list matters beyond
// this menu, since homeItems then drops the settings item altogether.
TEST(SettingsMenuTest, ItemsFollowPasswordAndTimeSynchronisation) {
    struct Case {
        bool passwordChangeAllowed;
        bool usesPassword;
        bool timeSync;
        std::vector<int> commands;
    };
    const std::vector<Case> cases{
        {.passwordChangeAllowed = false, .usesPassword = false, .timeSync = false, .commands = {}},
        {.passwordChangeAllowed = false,
         .usesPassword = false,
         .timeSync = true,
         .commands = {synchronizeTime}},
        {.passwordChangeAllowed = false,
         .usesPassword = true,
         .timeSync = false,
         .commands = {reactivate}},
        {.passwordChangeAllowed = true,
         .usesPassword = true,
         .timeSync = true,
         .commands = {changePassword, reactivate, synchronizeTime}},
    };
    const CustomCatalog catalogue;
    for (const Case& c : cases) {
        // A new object for each case keeps flags of the previous case from leaking into this one.
        // Only the three flags that this menu depends on are set.
        MenuConditions conditions;
        conditions.passwordChangeAllowed = c.passwordChangeAllowed;
        conditions.usesPassword = c.usesPassword;
        conditions.timeSyncAvailable = c.timeSync;
        // The three flags are printed as digits on failure, so 011 means no password change, a
        // password in use and time synchronisation available.
        EXPECT_EQ(commandsOf(settingsMenuItems(conditions, catalogue)), c.commands)
            << c.passwordChangeAllowed << c.usesPassword << c.timeSync;
    }
}

// The first two items appear even with both flags off, so this menu is not empty in any of the
// cases. The help and news links are independent of each other, and when both are offered help
// comes first.
TEST(InformationMenuTest, TokenAndProviderInformationAlwaysLinksWhenOffered) {
    struct Case {
        bool help;
        bool news;
        std::vector<int> commands;
    };
    const std::vector<Case> cases{
        {.help = false, .news = false, .commands = {velotrixInfo, providerInfo}},
        {.help = true, .news = false, .commands = {velotrixInfo, providerInfo, onlineHelp}},
        {.help = false, .news = true, .commands = {velotrixInfo, providerInfo, onlineNews}},
        {.help = true,
         .news = true,
         .commands = {velotrixInfo, providerInfo, onlineHelp, onlineNews}},
    };
    const CustomCatalog catalogue;
    for (const Case& c : cases) {
        // As in the settings test, a new object per case, so that a link offered in one case can't
        // carry over to the next.
        MenuConditions conditions;
        conditions.onlineHelpOffered = c.help;
        conditions.onlineNewsOffered = c.news;
        EXPECT_EQ(commandsOf(informationMenuItems(conditions, catalogue)), c.commands)
            << c.help << c.news;
    }
}

// Compares whole items, including picture key and fallback picture number. One label is changed
// and another left at its default, which shows that the text is read from the catalogue by key and
// isn't fixed in the menu code.
TEST(MenuItemTest, PicturesAndLabelsComeFromTheirCatalogueEntries) {
    CustomCatalog catalogue;
    // The returned pointer leads into the catalogue itself, so the new text is seen by the menu
    // built below. The key must exist, since the pointer is used without a check.
    catalogue.labelForKey("VelotrixViewLabelESignatureMenu")->text = QStringLiteral("Sign online");
    MenuConditions conditions{.otpApplication = true,
                              .signatureApplication = true,
                              .otpOptions = bothOptions,
                              .signatureOptions = bothOptions,
                              .eBankingAddress = true,
                              .eSignatureAddress = true};
    const std::vector<MenuItem> items = applicationsMenuItems(conditions, catalogue);
    // An assertion that stops the test, because the indexes 0 and 3 below would be out of range in
    // a shorter list.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], (MenuItem{otp, ImageKey::VelotrixViewImageOTP, 185,
                                  QStringLiteral("One-Time Password")}));
    EXPECT_EQ(items[3], (MenuItem{eSignature, ImageKey::VelotrixViewImageESignature, 191,
                                  QStringLiteral("Sign online")}));

    // The same conditions now serve the settings menu; the application flags still set have no
    // effect on it. The password change was not allowed, so re-activation moves up to index 0 and
    // time synchronisation to index 1.
    conditions.usesPassword = true;
    conditions.timeSyncAvailable = true;
    const std::vector<MenuItem> settingsItems = settingsMenuItems(conditions, catalogue);
    ASSERT_EQ(settingsItems.size(), 2u);
    EXPECT_EQ(settingsItems[0], (MenuItem{reactivate, ImageKey::VelotrixSettingsViewImageReactivate,
                                          182, QStringLiteral("Re-Activate")}));
    EXPECT_EQ(settingsItems[1].fallbackPicture, 196);
}

// The labels given here, such as "OTP" and "Sign", differ from the catalogue's, for example
// "One-Time Password". A home item showing them can therefore only have taken them from the single
// menu item.
TEST(HomeItemsTest, AMenuWithOneItemLendsItsPictureAndLabel) {
    const CustomCatalog catalogue;
    const MenuItem otpItem{otp, ImageKey::VelotrixViewImageOTP, 185, QStringLiteral("OTP")};
    const MenuItem signatureItem{signature, ImageKey::VelotrixViewImageSignature, 186,
                                 QStringLiteral("Sign")};
    const MenuItem syncItem{synchronizeTime, ImageKey::VelotrixSettingsViewImageSynchronizeTime,
                            196, QStringLiteral("Sync")};
    const MenuItem reactivateItem{reactivate, ImageKey::VelotrixSettingsViewImageReactivate, 182,
                                  QStringLiteral("Again")};
    // What a home item looks like when its menu has several items: its own picture, and a label
    // from the unchanged catalogue.
    const MenuItem applicationsDefault{applications,
                                       ImageKey::VelotrixViewImageTabBarItemApplications, 192,
                                       QStringLiteral("Applications")};
    const MenuItem settingsDefault{settings, ImageKey::VelotrixViewImageTabBarItemSettings, 197,
                                   QStringLiteral("Settings")};
    const MenuItem infoItem{info, ImageKey::VelotrixViewImageTabBarItemInfo, 194,
                            QStringLiteral("Info")};

    // Only the look is borrowed. The command stays applications or settings, not otp or
    // synchronizeTime, while picture key, fallback number and label come from the one item.
    EXPECT_EQ(homeItems({otpItem}, {syncItem}, catalogue),
              (std::vector<MenuItem>{
                  {applications, ImageKey::VelotrixViewImageOTP, 185, QStringLiteral("OTP")},
                  {settings, ImageKey::VelotrixSettingsViewImageSynchronizeTime, 196,
                   QStringLiteral("Sync")},
                  infoItem}));
    // With two items in each menu no single one can stand for it, so both home items return to
    // their defaults.
    EXPECT_EQ(homeItems({otpItem, signatureItem}, {syncItem, reactivateItem}, catalogue),
              (std::vector<MenuItem>{applicationsDefault, settingsDefault, infoItem}));
    // An empty menu has no home item, and the following items close up: information moves to
    // second place.
    EXPECT_EQ(homeItems({otpItem, signatureItem}, {}, catalogue),
              (std::vector<MenuItem>{applicationsDefault, infoItem}));
    // The information item doesn't depend on the two lists and remains even when both are empty.
    EXPECT_EQ(homeItems({}, {}, catalogue), (std::vector<MenuItem>{infoItem}));
}

// An SV text of 56 bytes, zero except the given ones.
QString staticVector(const std::vector<std::pair<int, uint8_t>>& bytes) {
    // The explicit zero fill matters: every byte a test doesn't name reads as 0, so each test
    // states only what it switches on.
    QByteArray sv(56, '\0');
    for (const auto& [index, value] : bytes) {
        // QByteArray holds char, so values above 0x7F such as 0x80 need the cast.
        sv[index] = static_cast<char>(value);
    }
    // Two hex digits per byte make 112 characters; byte i stands at characters 2i and 2i + 1.
    // toHex writes lower case, hence the conversion.
    return QString::fromLatin1(sv.toHex().toUpper());
}

// 4 + 108 = 112 hex digits, so this is 56 bytes long like the static vector, with byte 1 set to 1
// and the others zero.
const QString activeDv = QStringLiteral("0001") + QString(108, QLatin1Char('0'));

// Uses two tokens with nearly opposite settings, so that a condition read from the wrong byte or
// the wrong document entry shows up in at least one of them. The document is shared and changed
// between the two, so the order of the steps matters: the second half relies on the news entry set
// at the start.
TEST(MenuConditionsTest, ReadsEachConditionFromItsOwnSource) {
    CustomizationDocument document;
    document.eSignatureUrl = {
        QStringLiteral("https"), QStringLiteral("bank.example"), 0, QStringLiteral("/sign"), {}};
    // Index 2 belongs to the label key ending in News3: the array counts from 0, the keys from 1.
    // This entry has no host, only a number, and still counts as configured.
    document.onlineNewsUrls[2] = {QStringLiteral("phone"), {}, 0, {}, QStringLiteral("+15550100")};

    // Application 2 only, its options, no password, time synchronisation by SV byte 42.
    const TokenSettings first(staticVector({{47, 1}, {52, bothOptions}, {23, 0x0F}, {42, 0x80}}),
                              activeDv);
    // At this point the catalogue still has its default labels, so the offers depend only on which
    // addresses are set.
    const MenuConditions a = menuConditions(first, document);
    EXPECT_FALSE(a.otpApplication);
    EXPECT_TRUE(a.signatureApplication);
    // Application 1's options are in byte 51, which is zero here. The bits in byte 52 must not
    // show up in it.
    EXPECT_EQ(a.otpOptions, 0);
    EXPECT_EQ(a.signatureOptions, bothOptions);
    EXPECT_FALSE(a.usesPassword);
    EXPECT_FALSE(a.passwordChangeAllowed);
    EXPECT_TRUE(a.timeSyncAvailable);
    // No e-banking address was set; the e-signature address must not count for it.
    EXPECT_FALSE(a.eBankingAddress);
    EXPECT_TRUE(a.eSignatureAddress);
    EXPECT_FALSE(a.onlineHelpOffered);
    // One configured entry is enough, wherever it stands in the array.
    EXPECT_TRUE(a.onlineNewsOffered);

    // Application 1 with its options, a password that may be changed; help configured but its
    // label emptied, the only news entry's label emptied.
    document.onlineHelpUrl = {
        QStringLiteral("http"), QStringLiteral("help.example"), 0, QStringLiteral("/"), {}};
    // Help now has an address but no label. An item without text could not be shown sensibly, so
    // the address alone doesn't make an offer.
    document.catalog.labelForKey("VelotrixAboutViewLabelOnlineHelpMenu")->text.clear();
    // The news address from the first half stays in place; only its label goes, so a change in the
    // result is due to the label.
    document.catalog.labelForKey("SelectOnlineNewsViewLabelNews3Menu")->text.clear();
    const TokenSettings second(staticVector({{38, 1}, {51, online}, {23, 2}, {25, 2}}), activeDv);
    const MenuConditions b = menuConditions(second, document);
    EXPECT_TRUE(b.otpApplication);
    EXPECT_FALSE(b.signatureApplication);
    // Only one of the two bits is set in byte 51, and the value comes through as it is. Whether it
    // is enough for an online item is decided later, by applicationsMenuItems.
    EXPECT_EQ(b.otpOptions, online);
    EXPECT_TRUE(b.usesPassword);
    EXPECT_TRUE(b.passwordChangeAllowed);
    EXPECT_FALSE(b.timeSyncAvailable);
    EXPECT_FALSE(b.onlineHelpOffered);
    EXPECT_FALSE(b.onlineNewsOffered);

    // Only the label changes between the two calls with the second token. The result turning from
    // false to true shows that the label is what had held the help item back, and that the
    // document is read anew on each call.
    document.catalog.labelForKey("VelotrixAboutViewLabelOnlineHelpMenu")->text =
        QStringLiteral("Help");
    EXPECT_TRUE(menuConditions(second, document).onlineHelpOffered);
}

} // namespace
} // namespace velotrix
