/*
 * Builds a list of named recipes, each of which makes one screen when called with an application.
 * The list is cheap to build because no view exists until a recipe's function runs. The message
 * screens come first, from two nested loops over soft key set and host code, and a fixed table of
 * the remaining screens follows. Sample values such as the password are literals, while texts,
 * pictures and the serial number come from the application passed in, so its customization shows
 * up in the result.
 */
#include "PreviewScenes.h"

#include "screens/ResultView.h"
#include "screens/activation/OfflineActivationView.h"
#include "screens/activation/SelectActivationView.h"
#include "screens/customize/CustomizeView.h"
#include "screens/info/ProviderInfoView.h"
#include "screens/info/SelectOnlineNewsView.h"
#include "screens/menus/TabBarView.h"
#include "screens/menus/VelotrixAboutView.h"
#include "screens/menus/VelotrixSettingsView.h"
#include "screens/menus/VelotrixView.h"
#include "screens/online/OnlineActivationView.h"
#include "screens/online/SelectSynchronizeTimeView.h"
#include "screens/startup/EulaView.h"
#include "screens/token/ChangePasswordView.h"
#include "screens/token/EnterParametersView.h"
#include "screens/token/VelotrixInfoView.h"
#include "shell/Application.h"

namespace velotrix::profile {

namespace {

// Pairs a soft key set with the word that stands for it in a scene name, and so in the picture's
// file name.
struct SetName {
    SoftKeySet set;
    const char* name;
};

// The order here is the order of the message scenes. A set added here gains two scenes, one
// without and one with a host code.
constexpr SetName softKeySets[] = {
    {SoftKeySet::Back, "Back"},
    {SoftKeySet::Done, "Done"},
    {SoftKeySet::BackNext, "BackNext"},
    {SoftKeySet::Exit, "Exit"},
};

// A one-time password as the result presentation shows it, with the online bottom text for
// the set that asks before going online.
MessageContent codeMessage(const CustomCatalog& catalogue, SoftKeySet set, bool hostCode) {
    // BackNext is the one set treated as going online. With a host code it takes the EBanking
    // label, the bottom text and the EBankingRHC label; Done with a host code takes the OTP and
    // OTPRHC labels and leaves the bottom text unset.
    const bool online = set == SoftKeySet::BackNext;
    MessageContent content;
    content.title = catalogue.text(TextKey::ResultViewTextTitleOTP);
    content.image = catalogue.image(ImageKey::VelotrixViewImageOTP);
    content.fallbackPicture = catalogue.builtinPicture(ImageKey::VelotrixViewImageOTP);
    content.label = catalogue
                        .label(online ? LabelKey::ResultViewLabelResultInfoEBanking
                                      : LabelKey::ResultViewLabelResultInfoOTP)
                        .text;
    content.value = QStringLiteral("12345678");
    if (online) {
        content.bottomText = catalogue.text(TextKey::ResultViewTextOnlineEBanking);
    }
    if (hostCode) {
        content.hostCodeLabel = catalogue
                                    .label(online ? LabelKey::ResultViewLabelResultInfoEBankingRHC
                                                  : LabelKey::ResultViewLabelResultInfoOTPRHC)
                                    .text;
        content.hostCodeValue = QStringLiteral("4711");
    }
    content.softKeys = set;
    return content;
}

// For views that need only the application. The lambda returns a pointer to the concrete view,
// which std::function converts to the ScreenBase pointer that PreviewScene declares.
template <class View>
PreviewScene scene(const char* name) {
    return {QString::fromLatin1(name),
            [](Application& app) { return std::make_unique<View>(app); }};
}

// The mode is captured by value because the function runs after this call has returned.
PreviewScene entryScene(const char* name, EnterMode mode) {
    return {QString::fromLatin1(name),
            [mode](Application& app) { return std::make_unique<EnterParametersView>(app, mode); }};
}

} // namespace

std::vector<PreviewScene> previewScenes() {
    std::vector<PreviewScene> scenes;
    for (const SetName& set : softKeySets) {
        // Four sets times two host code states give eight scenes, named from ResultView-Back to
        // ResultView-Exit-hostcode.
        for (const bool hostCode : {false, true}) {
            QString name = QStringLiteral("ResultView-%1").arg(QLatin1String(set.name));
            if (hostCode) {
                name += QStringLiteral("-hostcode");
            }
            // Captures copies of the table entry and the flag, since both loop variables are gone
            // when the scene is made.
            scenes.push_back({name, [set, hostCode](Application& app) {
                                  const ScreenEnvironment& env = app.screenEnvironment();
                                  return std::make_unique<ResultView>(
                                      env, codeMessage(env.catalogue, set.set, hostCode));
                              }});
        }
    }
    const PreviewScene screens[] = {
        scene<EulaView>("EulaView"),
        scene<CustomizeView>("CustomizeView"),
        scene<TabBarView>("TabBarView"),
        scene<VelotrixView>("VelotrixView"),
        scene<VelotrixSettingsView>("VelotrixSettingsView"),
        scene<VelotrixAboutView>("VelotrixAboutView"),
        entryScene("EnterParametersView-OTP", EnterMode::Otp),
        entryScene("EnterParametersView-Signature", EnterMode::Signature),
        entryScene("EnterParametersView-TokenInfo", EnterMode::TokenInfo),
        {QStringLiteral("VelotrixInfoView"),
         [](Application& app) {
             // This view gets its content through a setter after construction, so it needs its own
             // lambda. The serial number is read when the scene is made, not when the list is
             // built.
             auto view = std::make_unique<VelotrixInfoView>(app);
             view->setTokenInformation({app.tokenStore().settings().serialNumber(),
                                        QStringLiteral("12"), QString(),
                                        QStringLiteral("2026-12-21 11:00:00\n")});
             return view;
         }},
        scene<ChangePasswordView>("ChangePasswordView"),
        scene<SelectActivationView>("SelectActivationView"),
        scene<OfflineActivationView>("OfflineActivationView"),
        scene<OnlineActivationView>("OnlineActivationView"),
        scene<SelectSynchronizeTimeView>("SelectSynchronizeTimeView"),
        scene<SelectOnlineNewsView>("SelectOnlineNewsView"),
        scene<ProviderInfoView>("ProviderInfoView"),
    };
    scenes.insert(scenes.end(), std::begin(screens), std::end(screens));
    return scenes;
}

} // namespace velotrix::profile
