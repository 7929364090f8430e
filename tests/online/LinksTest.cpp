/*
 * Checks how addresses from a customization document become links a user can open. A link is built
 * from the document with its menu entry and confirmation text, offered only if it is usable, and
 * passed to an opener once the confirmation ends with Next. The recording opener stands in for the
 * platform: it notes what it was asked for and can pretend that no handler exists. The remaining
 * tests fix how the scheme turns an address into a telephone number or a web address, and what is
 * shown when opening fails.
 */
#include "online/Links.h"

#include "custom/CustomizationDocument.h"
#include "platform/LinkOpener.h"

#include <gtest/gtest.h>

namespace velotrix {
namespace {

TEST(LinksTest, EachLinkWithItsMenuEntryAndConfirmation) {
    CustomizationDocument document;
    document.onlineHelpUrl = {
        QStringLiteral("https"), QStringLiteral("help.example"), 0, QStringLiteral("/h"), {}};
    // A telephone link carries its number in the last field and needs no host, port or path. The
    // other news entries keep their defaults, so the loop below also covers links without a
    // configured address.
    document.onlineNewsUrls[3] = {QStringLiteral("phone"), {}, 0, {}, QStringLiteral("0800 1")};

    const ProviderLink help = onlineHelpLink(document);
    EXPECT_EQ(help.url, document.onlineHelpUrl);
    EXPECT_EQ(help.menuLabel, LabelKey::VelotrixAboutViewLabelOnlineHelpMenu);
    EXPECT_EQ(help.confirmationText, TextKey::ResultViewTextOnlineHelp);
    EXPECT_EQ(help.softKeys, SoftKeySet::BackNext);

    // Indexed by the position in onlineNewsUrls: position 0 belongs to the label News1, position 3
    // to News4. The table needs an entry for each of the newsLinkCount links, since the loop reads
    // it at that index.
    const LabelKey newsLabels[] = {
        LabelKey::SelectOnlineNewsViewLabelNews1Menu, LabelKey::SelectOnlineNewsViewLabelNews2Menu,
        LabelKey::SelectOnlineNewsViewLabelNews3Menu, LabelKey::SelectOnlineNewsViewLabelNews4Menu};
    for (int i = 0; i < CustomizationDocument::newsLinkCount; ++i) {
        const ProviderLink news = newsLink(document, i);
        EXPECT_EQ(news.url, document.onlineNewsUrls[static_cast<size_t>(i)]);
        EXPECT_EQ(news.menuLabel, newsLabels[i]);
        EXPECT_EQ(news.confirmationText, TextKey::ResultViewTextOnlineNews);
    }
}

TEST(LinksTest, OfferedOnlyWithAnAddressAndAMenuLabel) {
    struct Case {
        const char* name;
        UrlSpec url;
        bool labelEmpty;
        bool offered;
    };
    // Which field is required depends on the scheme: a web address needs a host, a phone link
    // needs a number, and without a scheme even a host is not enough. The last row repeats the
    // good https address, so only its empty label can be the reason for the refusal.
    const Case cases[] = {
        {.name = "https",
         .url = {QStringLiteral("https"), QStringLiteral("h.example"), 0, {}, {}},
         .labelEmpty = false,
         .offered = true},
        {.name = "phone",
         .url = {QStringLiteral("phone"), {}, 0, {}, QStringLiteral("123")},
         .labelEmpty = false,
         .offered = true},
        {.name = "phone_without_number",
         .url = {QStringLiteral("phone"), {}, 0, {}, {}},
         .labelEmpty = false,
         .offered = false},
        {.name = "http_without_host",
         .url = {QStringLiteral("http"), {}, 0, QStringLiteral("/p"), {}},
         .labelEmpty = false,
         .offered = false},
        {.name = "no_scheme",
         .url = {{}, QStringLiteral("h.example"), 0, {}, {}},
         .labelEmpty = false,
         .offered = false},
        {.name = "empty_menu_label",
         .url = {QStringLiteral("https"), QStringLiteral("h.example"), 0, {}, {}},
         .labelEmpty = true,
         .offered = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document per row, because clearing the label changes the catalog and would
        // otherwise carry over into later rows.
        CustomizationDocument document;
        document.onlineNewsUrls[1] = c.url;
        if (c.labelEmpty) {
            // The key has to match the link under test: the address at index 1 belongs to the
            // label News2. Clearing another label would leave the link offered.
            document.catalog.labelForKey("SelectOnlineNewsViewLabelNews2Menu")->text.clear();
        }
        EXPECT_EQ(linkOffered(newsLink(document, 1), document.catalog), c.offered);
    }
}

TEST(LinksTest, ConfirmedLinkOpensOnNextOnly) {
    CustomizationDocument document;
    document.onlineHelpUrl = {
        QStringLiteral("https"), QStringLiteral("help.example"), 0, QStringLiteral("/h"), {}};
    document.onlineNewsUrls[0] = {QStringLiteral("phone"), {}, 0, {}, QStringLiteral("+41 44 1")};

    RecordingLinkOpener opener;
    // Besides Back, some other end codes are tried, so that opening depends on Next itself and not
    // merely on the absence of Back.
    for (const int endCode : {endcode::back, 0, 2, 4, 5}) {
        EXPECT_EQ(openConfirmedLink(onlineHelpLink(document), endCode, opener),
                  LinkOpening::NotConfirmed);
    }
    // The opener was not even asked; looking at opened alone would not tell a refused request from
    // one that was not made.
    EXPECT_TRUE(opener.requested.isEmpty());

    // Without a port, the https address carries 443 before the path.
    EXPECT_EQ(openConfirmedLink(onlineHelpLink(document), endcode::next, opener),
              LinkOpening::Opened);
    EXPECT_EQ(openConfirmedLink(newsLink(document, 0), endcode::next, opener), LinkOpening::Opened);
    ASSERT_EQ(opener.opened.size(), 2);
    EXPECT_EQ(opener.opened[0].toString(), QStringLiteral("https://help.example:443/h"));
    EXPECT_EQ(opener.opened[1].scheme(), QStringLiteral("tel"));
    // The number travels in the path of the tel address, and its spaces and plus sign come back
    // unchanged.
    EXPECT_EQ(opener.opened[1].path(), QStringLiteral("+41 44 1"));
}

// What the customization's scheme makes of a link: a telephone number, or a web address whose
// scheme in capitals counts as its lower-case self.
TEST(LinksTest, TheSchemeDecidesWhatALinkIs) {
    struct Case {
        const char* name;
        UrlSpec url;
        LinkAddress address;
        // Holds a value only for telephone links; for web links, numberToCall is expected to
        // return nothing, not an empty string.
        std::optional<QString> number;
    };
    // A port of 0 is filled in from the scheme, so HTTPS in capitals yields https and 443, while
    // an explicit 8080 stays. The telephone text is passed on as written, including what follows
    // the "p". A wholly empty address counts as a web link with an empty string, so callers
    // recognize it by the address and not by the kind.
    const Case cases[] = {
        {"https",
         {QStringLiteral("https"), QStringLiteral("h.example"), 0, QStringLiteral("/p"), {}},
         {LinkKind::Web, QStringLiteral("https://h.example:443/p")},
         std::nullopt},
        {"https_in_capitals_keeps_its_port",
         {QStringLiteral("HTTPS"), QStringLiteral("h.example"), 0, QStringLiteral("/p"), {}},
         {LinkKind::Web, QStringLiteral("https://h.example:443/p")},
         std::nullopt},
        {"http_in_mixed_case",
         {QStringLiteral("Http"), QStringLiteral("h.example"), 8080, QStringLiteral("/p"), {}},
         {LinkKind::Web, QStringLiteral("http://h.example:8080/p")},
         std::nullopt},
        {"phone",
         {QStringLiteral("phone"), {}, 0, {}, QStringLiteral("0800 123 456 p 99")},
         {LinkKind::Telephone, QStringLiteral("0800 123 456 p 99")},
         QStringLiteral("0800 123 456 p 99")},
        {"incomplete", {}, {LinkKind::Web, QString()}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linkAddress(c.url), c.address);
        EXPECT_EQ(numberToCall(c.url), c.number);
    }
}

TEST(LinksTest, WhatCannotBeOpenedIsReportedWithItsAddress) {
    CustomizationDocument document;
    document.onlineNewsUrls[0] = {
        QStringLiteral("https"), QStringLiteral("news.example"), 0, QStringLiteral("/n"), {}};
    // Contains no digit, so there is nothing to dial, although the number field is not empty.
    document.onlineNewsUrls[1] = {QStringLiteral("phone"), {}, 0, {}, QStringLiteral("+()")};
    RecordingLinkOpener opener;
    opener.handlerAvailable = false;
    EXPECT_EQ(openConfirmedLink(newsLink(document, 0), endcode::next, opener), LinkOpening::Failed);
    // With a handler available again, the second failure can only come from the number itself.
    opener.handlerAvailable = true;
    EXPECT_EQ(openConfirmedLink(newsLink(document, 1), endcode::next, opener), LinkOpening::Failed);
    EXPECT_TRUE(opener.opened.isEmpty());

    const CustomCatalog& catalog = document.catalog;
    EXPECT_EQ(catalog.text(TextKey::ResultViewTextErrorLinkNotOpened),
              QStringLiteral("The link could not be opened."));
    // The message is the catalog text, a line break and the address in its completed form: the
    // port 443 appears although the document gives 0. The unusable number is shown just as it was
    // entered, so the user can see what is wrong.
    EXPECT_EQ(linkFailureText(catalog, linkAddress(document.onlineNewsUrls[0])),
              QStringLiteral("The link could not be opened.\nhttps://news.example:443/n"));
    EXPECT_EQ(linkFailureText(catalog, linkAddress(document.onlineNewsUrls[1])),
              QStringLiteral("The link could not be opened.\n+()"));
}

} // namespace
} // namespace velotrix
