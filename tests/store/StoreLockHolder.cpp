// A second process for the lock tests.
//   store_lock_holder hold DIR KEY   takes the lock of the store KEY under the settings
//                                    directory DIR, prints "locked" and holds the lock until
//                                    its standard input ends
//   store_lock_holder try DIR KEY    tries once and exits
// Exit codes: 0 acquired, 3 in use, 4 failed, 2 usage. The lock message goes to stdout.
#include "store/TokenStore.h"

#include <cstdio>
#include <cstring>

namespace {

int exitCodeOf(velotrix::LockStatus status) {
    switch (status) {
    case velotrix::LockStatus::Acquired:
        return 0;
    case velotrix::LockStatus::InUse:
        return 3;
    case velotrix::LockStatus::Failed:
        return 4;
    }
    return 4;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "hold") != 0 && std::strcmp(argv[1], "try") != 0))
        return 2;
    velotrix::TokenStore store(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[2]));
    QString message;
    const velotrix::LockStatus status = store.lock(&message);
    if (status != velotrix::LockStatus::Acquired) {
        std::printf("%s\n", message.toLocal8Bit().constData());
        return exitCodeOf(status);
    }
    if (std::strcmp(argv[1], "hold") == 0) {
        std::printf("locked\n");
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
    }
    return 0;
}
