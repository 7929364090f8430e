/*
 * Loads the C library and calls a function bound from it, then checks that an unknown library
 * gives no object and an unknown symbol gives a null function pointer.
 */
#include "platform/SharedLibrary.h"

#include <cstddef>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

// The C library is loaded in every process, under its stable ABI name.
constexpr const char* cLibrary = "libc.so.6";

int notFromTheLibrary() {
    return 1;
}

TEST(SharedLibraryTest, BoundFunctionsAreTheLibrarysOwn) {
    const auto library = SharedLibrary::load(cLibrary);
    ASSERT_TRUE(library.has_value());
    // The pointer type must match the real signature of strlen, since a symbol lookup by name
    // can't check it.
    std::size_t (*length)(const char*) = nullptr;
    ASSERT_TRUE(library->bind("strlen", length));
    EXPECT_EQ(length("seven!!"), 7u);
}

TEST(SharedLibraryTest, AMissingLibraryIsNotLoaded) {
    EXPECT_FALSE(SharedLibrary::load("libvelotrix-no-such-library.so.1").has_value());
}

TEST(SharedLibraryTest, AMissingSymbolLeavesTheFunctionNull) {
    const auto library = SharedLibrary::load(cLibrary);
    ASSERT_TRUE(library.has_value());
    // Starts with a valid function, so that a null pointer afterwards proves bind cleared it.
    int (*function)() = &notFromTheLibrary;
    EXPECT_FALSE(library->bind("velotrix_no_such_symbol", function));
    EXPECT_EQ(function, nullptr);
}

} // namespace
} // namespace velotrix
