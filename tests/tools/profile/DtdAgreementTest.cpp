// The shipped DTD on a table of small documents: xmllint's verdict, the application's start-up
// load (dump status) and the download check must agree on every one. The valid documents
// reach the lenient reading rules (values the application reads as false, zero or "skip");
// each invalid one breaks exactly one rule of the DTD while staying well-formed.
#include "ProfileFixtures.h"

#include <gtest/gtest.h>

namespace velotrix::test {
namespace {

// The identifier is made for this host and the download check is given the same one, so a mismatch
// between the two cannot be what decides a verdict.
constexpr char host[] = "127.0.0.1";
// A placeholder is needed because the table is built when the suite is instantiated, before any
// test runs, while the real element takes a run of the profile tool. SetUp puts it in later.
constexpr char idMark[] = "@ID@"; // replaced by the identifier element for host
// Compared as a whole, so a document rejected for some other reason, such as a wrong identifier,
// fails the test instead of passing as not valid.
constexpr char notValidMessage[] = "Failed to load customization. XML file is not valid.";

// One row of the table. The name ends up in the GoogleTest test name, so it must be unique and
// hold only letters, digits and underscores.
struct DtdCase {
    std::string name;
    std::string document;
    // One flag for three checks: the same expectation is put to xmllint, to the start-up load and
    // to the download check.
    bool valid;
};

// GoogleTest finds this by argument-dependent lookup and uses it when it prints the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const DtdCase& tested, std::ostream* out) {
    *out << tested.name;
}

// The mark comes first inside VELOTRIX, so the sections in body follow the identifier. For
// example, withId("<Extra/>") gives a VELOTRIX element holding "@ID@<Extra/>".
std::string withId(const std::string& body) {
    return documentWith(idMark + body);
}

// A complete link in which only the path varies. The path goes in unescaped, so it must not hold
// characters that are markup in XML, or the document would stop being well-formed.
std::string url(const std::string& path) {
    return "<URL scheme=\"http\"><URLAuthority>example.com</URLAuthority><URLPath>" + path +
           "</URLPath></URL>";
}

// Rows come in pairs where a rule has a limit: FourNewsLinks is valid and FiveNewsLinks is not. A
// new invalid row has to stay well-formed, because xmllint reports broken markup with exit code 1
// and the tests expect 3. Rows with a DOCTYPE of their own check that the shipped DTD still
// decides: InternalSubsetAllowingMore declares Extra for itself and is nevertheless expected to be
// refused.
std::vector<DtdCase> dtdCases() {
    // Rows that get the document element or the number of VELOTRIX elements wrong are written out
    // whole, because documentWith supplies exactly one of each. They hold no mark, so SetUp leaves
    // them unchanged.
    const std::string xmlDeclaration = "<?xml version=\"1.0\"?>\n";
    return {
        // Valid.
        {"OnlyTheIdentifier", withId(""), true},
        {"EverySectionEmpty",
         withId("<ActivationData/><SignatureData/><EBankingData/><ESignatureData/>"
                "<SynchronizeTimeData/><OnlineNewsData/><OnlineHelpData/><CustomLabels/>"
                "<CustomTexts/><CustomImages/><CustomBorderColor/>"),
         true},
        {"BothDocumentAttributes", documentWith(idMark, R"(dtdVersion="3.0.2" targetOS="multiOS")"),
         true},
        {"EnabledValuesThatReadAsFalse",
         withId(R"(<ActivationData><OnlineActivation enabled="1"/>)"
                R"(<OfflineActivation enabled="TRUE"><StaticVector>not hex</StaticVector>)"
                "</OfflineActivation></ActivationData>"),
         true},
        {"ModesWithoutEnabled",
         withId("<ActivationData><OnlineActivation/><OfflineActivation/></ActivationData>"), true},
        {"EveryActivationResponseKey",
         withId("<ActivationData><OnlineActivation>" + url("/a") +
                "<ActivationResponse><PARAM_KEY_SERVER_TIME>T</PARAM_KEY_SERVER_TIME>"
                "<PARAM_KEY_XFAD>X</PARAM_KEY_XFAD><PARAM_KEY_RETURN_CODE>R</PARAM_KEY_RETURN_CODE>"
                "<PARAM_KEY_MESSAGE>M</PARAM_KEY_MESSAGE><PARAM_KEY_URL>U</PARAM_KEY_URL>"
                "</ActivationResponse></OnlineActivation></ActivationData>"),
         true},
        {"UrlWithEveryChildAndAnyScheme",
         withId(R"(<EBankingData><URL scheme="ftp"><URLAuthority>example.com</URLAuthority>)"
                "<URLPort>80x</URLPort><URLPath>/p</URLPath><Phone>+15550100</Phone></URL>"
                "</EBankingData>"),
         true},
        {"UrlWithoutSchemeOrChildren", withId("<OnlineHelpData><URL/></OnlineHelpData>"), true},
        {"OneNewsLink", withId("<OnlineNewsData>" + url("/1") + "</OnlineNewsData>"), true},
        {"FourNewsLinks",
         withId("<OnlineNewsData>" + url("/1") + url("/2") + url("/3") + url("/4") +
                "</OnlineNewsData>"),
         true},
        {"TimeServerAndKey",
         withId("<SynchronizeTimeData>" + url("/time") +
                "<SynchronizeTimeResponse><PARAM_KEY_SERVER_TIME>T</PARAM_KEY_SERVER_TIME>"
                "</SynchronizeTimeResponse></SynchronizeTimeData>"),
         true},
        {"IncompleteColours",
         withId(R"(<CustomLabels><CustomLabel id="DefaultSectionMenu"><Label><Color red="1"/>)"
                "</Label></CustomLabel></CustomLabels>"
                R"(<CustomBorderColor><Color red="1" green="2"/></CustomBorderColor>)"),
         true},
        {"LabelWithEveryPart",
         withId(R"(<CustomLabels><CustomLabel id="DefaultSectionTitle"><Label>)"
                R"(<Text align="Left">T</Text><Color red="1" green="2" blue="3"/>)"
                R"(<Font name="Arial" size="12px" bold="1" italic="yes" underline="True"/>)"
                "</Label></CustomLabel></CustomLabels>"),
         true},
        {"EmptyLabel",
         withId(R"(<CustomLabels><CustomLabel id="DefaultSectionTitle"><Label/></CustomLabel>)"
                "</CustomLabels>"),
         true},
        {"UnknownAndRepeatedIds",
         withId(R"(<SignatureData><SignatureDTFDef id="DTF9" minLength="1"/>)"
                R"(<SignatureDTFDef id="DTF2"/><SignatureDTFDef id="DTF2" maxLength="4"/>)"
                R"(</SignatureData><CustomTexts><CustomText id="NoSuchKey"><PlainText>x)"
                R"(</PlainText></CustomText><CustomText id="CommonTextBack"><PlainText/>)"
                "</CustomText></CustomTexts>"),
         true},
        {"ImageEntry",
         withId(R"(<CustomImages><CustomImage id="DefaultBackground">)" + url("/b.png") +
                "</CustomImage></CustomImages>"),
         true},
        {"DoctypeNamingAnotherDtd",
         documentWith(idMark, "",
                      R"(<!DOCTYPE VelotrixCustomization SYSTEM "http://example.com/other.dtd">)"),
         true},
        {"EntityFromTheInternalSubset",
         documentWith(idMark +
                          std::string(R"(<CustomTexts><CustomText id="VelotrixTitle">)"
                                      "<PlainText>&brand;</PlainText></CustomText></CustomTexts>"),
                      "", R"(<!DOCTYPE VelotrixCustomization [<!ENTITY brand "Velotrix">]>)"),
         true},

        // Not valid.
        {"OtherDocumentElement", xmlDeclaration + "<Customization><VELOTRIX/></Customization>",
         false},
        {"NoVelotrixElement", xmlDeclaration + "<VelotrixCustomization/>", false},
        {"TwoVelotrixElements",
         xmlDeclaration + "<VelotrixCustomization><VELOTRIX/><VELOTRIX/></VelotrixCustomization>",
         false},
        {"UnknownDocumentAttribute", documentWith(idMark, R"(version="1")"), false},
        {"UnknownSection", withId("<Extra/>"), false},
        {"SectionsOutOfOrder", withId("<CustomTexts/><CustomLabels/>"), false},
        {"IdentifierTwice", withId("<VELOTRIXID>x</VELOTRIXID>"), false},
        {"TextBesideSections", withId("stray text"), false},
        {"OfflineBeforeOnline",
         withId("<ActivationData><OfflineActivation/><OnlineActivation/></ActivationData>"), false},
        {"UnknownModeAttribute",
         withId(R"(<ActivationData><OnlineActivation enable="yes"/></ActivationData>)"), false},
        {"ResponseKeysOutOfOrder",
         withId("<ActivationData><OnlineActivation><ActivationResponse>"
                "<PARAM_KEY_XFAD>X</PARAM_KEY_XFAD><PARAM_KEY_SERVER_TIME>T</PARAM_KEY_SERVER_TIME>"
                "</ActivationResponse></OnlineActivation></ActivationData>"),
         false},
        {"FiveNewsLinks",
         withId("<OnlineNewsData>" + url("/1") + url("/2") + url("/3") + url("/4") + url("/5") +
                "</OnlineNewsData>"),
         false},
        {"UrlChildrenOutOfOrder",
         withId("<OnlineHelpData><URL><URLPath>/h</URLPath><URLAuthority>example.com"
                "</URLAuthority></URL></OnlineHelpData>"),
         false},
        {"UrlPortTwice",
         withId("<OnlineHelpData><URL><URLPort>1</URLPort><URLPort>2</URLPort></URL>"
                "</OnlineHelpData>"),
         false},
        {"UnknownUrlAttribute",
         withId(R"(<OnlineHelpData><URL scheme="http" port="80"/></OnlineHelpData>)"), false},
        {"TwoHelpLinks", withId("<OnlineHelpData>" + url("/1") + url("/2") + "</OnlineHelpData>"),
         false},
        {"TimeKeyBeforeServer",
         withId("<SynchronizeTimeData><SynchronizeTimeResponse/>" + url("/t") +
                "</SynchronizeTimeData>"),
         false},
        {"SignatureFieldWithoutId",
         withId(R"(<SignatureData><SignatureDTFDef minLength="1"/></SignatureData>)"), false},
        {"SignatureFieldWithContent",
         withId(R"(<SignatureData><SignatureDTFDef id="DTF1">8</SignatureDTFDef></SignatureData>)"),
         false},
        {"CustomLabelWithoutId",
         withId("<CustomLabels><CustomLabel><Label/></CustomLabel></CustomLabels>"), false},
        {"CustomLabelWithoutLabel",
         withId(R"(<CustomLabels><CustomLabel id="DefaultSectionMenu"/></CustomLabels>)"), false},
        {"FontBeforeColour",
         withId(R"(<CustomLabels><CustomLabel id="DefaultSectionMenu"><Label><Font size="9"/>)"
                R"(<Color red="1" green="2" blue="3"/></Label></CustomLabel></CustomLabels>)"),
         false},
        {"UnknownFontAttribute",
         withId(R"(<CustomLabels><CustomLabel id="DefaultSectionMenu"><Label>)"
                R"(<Font weight="700"/></Label></CustomLabel></CustomLabels>)"),
         false},
        {"CustomTextWithoutPlainText",
         withId(R"(<CustomTexts><CustomText id="CommonTextBack"/></CustomTexts>)"), false},
        {"ElementInsideText",
         withId(R"(<CustomTexts><CustomText id="CommonTextBack"><PlainText>a<b/>c</PlainText>)"
                "</CustomText></CustomTexts>"),
         false},
        {"CustomImageWithoutUrl",
         withId(R"(<CustomImages><CustomImage id="DefaultBackground"/></CustomImages>)"), false},
        {"BorderColourAsText", withId("<CustomBorderColor>red</CustomBorderColor>"), false},
        {"InternalSubsetAllowingMore",
         xmlDeclaration + "<!DOCTYPE VelotrixCustomization [<!ELEMENT VelotrixCustomization ANY>"
                          "<!ELEMENT Extra ANY>]>\n<VelotrixCustomization><VELOTRIX/><Extra/>"
                          "</VelotrixCustomization>",
         false},
    };
}

// GoogleTest makes a new fixture for each test, so the three checks of a row each work on their
// own freshly written copy of the same document, and none can disturb another.
class DtdAgreementTest : public testing::TestWithParam<DtdCase> {
protected:
    // Turns the row into a file: the identifier element replaces the first mark, and a document
    // without a mark is written as it stands. Only the first mark is replaced, so a document must
    // not hold two.
    void SetUp() override {
        std::string text = GetParam().document;
        const size_t mark = text.find(idMark);
        if (mark != std::string::npos) {
            // sizeof counts the terminating zero of the array: 5 - 1 = 4 characters, exactly the
            // length of "@ID@". One more would swallow the first character of the body.
            text.replace(mark, sizeof idMark - 1, identifierElementFor(host));
        }
        m_file = m_directory.write("profile.xml", text);
    }

    // Owns the file behind m_file and removes it when the fixture is destroyed, so the path is
    // good for the whole test but not after it.
    ScratchDirectory m_directory;
    std::filesystem::path m_file;
};

TEST_P(DtdAgreementTest, XmllintAgrees) {
    const ProgramRun run = runXmllint(shippedDtd(), m_file);
    // Exit code 3 means not valid. Expecting exactly that, and not just any failure, also catches
    // a row that is not well-formed by mistake, which would end with 1.
    EXPECT_EQ(run.exitCode, GetParam().valid ? 0 : 3) << run.err;
}

TEST_P(DtdAgreementTest, StartUpLoadAgrees) {
    const ProgramRun run = runProfileTool({"dump", m_file.string()});
    // The tool ends with 0 even for a document that start-up refuses; the verdict is in the status
    // line. Another exit code means that the tool itself failed, so there is no verdict to
    // compare.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Status 1 stands for not valid and differs from 2, which DumpTest expects for a file that is
    // not well-formed. The streamed detail is looked up only when the comparison fails.
    EXPECT_EQ(run.value("status"), GetParam().valid ? "0" : "1") << run.value("detail");
}

TEST_P(DtdAgreementTest, DownloadCheckAgrees) {
    // The host must be the one SetUp made the identifier for. As with dump, the exit code tells
    // only whether the check could run; acceptance or rejection is read from the output.
    const ProgramRun run = runProfileTool({"check", m_file.string(), "--host", host});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    if (GetParam().valid) {
        // GoogleTest evaluates the streamed part only on failure, so an accepted run does not need
        // a message line. On success value() is never asked for one.
        EXPECT_EQ(run.value("result"), "accepted") << run.value("message");
    } else {
        EXPECT_EQ(run.value("result"), "rejected");
        // The text is checked as well as the result, because a rejection alone would not show that
        // validity against the DTD was the cause.
        EXPECT_EQ(run.value("message"), notValidMessage);
    }
}

// Each row runs through the three TEST_P bodies above, so adding a row to dtdCases adds three
// tests.
INSTANTIATE_TEST_SUITE_P(Documents, DtdAgreementTest, testing::ValuesIn(dtdCases()),
                         [](const testing::TestParamInfo<DtdCase>& tested) {
                             // The prefix shows the expected verdict in the test name and lets a
                             // filter pick one half of the table: the row FiveNewsLinks becomes
                             // NotValid_FiveNewsLinks.
                             return (tested.param.valid ? "Valid_" : "NotValid_") +
                                    tested.param.name;
                         });

} // namespace
} // namespace velotrix::test
