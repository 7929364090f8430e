/*
 * Decides which items each menu offers. menuConditions first reduces the token settings and the
 * customization document to plain flags and option bits; the three menu functions turn these into
 * item lists, and homeItems builds the home screen from two of those lists. Nothing is kept
 * between calls, so a change in settings shows only after the conditions and lists have been built
 * again. The order in which items are added is their order in the grid.
 */
#include "screens/menus/MenuItems.h"

#include "custom/CustomizationDocument.h"
#include "online/Links.h"
#include "store/TokenSettings.h"

namespace velotrix {

namespace {

// These numbers are what applicationEnabled is asked with, so they must agree with the numbering
// in the token settings.
constexpr int otpApplicationNumber = 0;
constexpr int signatureApplicationNumber = 1;

// The options an online item needs: it goes online and the plain item stays offline.
constexpr uint8_t onlineItemOptions = OptionGoesOnline | OptionPlainItemOffline;

bool hasOnlineItemOptions(uint8_t options) {
    // Compared with the whole mask, since a test for non-zero would accept an application that has
    // just one of the two options.
    return (options & onlineItemOptions) == onlineItemOptions;
}

MenuItem labelled(int command, ImageKey image, int fallbackPicture, LabelKey label,
                  const CustomCatalog& catalogue) {
    // The label text is looked up now, while the image stays a key with a fallback number that
    // IconMenuView resolves when it makes the picture.
    return {command, image, fallbackPicture, catalogue.label(label).text};
}

MenuItem texted(int command, ImageKey image, int fallbackPicture, TextKey text,
                const CustomCatalog& catalogue) {
    return {command, image, fallbackPicture, catalogue.text(text)};
}

// The home item of a menu: the menu's only item stands in for it.
MenuItem homeItemFor(int command, const std::vector<MenuItem>& menu, ImageKey image,
                     int fallbackPicture, TextKey text, const CustomCatalog& catalogue) {
    // The item keeps its own label and picture but takes the menu's command, so choosing it still
    // goes through the menu, where execOrOpenOnlyItem can open the single item directly.
    if (menu.size() == 1) {
        MenuItem only = menu.front();
        only.command = command;
        return only;
    }
    return texted(command, image, fallbackPicture, text, catalogue);
}

} // namespace

// The last number is the fallback picture handed to the title bar. The other three titles use the
// same image keys and numbers as their entries in homeItems, so a change to one needs the same
// change there to keep icon and title alike.
MenuTitle homeTitle() {
    return {TextKey::VelotrixTitle, ImageKey::VelotrixIcon, 200};
}

MenuTitle applicationsTitle() {
    return {TextKey::VelotrixViewTextTitle, ImageKey::VelotrixViewImageTabBarItemApplications, 192};
}

MenuTitle settingsTitle() {
    return {TextKey::VelotrixSettingsViewTextTitle, ImageKey::VelotrixViewImageTabBarItemSettings,
            197};
}

MenuTitle informationTitle() {
    return {TextKey::VelotrixAboutViewTextTitle, ImageKey::VelotrixViewImageTabBarItemInfo, 194};
}

MenuConditions menuConditions(const TokenSettings& settings,
                              const CustomizationDocument& document) {
    MenuConditions conditions;
    conditions.otpApplication = settings.applicationEnabled(otpApplicationNumber);
    conditions.signatureApplication = settings.applicationEnabled(signatureApplicationNumber);
    conditions.otpOptions = settings.otpOptions();
    conditions.signatureOptions = settings.signatureOptions();
    conditions.usesPassword = settings.usesPassword();
    conditions.passwordChangeAllowed = settings.passwordChangeOffered();
    conditions.timeSyncAvailable = settings.timeSyncOffered();
    // For these two addresses it is enough that a link is configured; the help and news links
    // below are also checked against the catalogue.
    conditions.eBankingAddress = linkConfigured(document.eBankingUrl);
    conditions.eSignatureAddress = linkConfigured(document.eSignatureUrl);
    conditions.onlineHelpOffered = linkOffered(onlineHelpLink(document), document.catalog);
    // One offered link is enough for the news item, and once one is found the remaining links are
    // no longer checked.
    for (int index = 0; index < CustomizationDocument::newsLinkCount; ++index) {
        conditions.onlineNewsOffered = conditions.onlineNewsOffered ||
                                       linkOffered(newsLink(document, index), document.catalog);
    }
    return conditions;
}

// Each online item repeats the condition of its plain item, so it cannot appear without it. With
// everything enabled the four items fill the first row and the first place of the second; with
// nothing enabled the list is empty and homeItems leaves the menu out.
std::vector<MenuItem> applicationsMenuItems(const MenuConditions& conditions,
                                            const CustomCatalog& catalogue) {
    std::vector<MenuItem> items;
    if (conditions.otpApplication) {
        items.push_back(labelled(menucommand::otp, ImageKey::VelotrixViewImageOTP, 185,
                                 LabelKey::VelotrixViewLabelOTPMenu, catalogue));
    }
    if (conditions.signatureApplication) {
        items.push_back(labelled(menucommand::signature, ImageKey::VelotrixViewImageSignature, 186,
                                 LabelKey::VelotrixViewLabelSignatureMenu, catalogue));
    }
    // The option bits come from this application's own settings, so online OTP can be offered
    // while online signature is not.
    if (conditions.otpApplication && hasOnlineItemOptions(conditions.otpOptions) &&
        conditions.eBankingAddress) {
        items.push_back(labelled(menucommand::eBanking, ImageKey::VelotrixViewImageEBanking, 193,
                                 LabelKey::VelotrixViewLabelEBankingMenu, catalogue));
    }
    if (conditions.signatureApplication && hasOnlineItemOptions(conditions.signatureOptions) &&
        conditions.eSignatureAddress) {
        items.push_back(labelled(menucommand::eSignature, ImageKey::VelotrixViewImageESignature,
                                 191, LabelKey::VelotrixViewLabelESignatureMenu, catalogue));
    }
    return items;
}

std::vector<MenuItem> settingsMenuItems(const MenuConditions& conditions,
                                        const CustomCatalog& catalogue) {
    std::vector<MenuItem> items;
    if (conditions.passwordChangeAllowed) {
        items.push_back(labelled(menucommand::changePassword,
                                 ImageKey::VelotrixSettingsViewImageChangePassword, 187,
                                 LabelKey::VelotrixSettingsViewLabelChangePasswordMenu, catalogue));
    }
    // Depends on a password being in use, not on whether it may be changed. If it may not, and
    // time synchronization is not offered, this is the single item and stands in for the settings
    // menu on the home screen.
    if (conditions.usesPassword) {
        items.push_back(labelled(menucommand::reactivate,
                                 ImageKey::VelotrixSettingsViewImageReactivate, 182,
                                 LabelKey::VelotrixSettingsViewLabelReactivateMenu, catalogue));
    }
    if (conditions.timeSyncAvailable) {
        items.push_back(labelled(
            menucommand::synchronizeTime, ImageKey::VelotrixSettingsViewImageSynchronizeTime, 196,
            LabelKey::VelotrixSettingsViewLabelSynchronizeTimeMenu, catalogue));
    }
    return items;
}

// The first two items are added without a condition, so the list has two to four entries. It is
// therefore never empty and never reduced to a single item.
std::vector<MenuItem> informationMenuItems(const MenuConditions& conditions,
                                           const CustomCatalog& catalogue) {
    std::vector<MenuItem> items;
    items.push_back(labelled(menucommand::velotrixInfo,
                             ImageKey::VelotrixAboutViewImageVelotrixInfo, 190,
                             LabelKey::VelotrixAboutViewLabelVelotrixInfoMenu, catalogue));
    items.push_back(labelled(menucommand::providerInfo,
                             ImageKey::VelotrixAboutViewImageProviderInfo, 184,
                             LabelKey::VelotrixAboutViewLabelProviderInfoMenu, catalogue));
    if (conditions.onlineHelpOffered) {
        items.push_back(labelled(menucommand::onlineHelp,
                                 ImageKey::VelotrixAboutViewImageOnlineHelp, 189,
                                 LabelKey::VelotrixAboutViewLabelOnlineHelpMenu, catalogue));
    }
    if (conditions.onlineNewsOffered) {
        items.push_back(labelled(menucommand::onlineNews,
                                 ImageKey::VelotrixAboutViewImageOnlineNews, 183,
                                 LabelKey::VelotrixAboutViewLabelOnlineNewsMenu, catalogue));
    }
    return items;
}

// Takes the finished lists rather than the conditions, so the home screen follows what the menus
// really contain. The result has one to three items, a single row of the grid.
std::vector<MenuItem> homeItems(const std::vector<MenuItem>& applications,
                                const std::vector<MenuItem>& settings,
                                const CustomCatalog& catalogue) {
    std::vector<MenuItem> items;
    if (!applications.empty()) {
        items.push_back(homeItemFor(menucommand::applications, applications,
                                    ImageKey::VelotrixViewImageTabBarItemApplications, 192,
                                    TextKey::VelotrixViewTextTabBarItemApplications, catalogue));
    }
    // Without applications this item moves up to position 0, so callers should identify home items
    // by command and not by position.
    if (!settings.empty()) {
        items.push_back(homeItemFor(menucommand::settings, settings,
                                    ImageKey::VelotrixViewImageTabBarItemSettings, 197,
                                    TextKey::VelotrixViewTextTabBarItemSettings, catalogue));
    }
    // Added without a check and with its own text, because the information menu has at least two
    // items and no single one could stand in for it.
    items.push_back(texted(menucommand::info, ImageKey::VelotrixViewImageTabBarItemInfo, 194,
                           TextKey::VelotrixViewTextTabBarItemInfo, catalogue));
    return items;
}

} // namespace velotrix
