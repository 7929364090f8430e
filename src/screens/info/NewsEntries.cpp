/*
 * Picks the provider links worth offering and gives each a command, which newsPosition later
 * translates back into a place in the shortened list.
 */
#include "screens/info/NewsEntries.h"

#include "custom/CustomizationDocument.h"

namespace velotrix {

namespace {
constexpr int firstNewsCommand = 1060;
} // namespace

// Number and command come from the link's place in the document, not in the result. If the first
// link is not offered and the second is, the second lies at position 0 but keeps number 2 and
// command 1061.
std::vector<NewsEntry> usableNewsEntries(const CustomizationDocument& document) {
    std::vector<NewsEntry> entries;
    for (int index = 0; index < CustomizationDocument::newsLinkCount; ++index) {
        ProviderLink link = newsLink(document, index);
        // The check has to come before the move, which empties the local link.
        if (linkOffered(link, document.catalog)) {
            entries.push_back({index + 1, firstNewsCommand + index, std::move(link)});
        }
    }
    return entries;
}

// The position must be searched, because skipped links leave gaps in the commands. Callers must
// test for -1 before indexing.
int newsPosition(const std::vector<NewsEntry>& entries, int command) {
    for (std::size_t position = 0; position < entries.size(); ++position) {
        if (entries[position].command == command) {
            return static_cast<int>(position);
        }
    }
    return -1;
}

MessageContent newsConfirmation(const CustomCatalog& catalogue, const NewsEntry& entry) {
    MessageContent content;
    content.title = catalogue.label(LabelKey::VelotrixAboutViewLabelOnlineNewsMenu).text;
    content.image = catalogue.image(ImageKey::VelotrixAboutViewImageOnlineNews);
    content.fallbackPicture = catalogue.builtinPicture(ImageKey::VelotrixAboutViewImageOnlineNews);
    content.label = catalogue.label(entry.link.menuLabel).text;
    content.value = numberToCall(entry.link.url);
    content.bottomText = catalogue.text(entry.link.confirmationText);
    content.softKeys = entry.link.softKeys;
    return content;
}

} // namespace velotrix
