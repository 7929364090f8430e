// A shared library loaded while the program runs rather than when it starts, for libraries
// whose chain of dependencies most runs never need. Once loaded it stays for the rest of the
// process, so the functions taken from it never dangle.
#pragma once

#include <optional>

namespace velotrix {

class SharedLibrary {
public:
    // The library by its file name (e.g. its stable ABI name "libfoo.so.4"), resolving all its
    // symbols at once; nullopt when it cannot be loaded.
    static std::optional<SharedLibrary> load(const char* fileName);

    // Sets function to the exported symbol called name; false (and function null) when the
    // library has no such symbol.
    template <class Function>
    bool bind(const char* name, Function& function) const {
        void* symbol = address(name);
        // POSIX guarantees that a data pointer of a loaded symbol converts to a function pointer.
        function = reinterpret_cast<Function>(symbol);
        return symbol != nullptr;
    }

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* address(const char* name) const;

    void* handle_;
};

} // namespace velotrix
