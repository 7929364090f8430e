// Feeds random bytes to the token store as the content of its file. Besides memory errors it
// traps when a store that loads does not survive its own writer: the values that were read,
// written back with the store's file text, must read the same again, and a store that loads
// as activated must carry records a token can have.
#include "store/StoreFileText.h"
#include "store/TokenStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString providerKey = QStringLiteral("FUZZ");

// The settings directory, made once per process and removed at exit.
const QString& settingsDirectory() {
    static QTemporaryDir directory(QDir::tempPath() + QStringLiteral("/velotrix-fuzz-XXXXXX"));
    static const bool ready =
        directory.isValid() && QDir().mkpath(directory.path() + QStringLiteral("/Karvo"));
    if (!ready)
        std::abort();
    static const QString path = directory.path();
    return path;
}

void writeStore(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

velotrix::StoredValues valuesOf(const velotrix::TokenStore& store) {
    return {store.staticVector(), store.dynamicVector(), store.userId(), store.identifier(),
            store.timeShift()};
}

bool same(const velotrix::StoredValues& a, const velotrix::StoredValues& b) {
    return a.staticVector == b.staticVector && a.dynamicVector == b.dynamicVector &&
           a.userId == b.userId && a.identifier == b.identifier && a.timeShift == b.timeShift;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    velotrix::TokenStore store(providerKey, settingsDirectory());
    writeStore(store.storeLocation(), bytes);
    if (!store.load())
        return 0;
    const velotrix::StoredValues read = valuesOf(store);
    const velotrix::TokenSettings settings = store.settings();
    if (!settings.needsActivation() &&
        (read.staticVector.size() != 112 || read.dynamicVector.size() != 112))
        std::abort();

    writeStore(store.storeLocation(), velotrix::storeFileText(read));
    velotrix::TokenStore again(providerKey, settingsDirectory());
    if (!again.load() || !same(valuesOf(again), read))
        std::abort();
    return 0;
}
