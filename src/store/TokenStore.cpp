#include "store/TokenStore.h"

#include "vtkc/vtkc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <optional>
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

} // namespace

TokenStore::TokenStore(QString providerKey, QString settingsDirectory)
    : m_providerKey(std::move(providerKey)), m_settingsDirectory(std::move(settingsDirectory)) {}

TokenStore::~TokenStore() = default;

QString TokenStore::storeLocation() const {
    if (m_settingsDirectory.isEmpty())
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, organisation, m_providerKey)
            .fileName();
    // The same layout as the user-scope file of QSettings: an empty application name
    // stands for the organisation's own file.
    const QDir directory(m_settingsDirectory);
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
    return m_lock->tryAcquire(message);
}

bool TokenStore::isLocked() const {
    return m_lock && m_lock->isHeld();
}

std::unique_ptr<QSettings> TokenStore::openSettings() const {
    std::unique_ptr<QSettings> settings =
        m_settingsDirectory.isEmpty()
            ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                          organisation, m_providerKey)
            : std::make_unique<QSettings>(storeLocation(), QSettings::IniFormat);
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
    if (storeIsFile() && QFileInfo::exists(storeLocation())) {
        QFile file(storeLocation());
        if (!file.open(QIODevice::ReadOnly) || !looksLikeSettingsText(file.readAll())) {
            m_loadFailed = true;
            return false;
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
    const auto assign = [&settings](const QString& key, QString& field) {
        if (auto text = readText(*settings, key, maxTextLength))
            field = std::move(*text);
    };
    assign(keyStaticVector, m_staticVector);
    assign(keyDynamicVector, m_dynamicVector);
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
    if (m_loadFailed || !isLocked())
        return false;
    const std::unique_ptr<QSettings> settings = openSettings();
    settings->beginGroup(group);
    settings->setValue(keyStaticVector, m_staticVector);
    settings->setValue(keyDynamicVector, m_dynamicVector);
    settings->setValue(keyUserId, m_userId);
    settings->setValue(keyIdentifier, m_identifier);
    settings->setValue(keyTimeShift, QString::number(m_timeShift));
    settings->endGroup();
    settings->sync();
    return settings->status() == QSettings::NoError;
}

} // namespace velotrix
