#include "shell/Application.h"

#include "platform/SettingsFile.h"
#include "ui/KeptPictures.h"

#include <QFile>
#include <utility>

namespace velotrix {

Application::Application(ApplicationOptions options, Clipboard& clipboard, LinkOpener& opener)
    : m_options(std::move(options)), m_clipboard(clipboard), m_opener(opener),
      m_styles(m_document.catalog),
      m_store(std::make_unique<TokenStore>(QString(), m_options.storeDirectory)),
      m_operations(std::make_unique<TokenOperations>(*m_store)),
      m_environment{m_document.catalog,   m_styles,           m_options.directory,
                    m_options.clientSize, keptBuiltinPicture, &m_pictures} {}

Application::~Application() = default;

bool Application::prepare() {
    m_menuEntrySize = 0;
    m_menuEntryClientSize = QSize();

    const AppSettings settings = readSettingsFile(m_options.directory.root());
    m_providerKey = settings.providerKey;
    m_defaultProfileAddress = settings.defaultProfileAddress;

    // Only its existence counts; it is never created here.
    m_firstRun =
        QFile::exists(m_options.directory.filePath(QString::fromLatin1(firstRunMarkerName)));

    // The store of this provider key; the operations follow it.
    m_operations.reset();
    m_store = std::make_unique<TokenStore>(m_providerKey, m_options.storeDirectory);
    m_operations = std::make_unique<TokenOperations>(*m_store);
    m_storeLoaded = m_store->load();
    QString message;
    if (m_store->lock(&message) != LockStatus::Acquired) {
        // Another instance owns the token, or its lock cannot be made: changes could not be
        // kept, so this instance shows nothing but the reason.
        m_lockMessage = message;
        return false;
    }
    m_lockMessage.clear();

    m_styles.reset();
    m_pictures.reset();

    InstalledCustomization installed = loadInstalled(m_options.directory.root());
    m_customizationStatus = installed.status;
    // The parse result is not looked at: a bad static vector keeps what was read before it.
    if (installed.status == CustomizationStatus::Loaded)
        m_document = std::move(installed.document);
    return true;
}

void Application::replaceDocument(CustomizationDocument document) {
    m_document = std::move(document);
    m_styles.reset();
    m_pictures.reset();
}

bool Application::removeFirstRunMarker() {
    const QString marker = m_options.directory.filePath(QString::fromLatin1(firstRunMarkerName));
    return !QFile::exists(marker) || QFile::remove(marker);
}

} // namespace velotrix
