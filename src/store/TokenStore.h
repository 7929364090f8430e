// The token's persisted state: five values in the per-user settings store (QSettings,
// native format, user scope, organisation "Karvo", application = the provider key, group
// "rsHttp"; on Windows the registry key HKCU\Software\Karvo\<key>\rsHttp, on Linux the file
// Karvo/<key>.conf of the configuration directory).
#pragma once

#include "platform/ExclusiveLock.h"
#include "store/TokenSettings.h"

#include <QString>
#include <cstdint>
#include <memory>

class QSettings;

namespace velotrix {

class TokenStore {
public:
    // providerKey: the "defaultKey=" value of the settings file. settingsDirectory: for
    // tests and tools, a directory that takes the place of the user's configuration
    // directory (the store is then the file <dir>/Karvo/<key>.conf); empty for the
    // platform's own location.
    explicit TokenStore(QString providerKey, QString settingsDirectory = QString());
    ~TokenStore();
    TokenStore(const TokenStore&) = delete;
    TokenStore& operator=(const TokenStore&) = delete;

    // Reads the five values. No store file, or no "rsHttp" group: nothing changes, true.
    // A text value longer than 511 characters, or a time shift longer than 20, is not read
    // and the field keeps its value; an absent or empty time shift reads as 0.
    // A store file that exists but cannot be read or parsed: false, nothing changes, and
    // every later save() refuses to write so the file stays as it is.
    bool load();

    // Writes the five values (the time shift as decimal text), creating the store when it is
    // missing. Returns whether they reached the disk. Refused (false, nothing written)
    // without the lock, or after a failed load().
    bool save();

    // Takes the exclusive lock on this store for the rest of this object's life (the lock
    // file lies beside the store file). Another process holding it gives InUse and a message
    // saying the token store is already in use. Calling it again while held gives Acquired.
    LockStatus lock(QString* message = nullptr);
    bool isLocked() const;

    QString staticVector() const { return m_staticVector; }
    QString dynamicVector() const { return m_dynamicVector; }
    QString userId() const { return m_userId; }
    QString identifier() const { return m_identifier; }
    int32_t timeShift() const { return m_timeShift; }

    // Change the values in memory only; nothing reaches the disk before save().
    void setStaticVector(const QString& text) { m_staticVector = text; }
    void setDynamicVector(const QString& text) { m_dynamicVector = text; }
    void setUserId(const QString& text) { m_userId = text; }
    void setIdentifier(const QString& text) { m_identifier = text; }
    void setTimeShift(int32_t seconds) { m_timeShift = seconds; }

    // The settings decoded from the current texts, anew on every call.
    TokenSettings settings() const { return TokenSettings(m_staticVector, m_dynamicVector); }

    const QString& providerKey() const { return m_providerKey; }
    // The store file (on Windows, the registry path QSettings reports).
    QString storeLocation() const;
    QString lockFilePath() const;

private:
    std::unique_ptr<QSettings> openSettings() const;
    bool storeIsFile() const;

    QString m_providerKey;
    QString m_settingsDirectory;
    QString m_staticVector;
    QString m_dynamicVector;
    QString m_userId;
    QString m_identifier;
    int32_t m_timeShift = 0;
    bool m_loadFailed = false;
    std::unique_ptr<ExclusiveLock> m_lock;
};

} // namespace velotrix
