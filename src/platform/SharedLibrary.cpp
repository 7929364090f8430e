#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace velotrix {

std::optional<SharedLibrary> SharedLibrary::load(const char* fileName) {
    // Local binding keeps the library's symbols from standing in for anyone else's.
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return std::nullopt;
    }
    return SharedLibrary(handle);
}

void* SharedLibrary::address(const char* name) const {
    return dlsym(handle_, name);
}

} // namespace velotrix
