// Downloaded documents come from any server: none of them may make the application read or
// fetch anything else, expand entities, or run out of memory or stack.
#include "CustomizationFixture.h"
#include "QStringPrinter.h"
#include "custom/CustomizationFiles.h"
#include "custom/Identifier.h"
#include "custom/XmlFile.h"

#include <QFile>
#include <chrono>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <string>
#include <vector>

namespace velotrix {
namespace {

using testing::AppDirectory;
using testing::identifierElement;

// Goes into the identifier element and into the check alike, so a document is not refused for
// belonging to another host.
constexpr char host[] = "profiles.example.net";
// Stands only in the two files next to the application's own; finding it in a result means that
// one of them was read.
constexpr char marker[] = "SECRET-MARKER-7731";
constexpr char notWellFormed[] = "Failed to load customization. XML file is not well formed.";

// Every text the document holds, to look for leaked content.
QString allTexts(const CustomizationDocument& d) {
    QString all = d.identifier + d.offlineActivation.staticVector + d.onlineActivation.xfadKey +
                  d.onlineActivation.serverTimeKey + d.onlineActivation.messageKey +
                  d.onlineActivation.returnCodeKey + d.onlineActivation.urlKey +
                  d.synchronizeTime.serverTimeKey;
    // The cast from a running number relies on the keys being numbered from 0 without gaps up to
    // the count.
    for (int i = 0; i < CustomCatalog::textCount; ++i) {
        all += d.catalog.text(static_cast<TextKey>(i));
    }
    for (int i = 0; i < CustomCatalog::labelCount; ++i) {
        const LabelStyle& label = d.catalog.label(static_cast<LabelKey>(i));
        all += label.text + label.align + label.fontName;
    }
    return all;
}

// Records every external resource libxml2 asks for while a test runs and hands the request on
// to the loader that was installed before.
class HostileDocument : public ::testing::Test {
protected:
    // The loader is one setting for the whole process and the request list is static, so both
    // outlive a single test. The list is emptied first; otherwise the requests of an earlier test
    // would be checked again.
    void SetUp() override {
        s_requests.clear();
        // Has to be saved before the new loader is installed, since recordingLoader passes each
        // request on through s_previous.
        s_previous = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(recordingLoader);
        m_dir.writeFile(QStringLiteral("secret.txt"), marker);
        // Leaves two traces if it is ever loaded: the entity leak carries the marker, and the
        // default attribute would switch online activation on without the document saying so.
        m_dir.writeFile(QStringLiteral("secret.dtd"),
                        std::string("<!ENTITY leak \"") + marker +
                            "\"><!ATTLIST OnlineActivation enabled CDATA \"yes\">");
    }
    // Restores the saved loader even after a failed ASSERT, so later tests in the process do not
    // record into this list.
    void TearDown() override { xmlSetExternalEntityLoader(s_previous); }

    // Checks the download; every request made on the way must have been the shipped DTD.
    DownloadCheck check(const std::string& xml) {
        // Goes the whole way of a download: the bytes are written to the download file and
        // checkDownloaded reads them from there. The checks on requests and marker run for refused
        // documents too, because a leak could also sit in the error detail.
        m_dir.writeDownload(xml);
        DownloadCheck result = checkDownloaded(m_dir.path(), QString::fromLatin1(host));
        for (const std::string& request : s_requests) {
            // Only the end of the path is compared, as the temporary folder in front of it has a
            // new name on each run.
            EXPECT_TRUE(request.ends_with("/xml/velotrix.dtd")) << "requested " << request;
        }
        EXPECT_FALSE(allTexts(result.document).contains(QString::fromLatin1(marker)));
        EXPECT_FALSE(result.detail.contains(QString::fromLatin1(marker)));
        return result;
    }

    // A document with a DOCTYPE (internal subset given) and VELOTRIX body.
    static std::string withDoctype(const std::string& doctype, const std::string& body) {
        // The doctype text directly follows the root name, so it can be an internal subset in
        // brackets as well as an external identifier such as SYSTEM with a path.
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE VelotrixCustomization " + doctype +
               ">\n<VelotrixCustomization><VELOTRIX>" + identifierElement(host) + body +
               "</VELOTRIX></VelotrixCustomization>\n";
    }

    // Places content in a text whose default is "Back", so a test can see at once whether anything
    // was taken over from it.
    static std::string backText(const std::string& content) {
        return "<CustomTexts><CustomText id=\"CommonTextBack\"><PlainText>" + content +
               "</PlainText></CustomText></CustomTexts>";
    }

    QString secretPath(const char* name) const { return m_dir.path() + u'/' + QLatin1String(name); }

    AppDirectory m_dir;

private:
    // Static because libxml2 takes a plain function pointer. A null URL is recorded as an empty
    // string, since a std::string cannot be built from a null pointer; such an entry then fails
    // the path check in check.
    static xmlParserInputPtr recordingLoader(const char* url, const char* id,
                                             xmlParserCtxtPtr context) {
        s_requests.emplace_back(url != nullptr ? url : "");
        return s_previous(url, id, context);
    }

    static inline std::vector<std::string> s_requests;
    static inline xmlExternalEntityLoader s_previous = nullptr;
};

// Each of the ten levels refers ten times to the one below, so e10 stands for 10 to the power of
// 10 copies of "lol", some 30 billion characters from a subset of under a kilobyte. The document
// must be refused without expanding it, and the download is removed.
TEST_F(HostileDocument, NestedEntityBombIsRefused) {
    std::string subset = "[<!ENTITY e0 \"lol\">";
    for (int level = 1; level <= 10; ++level) {
        subset += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) {
            subset += "&e" + std::to_string(level - 1) + ";";
        }
        subset += "\">";
    }
    subset += "]";
    const DownloadCheck result = check(withDoctype(subset, backText("&e10;")));
    EXPECT_EQ(result.message, QString::fromLatin1(notWellFormed));
    EXPECT_FALSE(m_dir.downloadExists());
}

// A large entity referenced many times stays one declaration: references are never replaced
// by their text, so the element has no text child and keeps its default.
TEST_F(HostileDocument, InternalEntitiesAreNotSubstituted) {
    // Three places where a replaced entity would show: as element text, as an attribute value and
    // as markup. The text alone would grow to 20,000 times 5,000, or 100 million characters. The
    // id "&id;" must not turn into CommonTextExit, and &markup; must not bring in a PlainText
    // element.
    const std::string subset = "[<!ENTITY big \"" + std::string(20000, 'x') +
                               "\"><!ENTITY id \"CommonTextExit\">"
                               "<!ENTITY markup \"<PlainText>Injected</PlainText>\">]";
    std::string references;
    for (int i = 0; i < 5000; ++i) {
        references += "&big;";
    }
    const DownloadCheck result = check(withDoctype(
        subset, "<CustomTexts><CustomText id=\"CommonTextBack\"><PlainText>" + references +
                    "</PlainText></CustomText><CustomText id=\"&id;\"><PlainText>Via entity"
                    "</PlainText></CustomText><CustomText id=\"CommonTextDone\">&markup;"
                    "</CustomText></CustomTexts>"));
    // Declaring and using internal entities is no reason for refusal; the document is accepted and
    // the affected texts keep their defaults.
    ASSERT_TRUE(result.accepted) << result.message.toStdString() << result.detail.toStdString();
    EXPECT_EQ(result.document.catalog.text(TextKey::CommonTextBack), QStringLiteral("Back"));
    EXPECT_EQ(result.document.catalog.text(TextKey::CommonTextExit), QStringLiteral("Exit"));
    EXPECT_EQ(result.document.catalog.text(TextKey::CommonTextDone), QStringLiteral("Done"));
}

TEST_F(HostileDocument, ExternalEntitiesAndDtdsAreNeverLoaded) {
    const QString file = secretPath("secret.txt");
    const QString dtd = secretPath("secret.dtd");
    // The cases reach for a file by path and by URL, for a foreign DTD, and for the network at the
    // local machine, so no outside server is needed. All of them are accepted: the reference is
    // ignored, not punished.
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"external general entity",
         withDoctype("[<!ENTITY x SYSTEM \"" + file.toStdString() + "\">]", backText("&x;"))},
        {"external entity by file URL",
         withDoctype("[<!ENTITY x SYSTEM \"file://" + file.toStdString() + "\">]",
                     backText("&x;"))},
        {"external DOCTYPE with defaults",
         withDoctype("SYSTEM \"" + dtd.toStdString() + "\"",
                     "<ActivationData><OnlineActivation/></ActivationData>")},
        {"network DOCTYPE", withDoctype("SYSTEM \"http://127.0.0.1:9/velotrix.dtd\"", "")},
        {"network entity",
         withDoctype("[<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]", backText("&x;"))},
        {"external parameter entity, unused",
         withDoctype("[<!ENTITY % p SYSTEM \"" + dtd.toStdString() + "\"> %p;]", "")},
    };
    for (const auto& c : cases) {
        const DownloadCheck result = check(c.xml);
        EXPECT_TRUE(result.accepted)
            << c.name << ": " << result.message.toStdString() << " " << result.detail.toStdString();
        // secret.dtd gives OnlineActivation a default of enabled="yes", and one case has that
        // element without the attribute. A true value here would mean that the document's own DTD
        // was used in place of the shipped one.
        EXPECT_FALSE(result.document.onlineActivation.enabled) << c.name;
        EXPECT_EQ(result.document.catalog.text(TextKey::CommonTextBack), QStringLiteral("Back"))
            << c.name;
    }
}

// An entity that only an external parameter entity would declare stays undeclared.
TEST_F(HostileDocument, ExternalParameterEntitiesDeclareNothing) {
    // If the external subset were loaded, &leak; would be declared and the document could be read.
    // The reference to an undeclared entity makes it not well-formed, which is why this message
    // proves that nothing was fetched.
    const DownloadCheck result = check(
        withDoctype("[<!ENTITY % p SYSTEM \"" + secretPath("secret.dtd").toStdString() + "\"> %p;]",
                    backText("&leak;")));
    EXPECT_EQ(result.message, QString::fromLatin1(notWellFormed));
}

TEST_F(HostileDocument, BrokenFilesAreRefusedAsNotWellFormed) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) {
        deep += "<Text>";
    }
    // The closed variant is correct XML by its tags, so only the limit on nesting depth can refuse
    // it. The unclosed one would fail in any case.
    std::string deepClosed = deep;
    for (int i = 0; i < 5000; ++i) {
        deepClosed += "</Text>";
    }
    // gzip -n of "<VelotrixCustomization><VELOTRIX/></VelotrixCustomization>": libxml2's own
    // file reader would inflate it silently.
    const unsigned char gzipBytes[] = {
        0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xb3, 0x09, 0x4b, 0xcd, 0xc9,
        0x2f, 0x29, 0xca, 0xac, 0x70, 0x2e, 0x2d, 0x2e, 0xc9, 0xcf, 0xcd, 0xac, 0x4a, 0x2c, 0xc9,
        0xcc, 0xcf, 0xb3, 0xb3, 0x09, 0x73, 0xf5, 0xf1, 0x0f, 0x09, 0xf2, 0x8c, 0xd0, 0xb7, 0xb3,
        0xd1, 0xc7, 0xae, 0x04, 0x00, 0x0c, 0xe5, 0x2c, 0x2f, 0x3a, 0x00, 0x00, 0x00};
    // All rows expect the message for files that are not well-formed, so they fail while being
    // read and before validation. The NUL case passes its length of 3 explicitly, because a string
    // built from the pointer alone would end after "a". In the recursive case a and b refer to
    // each other and would never finish expanding.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"deep nesting", withDoctype("[]", backText(deep))},
        {"deep nesting, closed", withDoctype("[]", backText(deepClosed))},
        {"invalid UTF-8", withDoctype("[]", backText("ab\xC3(z"))},
        {"overlong UTF-8", withDoctype("[]", backText("a\xC0\xAF"))},
        {"truncated multi-byte character", withDoctype("[]", backText("\xE2\x82"))},
        {"NUL byte", withDoctype("[]", backText(std::string("a\0b", 3)))},
        {"gzip", std::string(reinterpret_cast<const char*>(gzipBytes), sizeof gzipBytes)},
        {"unclosed comment", withDoctype("[]", "<!-- ")},
        {"recursive entity",
         withDoctype("[<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]", backText("&a;"))},
    };
    for (const auto& c : cases) {
        const DownloadCheck result = check(c.bytes);
        EXPECT_EQ(result.message, QString::fromLatin1(notWellFormed)) << c.name;
        EXPECT_FALSE(m_dir.downloadExists()) << c.name;
    }
}

TEST_F(HostileDocument, ACompressedInstalledFileIsNotRead) {
    const unsigned char gzipBytes[] = {
        0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xb3, 0x09, 0x4b, 0xcd, 0xc9,
        0x2f, 0x29, 0xca, 0xac, 0x70, 0x2e, 0x2d, 0x2e, 0xc9, 0xcf, 0xcd, 0xac, 0x4a, 0x2c, 0xc9,
        0xcc, 0xcf, 0xb3, 0xb3, 0x09, 0x73, 0xf5, 0xf1, 0x0f, 0x09, 0xf2, 0x8c, 0xd0, 0xb7, 0xb3,
        0xd1, 0xc7, 0xae, 0x04, 0x00, 0x0c, 0xe5, 0x2c, 0x2f, 0x3a, 0x00, 0x00, 0x00};
    // The length comes from sizeof, as the bytes contain zeros that would end a C string early.
    m_dir.writeInstalled(std::string(reinterpret_cast<const char*>(gzipBytes), sizeof gzipBytes));
    EXPECT_EQ(loadInstalled(m_dir.path()).status, CustomizationStatus::MissingOrMalformed);
    // The same document uncompressed is loaded.
    m_dir.writeInstalled("<VelotrixCustomization><VELOTRIX/></VelotrixCustomization>");
    // The counterpart to the check above: with the same content accepted here, only the
    // compression can have been the reason for the refusal.
    EXPECT_EQ(loadInstalled(m_dir.path()).status, CustomizationStatus::Loaded);
}

// A document of size bytes: the VELOTRIX body filled with copies of element, then blanks.
std::string filledTo(std::size_t size, const std::string& element) {
    // The result is exactly size bytes long. Copies are added while another one still fits in
    // front of the tail, and the rest, always less than one element, becomes blanks; with a
    // 33-byte element that is 32 at most. size must be no smaller than head and tail together,
    // otherwise the unsigned subtraction for the blanks wraps around.
    const std::string head =
        "<VelotrixCustomization><VELOTRIX>" + identifierElement(host) + "<CustomTexts>";
    const std::string tail = "</CustomTexts></VELOTRIX></VelotrixCustomization>\n";
    std::string document = head;
    while (document.size() + element.size() + tail.size() <= size) {
        document += element;
    }
    return document + std::string(size - document.size() - tail.size(), ' ') + tail;
}

// One row of the flood test: the document is made from size and element, and message is what the
// download check must answer.
struct FloodCase {
    const char* name;
    std::size_t size;
    std::string element;
    const char* message;
};

// Keeps GoogleTest from dumping the members of the case into its output; only the name is shown.
void PrintTo(const FloodCase& c, std::ostream* out) {
    *out << c.name;
}

// Deriving from HostileDocument keeps the recording loader and the marker checks active for the
// large documents too.
class DocumentFlood : public HostileDocument, public ::testing::WithParamInterface<FloodCase> {};

// Validation used to report every invalid element, at a cost that grew with the document: a
// megabyte of empty elements took minutes.
TEST_P(DocumentFlood, IsDecidedWithinItsTimeBudget) {
    const FloodCase& c = GetParam();
    const std::string document = filledTo(c.size, c.element);
    // steady_clock does not jump when the system time is set. The span includes writing the file,
    // and it is compared afterwards, so a slow run is reported but not cut short.
    const auto start = std::chrono::steady_clock::now();
    const DownloadCheck result = check(document);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(result.message.toStdString(), c.message);
    EXPECT_FALSE(m_dir.downloadExists());

    // Start-up reads an installed file the same way.
    m_dir.writeInstalled(document);
    // Timed separately, so that a slow download check does not use up the budget of the start-up
    // path.
    const auto loadStart = std::chrono::steady_clock::now();
    // The status is only required not to be Loaded, because the cases fail for different reasons:
    // some are invalid, one is too large.
    EXPECT_NE(loadInstalled(m_dir.path()).status, CustomizationStatus::Loaded);
    EXPECT_LT(std::chrono::steady_clock::now() - loadStart, std::chrono::seconds(5));
}

// A CustomText without its PlainText child is invalid, so each copy is one more error for the
// validator; at 512 KiB that makes more than 15,000 of them.
const std::string emptyText = "<CustomText id=\"CommonTextBack\"/>";
constexpr char notValid[] = "Failed to load customization. XML file is not valid.";

// The sizes go up to the limit itself and one byte beyond it. At the limit a document is still
// read and fails validation; beyond it, the message is the one for files that are not well-formed,
// although the filling consists of harmless comments. ValidElements1M has no faulty element and is
// refused for their number. The function at the end builds the test names, which must be unique
// and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DocumentFlood,
    ::testing::Values(FloodCase{"EmptyElements128K", 128 * 1024, emptyText, notValid},
                      FloodCase{"EmptyElements512K", 512 * 1024, emptyText, notValid},
                      FloodCase{"EmptyElements1M", maxCustomizationBytes, emptyText, notValid},
                      // Valid elements, more than a profile ever has.
                      FloodCase{"ValidElements1M", maxCustomizationBytes,
                                "<CustomText id=\"x\"><PlainText/></CustomText>", notValid},
                      FloodCase{"BeyondTheSizeLimit", maxCustomizationBytes + 1, "<!---->",
                                notWellFormed}),
    [](const ::testing::TestParamInfo<FloodCase>& param) { return std::string(param.param.name); });

// The counterpart to ValidElements1M: the bound must not turn away a document that stays just
// below it.
TEST_F(HostileDocument, ElementsUpToTheBoundAreValidated) {
    // Besides the entries there are four elements: the root, VELOTRIX, the identifier and
    // CustomTexts. With an even bound of N, the entries make N - 10 elements and the document N -
    // 6, so it stays under the bound with a little room.
    const std::string entry = "<CustomText id=\"x\"><PlainText/></CustomText>";
    // Two elements an entry, next to the document's own few.
    const int entries = (xml::maxValidatedElements - 10) / 2;
    std::string body = "<CustomTexts>";
    for (int i = 0; i < entries; ++i) {
        body += entry;
    }
    body += "</CustomTexts>";
    const DownloadCheck result =
        check("<VelotrixCustomization><VELOTRIX>" + identifierElement(host) + body +
              "</VELOTRIX></VelotrixCustomization>\n");
    EXPECT_TRUE(result.accepted) << result.message.toStdString() << result.detail.toStdString();
}

// The first fault decides: a fault after it changes nothing, and the detail names the first.
TEST_F(HostileDocument, TheFirstFaultIsReported) {
    // The empty CustomText comes first and Bogus second. Validation stops at the first, so its
    // name has to appear in the detail.
    const DownloadCheck result =
        check("<VelotrixCustomization><VELOTRIX>" + identifierElement(host) +
              "<CustomTexts><CustomText id=\"a\"/><Bogus/></CustomTexts>"
              "</VELOTRIX></VelotrixCustomization>\n");
    EXPECT_EQ(result.message.toStdString(), notValid);
    EXPECT_TRUE(result.detail.contains(QStringLiteral("CustomText")))
        << result.detail.toStdString();
}

} // namespace
} // namespace velotrix
