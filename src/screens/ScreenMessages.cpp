#include "screens/ScreenMessages.h"

namespace velotrix {

MessageContent screenMessage(const CustomCatalog& catalogue, TextKey title, ImageKey image,
                             const QString& label) {
    MessageContent content;
    content.title = catalogue.text(title);
    content.image = catalogue.image(image);
    content.fallbackPicture = catalogue.builtinPicture(image);
    content.label = label;
    content.softKeys = SoftKeySet::Back;
    return content;
}

} // namespace velotrix
