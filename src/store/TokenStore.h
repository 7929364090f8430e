// The token's persisted state: five values in the per-user settings store (QSettings,
// native format, user scope, organisation "Karvo", application = the provider key, group
// "rsHttp"; on Windows the registry key HKCU\Software\Karvo\<key>\rsHttp, on Linux the file
// Karvo/<key>.conf of the configuration directory).
//
// On Linux the file is read with QSettings but written by the store itself: QSettings' own
// writer reports success after a failed write. A save goes to a private temporary file
// beside the store, synced and renamed over it, so the store is always either the old or the
// new file, never a part of one. The file is 0600; folders the store creates are 0700.
#pragma once

#include "platform/ExclusiveLock.h"
#include "platform/FileCalls.h"
#include "store/TokenSettings.h"

#include <QString>
#include <cstdint>
#include <memory>

class QSettings;

namespace velotrix {

// A real store file is under 1 KiB; anything larger is not one and is not read.
inline constexpr qint64 storeFileLimit = 64 * 1024;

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
    // A user id or identifier longer than 511 characters, or a time shift longer than 20, is
    // not read and the field keeps its value; an absent or empty time shift reads as 0.
    // The store is garbled, and the result false with nothing changed, when the file exists
    // but is not a regular file, is larger than storeFileLimit (it is then not read at all),
    // cannot be read or parsed, or holds records no token has: an SV or DV that is neither
    // empty nor 112 hexadecimal digits, or a DV of an activated token whose SV fails the SV
    // check. After that every save() refuses to write, so the file stays as it is.
    bool load();

    // Writes the five values (the time shift as decimal text), creating the store when it is
    // missing. Returns whether they reached the disk; when not, the file is as it was before
    // and saveError() says why. Refused (false, nothing written) without the lock, or after a
    // failed load().
    bool save();
    QString saveError() const { return m_saveError; }

    // Takes the exclusive lock on this store for the rest of this object's life (the lock
    // file lies beside the store file). Another process holding it gives InUse and a message
    // saying the token store is already in use. Calling it again while held gives Acquired.
    // Taking it removes the temporary files of saves that a crash interrupted and takes
    // group and other permissions off an existing store file.
    LockStatus lock(QString* message = nullptr);
    bool isLocked() const;

    // The file calls of save(); tests pass one that fails on purpose. Must outlive the store.
    void setFileCalls(FileCalls& calls) { m_fileCalls = &calls; }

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
    bool saveWithSettings();
    void tidyStoreFolder() const;

    QString m_providerKey;
    QString m_settingsDirectory;
    QString m_staticVector;
    QString m_dynamicVector;
    QString m_userId;
    QString m_identifier;
    int32_t m_timeShift = 0;
    bool m_loadFailed = false;
    QString m_saveError;
    FileCalls* m_fileCalls = &systemFileCalls();
    std::unique_ptr<ExclusiveLock> m_lock;
};

} // namespace velotrix
