#include "PreviewScenes.h"

#include "screens/ResultView.h"

namespace velotrix::profile {

namespace {

struct SetName {
    SoftKeySet set;
    const char* name;
};

constexpr SetName softKeySets[] = {
    {SoftKeySet::Back, "Back"},
    {SoftKeySet::Done, "Done"},
    {SoftKeySet::BackNext, "BackNext"},
    {SoftKeySet::Exit, "Exit"},
};

// A one-time password as the result presentation shows it, with the online bottom text for
// the set that asks before going online.
MessageContent codeMessage(const CustomCatalog& catalogue, SoftKeySet set, bool hostCode) {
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

} // namespace

std::vector<PreviewScene> previewScenes() {
    std::vector<PreviewScene> scenes;
    for (const SetName& set : softKeySets) {
        for (const bool hostCode : {false, true}) {
            QString name = QStringLiteral("ResultView-%1").arg(QLatin1String(set.name));
            if (hostCode) {
                name += QStringLiteral("-hostcode");
            }
            scenes.push_back({name, [set, hostCode](const ScreenEnvironment& env) {
                                  return std::make_unique<ResultView>(
                                      env, codeMessage(env.catalogue, set.set, hostCode));
                              }});
        }
    }
    return scenes;
}

} // namespace velotrix::profile
