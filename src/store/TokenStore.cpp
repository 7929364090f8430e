#include "store/TokenStore.h"

#include "platform/DurableFile.h"
#include "platform/PrivateFiles.h"
#include "store/StoreFileText.h"
#include "vtkc/vtkc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace velotrix {
namespace {

const QString organisation = QStringLiteral("Karvo");
const QString group = QStringLiteral("rsHttp");
const QString keyStaticVector = QStringLiteral("SV");
const QString keyDynamicVector = QStringLiteral("DV");
const QString keyUserId = QStringLiteral("USERID");
const QString keyIdentifier = QStringLiteral("IDENTIFIER");
const QString keyTimeShift = QStringLiteral("CSSHIFT");

// Longest values that are read; a longer one leaves its field as it was.
constexpr qsizetype maxTextLength = 511;
constexpr qsizetype maxTimeShiftLength = 20;

// Files of the settings format are UTF-8 text without NUL bytes; anything else is not a
// store that QSettings wrote, and its parser would read it as empty without complaint.
bool looksLikeSettingsText(const QByteArray& bytes) {
    if (bytes.contains('\0'))
        return false;
    // Stateless: a sequence cut off at the end is an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// A record text as the store keeps it: empty, or exactly the 112 hexadecimal digits of a
// 56-byte record.
bool isRecordText(const QString& text) {
    if (text.isEmpty())
        return true;
    if (text.size() != VTKC_VECTOR_TEXT_LENGTH)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f')))
            return false;
    }
    return true;
}

// The record text stored under key: empty when absent, nothing when it is there but is not
// a record text (a list, a cut or overlong text, other characters).
std::optional<QString> readRecord(const QSettings& settings, const QString& key) {
    if (!settings.contains(key))
        return QString();
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString || !isRecordText(value.toString()))
        return std::nullopt;
    return value.toString();
}

// Records that an activated token could have: a token that counts as activated must carry a
// static vector that passes the SV check, or its codes would come from made-up parameters.
bool recordsBelongToAToken(const QString& staticVector, const QString& dynamicVector) {
    if (TokenSettings(staticVector, dynamicVector).needsActivation())
        return true;
    return VTKC_CheckStaticVector(decodeVectorText(staticVector).data()) == VTKC_OK;
}

// The value as text, or nothing when it is absent, not a plain text, or too long.
std::optional<QString> readText(const QSettings& settings, const QString& key,
                                qsizetype maxLength) {
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QString text = value.toString();
    if (text.size() > maxLength)
        return std::nullopt;
    return text;
}

// QSettings' user-scope folder (QSettings::setPath may have moved it). Asked of a settings
// object for a file that nobody has: constructing one reads its files, and the store's own
// file must not be read before its size is checked.
QString userSettingsFolder() {
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope,
                          QStringLiteral(".velotrix-settings-folder"));
    return QFileInfo(probe.fileName()).absolutePath();
}

} // namespace

TokenStore::TokenStore(QString providerKey, QString settingsDirectory)
    : m_providerKey(std::move(providerKey)), m_settingsDirectory(std::move(settingsDirectory)) {}

TokenStore::~TokenStore() = default;

QString TokenStore::storeLocation() const {
#ifdef Q_OS_WIN
    if (m_settingsDirectory.isEmpty())
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, organisation, m_providerKey)
            .fileName();
#endif
    // The layout of QSettings' user-scope files: an empty application name stands for the
    // organisation's own file.
    const QDir directory(m_settingsDirectory.isEmpty() ? userSettingsFolder()
                                                       : m_settingsDirectory);
    if (m_providerKey.isEmpty())
        return directory.filePath(organisation + QStringLiteral(".conf"));
    return directory.filePath(organisation + QLatin1Char('/') + m_providerKey +
                              QStringLiteral(".conf"));
}

QString TokenStore::lockFilePath() const {
#ifdef Q_OS_WIN
    if (m_settingsDirectory.isEmpty())
        return QDir::temp().filePath(organisation + QLatin1Char('-') + m_providerKey +
                                     QStringLiteral(".process.lock"));
#endif
    // Not "<file>.lock": QSettings itself uses that name while it writes.
    return storeLocation() + QStringLiteral(".process.lock");
}

LockStatus TokenStore::lock(QString* message) {
    if (!m_lock)
        m_lock = std::make_unique<ExclusiveLock>(lockFilePath());
    const bool wasHeld = m_lock->isHeld();
    const LockStatus status = m_lock->tryAcquire(message);
    if (status == LockStatus::Acquired && !wasHeld)
        tidyStoreFolder();
    return status;
}

void TokenStore::tidyStoreFolder() const {
    if (!storeIsFile())
        return;
    // Only now is no other process saving: what a crash left is no longer anyone's.
    removeDurableLeftovers(storeLocation());
    // A store written before files were made private: others lose access at once, not only
    // at the next save.
    const QByteArray path = QFile::encodeName(storeLocation());
    struct stat status {};
    if (::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) &&
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(path.constData(), status.st_mode & S_IRWXU);
}

bool TokenStore::isLocked() const {
    return m_lock && m_lock->isHeld();
}

std::unique_ptr<QSettings> TokenStore::openSettings() const {
#ifdef Q_OS_WIN
    std::unique_ptr<QSettings> settings =
        m_settingsDirectory.isEmpty()
            ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                          organisation, m_providerKey)
            : std::make_unique<QSettings>(storeLocation(), QSettings::IniFormat);
#else
    // The native format is this one outside Windows. Naming the file reads that file only,
    // not the organisation's file or the system-wide ones beside it.
    auto settings = std::make_unique<QSettings>(storeLocation(), QSettings::IniFormat);
#endif
    // Only the token's own key path counts: values in the organisation's file or in the
    // system-wide locations belong to other tokens (or to nobody) and must not leak in.
    settings->setFallbacksEnabled(false);
    return settings;
}

bool TokenStore::storeIsFile() const {
#ifdef Q_OS_WIN
    return !m_settingsDirectory.isEmpty(); // otherwise the registry
#else
    return true;
#endif
}

bool TokenStore::load() {
    if (storeIsFile()) {
        QByteArray bytes;
        switch (readBoundedFile(storeLocation(), storeFileLimit, bytes)) {
        case BoundedReadStatus::Missing:
            return true;
        case BoundedReadStatus::TooLarge:
        case BoundedReadStatus::Unreadable:
            m_loadFailed = true;
            return false;
        case BoundedReadStatus::Read:
            if (!looksLikeSettingsText(bytes)) {
                m_loadFailed = true;
                return false;
            }
            break;
        }
    }

    const std::unique_ptr<QSettings> settings = openSettings();
    // The file is parsed on the first access, and only then is its status known.
    const bool hasGroup = settings->childGroups().contains(group);
    if (settings->status() != QSettings::NoError) {
        m_loadFailed = true;
        return false;
    }
    if (!hasGroup)
        return true;

    settings->beginGroup(group);
    const std::optional<QString> staticVector = readRecord(*settings, keyStaticVector);
    const std::optional<QString> dynamicVector = readRecord(*settings, keyDynamicVector);
    if (!staticVector || !dynamicVector || !recordsBelongToAToken(*staticVector, *dynamicVector)) {
        m_loadFailed = true;
        return false;
    }
    m_staticVector = *staticVector;
    m_dynamicVector = *dynamicVector;
    const auto assign = [&settings](const QString& key, QString& field) {
        if (auto text = readText(*settings, key, maxTextLength))
            field = std::move(*text);
    };
    assign(keyUserId, m_userId);
    assign(keyIdentifier, m_identifier);
    if (!settings->contains(keyTimeShift)) {
        m_timeShift = 0;
    } else if (auto text = readText(*settings, keyTimeShift, maxTimeShiftLength)) {
        const QByteArray digits = text->toLatin1();
        m_timeShift = VTKC_DecimalTextToNumber(digits.constData());
    }
    settings->endGroup();
    return true;
}

bool TokenStore::save() {
    m_saveError.clear();
    if (m_loadFailed) {
        m_saveError = QStringLiteral("the store could not be read, so it is not overwritten");
        return false;
    }
    if (!isLocked()) {
        m_saveError = QStringLiteral("the store is not locked by this process");
        return false;
    }
    if (!storeIsFile())
        return saveWithSettings();
    if (!makePrivateFolders(QFileInfo(storeLocation()).absolutePath(), &m_saveError))
        return false;
    const QByteArray text = storeFileText(
        StoredValues{m_staticVector, m_dynamicVector, m_userId, m_identifier, m_timeShift});
    return replaceFileDurably(storeLocation(), text, &m_saveError, *m_fileCalls);
}

// The registry: its writes are the system's own.
bool TokenStore::saveWithSettings() {
    const std::unique_ptr<QSettings> settings = openSettings();
    settings->beginGroup(group);
    settings->setValue(keyStaticVector, m_staticVector);
    settings->setValue(keyDynamicVector, m_dynamicVector);
    settings->setValue(keyUserId, m_userId);
    settings->setValue(keyIdentifier, m_identifier);
    settings->setValue(keyTimeShift, QString::number(m_timeShift));
    settings->endGroup();
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        m_saveError = QStringLiteral("the settings store refused the values");
        return false;
    }
    return true;
}

} // namespace velotrix
