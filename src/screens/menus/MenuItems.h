// Which icons the home screen and its three menus show, with their pictures and labels: plain
// decisions over the token's settings and the customization document.
#pragma once

#include "custom/CustomCatalog.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace velotrix {

class CustomizationDocument;
class TokenSettings;

// The command identifier of every menu item; a tap on the icon sends it.
namespace menucommand {
// Home screen.
inline constexpr int applications = 1035;
inline constexpr int info = 1036;
inline constexpr int settings = 1038;
// Applications menu.
inline constexpr int otp = 1033;
inline constexpr int signature = 1034;
inline constexpr int eSignature = 1042;
inline constexpr int eBanking = 1043;
// Settings menu.
inline constexpr int changePassword = 1039;
inline constexpr int reactivate = 1040;
inline constexpr int synchronizeTime = 1041;
// Information menu; 1049 is a fifth item that is never shown and opens nothing.
inline constexpr int velotrixInfo = 1044;
inline constexpr int providerInfo = 1046;
inline constexpr int onlineHelp = 1047;
inline constexpr int onlineNews = 1048;
inline constexpr int neverShown = 1049;
} // namespace menucommand

// One icon of a menu. The picture is the image entry's file, or the built-in picture
// fallbackPicture when the file cannot be loaded.
struct MenuItem {
    int command = 0;
    ImageKey image = ImageKey::DefaultBackground;
    int fallbackPicture = 0;
    QString label;

    bool operator==(const MenuItem&) const = default;
};

// The title bar of a menu: catalogue text, image entry and its built-in fallback.
struct MenuTitle {
    TextKey text;
    ImageKey image;
    int fallbackPicture;
};

MenuTitle homeTitle();
MenuTitle applicationsTitle();
MenuTitle settingsTitle();
MenuTitle informationTitle();

// What the items' conditions ask of the token and the customization.
struct MenuConditions {
    bool otpApplication = false;       // application 1 present
    bool signatureApplication = false; // application 2 present
    uint8_t otpOptions = 0;            // ApplicationOption bits of application 1
    uint8_t signatureOptions = 0;      // of application 2
    bool usesPassword = false;
    bool passwordChangeAllowed = false;
    bool timeSyncAvailable = false;
    bool eBankingAddress = false;   // the E-Banking page has an address
    bool eSignatureAddress = false; // the E-Signature page has an address
    bool onlineHelpOffered = false; // its label is not empty and it has an address
    bool onlineNewsOffered = false; // at least one news entry is usable
};

MenuConditions menuConditions(const TokenSettings& settings, const CustomizationDocument& document);

// The items shown, in display order, labels from the catalogue.
// One-Time Password, Signature, E-Banking, E-Signature. The two online items need their
// application, both the goes-online and the plain-item-offline option, and their page.
std::vector<MenuItem> applicationsMenuItems(const MenuConditions& conditions,
                                            const CustomCatalog& catalogue);
// Change Password, Re-Activate (any token with a password), Synchronize Time.
std::vector<MenuItem> settingsMenuItems(const MenuConditions& conditions,
                                        const CustomCatalog& catalogue);
// VELOTRIX Information and Provider Information always; Online Help and Online News when
// offered.
std::vector<MenuItem> informationMenuItems(const MenuConditions& conditions,
                                           const CustomCatalog& catalogue);

// Applications when that menu shows an item, Settings likewise, Info always. A menu that shows
// exactly one item lends the home item that item's picture and label.
std::vector<MenuItem> homeItems(const std::vector<MenuItem>& applications,
                                const std::vector<MenuItem>& settings,
                                const CustomCatalog& catalogue);

} // namespace velotrix
