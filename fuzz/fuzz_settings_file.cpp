// Feeds random bytes to the reader of the settings file Velotrix.ini. Besides memory errors
// it traps when a value breaks the reader's own rules: a provider key never holds a line feed
// (it ends at the first one), and both values come from the text itself.
#include "platform/SettingsFile.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The application reads no more than the limit; longer inputs exercise nothing new.
    const QByteArray bytes(reinterpret_cast<const char*>(data),
                           static_cast<qsizetype>(std::min<size_t>(size, 4 * 1024)));
    const velotrix::AppSettings settings = velotrix::parseSettingsText(bytes);
    const QString text = QString::fromLocal8Bit(bytes);
    if (settings.providerKey.contains(QLatin1Char('\n')) ||
        settings.defaultProfileAddress.contains(QLatin1Char('\n')))
        std::abort();
    if (!text.contains(settings.providerKey) || !text.contains(settings.defaultProfileAddress))
        std::abort();
    if (!settings.providerKey.isEmpty() && !text.contains(QLatin1String("defaultKey=")))
        std::abort();
    return 0;
}
