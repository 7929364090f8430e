/*
 * Feeds small XML profiles to CustomizationDocument and compares its fields and return code with
 * expected values. A body string is wrapped by profile, read by parseInto and merged into a
 * document that a test has often preset, because what the XML leaves out keeps its value; the
 * border colour is the exception and falls back to its default. The code is 0 on success and 1 to
 * 3 when an enabled static vector is refused, which also ends the reading. One test builds its
 * libxml2 tree by hand and calls parse directly, since a parsed file could not carry broken UTF-8
 * that far. Each test makes its own documents, so the tests can run in any order.
 */
#include "CustomizationFixture.h"
#include "CustomizationPrinters.h"
#include "custom/CustomizationDocument.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <string>
#include <string_view>

namespace velotrix {
namespace {

using testing::demoStaticVector;
using testing::parseInto;
using testing::profile;

// Written out as numbers instead of being asked from a catalogue, so a changed default makes the
// tests fail.
constexpr Rgb defaultBorder = makeRgb(248, 151, 29);

// Turns each byte into the character with the same number, so \xFC gives U+00FC. Expected strings
// with accents go through here, and so do the attribute tests, where one UTF-8 character must
// appear as two.
QString latin1(const char* text) {
    return QString::fromLatin1(text);
}

// --- Defaults and a complete document ------------------------------------------------------

TEST(DocumentDefaults, AFreshDocumentHoldsEveryDefault) {
    // No parse call here: these are the starting values that the other tests rely on when they
    // expect an item to be kept.
    const CustomizationDocument d;
    EXPECT_TRUE(d.identifier.isEmpty());
    EXPECT_EQ(d.onlineActivation, OnlineActivationSettings{});
    EXPECT_FALSE(d.onlineActivation.enabled);
    EXPECT_TRUE(d.onlineActivation.xfadKey.isEmpty());
    EXPECT_EQ(d.offlineActivation, OfflineActivationSettings{});
    // Only the first field has a minimum of 1; the loop below covers the others, which may be
    // empty. Index i belongs to the id DTF followed by i + 1.
    EXPECT_EQ(d.signatureFields[0], (SignatureFieldLimits{1, 16}));
    for (std::size_t i = 1; i < d.signatureFields.size(); ++i) {
        EXPECT_EQ(d.signatureFields[i], (SignatureFieldLimits{0, 16})) << "DTF" << i + 1;
    }
    EXPECT_EQ(d.eBankingUrl, UrlSpec{});
    EXPECT_EQ(d.synchronizeTime.url, UrlSpec{});
    for (const UrlSpec& news : d.onlineNewsUrls) {
        EXPECT_EQ(news, UrlSpec{});
    }
    EXPECT_EQ(d.catalog, CustomCatalog{});
    EXPECT_EQ(d.catalog.borderColor(), defaultBorder);
}

// fullBody and fullBodyDocument describe the same content, once as XML and once as fields, so an
// item added to the document has to be added to both. The single comparisons name the field that
// differs; the comparison of whole documents at the end catches whatever they leave out.
TEST(DocumentParse, ReadsEveryItemIntoItsField) {
    CustomizationDocument d;
    // ASSERT ends the test here, because after a failed parse every comparison below would fail as
    // well and hide the cause.
    ASSERT_EQ(parseInto(d, profile(testing::fullBody("<VELOTRIXID>ID-1</VELOTRIXID>"))), 0);
    const CustomizationDocument expected = testing::fullBodyDocument(QStringLiteral("ID-1"));

    EXPECT_EQ(d.identifier, expected.identifier);
    EXPECT_EQ(d.onlineActivation.enabled, expected.onlineActivation.enabled);
    EXPECT_EQ(d.onlineActivation.url, expected.onlineActivation.url);
    // The key names are spelled out instead of being taken from expected. The five values differ,
    // so two keys swapped while reading would show up.
    EXPECT_EQ(d.onlineActivation.serverTimeKey, QStringLiteral("ST"));
    EXPECT_EQ(d.onlineActivation.xfadKey, QStringLiteral("XF"));
    EXPECT_EQ(d.onlineActivation.returnCodeKey, QStringLiteral("RC"));
    EXPECT_EQ(d.onlineActivation.messageKey, QStringLiteral("MS"));
    EXPECT_EQ(d.onlineActivation.urlKey, QStringLiteral("UR"));
    EXPECT_EQ(d.offlineActivation, expected.offlineActivation);
    for (std::size_t i = 0; i < d.signatureFields.size(); ++i) {
        EXPECT_EQ(d.signatureFields[i], expected.signatureFields[i]) << "DTF" << i + 1;
    }
    EXPECT_EQ(d.eBankingUrl, expected.eBankingUrl);
    EXPECT_EQ(d.eSignatureUrl, expected.eSignatureUrl);
    EXPECT_EQ(d.synchronizeTime.url, expected.synchronizeTime.url);
    EXPECT_EQ(d.synchronizeTime.serverTimeKey, QStringLiteral("NOW"));
    for (std::size_t i = 0; i < d.onlineNewsUrls.size(); ++i) {
        EXPECT_EQ(d.onlineNewsUrls[i], expected.onlineNewsUrls[i]) << "news " << i;
    }
    EXPECT_EQ(d.onlineHelpUrl, expected.onlineHelpUrl);
    // The lookup by key returns a pointer, so both sides are dereferenced to compare the styles
    // and not their addresses.
    EXPECT_EQ(*d.catalog.labelForKey("DefaultSectionTitle"),
              *expected.catalog.labelForKey("DefaultSectionTitle"));
    EXPECT_EQ(*d.catalog.labelForKey("VelotrixViewLabelOTPMenu"),
              *expected.catalog.labelForKey("VelotrixViewLabelOTPMenu"));
    // The literal is split after \xFC because a hexadecimal escape takes every hex digit that
    // follows, and the c of "ck" would become part of it.
    EXPECT_EQ(*d.catalog.textForKey("CommonTextBack"), latin1("Zur\xFC"
                                                              "ck"));
    EXPECT_EQ(*d.catalog.imageForKey("VelotrixViewImageOTP"),
              *expected.catalog.imageForKey("VelotrixViewImageOTP"));
    EXPECT_EQ(d.catalog.borderColor(), makeRgb(10, 20, 30));
    // Nothing else moved.
    EXPECT_TRUE(d == expected);
}

// The element name is matched with its case, so the lower-case velotrix is not found and parse
// returns 0 without touching anything. A null root is treated the same way.
TEST(DocumentParse, WithoutVelotrixElementNothingChanges) {
    CustomizationDocument d;
    d.identifier = QStringLiteral("kept");
    // A colour other than the default shows that the border colour rule does not run either: with
    // a VELOTRIX element present, a missing CustomBorderColor would reset this value.
    d.catalog.setBorderColor(makeRgb(1, 1, 1));
    const CustomizationDocument before = d;
    EXPECT_EQ(parseInto(d, "<VelotrixCustomization><velotrix><VELOTRIXID>x</VELOTRIXID>"
                           "</velotrix></VelotrixCustomization>"),
              0);
    EXPECT_TRUE(d == before);
    EXPECT_EQ(d.parse(nullptr), 0);
    EXPECT_TRUE(d == before);
}

// --- Lookup rules and element text --------------------------------------------------------

TEST(DocumentLookup, ElementTextFollowsTheLookupAndConversionRules) {
    // Each body is parsed into a document whose identifier is "preset", so a row expecting
    // "preset" means that nothing was stored. That differs from "cut to nothing": there a text
    // child exists, its first character lies beyond U+00FF, and the identifier is overwritten with
    // an empty string. Text is kept up to the first character that Latin-1 cannot hold, so "ab", a
    // euro sign and "cd" give "ab", while U+00FF itself is still kept.
    const struct {
        const char* name;
        std::string body;
        QString identifier;
    } cases[] = {
        {"plain", "<VELOTRIXID>abc</VELOTRIXID>", QStringLiteral("abc")},
        {"blanks kept", "<VELOTRIXID>  a b\n</VELOTRIXID>", QStringLiteral("  a b\n")},
        {"name is case-sensitive", "<velotrixid>x</velotrixid>", QStringLiteral("preset")},
        {"first of two wins", "<VELOTRIXID>first</VELOTRIXID><VELOTRIXID>second</VELOTRIXID>",
         QStringLiteral("first")},
        {"comments and instructions skipped", "<!-- c --><?pi x?><VELOTRIXID>after</VELOTRIXID>",
         QStringLiteral("after")},
        {"only direct children", "<Other><VELOTRIXID>deep</VELOTRIXID></Other>",
         QStringLiteral("preset")},
        {"no text child keeps the value", "<VELOTRIXID/>", QStringLiteral("preset")},
        {"comment only keeps the value", "<VELOTRIXID><!-- c --></VELOTRIXID>",
         QStringLiteral("preset")},
        {"CDATA is not a text child", "<VELOTRIXID><![CDATA[cdata]]></VELOTRIXID>",
         QStringLiteral("preset")},
        {"first text child after a comment", "<VELOTRIXID><!-- c -->abc</VELOTRIXID>",
         QStringLiteral("abc")},
        {"first text child only", "<VELOTRIXID>a<!-- c -->b</VELOTRIXID>", QStringLiteral("a")},
        {"character references are text", "<VELOTRIXID>Caf&#233; &amp; &lt;co&gt;</VELOTRIXID>",
         latin1("Caf\xE9 & <co>")},
        {"Latin-1 accents kept", "<VELOTRIXID>Z\xC3\xBCrich \xC3\xA0 \xC3\xBF</VELOTRIXID>",
         latin1("Z\xFCrich \xE0 \xFF")},
        {"cut before the euro sign",
         "<VELOTRIXID>ab\xE2\x82\xAC"
         "cd</VELOTRIXID>",
         QStringLiteral("ab")},
        {"cut before U+0100", "<VELOTRIXID>x&#256;y</VELOTRIXID>", QStringLiteral("x")},
        {"cut to nothing", "<VELOTRIXID>\xE2\x82\xAC</VELOTRIXID>", QString()},
    };
    for (const auto& c : cases) {
        CustomizationDocument d;
        // Set anew for every row, since a kept value can only be told from a stored one if it is
        // known beforehand.
        d.identifier = QStringLiteral("preset");
        ASSERT_EQ(parseInto(d, profile(c.body)), 0) << c.name;
        EXPECT_EQ(d.identifier, c.identifier) << c.name;
    }
}

// Text built into a tree by hand can hold any bytes; invalid UTF-8 is cut where it starts.
TEST(DocumentLookup, InvalidUtf8InATreeIsCutWhereItStarts) {
    // The cut falls at the start of the bad sequence, not after its last good byte: in "a", 0xC0,
    // 0xAF both bytes go and "a" remains. In "valid then cut" the two complete C3 A9 pairs become
    // U+00E9 and the lone C3 at the end is dropped.
    const struct {
        const char* name;
        const char* bytes;
        QString text;
    } cases[] = {
        {"lead byte at the end", "ab\xC3", QStringLiteral("ab")},
        {"bytes 0xFF 0xFE", "ok\xFF\xFE", QStringLiteral("ok")},
        {"overlong slash", "a\xC0\xAF", QStringLiteral("a")},
        {"valid then cut", "\xC3\xA9t\xC3\xA9\xC3", latin1("\xE9t\xE9")},
        {"lone continuation", "\x80\x80\x80", QString()},
    };
    for (const auto& c : cases) {
        // The node functions store the bytes as they are given, without the encoding check that
        // the parser makes on a file.
        xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        xmlNode* root =
            xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("Root"), nullptr);
        // Hanging the root into the document makes the document own it, so the single xmlFreeDoc
        // below releases the whole tree.
        xmlDocSetRootElement(doc, root);
        xmlNode* velotrix =
            xmlNewChild(root, nullptr, reinterpret_cast<const xmlChar*>("VELOTRIX"), nullptr);
        xmlNode* id =
            xmlNewChild(velotrix, nullptr, reinterpret_cast<const xmlChar*>("VELOTRIXID"), nullptr);
        // xmlAddChild hands the text node over to the tree; it must not be freed separately.
        xmlAddChild(id, xmlNewDocText(doc, reinterpret_cast<const xmlChar*>(c.bytes)));

        CustomizationDocument d;
        // EXPECT and not ASSERT in this loop: a failing ASSERT would return from the test before
        // xmlFreeDoc and leak the tree.
        EXPECT_EQ(d.parse(root), 0) << c.name;
        EXPECT_EQ(d.identifier, c.text) << c.name;
        xmlFreeDoc(doc);
    }
}

// Attribute values are 8-bit text: their UTF-8 bytes are not decoded.
TEST(DocumentLookup, AttributesAreTakenAsBytes) {
    // The value is put together from three literals because \x is no escape inside a raw string.
    // Both spellings of an accent end up as two characters: the literal C3 BC stays as it is, and
    // libxml2 turns &#233; into the bytes C3 A9. Element text differs, as there the same bytes are
    // decoded to one character.
    CustomizationDocument d;
    ASSERT_EQ(
        parseInto(d, profile(R"(<CustomLabels><CustomLabel id="DefaultSectionMenu"><Label>
        <Text align="Left"/><Font name="Z)"
                             "\xC3\xBC"
                             R"(rich &amp; Co&#233;"/></Label></CustomLabel></CustomLabels>)")),
        0);
    // A reference into d's catalogue, valid only as long as d lives.
    const LabelStyle& menu = *d.catalog.labelForKey("DefaultSectionMenu");
    EXPECT_EQ(menu.fontName, latin1("Z\xC3\xBCrich & Co\xC3\xA9"));
    EXPECT_EQ(menu.align, QStringLiteral("Left"));
    EXPECT_EQ(menu.size, 20) << "absent attributes keep the default";
}

// Tells apart three kinds of input. Leading digits count and the rest is dropped, so "12abc" gives
// 12 and "8080x" gives 8080. A value that is present but has no leading number, such as "" or
// "x9", gives 0. An element without text is not converted at all and leaves the old number.
TEST(DocumentLookup, IntegersAreReadUpToTheFirstNonDigit) {
    CustomizationDocument d;
    // A port other than 0 is needed here, otherwise a kept port would look the same as a converted
    // empty text.
    d.eBankingUrl.port = 1234;
    ASSERT_EQ(parseInto(d, profile(R"(<SignatureData>
        <SignatureDTFDef id="DTF1" minLength="12abc" maxLength="-3"/>
        <SignatureDTFDef id="DTF2" minLength="" maxLength="x9"/></SignatureData>
        <EBankingData><URL scheme="http"><URLPort/></URL></EBankingData>
        <ESignatureData><URL scheme="http"><URLPort>8080x</URLPort></URL></ESignatureData>)")),
              0);
    // The sign is read and no range is enforced: a maximum of -3 is stored although it is below
    // the minimum of 12. Code that uses the limits has to cope with such a pair.
    EXPECT_EQ(d.signatureFields[0], (SignatureFieldLimits{12, -3}));
    // Both attributes are present, so the default maximum of 16 is replaced by 0 and not kept.
    EXPECT_EQ(d.signatureFields[1], (SignatureFieldLimits{0, 0}));
    EXPECT_EQ(d.eBankingUrl.port, 1234) << "URLPort without text keeps the port";
    EXPECT_EQ(d.eSignatureUrl.port, 8080);
}

// The value is compared as a whole and with its case, so " yes" and "YES" do not count, and
// neither does "1". The last row has the right value under a name with a capital E, which is a
// different attribute in XML.
TEST(DocumentLookup, OnlyFourSpellingsOfEnabledAreTrue) {
    const struct {
        const char* attribute;
        bool enabled;
    } cases[] = {
        {R"(enabled="yes")", true},   {R"(enabled="Yes")", true},  {R"(enabled="true")", true},
        {R"(enabled="True")", true},  {R"(enabled="1")", false},   {R"(enabled="TRUE")", false},
        {R"(enabled="YES")", false},  {R"(enabled="no")", false},  {R"(enabled="")", false},
        {R"(enabled=" yes")", false}, {R"(Enabled="yes")", false},
    };
    for (const auto& c : cases) {
        CustomizationDocument d;
        ASSERT_EQ(parseInto(d, profile(std::string("<ActivationData><OnlineActivation ") +
                                       c.attribute + "/></ActivationData>")),
                  0);
        EXPECT_EQ(d.onlineActivation.enabled, c.enabled) << c.attribute;
    }
    // A missing attribute keeps the current value.
    CustomizationDocument d;
    // Starts from true, because a fresh document is false anyway and would not show that the value
    // was kept.
    d.onlineActivation.enabled = true;
    ASSERT_EQ(parseInto(d, profile("<ActivationData><OnlineActivation/></ActivationData>")), 0);
    EXPECT_TRUE(d.onlineActivation.enabled);
}

// --- Offline activation and the static-vector check ----------------------------------------

TEST(DocumentStaticVector, EnabledVectorsAreChecked) {
    // Position 5 holds the digit 6. Replacing it leaves the length at 56 bytes, in step with the
    // first byte, so only the check of the characters can refuse this vector.
    std::string lowerCase = demoStaticVector;
    lowerCase[5] = 'c';
    // The codes are 0 for a good vector, 1 when the first byte is not the number of bytes, 2 for a
    // character other than 0-9 and A-F, and 3 when there is no text. "02AB" is two bytes and says
    // 02, so it passes; "02ABCD" is three bytes and gives 1. " 02AB" gives 2 although its five
    // characters are no whole number of bytes either, so the character check decides first.
    const struct {
        const char* name;
        std::string offline;
        int code;
        QString stored;
    } cases[] = {
        {"demo vector", std::string("<StaticVector>") + demoStaticVector + "</StaticVector>", 0,
         latin1(demoStaticVector)},
        {"two bytes", "<StaticVector>02AB</StaticVector>", 0, QStringLiteral("02AB")},
        {"lower-case letter", "<StaticVector>" + lowerCase + "</StaticVector>", 2,
         latin1(lowerCase.c_str())},
        {"lower-case short", "<StaticVector>02ab</StaticVector>", 2, QStringLiteral("02ab")},
        {"letter beyond F", "<StaticVector>02AG</StaticVector>", 2, QStringLiteral("02AG")},
        {"leading blank", "<StaticVector> 02AB</StaticVector>", 2, QStringLiteral(" 02AB")},
        {"length byte too small", "<StaticVector>02ABCD</StaticVector>", 1,
         QStringLiteral("02ABCD")},
        {"length byte too big", "<StaticVector>3803</StaticVector>", 1, QStringLiteral("3803")},
        {"zero length", "<StaticVector>00</StaticVector>", 1, QStringLiteral("00")},
        {"single digit", "<StaticVector>0</StaticVector>", 1, QStringLiteral("0")},
        {"empty element", "<StaticVector/>", 3, QString()},
        {"no element", "", 3, QString()},
        {"text cut to nothing",
         "<StaticVector>\xE2\x82\xAC"
         "02AB</StaticVector>",
         3, QString()},
    };
    for (const auto& c : cases) {
        CustomizationDocument d;
        const int code =
            parseInto(d, profile("<ActivationData><OfflineActivation enabled=\"yes\">" + c.offline +
                                 "</OfflineActivation></ActivationData>"));
        EXPECT_EQ(code, c.code) << c.name;
        // A refused vector is still stored and the activation stays enabled, so a caller has to go
        // by the return code and not by these fields.
        EXPECT_TRUE(d.offlineActivation.enabled) << c.name;
        EXPECT_EQ(d.offlineActivation.staticVector, c.stored) << c.name;
    }
}

// Runs every spelling that does not enable with every vector, twelve documents in all. If the
// vector were checked, "zz" would give 2 and a missing one 3; the expected 0 and the empty field
// show that it is skipped. A profile without offline activation can therefore leave the vector
// out.
TEST(DocumentStaticVector, DisabledVectorsAreNeitherReadNorChecked) {
    for (const char* enabled : {"", R"( enabled="no")", R"( enabled="1")", R"( enabled="TRUE")"}) {
        for (const char* vector : {"<StaticVector>zz</StaticVector>", "<StaticVector/>", ""}) {
            CustomizationDocument d;
            EXPECT_EQ(
                parseInto(d, profile(std::string("<ActivationData><OfflineActivation") + enabled +
                                     ">" + vector + "</OfflineActivation></ActivationData>")),
                0)
                << enabled << vector;
            EXPECT_FALSE(d.offlineActivation.enabled);
            EXPECT_TRUE(d.offlineActivation.staticVector.isEmpty()) << enabled << vector;
        }
    }
}

// Reading stops at the failing check: what came before stays, nothing after it is read, and
// the border colour rule (the last step) does not run either.
TEST(DocumentStaticVector, AFailureKeepsEarlierStepsAndSkipsTheRest) {
    // The body has items on both sides of the bad vector. The identifier and the online activation
    // come before it and are stored; the signature fields, the help URL and the texts come after
    // it and keep their defaults. A caller that gets a code other than 0 thus holds a partly
    // filled document.
    CustomizationDocument d;
    // The body has no CustomBorderColor, so a completed parse would set the default colour. That
    // 7, 7, 7 survives shows that the last step was not reached.
    d.catalog.setBorderColor(makeRgb(7, 7, 7));
    const int code = parseInto(d, profile(R"(<VELOTRIXID>ID</VELOTRIXID>
        <ActivationData>
          <OnlineActivation enabled="yes"><ActivationResponse><PARAM_KEY_XFAD>XF</PARAM_KEY_XFAD>
          </ActivationResponse></OnlineActivation>
          <OfflineActivation enabled="yes"><StaticVector>02ab</StaticVector></OfflineActivation>
        </ActivationData>
        <SignatureData><SignatureDTFDef id="DTF1" minLength="5"/></SignatureData>
        <OnlineHelpData><URL scheme="http"><URLAuthority>h</URLAuthority></URL></OnlineHelpData>
        <CustomTexts><CustomText id="CommonTextBack"><PlainText>B</PlainText></CustomText>
        </CustomTexts>)"));
    EXPECT_EQ(code, 2);
    EXPECT_EQ(d.identifier, QStringLiteral("ID"));
    EXPECT_TRUE(d.onlineActivation.enabled);
    EXPECT_EQ(d.onlineActivation.xfadKey, QStringLiteral("XF"));
    EXPECT_EQ(d.signatureFields[0], (SignatureFieldLimits{1, 16}));
    EXPECT_EQ(d.onlineHelpUrl, UrlSpec{});
    EXPECT_EQ(*d.catalog.textForKey("CommonTextBack"), QStringLiteral("Back"));
    EXPECT_EQ(d.catalog.borderColor(), makeRgb(7, 7, 7));
}

// --- Repeated entries ----------------------------------------------------------------------

TEST(DocumentSignatureFields, EachKnownIdSetsItsFieldAndLaterEntriesWin) {
    // Entries are merged attribute by attribute. DTF2 gets {1, 5} from its first entry and only a
    // new maximum from the second, which gives {1, 7} and not {0, 7}. DTF9, DTF0, "dtf3", "DTF4 "
    // with its blank, an entry without id and the lower-case element match no field and change
    // nothing; they do not stop the reading either, as DTF8 after them is still set.
    CustomizationDocument d;
    ASSERT_EQ(parseInto(d, profile(R"(<SignatureData>
        <SignatureDTFDef id="DTF1" minLength="3"/>
        <SignatureDTFDef id="DTF2" minLength="1" maxLength="5"/>
        <Other/>
        <SignatureDTFDef id="DTF2" maxLength="7"/>
        <SignatureDTFDef id="DTF9" minLength="9" maxLength="9"/>
        <SignatureDTFDef id="DTF0" minLength="9" maxLength="9"/>
        <SignatureDTFDef id="dtf3" minLength="9" maxLength="9"/>
        <SignatureDTFDef id="DTF4 " minLength="9" maxLength="9"/>
        <SignatureDTFDef minLength="9" maxLength="9"/>
        <SignatureDTFDef id="DTF8" maxLength="40"/>
        <signaturedtfdef id="DTF5" minLength="9"/>
        </SignatureData>)")),
              0);
    // One entry for each field in the order DTF1 to DTF8; the loop below indexes this array by the
    // size of signatureFields, so both must have the same length.
    const SignatureFieldLimits expected[] = {{3, 16}, {1, 7},  {0, 16}, {0, 16},
                                             {0, 16}, {0, 16}, {0, 16}, {0, 40}};
    for (std::size_t i = 0; i < d.signatureFields.size(); ++i) {
        EXPECT_EQ(d.signatureFields[i], expected[i]) << "DTF" << i + 1;
    }
}

TEST(DocumentOnlineNews, UpToFourUrlsFillTheSlotsInOrder) {
    // Gives each link an authority with its number, so that the slot it lands in can be read from
    // the result.
    const auto url = [](int n) {
        return "<URL scheme=\"http\"><URLAuthority>n" + std::to_string(n) + "</URLAuthority></URL>";
    };
    // Only URL elements use up a slot: with another element between them, the second link still
    // goes to slot 1. A fifth link is dropped, and slots without a link keep what they held.
    const struct {
        const char* name;
        std::string news;
        const char* authorities[4];
    } cases[] = {
        {"two links", url(1) + url(2), {"n1", "n2", "kept", "kept"}},
        {"five links", url(1) + url(2) + url(3) + url(4) + url(5), {"n1", "n2", "n3", "n4"}},
        {"other elements between", url(1) + "<Other/>" + url(2), {"n1", "n2", "kept", "kept"}},
        {"none", "", {"kept", "kept", "kept", "kept"}},
    };
    for (const auto& c : cases) {
        CustomizationDocument d;
        // All four slots are filled beforehand, because an empty slot could not show whether it
        // was kept or cleared.
        for (UrlSpec& slot : d.onlineNewsUrls) {
            slot.authority = QStringLiteral("kept");
        }
        ASSERT_EQ(parseInto(d, profile("<OnlineNewsData>" + c.news + "</OnlineNewsData>")), 0);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(d.onlineNewsUrls[i].authority, latin1(c.authorities[i])) << c.name << i;
        }
    }
}

// --- Catalogue entries ---------------------------------------------------------------------

TEST(DocumentCatalog, EntriesApplyByExactIdAndUnknownIdsAreSkipped) {
    // Each list mixes known ids, unknown ones and entries that lack content. An unknown id, or one
    // in the wrong case such as "commontextback", is passed over and the entries behind it still
    // apply. Of two entries for CommonTextDone the later one stays, while the empty PlainText of
    // CommonTextExit leaves the default in place.
    CustomizationDocument d;
    ASSERT_EQ(parseInto(d, profile(R"(<CustomLabels>
        <CustomLabel id="NoSuchLabel"><Label><Text>x</Text></Label></CustomLabel>
        <CustomLabel id="VelotrixViewLabelSignatureMenu"><Label><Text align="left">Sign</Text>
          <Color red="9" green="8"/><Font name="Mono" size="9" bold="yes"/></Label></CustomLabel>
        <CustomLabel id="VelotrixViewLabelEBankingMenu"/>
        <CustomLabel id="DefaultSectionLabel"><Label><Text>ignored by screens</Text>
          <Color red="300" green="-1" blue="0"/></Label></CustomLabel>
        </CustomLabels>
        <CustomTexts>
        <CustomText id="CommonTextUnknown"><PlainText>x</PlainText></CustomText>
        <CustomText id="commontextback"><PlainText>x</PlainText></CustomText>
        <CustomText id="CommonTextDone"><PlainText>Fertig</PlainText></CustomText>
        <CustomText id="CommonTextExit"><PlainText/></CustomText>
        <CustomText id="CommonTextDone"><PlainText>Finished</PlainText></CustomText>
        <CustomText id="ResultViewTextTitleOTP"><PlainText>Hidden</PlainText></CustomText>
        </CustomTexts>
        <CustomImages>
        <CustomImage id="DefaultBackground"><URL scheme="http"><URLAuthority>img</URLAuthority>
          <URLPath>/bg.png</URLPath></URL></CustomImage>
        <CustomImage id="NoSuchImage"><URL scheme="http"><URLAuthority>x</URLAuthority></URL>
        </CustomImage>
        </CustomImages>)")),
              0);
    // Starts from the defaults and changes just the entries that should take effect, so the
    // comparison at the end also notices a value that an ignored entry has altered.
    CustomCatalog expected;
    // The reference points into expected, so the assignments below edit the catalogue itself.
    LabelStyle& signature = *expected.labelForKey("VelotrixViewLabelSignatureMenu");
    signature.text = QStringLiteral("Sign");
    signature.align = QStringLiteral("left");
    signature.fontName = QStringLiteral("Mono");
    signature.size = 9;
    // The colour is missing from these assignments on purpose of the rule: the entry gives red and
    // green but no blue, and an incomplete Color leaves the default.
    signature.bold = true;
    LabelStyle& label = *expected.labelForKey("DefaultSectionLabel");
    label.text = QStringLiteral("ignored by screens");
    // Components are cut to their low 8 bits: 300 - 256 is 44, and -1 becomes 255.
    label.color = makeRgb(44, 255, 0);
    *expected.textForKey("CommonTextDone") = QStringLiteral("Finished");
    *expected.textForKey("ResultViewTextTitleOTP") = QStringLiteral("Hidden");
    *expected.imageForKey("DefaultBackground") =
        UrlSpec{QStringLiteral("http"), QStringLiteral("img"), 0, QStringLiteral("/bg.png"), {}};

    EXPECT_EQ(*d.catalog.labelForKey("VelotrixViewLabelSignatureMenu"), signature);
    EXPECT_EQ(*d.catalog.labelForKey("DefaultSectionLabel"), label);
    EXPECT_EQ(*d.catalog.textForKey("CommonTextBack"), QStringLiteral("Back"));
    EXPECT_EQ(*d.catalog.textForKey("CommonTextDone"), QStringLiteral("Finished"));
    EXPECT_EQ(*d.catalog.textForKey("CommonTextExit"), QStringLiteral("Exit"));
    EXPECT_EQ(*d.catalog.imageForKey("DefaultBackground"),
              *expected.imageForKey("DefaultBackground"));
    EXPECT_TRUE(d.catalog == expected);
}

// A missing or incomplete colour leads back to the default, where other items would keep the
// earlier value. Complete components are masked first: 256 becomes 0, and -1 and 511 both become
// 255.
TEST(DocumentCatalog, TheBorderColourNeedsAllThreeComponents) {
    const struct {
        const char* name;
        const char* border;
        Rgb color;
    } cases[] = {
        {"complete",
         R"(<CustomBorderColor><Color red="1" green="2" blue="3"/></CustomBorderColor>)",
         makeRgb(1, 2, 3)},
        {"masked to 8 bits",
         R"(<CustomBorderColor><Color red="256" green="-1" blue="511"/></CustomBorderColor>)",
         makeRgb(0, 255, 255)},
        {"red and green only",
         R"(<CustomBorderColor><Color red="1" green="2"/></CustomBorderColor>)", defaultBorder},
        {"no Color", "<CustomBorderColor/>", defaultBorder},
        {"no CustomBorderColor", "", defaultBorder},
    };
    for (const auto& c : cases) {
        CustomizationDocument d;
        // Differs from the default and from every colour in the table, so a kept value cannot pass
        // for a reset one.
        d.catalog.setBorderColor(makeRgb(7, 7, 7)); // a value from an earlier document
        ASSERT_EQ(parseInto(d, profile(c.border)), 0) << c.name;
        EXPECT_EQ(d.catalog.borderColor(), c.color) << c.name;
    }
}

} // namespace
} // namespace velotrix
