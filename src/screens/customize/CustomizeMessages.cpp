/*
 * Builds the messages shown during and after a customization download by filling in one common
 * frame.
 */
#include "screens/customize/CustomizeMessages.h"

namespace velotrix {

// Label and value stay unset for the callers to fill. CustomizeView also takes its title bar from
// here, so a change of title or picture shows there too.
MessageContent customizeMessage(const CustomCatalog& catalogue) {
    MessageContent content;
    content.title = catalogue.label(LabelKey::VelotrixSettingsViewLabelCustomizeMenu).text;
    content.image = catalogue.image(ImageKey::VelotrixSettingsViewImageCustomize);
    content.fallbackPicture =
        catalogue.builtinPicture(ImageKey::VelotrixSettingsViewImageCustomize);
    content.softKeys = SoftKeySet::Back;
    return content;
}

MessageContent downloadWaitingMessage(const CustomCatalog& catalogue) {
    MessageContent content = customizeMessage(catalogue);
    content.value = catalogue.label(LabelKey::OfflineActivationViewLabelWaitMessage).text;
    return content;
}

MessageContent downloadOutcomeMessage(const CustomCatalog& catalogue, int failed,
                                      const QString& resultMessage) {
    MessageContent content = customizeMessage(catalogue);
    // A failure keeps the frame's Back key. With failed at 0 the result message is ignored and
    // Done replaces Back.
    if (failed != 0) {
        content.label = resultMessage;
        return content;
    }
    content.value = QString::fromLatin1(customizationDoneText);
    content.softKeys = SoftKeySet::Done;
    return content;
}

} // namespace velotrix
