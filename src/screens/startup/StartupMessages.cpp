/*
 * Builds the contents of the start-up messages and leaves showing them to the caller. One helper
 * sets the shared title, icon and fallback picture, so the public functions differ only in their
 * text and soft key.
 */
#include "screens/startup/StartupMessages.h"

namespace velotrix {

namespace {

// Takes the text already resolved, so that a catalogue entry, a fixed text and a run-time reason
// can share it.
MessageContent underApplicationTitle(const CustomCatalog& catalogue, const QString& label,
                                     SoftKeySet keys) {
    MessageContent content;
    content.title = catalogue.text(TextKey::VelotrixTitle);
    content.image = catalogue.image(ImageKey::VelotrixIcon);
    content.fallbackPicture = CustomCatalog::startupIconPicture;
    content.label = label;
    content.softKeys = keys;
    return content;
}

} // namespace

MessageContent storageFailedMessage(const CustomCatalog& catalogue) {
    return underApplicationTitle(catalogue, catalogue.text(TextKey::StorageCorruptedText),
                                 SoftKeySet::Exit);
}

MessageContent customizationNotValidStartupMessage(const CustomCatalog& catalogue) {
    return underApplicationTitle(catalogue, QString::fromLatin1(customizationNotValidMessage),
                                 SoftKeySet::Back);
}

MessageContent storeUnavailableMessage(const CustomCatalog& catalogue, const QString& reason) {
    return underApplicationTitle(catalogue, reason, SoftKeySet::Exit);
}

} // namespace velotrix
