// Feeds random bytes to the customization document code, as an installed file and as a
// downloaded one, in a scratch application directory that holds the shipped DTD. Besides
// memory errors it traps when the two readings of the same bytes disagree: start-up loading
// (read, DTD check, parse) and the download's acceptance check share every step up to the
// parse, so an accepted download must give the very document that start-up loads. On small
// inputs the DTD check must agree with libxml2's own whole-tree validation.
#include "custom/CustomizationDocument.h"
#include "custom/CustomizationFiles.h"
#include "custom/XmlFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <libxml/parser.h>
#include <libxml/valid.h>

namespace {

using velotrix::CustomizationDocument;
using velotrix::CustomizationStatus;

// A host with a known identifier candidate lets seeds with that identifier reach acceptance.
constexpr char downloadHost[] = "127.0.0.1";

// The scratch application directory, made once per process and removed at exit.
const QString& appDirectory() {
    static QTemporaryDir directory(QDir::tempPath() + QStringLiteral("/velotrix-fuzz-XXXXXX"));
    static const bool ready = [] {
        if (!directory.isValid() || !QDir().mkpath(directory.path() + QStringLiteral("/xml"))) {
            std::abort();
        }
        const QString dtd = velotrix::customizationDtdPath(directory.path());
        if (!QFile::copy(QStringLiteral(VELOTRIX_SHIPPED_DTD), dtd)) {
            std::abort();
        }
        return true;
    }();
    static_cast<void>(ready);
    static const QString path = directory.path();
    return path;
}

void writeFile(const QString& path, const uint8_t* data, size_t size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        std::abort();
    }
}

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

// Every address the document can produce, so that toAddress runs on what parse read.
void buildAddresses(const CustomizationDocument& document) {
    qsizetype total = 0;
    for (const velotrix::UrlSpec* url :
         {&document.onlineActivation.url, &document.eBankingUrl, &document.eSignatureUrl,
          &document.synchronizeTime.url, &document.onlineNewsUrls[0], &document.onlineNewsUrls[1],
          &document.onlineNewsUrls[2], &document.onlineNewsUrls[3], &document.onlineHelpUrl}) {
        total += velotrix::toAddress(*url).size();
    }
    static_cast<void>(total);
}

QString shippedDtd() {
    return velotrix::customizationDtdPath(appDirectory());
}

// Small enough for libxml2's own whole-tree validation, which reports every fault at a cost
// that grows with the document, to stay quick.
constexpr size_t libxmlWalkBytes = 64 * 1024;

// libxml2's own verdict on the tree, to compare with the walk that stops at the first fault;
// a tree beyond the element bound is refused by that walk alone and counts as not valid here.
bool libxmlVerdict(xmlDoc* tree) {
    long elements = 0;
    for (xmlNode* node = xmlDocGetRootElement(tree); node != nullptr;) {
        elements += node->type == XML_ELEMENT_NODE ? 1 : 0;
        if (node->children != nullptr && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        while (node != nullptr && node->next == nullptr) {
            node = node->parent;
        }
        node = node != nullptr ? node->next : nullptr;
    }
    if (elements > velotrix::xml::maxValidatedElements) {
        return false;
    }
    const QByteArray path = QFile::encodeName(shippedDtd());
    xmlDtd* dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(path.constData()));
    xmlValidCtxt* context = xmlNewValidCtxt();
    const bool valid =
        dtd != nullptr && context != nullptr && xmlValidateDtd(context, tree, dtd) == 1;
    xmlFreeValidCtxt(context);
    xmlFreeDtd(dtd);
    return valid;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString& appDir = appDirectory();

    writeFile(velotrix::installedCustomizationPath(appDir), data, size);
    const velotrix::InstalledCustomization installed = velotrix::loadInstalled(appDir);
    buildAddresses(installed.document);

    // parse is meant for DTD-valid trees only; it must still survive any tree.
    {
        velotrix::xml::ErrorCapture quiet;
        const velotrix::xml::DocumentPtr tree = velotrix::xml::readXmlFile(
            velotrix::installedCustomizationPath(appDir), velotrix::maxCustomizationBytes);
        check((tree == nullptr) == (installed.status == CustomizationStatus::MissingOrMalformed));
        if (tree && size <= libxmlWalkBytes) {
            check(velotrix::xml::validateAgainstDtd(tree.get(), shippedDtd()) ==
                  libxmlVerdict(tree.get()));
        }
        if (tree) {
            CustomizationDocument unchecked;
            unchecked.parse(xmlDocGetRootElement(tree.get()));
            buildAddresses(unchecked);
        }
    }

    writeFile(velotrix::downloadedCustomizationPath(appDir), data, size);
    const velotrix::DownloadCheck download = velotrix::checkDownloaded(appDir, downloadHost);
    check(download.accepted == download.message.isEmpty());
    check(download.accepted == QFile::exists(velotrix::downloadedCustomizationPath(appDir)));
    if (download.accepted) {
        check(installed.status == CustomizationStatus::Loaded);
        check(installed.parseCode == CustomizationDocument::parseOk);
        check(download.document == installed.document);
        CustomizationDocument copy;
        copy = download.document;
        check(copy == installed.document);
    } else if (installed.status == CustomizationStatus::MissingOrMalformed) {
        check(download.message ==
              QStringLiteral("Failed to load customization. XML file is not well formed."));
    } else if (installed.status == CustomizationStatus::NotValid) {
        // Start-up found it not valid, so the download check stops at the DTD or before it,
        // at the target system or version.
        check(download.message == QLatin1String(velotrix::customizationNotValidMessage) ||
              download.message.startsWith(QStringLiteral("The target operating system")) ||
              download.message.startsWith(QStringLiteral("The version requested")));
    }
    return 0;
}
