// What velotrix-token works on, opened the way the application starts: the settings file of
// the application directory names the token store, which is locked for this process and
// loaded; the installed customization document gives the texts and the offline static
// vector.
#pragma once

#include "custom/CustomizationFiles.h"
#include "store/TokenStore.h"

#include <QString>
#include <memory>

namespace velotrix::tokentool {

class TokenSession {
public:
    // nullptr when the store is locked by another process or cannot be loaded; the reason is
    // then printed and exitCode is EXIT_UNAVAILABLE.
    static std::unique_ptr<TokenSession> open(const QString& appDir, int& exitCode);

    const QString& appDir() const { return m_appDir; }
    TokenStore& store() { return m_store; }
    const InstalledCustomization& customization() const { return m_customization; }
    const CustomCatalog& catalog() const { return m_customization.document.catalog; }

    // The user message for a result, as the screens show it (after the operation's save).
    QString message(int result) const;

private:
    TokenSession(QString appDir, const QString& providerKey);

    QString m_appDir;
    TokenStore m_store;
    InstalledCustomization m_customization;
};

} // namespace velotrix::tokentool
