// The decisions of the news screen: which of the four provider links it offers, in entry
// order, and what the confirmation before opening one shows.
#pragma once

#include "online/Links.h"
#include "screens/MessageContent.h"

#include <vector>

namespace velotrix {

class CustomizationDocument;

// Control identifier of the caption above the entries.
inline constexpr int newsCaptionControlId = 11060;

struct NewsEntry {
    int number;  // 1 ... 4
    int command; // 1060 ... 1063: the command of a tap on its row, and the row's identifier
    ProviderLink link;
};

// The entries whose label text and address are both not empty, in entry order.
std::vector<NewsEntry> usableNewsEntries(const CustomizationDocument& document);

// Where the entry with the command lies in entries, or -1.
int newsPosition(const std::vector<NewsEntry>& entries, int command);

// The confirmation before an entry opens: the news menu's title and picture, the entry's label,
// as value the number to call for a telephone link, the news confirmation text at the bottom,
// Back and Next.
MessageContent newsConfirmation(const CustomCatalog& catalogue, const NewsEntry& entry);

} // namespace velotrix
