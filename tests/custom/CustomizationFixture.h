// Test helpers for the customization document: an application directory in a temporary
// folder with the shipped DTD, and small profiles built from a VELOTRIX body.
#pragma once

#include "custom/CustomizationDocument.h"

#include <QString>
#include <QTemporaryDir>
#include <string>
#include <string_view>

namespace velotrix::testing {

// The demo token's static vector: 56 bytes, so its first byte is 0x38; both applications
// with presentation options 0x31.
inline constexpr char demoStaticVector[] =
    "3803564C580123456789ABCDEFFEDCBA987654321092D202040103031E00000200E0020106000100020300F00108"
    "00010300033131000000";

inline constexpr char currentRoot[] = R"(dtdVersion="3.0.2" targetOS="multiOS")";

// A complete document: the VelotrixCustomization element with rootAttributes around a
// VELOTRIX element holding body.
std::string profile(std::string_view body, std::string_view rootAttributes = currentRoot);

// <VELOTRIXID> with the first identifier candidate for host.
std::string identifierElement(std::string_view host);

// An application directory (a folder of the given name inside a fresh temporary folder) with
// xml/velotrix.dtd copied from the shipped resources.
class AppDirectory {
public:
    explicit AppDirectory(const QString& name = QStringLiteral("app"));

    const QString& path() const { return m_path; }

    // Writes bytes to the file at relative (below the application directory).
    void writeFile(const QString& relative, std::string_view bytes) const;
    void writeDownload(std::string_view bytes) const;  // xml/tmp_VELOTRIX.xml
    void writeInstalled(std::string_view bytes) const; // xml/VELOTRIX.xml
    bool downloadExists() const;
    void removeDtd() const;

private:
    QTemporaryDir m_root;
    QString m_path;
};

// Parses xml (written to a file and read as the application reads it) into document; returns
// parse's code, or -1 when the file is not well-formed.
int parseInto(CustomizationDocument& document, std::string_view xml);

} // namespace velotrix::testing

namespace velotrix::testing {

// A body that sets every item the document reads (identifier element given), and the
// document it gives when parsed into a fresh one.
std::string fullBody(std::string_view identifierXml);
CustomizationDocument fullBodyDocument(const QString& identifier);

} // namespace velotrix::testing
