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

// One node as libxml2's whole-tree validation checks it: the element with its content, each of
// its attributes and namespace declarations; true when all of them are valid.
bool validateNode(xmlValidCtxt& context, xmlDoc& tree, xmlNode& node) {
    if (xmlValidateOneElement(&context, &tree, &node) != 1) {
        return false;
    }
    if (node.type != XML_ELEMENT_NODE) {
        return true;
    }
    for (xmlAttr* attribute = node.properties; attribute != nullptr; attribute = attribute->next) {
        xmlChar* value = xmlNodeListGetString(&tree, attribute->children, 0);
        const int valid = xmlValidateOneAttribute(&context, &tree, &node, attribute, value);
        xmlFree(value);
        if (valid != 1) {
            return false;
        }
    }
    for (xmlNs* ns = node.nsDef; ns != nullptr; ns = ns->next) {
        const xmlChar* prefix = node.ns != nullptr ? node.ns->prefix : nullptr;
        if (xmlValidateOneNamespace(&context, &tree, &node, prefix, ns, ns->href) != 1) {
            return false;
        }
    }
    return true;
}

// Walks the tree in document order and stops at the first invalid node. libxml2's own walk
// goes on to the end and reports every fault, and each report costs time in proportion to the
// document, so a large document of invalid elements would take quadratic time.
bool validateTree(xmlValidCtxt& context, xmlDoc& tree, xmlNode* root, ErrorCapture& capture) {
    int elementsLeft = maxValidatedElements;
    xmlNode* node = root;
    while (node != nullptr) {
        bool enter = false;
        // As in libxml2's walk: XInclude markers mean nothing to validity, and an entity
        // reference is not entered.
        if (node->type != XML_XINCLUDE_START && node->type != XML_XINCLUDE_END &&
            node->type != XML_NAMESPACE_DECL && node->type != XML_ENTITY_REF_NODE) {
            if (node->type == XML_ELEMENT_NODE && --elementsLeft < 0) {
                capture.record(QStringLiteral("more than %1 elements").arg(maxValidatedElements));
                return false;
            }
            if (!validateNode(context, tree, *node)) {
                return false;
            }
            enter = node->children != nullptr;
        }
        if (enter) {
            node = node->children;
            continue;
        }
        while (node != root && node->next == nullptr) {
            node = node->parent;
        }
        if (node == root) {
            return true;
        }
        node = node->next;
    }
    return false;
}

// xmlValidateDtd with the walk above: the tree is checked against dtd alone, its own subsets
// set aside meanwhile.
bool validateWithSubset(xmlValidCtxt& context, xmlDoc& tree, xmlDtd* dtd, ErrorCapture& capture) {
    xmlDtd* const ownExternal = tree.extSubset;
    xmlDtd* const ownInternal = tree.intSubset;
    tree.extSubset = dtd;
    tree.intSubset = nullptr;
    bool valid = xmlValidateRoot(&context, &tree) == 1;
    if (valid) {
        // Identifiers recorded while parsing belong to the document's own subset.
        xmlFreeIDTable(static_cast<xmlIDTablePtr>(tree.ids));
        tree.ids = nullptr;
        xmlFreeRefTable(static_cast<xmlRefTablePtr>(tree.refs));
        tree.refs = nullptr;
        valid = validateTree(context, tree, xmlDocGetRootElement(&tree), capture) &&
                xmlValidateDocumentFinal(&context, &tree) == 1;
    }
    tree.extSubset = ownExternal;
    tree.intSubset = ownInternal;
    return valid;
}

} // namespace

std::optional<QByteArray> eightBitPath(const QString& path) {
    QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() > maxPathBytes) {
        return std::nullopt;
    }
    return bytes;
}

DocumentPtr readXmlFile(const QString& path, qint64 maxBytes) {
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
    if (file.size() > maxBytes) {
        capture.record(QStringLiteral("the file is larger than %1 bytes").arg(maxBytes));
        return nullptr;
    }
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
    const bool valid = context != nullptr && validateWithSubset(*context, *tree, dtd, capture);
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
