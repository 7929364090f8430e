# `cmake --build --preset dev --target format` rewrites every tracked C and C++ file with
# clang-format; `format-check` fails naming the files that differ.
add_custom_target(format
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/format.sh
    COMMENT "clang-format on every tracked source file"
    VERBATIM)
add_custom_target(format-check
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/format.sh --check
    COMMENT "Checking that every tracked source file is clang-formatted"
    VERBATIM)
