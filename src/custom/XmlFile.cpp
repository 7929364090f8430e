#include "custom/XmlFile.h"

#include <QFile>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

namespace velotrix::xml {

namespace {

void initialiseParser() {
    // xmlInitParser must have run once before threads use libxml2; a magic static makes the
    // first call safe.
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    static_cast<void>(initialised);
}

QString reportText(const xmlError& error) {
    QString message = QString::fromUtf8(error.message != nullptr ? error.message : "").trimmed();
    if (error.line > 0) {
        message = QStringLiteral("line %1: %2").arg(error.line).arg(message);
    }
    return message;
}

// The parameter type of libxml2's structured handler gained a const in later releases; the
// template takes whichever the headers declare.
template <typename Error>
void recordReport(void* context, Error* error) {
    if (context != nullptr && error != nullptr) {
        static_cast<ErrorCapture*>(context)->record(reportText(*error));
    }
}

const xmlStructuredErrorFunc captureHandler = recordReport;

// libxml2's read callback: bytes read, 0 at the end, -1 on an error.
int readChunk(void* context, char* buffer, int length) {
    const qint64 read = static_cast<QFile*>(context)->read(buffer, length);
    return read < 0 ? -1 : static_cast<int>(read);
}

} // namespace

std::optional<QByteArray> eightBitPath(const QString& path) {
    QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() > maxPathBytes) {
        return std::nullopt;
    }
    return bytes;
}

DocumentPtr readXmlFile(const QString& path) {
    initialiseParser();
    const auto url = eightBitPath(path);
    if (!url) {
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    ErrorCapture capture;
    return DocumentPtr(
        xmlReadIO(readChunk, nullptr, &file, url->constData(), nullptr, XML_PARSE_NONET));
}

bool validateAgainstDtd(xmlDoc* tree, const QString& dtdPath) {
    initialiseParser();
    if (tree == nullptr) {
        return false;
    }
    QString escaped = dtdPath;
    escaped.replace(u' ', QStringLiteral("%20"));
    const auto systemId = eightBitPath(escaped);
    if (!systemId) {
        return false;
    }
    ErrorCapture capture;
    xmlDtd* dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(systemId->constData()));
    if (dtd == nullptr) {
        return false;
    }
    xmlValidCtxt* context = xmlNewValidCtxt();
    const bool valid = context != nullptr && xmlValidateDtd(context, tree, dtd) == 1;
    xmlFreeValidCtxt(context);
    xmlFreeDtd(dtd);
    return valid;
}

ErrorCapture::ErrorCapture()
    : m_previousHandler(xmlStructuredError), m_previousContext(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(this, captureHandler);
}

ErrorCapture::~ErrorCapture() {
    xmlSetStructuredErrorFunc(m_previousContext, m_previousHandler);
    if (m_previousHandler == captureHandler && m_previousContext != nullptr &&
        !m_firstError.isEmpty()) {
        static_cast<ErrorCapture*>(m_previousContext)->record(m_firstError);
    }
}

void ErrorCapture::record(const QString& report) {
    if (m_firstError.isEmpty()) {
        m_firstError = report;
    }
}

} // namespace velotrix::xml
