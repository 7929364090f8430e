/*
 * Runs checkDownloaded and loadInstalled on files written into an application directory and
 * compares the verdict, the message and the parsed document. A download goes through a fixed order
 * of checks: well-formedness, target and version, DTD, static vector, identifier. The first step
 * that fails decides the message; a refused file is deleted, while an accepted one stays for the
 * caller. The start-up load is looser: it checks neither target, version nor identifier, and it
 * deletes nothing. The small builders at the top make the body fragments that the cases put
 * together.
 */
#include "CustomizationFixture.h"
#include "CustomizationPrinters.h"
#include "custom/CustomizationFiles.h"
#include "custom/Identifier.h"
#include "platform/BuildSettings.h"

#include <QFile>
#include <cctype>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace velotrix {
namespace {

using testing::AppDirectory;
using testing::demoStaticVector;
using testing::identifierElement;
using testing::profile;

// Identifiers are bound to a host, so withId and the checks must use this same name; the cases for
// a wrong host depart from it on purpose.
constexpr char host[] = "profiles.example.net";

// The messages are compared whole, so a change of wording in the checks has to be made here too.
constexpr char notWellFormed[] = "Failed to load customization. XML file is not well formed.";
constexpr char targetNotSupported[] =
    "The target operating system of the description file (XML) is not supported.";
constexpr char versionTooHigh[] =
    "The version requested in the description file is higher than the version of the "
    "application. Please look for updates of the application. If this does not solve the "
    "problem, contact the supplier of this file.";
constexpr char notValid[] = "Failed to load customization. XML file is not valid.";
constexpr char lengthWrong[] = "Failed to load customization. Static vector length is wrong.";
constexpr char notHexadecimal[] = "Failed to load customization. Static vector is not hexadecimal.";
constexpr char vectorEmpty[] = "Failed to load customization. Static vector is empty.";
constexpr char identifierWrong[] = "VELOTRIXID not correct. Please check your config file.";

// The identifier goes first because the DTD fixes the order of the sections: a body with
// CustomTexts before it is refused as not valid.
std::string withId(std::string_view rest = {}) {
    return identifierElement(host) + std::string(rest);
}

// The vector is put in as it is, so that a case can pass one that is empty, too short or in small
// letters.
std::string offline(std::string_view vector) {
    return "<ActivationData><OfflineActivation enabled=\"yes\"><StaticVector>" +
           std::string(vector) + "</StaticVector></OfflineActivation></ActivationData>";
}

// A host has several fitting identifiers and n picks one of them. Making one for another host
// gives a well-formed identifier that must still be refused.
std::string idOf(int n, std::string_view forHost) {
    return "<VELOTRIXID>" + identifierCandidate(n, forHost) + "</VELOTRIXID>";
}

// EXPECT_TRUE does not leave the function: a file that cannot be opened is reported with its path,
// and the test goes on with empty bytes.
std::string fileBytes(const char* path) {
    QFile file(QString::fromUtf8(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll().toStdString();
}

// --- Refused downloads ---------------------------------------------------------------------

struct RefusedCase {
    const char* name;
    std::optional<std::string> file; // nothing: no file was written
    const char* host;
    const char* message;
};

// Some rows break two steps at once to pin the order. The target Linux with version 9.9.9 must
// report the target, and an unknown element with version 4.0.0 must report the version.
TEST(CheckDownloaded, EachFailingStepGivesItsMessageAndDeletesTheFile) {
    const std::string complete = profile(withId());
    // An identifier has 40 characters, so without its last one it has the 39 of the row that uses
    // it.
    std::string oneShort = identifierCandidate(1, host);
    oneShort.pop_back();
    // The highest version accepted is 3.0.2, so 3.0.3, 3.1.0 and 4.0.0 each exceed it in a
    // different part. A version that is not three parts, is not numeric or has a part as long as
    // 00001 gets the same message, although 3.0 or 1.0.0 would not be higher as a number. The row
    // with the vector "0" also has an identifier for another host, and must report the vector.
    const RefusedCase cases[] = {
        // 1. Well-formed.
        {"no file", std::nullopt, host, notWellFormed},
        {"empty file", "", host, notWellFormed},
        {"truncated", complete.substr(0, complete.size() / 2), host, notWellFormed},
        {"text only", "VELOTRIX", host, notWellFormed},
        // 3. Target system and version.
        {"WINMOBILE in capitals", profile(withId(), R"(dtdVersion="3.0.2" targetOS="WINMOBILE")"),
         host, targetNotSupported},
        {"multios in small letters", profile(withId(), R"(dtdVersion="3.0.2" targetOS="multios")"),
         host, targetNotSupported},
        {"other system before the version",
         profile(withId(), R"(dtdVersion="9.9.9" targetOS="Linux")"), host, targetNotSupported},
        {"3.0.3", profile(withId(), R"(dtdVersion="3.0.3" targetOS="multiOS")"), host,
         versionTooHigh},
        {"3.1.0", profile(withId(), R"(dtdVersion="3.1.0" targetOS="WinMobile")"), host,
         versionTooHigh},
        {"4.0.0", profile(withId(), R"(dtdVersion="4.0.0" targetOS="multiOS")"), host,
         versionTooHigh},
        {"two parts", profile(withId(), R"(dtdVersion="3.0" targetOS="multiOS")"), host,
         versionTooHigh},
        {"four parts", profile(withId(), R"(dtdVersion="3.0.2.1" targetOS="multiOS")"), host,
         versionTooHigh},
        {"words", profile(withId(), R"(dtdVersion="three" targetOS="multiOS")"), host,
         versionTooHigh},
        {"long part", profile(withId(), R"(dtdVersion="00001.0.0" targetOS="multiOS")"), host,
         versionTooHigh},
        {"version before the DTD",
         profile("<Unknown/>", R"(dtdVersion="4.0.0" targetOS="multiOS")"), host, versionTooHigh},
        // 4. DTD.
        {"undeclared element", profile(withId("<Unknown/>")), host, notValid},
        {"sections out of order", profile("<CustomTexts/>" + withId()), host, notValid},
        {"entry without id", profile(withId("<SignatureData><SignatureDTFDef/></SignatureData>")),
         host, notValid},
        {"other document element", "<Other><VELOTRIX>" + withId() + "</VELOTRIX></Other>", host,
         notValid},
        {"DTD before the static vector", profile(withId("<Unknown/>") + offline("02ab")), host,
         notValid},
        // 5. Static vector.
        {"lower-case vector", profile(withId(offline("02ab"))), host, notHexadecimal},
        {"wrong length byte", profile(withId(offline("04ABCD"))), host, lengthWrong},
        {"empty vector", profile(withId(offline(""))), host, vectorEmpty},
        {"vector before the identifier", profile(idOf(1, "other.example") + offline("0")), host,
         lengthWrong},
        // 6. Identifier.
        {"no identifier", profile(""), host, identifierWrong},
        {"identifier for another host", profile(idOf(1, "other.example")), host, identifierWrong},
        {"39 characters", profile("<VELOTRIXID>" + oneShort + "</VELOTRIXID>"), host,
         identifierWrong},
        {"41 characters", profile("<VELOTRIXID>" + identifierCandidate(1, host) + "0</VELOTRIXID>"),
         host, identifierWrong},
        {"empty host", profile(withId()), "", identifierWrong},
    };
    for (const auto& c : cases) {
        // A new directory for each row keeps a file left by one row from deciding the next.
        const AppDirectory dir;
        // Without a file nothing is written, which is a different case from the empty file of the
        // next row; both must end in the same message.
        if (c.file) {
            dir.writeDownload(*c.file);
        }
        const DownloadCheck check = checkDownloaded(dir.path(), QString::fromLatin1(c.host));
        // The checks are EXPECT and carry the row's name, so one failing row is identified and the
        // rows after it still run.
        EXPECT_FALSE(check.accepted) << c.name;
        EXPECT_EQ(check.message, QString::fromLatin1(c.message)) << c.name;
        EXPECT_FALSE(dir.downloadExists()) << c.name;
        // A refusal must hand back a document equal to a default one, even when the file was
        // refused at the last step and had been parsed by then.
        EXPECT_TRUE(check.document == CustomizationDocument{}) << c.name;
    }
}

// The profile would be accepted with the DTD in place. Without it the file cannot be validated,
// and that counts as not valid rather than as passed.
TEST(CheckDownloaded, AMissingDtdFailsTheValidation) {
    const AppDirectory dir;
    dir.removeDtd();
    dir.writeDownload(profile(withId()));
    const DownloadCheck check = checkDownloaded(dir.path(), QString::fromLatin1(host));
    EXPECT_EQ(check.message, QString::fromLatin1(notValid));
    EXPECT_FALSE(dir.downloadExists());
}

// --- Accepted downloads --------------------------------------------------------------------

TEST(CheckDownloaded, AcceptsSupportedTargetsVersionsAndIdentifiers) {
    std::string lowerCase = identifierCandidate(1, host);
    for (char& c : lowerCase) {
        // tolower is defined only for the values of unsigned char and EOF, so a char that may be
        // negative is converted first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The version matters only together with a target: 9.9.9 passes without targetOS, and "not a
    // version" passes with an empty one. With a target, a missing or empty version passes as well.
    // 2.9.9 is lower than 3.0.2 although its last two parts are larger, so the parts must be
    // compared from the left. A vector that is not hexadecimal does no harm while offline
    // activation is disabled.
    const struct {
        const char* name;
        std::string file;
        const char* host;
    } cases[] = {
        {"3.0.2 multiOS", profile(withId()), host},
        {"3.0.2 WinMobile", profile(withId(), R"(dtdVersion="3.0.2" targetOS="WinMobile")"), host},
        {"2.9.9", profile(withId(), R"(dtdVersion="2.9.9" targetOS="multiOS")"), host},
        {"no target: 9.9.9 is not checked", profile(withId(), R"(dtdVersion="9.9.9")"), host},
        {"empty target: version not checked",
         profile(withId(), R"(dtdVersion="not a version" targetOS="")"), host},
        {"target without version", profile(withId(), R"(targetOS="multiOS")"), host},
        {"empty version", profile(withId(), R"(dtdVersion="" targetOS="WinMobile")"), host},
        {"no attributes", profile(withId(), ""), host},
        {"lower-case identifier", profile("<VELOTRIXID>" + lowerCase + "</VELOTRIXID>"), host},
        {"host in capitals", profile(withId()), "Profiles.EXAMPLE.net"},
        {"twentieth candidate", profile(idOf(20, host)), host},
        {"offline disabled, any vector",
         profile(withId("<ActivationData><OfflineActivation enabled=\"no\"><StaticVector>not "
                        "hex</StaticVector></OfflineActivation></ActivationData>")),
         host},
        {"good static vector", profile(withId(offline(demoStaticVector))), host},
    };
    for (const auto& c : cases) {
        const AppDirectory dir;
        dir.writeDownload(c.file);
        const DownloadCheck check = checkDownloaded(dir.path(), QString::fromLatin1(c.host));
        EXPECT_TRUE(check.accepted)
            << c.name << ": " << check.message.toStdString() << " " << check.detail.toStdString();
        EXPECT_TRUE(check.message.isEmpty()) << c.name;
        EXPECT_TRUE(dir.downloadExists()) << c.name << ": the caller installs the file";
        // This holds for the identifier in small letters too: the spelling may differ, the length
        // may not.
        EXPECT_EQ(check.document.identifier.size(), 40) << c.name;
    }
}

TEST(CheckDownloaded, ReturnsTheParsedDocument) {
    const AppDirectory dir;
    dir.writeDownload(profile(testing::fullBody(identifierElement(host))));
    const DownloadCheck check = checkDownloaded(dir.path(), QString::fromLatin1(host));
    ASSERT_TRUE(check.accepted) << check.message.toStdString() << check.detail.toStdString();
    const CustomizationDocument expected =
        testing::fullBodyDocument(QString::fromLatin1(identifierCandidate(1, host).c_str()));
    // Comparing whole documents only tells true or false, so two fields are compared by themselves
    // first to give a failure that can be read.
    EXPECT_EQ(check.document.onlineActivation.url, expected.onlineActivation.url);
    EXPECT_EQ(check.document.onlineNewsUrls[3], expected.onlineNewsUrls[3]);
    EXPECT_TRUE(check.document == expected);
}

// The blank of the directory name reaches libxml2 as "%20".
TEST(CheckDownloaded, ValidatesInADirectoryWithBlanks) {
    const AppDirectory dir(QStringLiteral("Velotrix app dir"));
    dir.writeDownload(profile(withId()));
    EXPECT_TRUE(checkDownloaded(dir.path(), QString::fromLatin1(host)).accepted);
    // The acceptance above shows that the DTD was found, since a missing one refuses the file.
    // This refusal shows that it is also applied.
    dir.writeDownload(profile(withId("<Unknown/>")));
    EXPECT_EQ(checkDownloaded(dir.path(), QString::fromLatin1(host)).message,
              QString::fromLatin1(notValid));
}

// A path is handed to libxml2 as at most 1023 bytes; a longer one is not cut (it could name
// another file) but counts as unreadable.
TEST(CheckDownloaded, APathLongerThan1023BytesIsNotRead) {
    // Five names of 250 characters and four separators make 1254, over the limit whatever
    // directory they are in, while each name stays below the 255 that file systems commonly allow.
    const QString component(250, u'd');
    const AppDirectory dir(component + u'/' + component + u'/' + component + u'/' + component +
                           u'/' + component);
    // With a shorter path the refusals below would prove nothing, so the test stops here.
    ASSERT_GT(dir.path().size(), 1023);
    dir.writeInstalled(profile(withId()));
    EXPECT_EQ(loadInstalled(dir.path()).status, CustomizationStatus::MissingOrMalformed);
    dir.writeDownload(profile(withId()));
    EXPECT_EQ(checkDownloaded(dir.path(), QString::fromLatin1(host)).message,
              QString::fromLatin1(notWellFormed));
    // The limit concerns the reading only: the file that could not be read is still removed.
    EXPECT_FALSE(dir.downloadExists());
}

// The shipped demo profile is made for the demo provider constant and the demo server.
TEST(CheckDownloaded, AcceptsTheShippedDemoProfile) {
    // Wrapping the constant in a string_view compares characters, where two plain character arrays
    // would compare addresses. With another constant the identifier in the profile would not fit,
    // so the test is skipped instead of failing.
    if (std::string_view(build::providerConstantHex) !=
        "3A7F0C91D24E6B58A1C3E7F209B4D6183C5E7A9B0D2F4168E3A5C7B9D1F30246") {
        GTEST_SKIP() << "built with another provider constant";
    }
    const AppDirectory dir;
    dir.writeDownload(fileBytes(VELOTRIX_RESOURCES_DIR "/VELOTRIX.xml"));
    const DownloadCheck check = checkDownloaded(dir.path(), QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(check.accepted) << check.message.toStdString() << check.detail.toStdString();
    EXPECT_TRUE(check.document.offlineActivation.enabled);
    EXPECT_EQ(check.document.offlineActivation.staticVector, QString::fromLatin1(demoStaticVector));
    EXPECT_EQ(check.document.signatureFields[0], (SignatureFieldLimits{4, 12}));
    EXPECT_EQ(toAddress(check.document.onlineNewsUrls[3]), QStringLiteral("+15550100"));
    // The placeholders %_serialNumber_% and %_otp_% must still stand in the address, as loading
    // the profile does not fill them in.
    EXPECT_EQ(toAddress(check.document.eBankingUrl),
              QStringLiteral("http://127.0.0.1:8480/ebanking?serial=%_serialNumber_%&otp=%_otp_%"));
}

// libxml2 prints its errors to standard error unless told otherwise. The stream is therefore
// captured around two checks, one that fails on the DTD and one that fails on the syntax.
TEST(CheckDownloaded, ReportsLibxml2sFirstErrorAsDetailAndNothingOnStandardError) {
    const AppDirectory dir;
    dir.writeDownload(profile(withId("<Unknown/>")));
    ::testing::internal::CaptureStderr();
    const DownloadCheck invalid = checkDownloaded(dir.path(), QString::fromLatin1(host));
    dir.writeDownload("<VelotrixCustomization>\n<VELOTRIX>\n</VelotrixCustomization>");
    const DownloadCheck malformed = checkDownloaded(dir.path(), QString::fromLatin1(host));
    // Reading the captured text also ends the capture, so it comes after both checks and is done
    // once.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(invalid.detail.contains(QStringLiteral("Unknown"))) << invalid.detail.toStdString();
    EXPECT_TRUE(malformed.detail.startsWith(QStringLiteral("line 3:")))
        << malformed.detail.toStdString();
}

// --- Start-up load -------------------------------------------------------------------------

TEST(LoadInstalled, GivesTheCustomizationStatusOfStartUp) {
    // The status and the parse code are separate results: a bad static vector still counts as
    // Loaded and shows only in the code. Its 2 is the staticVectorNotHexadecimal that a later test
    // expects for the same vector.
    const struct {
        const char* name;
        std::optional<std::string> file;
        CustomizationStatus status;
        int parseCode;
    } cases[] = {
        {"missing", std::nullopt, CustomizationStatus::MissingOrMalformed, 0},
        {"not well-formed", "<VelotrixCustomization><VELOTRIX>",
         CustomizationStatus::MissingOrMalformed, 0},
        {"not valid", profile("<Unknown/>"), CustomizationStatus::NotValid, 0},
        {"valid", profile(withId()), CustomizationStatus::Loaded, 0},
        // Start-up checks neither the target system, the version nor the identifier.
        {"any target and version", profile("", R"(dtdVersion="9.9.9" targetOS="WINMOBILE")"),
         CustomizationStatus::Loaded, 0},
        {"bad static vector", profile(withId(offline("02ab"))), CustomizationStatus::Loaded, 2},
    };
    for (const auto& c : cases) {
        const AppDirectory dir;
        if (c.file) {
            dir.writeInstalled(*c.file);
        }
        const InstalledCustomization loaded = loadInstalled(dir.path());
        EXPECT_EQ(loaded.status, c.status) << c.name;
        EXPECT_EQ(loaded.parseCode, c.parseCode) << c.name;
        // One comparison covers both directions: a file that was written must remain, and the load
        // must not create one where none was.
        EXPECT_EQ(QFile::exists(installedCustomizationPath(dir.path())), c.file.has_value())
            << c.name << ": start-up deletes nothing";
    }
}

TEST(LoadInstalled, FillsTheDocumentOnlyFromAValidFile) {
    const AppDirectory dir;
    // The whole body is good and only the element after it is undeclared, so a document filled
    // before validation was finished would show here. The identifier X is enough because start-up
    // does not check it.
    dir.writeInstalled(profile(testing::fullBody("<VELOTRIXID>X</VELOTRIXID>") + "<Unknown/>"));
    EXPECT_TRUE(loadInstalled(dir.path()).document == CustomizationDocument{});

    dir.writeInstalled(profile(testing::fullBody("<VELOTRIXID>X</VELOTRIXID>")));
    const InstalledCustomization loaded = loadInstalled(dir.path());
    EXPECT_EQ(loaded.status, CustomizationStatus::Loaded);
    EXPECT_TRUE(loaded.document == testing::fullBodyDocument(QStringLiteral("X")));
}

// A bad static vector at start-up keeps what was read before it and defaults after it.
TEST(LoadInstalled, ABadStaticVectorLeavesThePartlyFilledDocument) {
    const AppDirectory dir;
    dir.writeInstalled(profile(withId(offline("02ab") +
                                      "<CustomTexts><CustomText id=\"CommonTextBack\">"
                                      "<PlainText>Retour</PlainText></CustomText></CustomTexts>")));
    // The custom text stands after the bad vector in the file, so it shows where the reading
    // stopped.
    const InstalledCustomization loaded = loadInstalled(dir.path());
    EXPECT_EQ(loaded.status, CustomizationStatus::Loaded);
    EXPECT_EQ(loaded.parseCode, CustomizationDocument::staticVectorNotHexadecimal);
    EXPECT_EQ(loaded.document.identifier,
              QString::fromLatin1(identifierCandidate(1, host).c_str()));
    // The refused vector itself is kept in the document, so a caller must go by parseCode and not
    // by whether the field is filled.
    EXPECT_EQ(loaded.document.offlineActivation.staticVector, QStringLiteral("02ab"));
    // "Back" is the default; "Retour" would mean that the reading had gone on past the vector.
    EXPECT_EQ(loaded.document.catalog.text(TextKey::CommonTextBack), QStringLiteral("Back"));
}

TEST(LoadInstalled, TheMinimalProfileKeepsEveryDefaultButItsIdentifier) {
    const AppDirectory dir;
    dir.writeInstalled(fileBytes(VELOTRIX_RESOURCES_DIR "/minimal/VELOTRIX.xml"));
    const InstalledCustomization loaded = loadInstalled(dir.path());
    EXPECT_EQ(loaded.status, CustomizationStatus::Loaded) << loaded.detail.toStdString();
    CustomizationDocument expected;
    // The identifier is taken over from the result, which leaves it out of the comparison; a
    // difference in another compared field fails the test.
    expected.identifier = loaded.document.identifier;
    EXPECT_TRUE(loaded.document == expected);
}

} // namespace
} // namespace velotrix
