/*
 * Builds the input and expected results for tests that read customization profiles. Text helpers
 * assemble profile XML, AppDirectory provides a directory with an xml folder and the DTD where
 * files can be placed, and parseInto takes a profile through the real path: written to disk, read
 * back as an XML tree, then parsed into a document. The large sample comes in two forms, as XML in
 * fullBody and as hand-filled values in fullBodyDocument. They describe the same settings, so a
 * change to one needs the same change in the other.
 */
#include "CustomizationFixture.h"

#include "custom/CustomizationFiles.h"
#include "custom/Identifier.h"
#include "custom/XmlFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <libxml/tree.h>

namespace velotrix::testing {

// Body and attributes are inserted as they are, without escaping, so callers must pass valid
// markup unless they want a broken profile. The XML declaration has to stay at the very start,
// because XML allows nothing before it.
std::string profile(std::string_view body, std::string_view rootAttributes) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VelotrixCustomization";
    // The separating space is added only when there are attributes; without them the root tag is
    // just <VelotrixCustomization>.
    if (!rootAttributes.empty()) {
        xml += ' ';
        xml += rootAttributes;
    }
    xml += ">\n<VELOTRIX>";
    xml += body;
    xml += "</VELOTRIX>\n</VelotrixCustomization>\n";
    return xml;
}

// The result can be passed to fullBody as identifierXml, which places it unchanged at the start of
// the body.
std::string identifierElement(std::string_view host) {
    return "<VELOTRIXID>" + identifierCandidate(1, host) + "</VELOTRIXID>";
}

// m_path is built from m_root, so m_root must be declared before it in the class. Directories are
// made before the copy, as QFile::copy does not create them. EXPECT is used because the ASSERT
// macros contain a return and cannot be used in a constructor.
AppDirectory::AppDirectory(const QString& name) : m_path(m_root.path() + u'/' + name) {
    EXPECT_TRUE(QDir().mkpath(m_path + QStringLiteral("/xml")));
    EXPECT_TRUE(QFile::copy(QStringLiteral(VELOTRIX_RESOURCES_DIR "/velotrix.dtd"),
                            customizationDtdPath(m_path)));
}

// Replaces the whole file if it exists; the folder in the relative path must already be there. A
// failed ASSERT leaves only this function, so the caller carries on with the test marked as
// failed. The file is closed when the function returns, so a reader sees all bytes.
void AppDirectory::writeFile(const QString& relative, std::string_view bytes) const {
    QFile file(m_path + u'/' + relative);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The length comes from the view, so zero bytes and invalid UTF-8 are written unchanged, and a
    // short write is reported.
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

// The path is spelled out here while downloadExists asks downloadedCustomizationPath, so both must
// name the same file.
void AppDirectory::writeDownload(std::string_view bytes) const {
    writeFile(QStringLiteral("xml/tmp_VELOTRIX.xml"), bytes);
}

// parseInto reads this file back through installedCustomizationPath, so the literal path has to
// match that one.
void AppDirectory::writeInstalled(std::string_view bytes) const {
    writeFile(QStringLiteral("xml/VELOTRIX.xml"), bytes);
}

bool AppDirectory::downloadExists() const {
    return QFile::exists(downloadedCustomizationPath(m_path));
}

// Calling this twice on one directory fails the test, because the file is already gone the second
// time.
void AppDirectory::removeDtd() const {
    EXPECT_TRUE(QFile::remove(customizationDtdPath(m_path)));
}

// Returns -1 when the file cannot be read as XML, in which case the document stays untouched;
// otherwise the result of parse.
int parseInto(CustomizationDocument& document, std::string_view xml) {
    const AppDirectory dir;
    dir.writeInstalled(xml);
    // The tree is freed on return, after parsing has finished with it.
    const xml::DocumentPtr tree =
        xml::readXmlFile(installedCustomizationPath(dir.path()), maxCustomizationBytes);
    if (!tree) {
        return -1;
    }
    return document.parse(xmlDocGetRootElement(tree.get()));
}

} // namespace velotrix::testing

namespace velotrix::testing {

namespace {

// The last field, the phone number, stays empty for web addresses. Port 0 stands for a URL without
// a URLPort element.
UrlSpec httpUrl(const char* scheme, const char* authority, int32_t port, const char* path) {
    return {QString::fromLatin1(scheme),
            QString::fromLatin1(authority),
            port,
            QString::fromLatin1(path),
            {}};
}

} // namespace

// Mixes spellings and optional parts on purpose of coverage: flags appear as "yes", "True" and
// "no", and ports are given for some URLs only. Only DTF1 and DTF8, the first and last signature
// fields, are defined.
std::string fullBody(std::string_view identifierXml) {
    std::string body(identifierXml);
    body += R"(
<ActivationData>
  <OnlineActivation enabled="yes">
    <URL scheme="https"><URLAuthority>act.example</URLAuthority><URLPort>8443</URLPort>
      <URLPath>/activate/%_userID_%</URLPath></URL>
    <ActivationResponse>
      <PARAM_KEY_SERVER_TIME>ST</PARAM_KEY_SERVER_TIME><PARAM_KEY_XFAD>XF</PARAM_KEY_XFAD>
      <PARAM_KEY_RETURN_CODE>RC</PARAM_KEY_RETURN_CODE><PARAM_KEY_MESSAGE>MS</PARAM_KEY_MESSAGE>
      <PARAM_KEY_URL>UR</PARAM_KEY_URL>
    </ActivationResponse>
  </OnlineActivation>
  <OfflineActivation enabled="True"><StaticVector>)";
    // The constant cannot be expanded inside a raw string, so the literal is interrupted here;
    // fullBodyDocument uses the same constant.
    body += demoStaticVector;
    body += R"(</StaticVector></OfflineActivation>
</ActivationData>
<SignatureData>
  <SignatureDTFDef id="DTF1" minLength="4" maxLength="12"/>
  <SignatureDTFDef id="DTF8" minLength="2" maxLength="9"/>
</SignatureData>
<EBankingData><URL scheme="http"><URLAuthority>eb.example</URLAuthority>
  <URLPath>/eb?otp=%_otp_%</URLPath></URL></EBankingData>
<ESignatureData><URL scheme="http"><URLAuthority>es.example</URLAuthority><URLPort>81</URLPort>
  <URLPath>/es</URLPath></URL></ESignatureData>
<SynchronizeTimeData>
  <URL scheme="http"><URLAuthority>time.example</URLAuthority><URLPath>/t</URLPath></URL>
  <SynchronizeTimeResponse><PARAM_KEY_SERVER_TIME>NOW</PARAM_KEY_SERVER_TIME></SynchronizeTimeResponse>
</SynchronizeTimeData>
<OnlineNewsData>
  <URL scheme="http"><URLAuthority>n1.example</URLAuthority><URLPath>/1</URLPath></URL>
  <URL scheme="http"><URLAuthority>n2.example</URLAuthority><URLPath>/2</URLPath></URL>
  <URL scheme="https"><URLAuthority>n3.example</URLAuthority><URLPath>/3</URLPath></URL>
  <URL scheme="phone"><Phone>+15550100</Phone></URL>
</OnlineNewsData>
<OnlineHelpData><URL scheme="https"><URLAuthority>help.example</URLAuthority>
  <URLPath>/h</URLPath></URL></OnlineHelpData>
<CustomLabels>
  <CustomLabel id="DefaultSectionTitle"><Label><Text align="right"/>
    <Color red="1" green="2" blue="3"/>
    <Font name="Liberation Sans" size="22" bold="no" italic="yes" underline="True"/>
  </Label></CustomLabel>
  <CustomLabel id="VelotrixViewLabelOTPMenu"><Label><Text>Code</Text></Label></CustomLabel>
</CustomLabels>
<CustomTexts>
  <CustomText id="CommonTextBack"><PlainText>Zur&#252;ck</PlainText></CustomText>
</CustomTexts>
<CustomImages>
  <CustomImage id="VelotrixViewImageOTP"><URL scheme="http"><URLAuthority>img.example</URLAuthority>
    <URLPath>/img/otp.png</URLPath></URL></CustomImage>
</CustomImages>
<CustomBorderColor><Color red="10" green="20" blue="30"/></CustomBorderColor>
)";
    return body;
}

// Starts from a default document and sets only what fullBody contains, so everything else is
// expected to keep its default. The identifier is passed in separately and must match the element
// given to fullBody.
CustomizationDocument fullBodyDocument(const QString& identifier) {
    CustomizationDocument d;
    d.identifier = identifier;
    d.onlineActivation = {true,
                          httpUrl("https", "act.example", 8443, "/activate/%_userID_%"),
                          QStringLiteral("ST"),
                          QStringLiteral("XF"),
                          QStringLiteral("RC"),
                          QStringLiteral("MS"),
                          QStringLiteral("UR")};
    d.offlineActivation = {true, QString::fromLatin1(demoStaticVector)};
    // Field numbers start at 1 and array positions at 0, so DTF1 is stored at 0 and DTF8 at 7.
    d.signatureFields[0] = {4, 12};
    d.signatureFields[7] = {2, 9};
    d.eBankingUrl = httpUrl("http", "eb.example", 0, "/eb?otp=%_otp_%");
    d.eSignatureUrl = httpUrl("http", "es.example", 81, "/es");
    d.synchronizeTime = {httpUrl("http", "time.example", 0, "/t"), QStringLiteral("NOW")};
    // Same order as in the XML. The phone entry has a number but no authority, port or path.
    d.onlineNewsUrls = {httpUrl("http", "n1.example", 0, "/1"),
                        httpUrl("http", "n2.example", 0, "/2"),
                        httpUrl("https", "n3.example", 0, "/3"),
                        UrlSpec{QStringLiteral("phone"), {}, 0, {}, QStringLiteral("+15550100")}};
    d.onlineHelpUrl = httpUrl("https", "help.example", 0, "/h");

    // The lookups here and below are dereferenced directly, so the ids must be existing keys.
    LabelStyle& title = *d.catalog.labelForKey("DefaultSectionTitle");
    title.align = QStringLiteral("right");
    title.color = makeRgb(1, 2, 3);
    title.fontName = QStringLiteral("Liberation Sans");
    title.size = 22;
    title.bold = false;
    title.italic = true;
    title.underline = true;
    // In the text set next, the literal is split after \xFC because a hex escape takes in all
    // following hex digits, and the "c" of "ck" is one. The byte is Latin-1 for the character
    // written as &#252; in the XML.
    d.catalog.labelForKey("VelotrixViewLabelOTPMenu")->text = QStringLiteral("Code");
    *d.catalog.textForKey("CommonTextBack") = QString::fromLatin1("Zur\xFC"
                                                                  "ck");
    *d.catalog.imageForKey("VelotrixViewImageOTP") =
        httpUrl("http", "img.example", 0, "/img/otp.png");
    d.catalog.setBorderColor(makeRgb(10, 20, 30));
    return d;
}

} // namespace velotrix::testing
