/*
 * Prepares everything a command works on in a fixed order: the settings file gives the provider
 * key, the key selects the store, and the store is locked, then loaded. The customization is read
 * last. A failure on the way destroys the unfinished session and hands back an exit code.
 */
#include "TokenSession.h"

#include "ToolOutput.h"
#include "platform/SettingsFile.h"
#include "store/ResultMessage.h"

namespace velotrix::tokentool {

TokenSession::TokenSession(QString appDir, const QString& providerKey)
    : m_appDir(std::move(appDir)), m_store(providerKey) {}

std::unique_ptr<TokenSession> TokenSession::open(const QString& appDir, int& exitCode) {
    const AppSettings settings = readSettingsFile(appDir);
    std::unique_ptr<TokenSession> session(new TokenSession(appDir, settings.providerKey));
    QString lockMessage;
    // Locked before loading, so that another process taking the same lock cannot change the store
    // after it was read.
    if (session->m_store.lock(&lockMessage) != LockStatus::Acquired) {
        exitCode = unavailable(lockMessage);
        return nullptr;
    }
    if (!session->m_store.load()) {
        exitCode = unavailable(QStringLiteral("the token store %1 cannot be read: %2")
                                   .arg(session->m_store.storeLocation(),
                                        session->catalog().text(TextKey::StorageCorruptedText)));
        return nullptr;
    }
    // The status is not checked here; a command that needs the customization has to do so.
    session->m_customization = loadInstalled(appDir);
    exitCode = EXIT_RAN;
    return session;
}

QString TokenSession::message(int result) const {
    return resultMessage(result, catalog(), m_store);
}

} // namespace velotrix::tokentool
